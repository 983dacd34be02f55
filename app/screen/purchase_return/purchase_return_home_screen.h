#pragma once

// The return of goods bought from a supplier (the purchase_return flow, cart type "PurchaseReturn"): the shared
// purchase return screen with the supplier's configuration, and its parts under their own names.

#include "model/invoice_line.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "widget/purchase_return/purchase_return_billing.h"
#include "widget/purchase_return/purchase_return_cart_view.h"
#include "widget/purchase_return/purchase_return_listing.h"
#include "widget/purchase_return/purchase_return_reason_dialog.h"
#include "widget/purchase_return/purchase_return_screen.h"
#include "widget/session/current_supplier_panel.h"

namespace pos {

class AuthenticationProvider;
class CartBloc;

class PurchaseReturnHomeScreen : public PurchaseReturnScreen
{
    Q_OBJECT
public:
    // `context` must hold the cart owner.
    PurchaseReturnHomeScreen(StoreModel store, StaffModel staff, TerminalModel terminal, const ScreenContext &context,
                             QWidget *parent = nullptr);
};

class PurchaseReturnProductListingSction : public PurchaseReturnListing
{
    Q_OBJECT
public:
    PurchaseReturnProductListingSction(StoreModel store, CartBloc &cartBloc, QWidget *parent = nullptr);
};

class PurchaseReturnUserSearch : public CurrentSupplierPanel
{
    Q_OBJECT
public:
    PurchaseReturnUserSearch(StoreModel store, AuthenticationProvider *session, QWidget *parent = nullptr);
};

class PurchaseReturnBillingSection : public PurchaseReturnBilling
{
    Q_OBJECT
public:
    PurchaseReturnBillingSection(StoreModel store, TerminalModel terminal, StaffModel staff,
                                 const ScreenContext &context, QWidget *parent = nullptr);
};

class PurchaseReturnCart : public PurchaseReturnCartView
{
    Q_OBJECT
public:
    PurchaseReturnCart(StoreModel store, CartBloc &cartBloc, QWidget *parent = nullptr);
};

// The supplier return's reason dialog over `context`, returning at once.
PurchaseReturnReasonDialog *purchaseReturnReasonAlertDialog(QWidget *context, bool closeAfterSaving,
                                                            PurchaseModel purchase, StoreModel store,
                                                            CartBloc &cartBloc);

} // namespace pos
