#pragma once

// The party tab of the buying screens: the session's current supplier (or customer) with its picture, its name and
// "Change User", and its quick figures since 1 January 2020 at this store, in a box of the primary colour. Empty
// while the session has none. "Change User" only clears the session's party; the cart stays as it is.

#include "model/store.h"
#include "route/screen_context.h"
#include "widget/purchase/purchase_flow.h"

#include <QWidget>

namespace pos {

class CurrentPartyPanel;

class PurchasePartyCard : public QWidget
{
    Q_OBJECT
public:
    // Redrawn when the session's party or store changes, not at the session's other changes.
    PurchasePartyCard(const PurchaseFlow &flow, StoreModel store, const ScreenContext &context,
                      QWidget *parent = nullptr);

    // The party's name as shown; empty while there is none.
    QString shownName() const;

private:
    CurrentPartyPanel *m_panel = nullptr;
};

} // namespace pos
