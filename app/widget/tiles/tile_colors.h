#pragma once

// The standard swatch colours (shade 500 unless named) that the tiles and cards show.

#include <QColor>

namespace pos::tileColors {

inline const QColor green{0xFF4CAF50u};
inline const QColor lightGreen{0xFF8BC34Au};
// Shade 700 of the yellow swatch.
inline const QColor darkYellow{0xFFFBC02Du};
inline const QColor orange{0xFFFF9800u};
inline const QColor red{0xFFF44336u};
inline const QColor grey{0xFF9E9E9Eu};
inline const QColor blueGrey{0xFF607D8Bu};
// Shade 300 of the grey swatch: the empty part of a bar.
inline const QColor lightGrey{0xFFE0E0E0u};

} // namespace pos::tileColors
