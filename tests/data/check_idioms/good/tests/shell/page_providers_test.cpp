// Puts the key array in an initializer list, where it decays to a pointer.
const auto lists = {pages::alphaPageKeys};
