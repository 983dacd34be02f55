/*
 * Wraps one party panel in a widget: the flow decides in the constructor whether it is the
 * supplier's or the customer's. The card keeps no party of its own; the name it reports is asked
 * of the panel each time.
 */
#include "widget/purchase/purchase_party_card.h"

#include "platform/platform_helpers.h"
#include "widget/session/current_customer_panel.h"
#include "widget/session/current_supplier_panel.h"

#include <QVBoxLayout>

namespace pos {

PurchasePartyCard::PurchasePartyCard(const PurchaseFlow &flow, StoreModel store, const ScreenContext &context,
                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(flow.isSupplier() ? QStringLiteral("purchaseUserSearch")
                                    : QStringLiteral("purchaseFromCustomerUserSearch"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const CurrentPartyPanel::Look look{
        QStringLiteral("partyCard"), QStringLiteral("partyAvatar"), QStringLiteral("partyName"),
        flow.isSupplier() ? QStringLiteral("supplierQuickInsights") : QStringLiteral("customerQuickInsights"),
        getPrimaryColor().name()};
    // Both panels are held through their common base, so the layout and shownName need not know
    // which was made. One branch runs, so the store is moved from once.
    if (flow.isSupplier())
        m_panel = new CurrentSupplierPanel(std::move(store), context.session, this, look);
    else
        m_panel = new CurrentCustomerPanel(std::move(store), context.session, this, look);
    layout->addWidget(m_panel);
}

QString PurchasePartyCard::shownName() const
{
    return m_panel->shownName();
}

} // namespace pos
