#pragma once

// The line icons of the repair-job screens, drawn in code at any size.

#include <QColor>
#include <QIcon>

namespace pos {

enum class JobIcon {
    construction, // a spanner
    print,        // a printer with its sheet
    label,        // a tag
    camera,       // a camera
    remove,       // a bin
    addPhoto,     // a picture with a plus
};

QIcon jobIcon(JobIcon icon, const QColor &color);

} // namespace pos
