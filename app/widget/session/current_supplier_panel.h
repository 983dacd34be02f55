#pragma once

// The page under a purchase billing column's Supplier tab: the session's current supplier in a box of the primary
// colour, with the supplier's counts at this store since 1 January 2020, and "Change User" to drop the supplier and
// pick another one. Empty while the session has none.

#include "model/supplier.h"
#include "widget/session/current_party_panel.h"

#include <optional>

namespace pos {

class CurrentSupplierPanel : public CurrentPartyPanel
{
    Q_OBJECT
public:
    // Follows the session's supplier and store; `session` may be null (an empty page).
    CurrentSupplierPanel(StoreModel store, AuthenticationProvider *session, QWidget *parent = nullptr,
                         std::optional<Look> look = std::nullopt);

protected:
    bool takeParty() override;
    bool hasParty() const override { return m_shown.has_value(); }
    QString partyName() const override { return m_shown->name; }
    QString partyImage() const override { return m_shown->image.value_or(QString()); }
    QWidget *partyInsights(const DateRange &period, const StoreModel &store, QWidget *parent) const override;

private:
    std::optional<SupplierModel> m_shown;
};

} // namespace pos
