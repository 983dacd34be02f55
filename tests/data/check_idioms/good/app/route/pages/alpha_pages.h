/* Defines two page keys and gathers both in one array. */
inline constexpr PageKey<StorePageFactory> alphaList{"alpha/alphaList"};
inline constexpr PageKey<StorePageFactory> alphaView{"alpha/alphaView"};
inline constexpr PageKeyName alphaPageKeys[] = {alphaList, alphaView};
