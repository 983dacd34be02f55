#pragma once

// A real figure (from a record or a reply) as a whole number, the conversion never undefined: cut toward zero, or
// rounded (halves away from zero), as Number::toInteger does; a value past the range gives its nearest end, NaN 0.

#include <QtGlobal>

namespace pos {

qint64 wholeOf(double real);
qint64 roundedOf(double real);
// The same within the range of int.
int wholeIntOf(double real);

} // namespace pos
