/* Defines one page key and an array that holds it. */
inline constexpr PageKey<StorePageFactory> gammaList{"gamma/gammaList"};
inline constexpr PageKeyName gammaPageKeys[] = {gammaList};
