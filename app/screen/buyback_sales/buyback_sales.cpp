/*
 * Lays out the saleback screen as two equal halves with a thin line between them. The halves do
 * not call each other here; both are given the cart owner, which must therefore be present in the
 * context.
 */
#include "screen/buyback_sales/buyback_sales.h"

#include "screen/buyback_sales/buyback_sales_billing_section.h"
#include "screen/buyback_sales/buyback_sales_product_listing_section.h"

#include <QFrame>
#include <QHBoxLayout>

namespace pos {

BuyBackSalesScreen::BuyBackSalesScreen(StoreModel store, StaffModel staff, TerminalModel terminal,
                                       const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("buyBackSalesScreen"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_listing = new BuyBackSalesProductListingSection(*context.cartBloc, this);
    row->addWidget(m_listing, 1);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color: #e0e0e0;"));
    row->addWidget(divider);
    // This constructor takes staff before terminal, while the billing section takes terminal
    // before staff.
    m_billing = new BuyBackSalesBillingSection(std::move(store), std::move(terminal), std::move(staff), context, this);
    row->addWidget(m_billing, 1);
}

} // namespace pos
