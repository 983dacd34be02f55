/*
 * Lays out the two halves of a purchase return side by side with equal stretch, taking each from
 * its factory in parts or, where that is empty, building the shared view. The screen keeps a
 * reference to the flow, not a copy, so the flow must outlive it.
 */
#include "widget/purchase_return/purchase_return_screen.h"

#include "widget/purchase_return/purchase_return_billing.h"
#include "widget/purchase_return/purchase_return_listing.h"

#include <QFrame>
#include <QHBoxLayout>

namespace pos {

PurchaseReturnScreen::PurchaseReturnScreen(const PurchaseReturnFlow &flow, StoreModel store, StaffModel staff,
                                           TerminalModel terminal, const ScreenContext &context, QWidget *parent,
                                           const PurchaseReturnScreenParts &parts)
    : QWidget(parent)
    , m_flow(flow)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The store is passed without moving it, because the billing half below still needs it and is
    // the one that takes it over.
    m_listing = parts.listing ? parts.listing(this) : new PurchaseReturnListing(m_flow, store, *context.cartBloc, this);
    row->addWidget(m_listing, 1);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color: #e0e0e0;"));
    row->addWidget(divider);
    m_billing = parts.billing ? parts.billing(this)
                              : new PurchaseReturnBilling(m_flow, std::move(store), std::move(staff),
                                                          std::move(terminal), context, this);
    row->addWidget(m_billing, 1);
}

} // namespace pos
