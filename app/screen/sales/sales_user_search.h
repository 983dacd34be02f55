#pragma once

// The page under the Customer tab: who the sale is for, with the customer's key figures at this store, and
// "Change User" to drop the customer and pick another one.

#include "model/store.h"

#include <QWidget>

class QVBoxLayout;

namespace pos {

class AuthenticationProvider;

class SalesUserSearch : public QWidget
{
    Q_OBJECT
public:
    // Reads the session's customer at every change of the session; `session` may be null (an empty page).
    SalesUserSearch(StoreModel store, AuthenticationProvider *session, QWidget *parent = nullptr);

private:
    void showCustomer();

    StoreModel m_store;
    AuthenticationProvider *m_session;
    QVBoxLayout *m_layout = nullptr;
};

} // namespace pos
