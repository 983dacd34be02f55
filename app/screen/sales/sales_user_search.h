#pragma once

// The page under the sales screen's Customer tab: the shared current-customer panel.

#include "widget/session/current_customer_panel.h"

namespace pos {

class SalesUserSearch : public CurrentCustomerPanel
{
    Q_OBJECT
public:
    SalesUserSearch(StoreModel store, AuthenticationProvider *session, QWidget *parent = nullptr);
};

} // namespace pos
