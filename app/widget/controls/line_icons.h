#pragma once

// Line icons of the detail pages, report headers and page bars (people, contact lines, print, drawer, search,
// calendar, add),
// drawn in code at any size.

#include <QColor>
#include <QIcon>

namespace pos {

enum class LineIcon {
    person,      // a head and shoulders
    mail,        // an envelope
    phone,       // a handset
    print,       // a printer with its sheet
    key,         // a key: the cash drawer
    search,      // a magnifying glass
    calendar,    // a calendar page
    pointOfSale, // a till with its screen
    plus,        // a plus sign: add
};

QIcon lineIcon(LineIcon icon, const QColor &color);

} // namespace pos
