#pragma once

// The extended floating button of a list page ("Create Business", "Create Store"): white on the primary colour,
// round-ended, standing over the page's bottom right corner.

#include <QIcon>
#include <QString>

class QPushButton;
class QWidget;

namespace pos {

// Made over `page`; place it again with placeFloatingButton whenever the page is resized.
QPushButton *makeFloatingButton(const QString &text, const QIcon &icon, QWidget *page);
// Puts `button` in its page's bottom right corner, 16 logical pixels in, above the page's other children.
void placeFloatingButton(QPushButton *button);

} // namespace pos
