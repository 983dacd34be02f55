#pragma once

// The page under the sales return's Customer tab: the shared current-customer panel. "Change User" drops the
// session's customer; the route rules then take a customer return back to the customer branch.

#include "widget/session/current_customer_panel.h"

namespace pos {

class SalesReturnUserSearch : public CurrentCustomerPanel
{
    Q_OBJECT
public:
    SalesReturnUserSearch(StoreModel store, AuthenticationProvider *session, QWidget *parent = nullptr);
};

} // namespace pos
