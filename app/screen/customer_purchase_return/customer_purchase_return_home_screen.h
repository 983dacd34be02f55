#pragma once

// The return of goods bought from a customer to that customer (the customer_purchase_return flow, cart type
// "PurchaseCustomerReturn"): the shared purchase return screen with the customer's configuration, reading its
// store, staff member and terminal from the session, and its parts under their own names.

#include "model/invoice_line.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "widget/purchase_return/purchase_return_billing.h"
#include "widget/purchase_return/purchase_return_cart_view.h"
#include "widget/purchase_return/purchase_return_listing.h"
#include "widget/purchase_return/purchase_return_reason_dialog.h"
#include "widget/purchase_return/purchase_return_screen.h"
#include "widget/session/current_customer_panel.h"

namespace pos {

class AuthenticationProvider;
class CartBloc;

class CustomerPurchaseReturnHomeScreen : public PurchaseReturnScreen
{
    Q_OBJECT
public:
    // `context` must hold the cart owner and a session with a store and a terminal.
    explicit CustomerPurchaseReturnHomeScreen(const ScreenContext &context, QWidget *parent = nullptr);
};

class CustomerPurchaseReturnProductListing : public PurchaseReturnListing
{
    Q_OBJECT
public:
    CustomerPurchaseReturnProductListing(StoreModel store, CartBloc &cartBloc, QWidget *parent = nullptr);
};

class CustomerPurchaseReturnUserSection : public CurrentCustomerPanel
{
    Q_OBJECT
public:
    CustomerPurchaseReturnUserSection(StoreModel store, AuthenticationProvider *session, QWidget *parent = nullptr);
};

class CustomerPurchaseReturnBillingSection : public PurchaseReturnBilling
{
    Q_OBJECT
public:
    // The session's store, staff member and terminal.
    explicit CustomerPurchaseReturnBillingSection(const ScreenContext &context, QWidget *parent = nullptr);
};

class CustomerPurchaseReturnCart : public PurchaseReturnCartView
{
    Q_OBJECT
public:
    CustomerPurchaseReturnCart(StoreModel store, CartBloc &cartBloc, QWidget *parent = nullptr);
};

// The customer return's reason dialog over `context`, returning at once.
PurchaseReturnReasonDialog *customerPurchaseReturnReasonAlertDialog(QWidget *context, bool closeAfterSaving,
                                                                    PurchaseModel purchase, StoreModel store,
                                                                    CartBloc &cartBloc);

} // namespace pos
