#pragma once

// An entry of the terminal shell's menu column.

#include <QIcon>
#include <QString>

#include <functional>

class QWidget;

namespace pos {

struct DrawerMenuItem
{
    // Builds the entry's own icon element (such as an icon with a count badge), shown unchanged; none: the icon is
    // drawn in the entry's colour.
    std::function<QWidget *(QWidget *parent)> iconWidget;
    QIcon icon;
    int iconSize = 24;
    QString label;
    std::function<void()> onTap;
};

} // namespace pos
