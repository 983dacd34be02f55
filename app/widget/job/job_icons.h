#pragma once

// The line icons of the repair-job screens, drawn in code at any size.

#include <QColor>
#include <QIcon>

namespace pos {

enum class JobIcon {
    construction,   // a spanner
    print,          // a printer with its sheet
    label,          // a tag
    camera,         // a camera
    remove,         // a bin
    addPhoto,       // a picture with a plus
    warning,        // a triangle with an exclamation mark: over due
    pendingActions, // a clipboard with a clock: pending
    pauseCircle,    // a filled circle with two bars cut out: on hold
    checkCircle,    // a circle with a tick: completed
    cancel,         // a circle with a cross: cancelled
    buildCircle,    // a spanner in a circle: the job summary
    message,        // a speech bubble with its lines: a written reason
};

QIcon jobIcon(JobIcon icon, const QColor &color);

} // namespace pos
