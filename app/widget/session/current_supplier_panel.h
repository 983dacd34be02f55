#pragma once

// The page under a purchase billing column's Supplier tab: the session's current supplier in a box of the primary
// colour, with the supplier's counts at this store since 1 January 2020, and "Change User" to drop the supplier and
// pick another one. Empty while the session has none.

#include "model/store.h"

#include <QWidget>

class QVBoxLayout;

namespace pos {

class AuthenticationProvider;

class CurrentSupplierPanel : public QWidget
{
    Q_OBJECT
public:
    // Reads the session's supplier at every change of the session; `session` may be null (an empty page).
    CurrentSupplierPanel(StoreModel store, AuthenticationProvider *session, QWidget *parent = nullptr);

private:
    void showSupplier();

    StoreModel m_store;
    AuthenticationProvider *m_session;
    QVBoxLayout *m_layout = nullptr;
};

} // namespace pos
