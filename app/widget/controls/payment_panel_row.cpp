/*
 * Builds a scroll area around a holder, and in it a centred row with a card and a column side by
 * side. Parts made elsewhere are moved in through one helper that keeps their visibility. The
 * row's width is not set at construction: it follows from fitWidth, which the owner calls.
 */
#include "widget/controls/payment_panel_row.h"

#include "widget/app_theme.h"
#include "widget/controls/responsive_helper.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pos {

namespace {

void moveInto(QWidget *part, QWidget *parent, QVBoxLayout *layout, int stretch)
{
    // Read before setParent, which hides a widget; without the restore below, a part that was
    // showing would vanish when moved.
    const bool hidden = part->isHidden();
    part->setParent(parent);
    part->setVisible(!hidden);
    layout->addWidget(part, stretch);
}

} // namespace

PaymentPanelRow::PaymentPanelRow(int totalsStretch, int columnStretch, int columnSpacing, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("content"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("contentHolder"));
    auto *holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(16, 8, 16, 16);
    m_row = new QWidget(holder);
    m_row->setObjectName(QStringLiteral("contentRow"));
    // The side stretches have factor 0 and the row has 1, so the row takes all the width it may;
    // once its width is fixed, the rest is shared by both sides and centres it.
    holderLayout->addStretch(0);
    holderLayout->addWidget(m_row, 1);
    holderLayout->addStretch(0);
    setWidget(holder);

    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    m_totalsCard = new QFrame(m_row);
    m_totalsCard->setObjectName(QStringLiteral("totalsCard"));
    m_totalsCard->setStyleSheet(QStringLiteral("#totalsCard { background: %1; border-radius: 10px; }")
                                    .arg(appColorScheme().surfaceContainerLow.name()));
    m_totalsLayout = new QVBoxLayout(m_totalsCard);
    m_totalsLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_totalsCard, totalsStretch);

    m_column = new QWidget(m_row);
    m_column->setObjectName(QStringLiteral("inputColumn"));
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(columnSpacing);
    row->addWidget(m_column, columnStretch);
}

void PaymentPanelRow::setTotals(QWidget *part)
{
    moveInto(part, m_totalsCard, m_totalsLayout, 0);
}

void PaymentPanelRow::addToColumn(QWidget *part, int stretch)
{
    moveInto(part, m_column, m_columnLayout, stretch);
}

void PaymentPanelRow::addColumnStretch()
{
    m_columnLayout->addStretch(1);
}

void PaymentPanelRow::fitWidth()
{
    const double width = ResponsiveHelper::cartPaymentUI(this);
    if (ResponsiveHelper::isUnbounded(width)) {
        // Both limits are reset because an earlier setFixedWidth pinned them; otherwise the row
        // would keep the former band's width.
        m_row->setMinimumWidth(0);
        m_row->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        m_row->setFixedWidth(ResponsiveHelper::toPixels(width));
    }
}

} // namespace pos
