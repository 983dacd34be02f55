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
    // The shell's menu.
    dashboard,    // four tiles
    person,       // one person
    truck,        // a delivery truck
    inventory,    // a box with a lid
    barChart,     // three bars
    construction, // a spanner
    settings,     // a gear
    adminPanel,   // a shield with a tick
    update,       // a circular arrow
    help,         // a question mark in a circle
    menu,         // three lines: the drawer of narrow windows
    // The party panel and the administration page.
    premium,     // a crown
    tick,        // a check mark
    wallet,      // a wallet with its clasp
    shoppingBag, // a bag with handles
    // Dialogs and cards.
    lock,     // a padlock: the inactivity dialog
    power,    // a power symbol: its "Logout"
    key,      // a key: "Change PIN"
    payments, // a note with a coin: the till's count fields
    close,    // a cross: "Unlink"
    search,   // a magnifier: the repairs' search field
};

QIcon terminalIcon(TerminalIcon icon, const QColor &color);

// An empty photo: a white disc with a grey figure, `diameter` across.
QPixmap emptyPhotoPixmap(int diameter);
// `picture` cut to a circle `diameter` across, covering it (cropped to the middle).
QPixmap circularPhotoPixmap(const QImage &picture, int diameter);

} // namespace pos
