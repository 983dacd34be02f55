#pragma once

// The "Customer" tab of the saleback screen: the session's current customer with the customer's key figures at
// this store since 2020, and "Change User".

#include "widget/session/current_customer_panel.h"

namespace pos {

class BuyBackSalesUserSearch : public CurrentCustomerPanel
{
    Q_OBJECT
public:
    BuyBackSalesUserSearch(StoreModel store, AuthenticationProvider *session, QWidget *parent = nullptr);
};

} // namespace pos
