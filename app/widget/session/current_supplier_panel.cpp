/*
 * Supplies the supplier's side of the party panel: it keeps a copy of the supplier last taken from
 * the session, and the base class draws from it.
 */
#include "widget/session/current_supplier_panel.h"

#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "widget/supplier_insights/supplier_quick_insights.h"

namespace pos {

CurrentSupplierPanel::CurrentSupplierPanel(StoreModel store, AuthenticationProvider *session, QWidget *parent,
                                           std::optional<Look> look)
    : CurrentPartyPanel(look ? *look : lookOf(QStringLiteral("supplier"), getPrimaryColor().name()), std::move(store),
                        session, parent)
{
    setObjectName(QStringLiteral("currentSupplierPanel"));
    // Has to wait for this constructor, as the base's own could not reach the overrides.
    sessionChanged();
}

// The copy is replaced only when the supplier differs, which includes going to or from none.
bool CurrentSupplierPanel::takeParty()
{
    std::optional<SupplierModel> supplier;
    if (m_session && m_session->supplier())
        supplier = *m_session->supplier();
    if (supplier == m_shown)
        return false;
    m_shown = std::move(supplier);
    return true;
}

QWidget *CurrentSupplierPanel::partyInsights(const DateRange &period, const StoreModel &store, QWidget *parent) const
{
    return new SupplierQuickInsightsComponent(*m_shown, period, store, parent);
}

} // namespace pos
