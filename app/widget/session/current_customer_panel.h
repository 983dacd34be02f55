#pragma once

// The page under a billing column's Customer tab: the session's current customer, with the customer's key figures
// at this store, and "Change User" to drop the customer and pick another one. Empty while the session has none.

#include "model/customer.h"
#include "widget/session/current_party_panel.h"

#include <optional>

namespace pos {

class CurrentCustomerPanel : public CurrentPartyPanel
{
    Q_OBJECT
public:
    // Reads the session's customer at every change of the session and draws it (fetching its counts) only when
    // the customer or the session's store is another than the one shown; `session` may be null (an empty page).
    CurrentCustomerPanel(StoreModel store, AuthenticationProvider *session, QWidget *parent = nullptr,
                         std::optional<Look> look = std::nullopt);

protected:
    bool takeParty() override;
    bool hasParty() const override { return m_shownCustomer.has_value(); }
    QString partyName() const override;
    QString partyImage() const override;
    QWidget *partyInsights(const DateRange &period, const StoreModel &store, QWidget *parent) const override;

private:
    std::optional<CustomerModel> m_shownCustomer;
};

} // namespace pos
