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
    storefront,  // a shop front with its awning: a store
    people,      // two heads and shoulders: users
    settings,    // a cog
    bank,        // a building with columns under a pediment: a business
    runner,      // a running person: staff
    cloudUpload, // a cloud with an arrow up
    truck,       // a delivery truck: suppliers
};

QIcon lineIcon(LineIcon icon, const QColor &color);

} // namespace pos
