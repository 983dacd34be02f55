/*
 * Supplies the customer's side of the party panel. The base class decides when to redraw; this
 * class keeps a copy of the customer last taken from the session and answers the base's questions
 * from that copy.
 */
#include "widget/session/current_customer_panel.h"

#include "provider/authentication.h"
#include "util/person_name.h"
#include "widget/customer_insights/customer_quick_insights.h"

namespace pos {

CurrentCustomerPanel::CurrentCustomerPanel(StoreModel store, AuthenticationProvider *session, QWidget *parent,
                                           std::optional<Look> look)
    : CurrentPartyPanel(look ? *look : lookOf(QStringLiteral("customer"), QStringLiteral("#e0e0e0")), std::move(store),
                        session, parent)
{
    setObjectName(QStringLiteral("currentCustomerPanel"));
    // Called here and not in the base constructor, where takeParty() would still be pure virtual.
    sessionChanged();
}

// Compares whole customers, so an edited name or picture counts as a change as well. Without a
// session the customer is none.
bool CurrentCustomerPanel::takeParty()
{
    std::optional<CustomerModel> customer;
    if (m_session && m_session->customer())
        customer = *m_session->customer();
    if (customer == m_shownCustomer)
        return false;
    m_shownCustomer = std::move(customer);
    return true;
}

// Needs a customer to be held; draw() asks hasParty() first.
QString CurrentCustomerPanel::partyName() const
{
    // Customers made on these screens carry first and last names and leave the one-field name empty.
    const CustomerModel &customer = *m_shownCustomer;
    return personName(customer.name, customer.firstName, customer.lastName);
}

QString CurrentCustomerPanel::partyImage() const
{
    return m_shownCustomer->image.value_or(QString());
}

QWidget *CurrentCustomerPanel::partyInsights(const DateRange &period, const StoreModel &store, QWidget *parent) const
{
    return new CustomerQuickInsightsComponent(*m_shownCustomer, period, store, parent);
}

} // namespace pos
