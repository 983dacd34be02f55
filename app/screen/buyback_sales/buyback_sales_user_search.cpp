/*
 * Passes the store and session to CurrentCustomerPanel and adds only its own object name.
 */
#include "screen/buyback_sales/buyback_sales_user_search.h"

namespace pos {

BuyBackSalesUserSearch::BuyBackSalesUserSearch(StoreModel store, AuthenticationProvider *session, QWidget *parent)
    : CurrentCustomerPanel(std::move(store), session, parent)
{
    setObjectName(QStringLiteral("buyBackSalesUserSearch"));
}

} // namespace pos
