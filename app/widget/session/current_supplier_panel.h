#pragma once

// The page under a purchase billing column's Supplier tab: the session's current supplier in a box of the primary
// colour, with the supplier's counts at this store since 1 January 2020, and "Change User" to drop the supplier and
// pick another one. Empty while the session has none.

#include "model/store.h"
#include "model/supplier.h"

#include <optional>

#include <QWidget>

class QVBoxLayout;

namespace pos {

class AuthenticationProvider;

class CurrentSupplierPanel : public QWidget
{
    Q_OBJECT
public:
    // Follows the session's supplier; `session` may be null (an empty page). Other changes of the session (the
    // till, the staff member) leave the panel, and so its counts, as they are.
    CurrentSupplierPanel(StoreModel store, AuthenticationProvider *session, QWidget *parent = nullptr);

private:
    void showSupplier();

    StoreModel m_store;
    AuthenticationProvider *m_session;
    QVBoxLayout *m_layout = nullptr;
    // The supplier shown, none before the first draw or while the session has none.
    std::optional<std::optional<SupplierModel>> m_shown;
};

} // namespace pos
