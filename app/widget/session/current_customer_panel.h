#pragma once

// The page under a billing column's Customer tab: the session's current customer, with the customer's key figures
// at this store, and "Change User" to drop the customer and pick another one. Empty while the session has none.

#include "model/store.h"

#include <QWidget>

class QVBoxLayout;

namespace pos {

class AuthenticationProvider;

class CurrentCustomerPanel : public QWidget
{
    Q_OBJECT
public:
    // Reads the session's customer at every change of the session; `session` may be null (an empty page).
    CurrentCustomerPanel(StoreModel store, AuthenticationProvider *session, QWidget *parent = nullptr);

private:
    void showCustomer();

    StoreModel m_store;
    AuthenticationProvider *m_session;
    QVBoxLayout *m_layout = nullptr;
};

} // namespace pos
