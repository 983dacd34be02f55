#pragma once

// Empties a layout whose widgets may include the sender of the event that asked for it (a tile's button, a row's
// remove icon): each widget is hidden at once and deleted once control is back in the event loop.

class QLayout;

namespace pos {

void clearLayoutLater(QLayout *layout);

} // namespace pos
