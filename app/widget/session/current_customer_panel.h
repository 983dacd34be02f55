#pragma once

// The page under a billing column's Customer tab: the session's current customer, with the customer's key figures
// at this store, and "Change User" to drop the customer and pick another one. Empty while the session has none.

#include "model/customer.h"
#include "model/store.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace pos {

class AuthenticationProvider;

class CurrentCustomerPanel : public QWidget
{
    Q_OBJECT
public:
    // Reads the session's customer at every change of the session and draws it (fetching its counts) only when
    // the customer or the session's store is another than the one shown; `session` may be null (an empty page).
    CurrentCustomerPanel(StoreModel store, AuthenticationProvider *session, QWidget *parent = nullptr);

private:
    void sessionChanged();
    void showCustomer();

    StoreModel m_store;
    AuthenticationProvider *m_session;
    QVBoxLayout *m_layout = nullptr;
    // What is drawn: the customer (none for an empty page) and the store its counts are for.
    std::optional<CustomerModel> m_shownCustomer;
    QString m_shownStoreId;
    bool m_drawn = false;
};

} // namespace pos
