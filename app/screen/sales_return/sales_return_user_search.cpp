/*
 * Passes the store and session to the shared customer panel, adding only an object name.
 */
#include "screen/sales_return/sales_return_user_search.h"

namespace pos {

SalesReturnUserSearch::SalesReturnUserSearch(StoreModel store, AuthenticationProvider *session, QWidget *parent)
    : CurrentCustomerPanel(std::move(store), session, parent)
{
    setObjectName(QStringLiteral("salesReturnUserSearch"));
}

} // namespace pos
