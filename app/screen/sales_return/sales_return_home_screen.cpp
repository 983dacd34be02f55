#include "screen/sales_return/sales_return_home_screen.h"

#include "screen/sales_return/sales_return_billing_section.h"
#include "screen/sales_return/sales_return_product_listing_sction.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QShowEvent>

namespace pos {

SalesReturnHomeScreen::SalesReturnHomeScreen(StoreModel store, StaffModel staff, TerminalModel terminal,
                                             CartType cartType, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_cartType(cartType)
{
    setObjectName(QStringLiteral("salesReturnHomeScreen"));
    // The whole row is the visibility detector of the screen.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_listing = new SalesReturnProductListingSction(
        cartType, store, [this] { return m_visible; }, context, this);
    row->addWidget(m_listing, 1);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color: #e0e0e0;"));
    row->addWidget(divider);
    m_billing =
        new SalesReturnBillingSection(std::move(store), std::move(staff), std::move(terminal), cartType, context, this);
    row->addWidget(m_billing, 1);
}

// The visible flag follows what the window shows of the screen: a page pushed over it on its navigator hides it.
void SalesReturnHomeScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_visible = true;
}

void SalesReturnHomeScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_visible = false;
}

} // namespace pos
