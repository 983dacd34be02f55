#pragma once

// The terminal screens' line icons, drawn in code: no icon font or emoji glyph is needed on the till.

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace pos {

enum class TerminalIcon {
    till,      // a cash register: the till's actions
    group,     // two people: "Change Staff"
    backspace, // a key with a cross
    bell,      // notifications
    logout,    // a door with an arrow
};

QIcon terminalIcon(TerminalIcon icon, const QColor &color);

// An empty photo: a white disc with a grey figure, `diameter` across.
QPixmap emptyPhotoPixmap(int diameter);

} // namespace pos
