#pragma once

// Buying items from the session's customer on a buyback pledge: the buyback flow of the buying screens
// (widget/purchase/), under the names the rest of the system knows its parts by. Every pledged item becomes a batch
// of its own through the batch form; the cart holds one line per batch.

#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "widget/purchase/purchase_billing.h"
#include "widget/purchase/purchase_cart.h"
#include "widget/purchase/purchase_flow.h"
#include "widget/purchase/purchase_listing.h"
#include "widget/purchase/purchase_party_card.h"
#include "widget/purchase/purchase_screen.h"

namespace pos {

// The pledge: the buyback cart, no scanner of its own, no catalogue button, the total alone, each test label a job
// of its own, and the pledge's quantity counter.
const PurchaseFlow &buybackPurchaseFlow();

class BuyBackPurchaseProductListingSection : public PurchaseListing
{
    Q_OBJECT
public:
    BuyBackPurchaseProductListingSection(StoreModel store, SearchTextController *searchText,
                                         const ScreenContext &context, QWidget *parent = nullptr);
};

class BuyBackPurchaseCart : public PurchaseCartView
{
    Q_OBJECT
public:
    BuyBackPurchaseCart(StoreModel store, StaffModel staff, TerminalModel terminal, const ScreenContext &context,
                        QWidget *parent = nullptr);
};

class BuyBackPurchaseUserSearch : public PurchasePartyCard
{
    Q_OBJECT
public:
    BuyBackPurchaseUserSearch(StoreModel store, const ScreenContext &context, QWidget *parent = nullptr);
};

class BuyBackPurchaseBillingSection : public PurchaseBillingView
{
    Q_OBJECT
public:
    BuyBackPurchaseBillingSection(StoreModel store, StaffModel staff, TerminalModel terminal,
                                  const ScreenContext &context, QWidget *parent = nullptr);
};

class BuyBackPurchaseHomeScreen : public PurchaseScreenView
{
    Q_OBJECT
public:
    // `context` must hold the cart owner and the session.
    BuyBackPurchaseHomeScreen(StoreModel store, StaffModel staff, TerminalModel terminal, const ScreenContext &context,
                              QWidget *parent = nullptr);

    BuyBackPurchaseProductListingSection *productListing() const { return m_productListing; }
    BuyBackPurchaseBillingSection *billingSection() const { return m_billingSection; }

private:
    BuyBackPurchaseProductListingSection *m_productListing = nullptr;
    BuyBackPurchaseBillingSection *m_billingSection = nullptr;
};

} // namespace pos
