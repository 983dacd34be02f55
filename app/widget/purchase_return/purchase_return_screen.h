#pragma once

// The screen that gives goods bought on a purchase invoice back to the party they came from, for either flow: the
// invoice's purchased lines on the left, a thin divider, and the billing half (the return cart, its totals and
// checkout, and the party) on the right. It never looks an invoice up: the "Return" control loads the invoice into
// the flow's cart before opening it, and the cart outlives the screen in the cart owner.

#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "widget/purchase_return/purchase_return_flow.h"

#include <QWidget>

#include <functional>

namespace pos {

class PurchaseReturnBilling;
class PurchaseReturnListing;

// The two halves, as each flow names them; a half left empty is the shared view itself.
struct PurchaseReturnScreenParts
{
    std::function<PurchaseReturnListing *(QWidget *parent)> listing;
    std::function<PurchaseReturnBilling *(QWidget *parent)> billing;
};

class PurchaseReturnScreen : public QWidget
{
    Q_OBJECT
public:
    // `context` must hold the cart owner.
    PurchaseReturnScreen(const PurchaseReturnFlow &flow, StoreModel store, StaffModel staff, TerminalModel terminal,
                         const ScreenContext &context, QWidget *parent = nullptr,
                         const PurchaseReturnScreenParts &parts = {});

    const PurchaseReturnFlow &flow() const { return m_flow; }
    CartType cartType() const { return m_flow.cartType; }
    PurchaseReturnListing *listing() const { return m_listing; }
    PurchaseReturnBilling *billing() const { return m_billing; }

private:
    const PurchaseReturnFlow &m_flow;
    PurchaseReturnListing *m_listing = nullptr;
    PurchaseReturnBilling *m_billing = nullptr;
};

} // namespace pos
