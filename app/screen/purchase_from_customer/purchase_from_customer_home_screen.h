/*
 * Declares subclasses that tie the shared buying widgets to the customer flow and add nothing
 * else. The home screen is the entry point: it makes the listing and the billing section, which
 * builds the cart and the party card. A change to behaviour shared with other flows belongs in the
 * base classes, not here.
 */
#pragma once

// Buying items in from the session's customer: the customer flow of the buying screens (widget/purchase/), under the
// names the rest of the system knows its parts by.

#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "widget/purchase/purchase_billing.h"
#include "widget/purchase/purchase_cart.h"
#include "widget/purchase/purchase_listing.h"
#include "widget/purchase/purchase_party_card.h"
#include "widget/purchase/purchase_screen.h"

namespace pos {

class PurchaseFromCustomerProductListingSection : public PurchaseListing
{
    Q_OBJECT
public:
    // The listing calls `visible` to learn whether its screen shows; the home screen supplies it
    // together with its search text controller.
    PurchaseFromCustomerProductListingSection(StoreModel store, std::function<bool()> visible,
                                              SearchTextController *searchText, const ScreenContext &context,
                                              QWidget *parent = nullptr);
};

class PurchaseFromCustomerCart : public PurchaseCartView
{
    Q_OBJECT
public:
    // The callback is passed down from the home screen through the billing section, so the cart
    // needs no pointer to the screen.
    PurchaseFromCustomerCart(StoreModel store, StaffModel staff, TerminalModel terminal,
                             std::function<void(bool)> changeVisibility, const ScreenContext &context,
                             QWidget *parent = nullptr);
};

class PurchaseFromCustomerUserSearch : public PurchasePartyCard
{
    Q_OBJECT
public:
    PurchaseFromCustomerUserSearch(StoreModel store, const ScreenContext &context, QWidget *parent = nullptr);
};

class PurchaseFromCustomerBillingSection : public PurchaseBillingView
{
    Q_OBJECT
public:
    // Takes the models by value and copies them again for the cart and the party card it creates.
    PurchaseFromCustomerBillingSection(StoreModel store, StaffModel staff, TerminalModel terminal,
                                       std::function<void(bool)> changeVisibility, const ScreenContext &context,
                                       QWidget *parent = nullptr);
};

class PurchaseFromCustomerHomeScreen : public PurchaseScreenView
{
    Q_OBJECT
public:
    // `context` must hold the cart owner and the session.
    PurchaseFromCustomerHomeScreen(StoreModel store, StaffModel staff, TerminalModel terminal,
                                   const ScreenContext &context, QWidget *parent = nullptr);

    // Returns the customer flow's own type, so callers need no cast; set during construction and
    // not replaced here.
    PurchaseFromCustomerProductListingSection *productListing() const { return m_productListing; }
    PurchaseFromCustomerBillingSection *billingSection() const { return m_billingSection; }

private:
    // Plain pointers to widgets: this class does not delete them itself.
    PurchaseFromCustomerProductListingSection *m_productListing = nullptr;
    PurchaseFromCustomerBillingSection *m_billingSection = nullptr;
};

} // namespace pos
