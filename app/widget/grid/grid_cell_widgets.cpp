/*
 * Wraps controls in a padded, opaque cell widget that owns them; the chip is a styled label sent
 * through that same wrapper.
 */
#include "widget/grid/grid_cell_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace pos {

QWidget *inGridCell(QWidget *control, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    // The cell covers the row's text for the column (kept for copying and width fitting).
    cell->setAutoFillBackground(true);
    cell->setBackgroundRole(QPalette::Base);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(8, 4, 8, 4);
    control->setParent(cell);
    layout->addWidget(control);
    return cell;
}

QWidget *statusChipCell(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *chip = new QLabel(text);
    chip->setObjectName(QStringLiteral("statusChip"));
    chip->setAlignment(Qt::AlignCenter);
    chip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 10px; padding: 2px 10px;"
                                       " font-weight: 600; }")
                            .arg(colour.name()));
    auto *cell = inGridCell(chip, parent);
    // The cast holds because inGridCell gives its cell a QHBoxLayout. The stretch takes the spare
    // width, so the pill stays as wide as its text at the left of a wide column instead of filling
    // it.
    static_cast<QHBoxLayout *>(cell->layout())->addStretch(1);
    return cell;
}

} // namespace pos
