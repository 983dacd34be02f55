/*
 * Declares subclasses that add no behaviour beyond choosing the supplier flow for the shared
 * listing, cart, party card, billing and screen widgets. The home screen creates the listing and
 * the billing section, and the billing section creates the cart and the party card, so a caller
 * needs to construct only the home screen.
 */
#pragma once

// Buying stock from the session's supplier: the supplier flow of the buying screens (widget/purchase/), under the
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

class PurchaseProductListingSection : public PurchaseListing
{
    Q_OBJECT
public:
    // `visible` is a question put to the owning screen, and `searchText` is the screen's own
    // controller rather than one made here.
    PurchaseProductListingSection(StoreModel store, std::function<bool()> visible, SearchTextController *searchText,
                                  const ScreenContext &context, QWidget *parent = nullptr);
};

class PurchaseCart : public PurchaseCartView
{
    Q_OBJECT
public:
    // `changeVisibility` starts in the home screen and reaches the cart by way of the billing
    // section.
    PurchaseCart(StoreModel store, StaffModel staff, TerminalModel terminal, std::function<void(bool)> changeVisibility,
                 const ScreenContext &context, QWidget *parent = nullptr);
};

class PurchaseUserSearch : public PurchasePartyCard
{
    Q_OBJECT
public:
    PurchaseUserSearch(StoreModel store, const ScreenContext &context, QWidget *parent = nullptr);
};

class PurchaseBillingSection : public PurchaseBillingView
{
    Q_OBJECT
public:
    PurchaseBillingSection(StoreModel store, StaffModel staff, TerminalModel terminal,
                           std::function<void(bool)> changeVisibility, const ScreenContext &context,
                           QWidget *parent = nullptr);
};

class PurchaseHomeScreen : public PurchaseScreenView
{
    Q_OBJECT
public:
    // `context` must hold the cart owner and the session.
    PurchaseHomeScreen(StoreModel store, StaffModel staff, TerminalModel terminal, const ScreenContext &context,
                       QWidget *parent = nullptr);

    // Set once in the constructor, so not null on a finished screen; the caller does not own the
    // result.
    PurchaseProductListingSection *productListing() const { return m_productListing; }
    PurchaseBillingSection *billingSection() const { return m_billingSection; }

private:
    PurchaseProductListingSection *m_productListing = nullptr;
    PurchaseBillingSection *m_billingSection = nullptr;
};

} // namespace pos
