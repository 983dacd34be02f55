/*
 * Empties a layout by taking items out until none is left, going down into nested layouts before
 * deleting them.
 */
#include "widget/clear_layout.h"

#include <QLayout>
#include <QWidget>

namespace pos {

void clearLayoutLater(QLayout *layout)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearLayoutLater(inner);
        }
        // Deleting a widget's item leaves the widget itself alone; that one is already queued for
        // deletion.
        delete item;
    }
}

} // namespace pos
