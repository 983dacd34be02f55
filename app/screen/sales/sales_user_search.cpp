/*
 * Passes store and session to the shared panel and sets its object name.
 */
#include "screen/sales/sales_user_search.h"

namespace pos {

SalesUserSearch::SalesUserSearch(StoreModel store, AuthenticationProvider *session, QWidget *parent)
    : CurrentCustomerPanel(std::move(store), session, parent)
{
    setObjectName(QStringLiteral("salesUserSearch"));
}

} // namespace pos
