/*
 * Builds the rows of a billing column and reads them back. A redraw calls clear, then addRow and
 * addDivider in display order, since widgets are appended to a single column layout. Labels are
 * found again by object name, so a row's name must be distinct among the rows shown.
 */
#include "widget/cart_action_buttons/billing_figures.h"

#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/clear_layout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

const QColor kRemoveRed(0xd3, 0x2f, 0x2f);

} // namespace

BillingFigures::BillingFigures(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

QFrame *BillingFigures::divider()
{
    // Has no parent yet; adding it to a layout that belongs to a widget gives it one.
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #e0e0e0;"));
    return line;
}

void BillingFigures::clear()
{
    // Deferred removal matters because a close mark's callback can lead to a redraw while that
    // button is still emitting clicked.
    clearLayoutLater(layout());
}

void BillingFigures::addDivider()
{
    layout()->addWidget(divider());
}

void BillingFigures::addRow(const BillingFigureRow &figure)
{
    auto *row = new QWidget(this);
    row->setObjectName(figure.name + QStringLiteral("Row"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    QToolButton *close = nullptr;
    if (figure.remove) {
        close = new QToolButton(row);
        close->setObjectName(figure.name + QStringLiteral("Remove"));
        close->setIcon(cartActionIcon(CartActionIcon::close, kRemoveRed));
        close->setAutoRaise(true);
        // The connection keeps its own copy of the callback, so figure may be a temporary.
        connect(close, &QToolButton::clicked, this, figure.remove);
        if (figure.removeFirst)
            line->addWidget(close);
    }
    auto *caption = new QLabel(figure.label, row);
    caption->setObjectName(figure.name + QStringLiteral("Label"));
    caption->setStyleSheet(figure.labelStyle);
    auto *value = new QLabel(figure.amount, row);
    value->setObjectName(figure.name + QStringLiteral("Amount"));
    value->setStyleSheet(figure.amountStyle);
    line->addWidget(caption);
    if (figure.extra) {
        figure.extra->setParent(row);
        line->addWidget(figure.extra);
    }
    // The stretch pushes the amount to the right edge, with a trailing close mark after it.
    line->addStretch(1);
    line->addWidget(value);
    if (close && !figure.removeFirst)
        line->addWidget(close);
    layout()->addWidget(row);
}

QString BillingFigures::amountText(const QString &name) const
{
    // Rows of an earlier drawing may still be there, out of the layout, until they go.
    for (QLabel *label : findChildren<QLabel *>(name + QStringLiteral("Amount"))) {
        // The label's parent is its row widget, and indexOf gives -1 for a row already taken out
        // of the layout.
        if (label->parentWidget() && layout()->indexOf(label->parentWidget()) >= 0)
            return label->text();
    }
    return QString();
}

QString BillingFigures::labelText(const QString &name) const
{
    for (QLabel *label : findChildren<QLabel *>(name + QStringLiteral("Label"))) {
        if (label->parentWidget() && layout()->indexOf(label->parentWidget()) >= 0)
            return label->text();
    }
    return QString();
}

} // namespace pos
