/*
 * Builds the supplier buying screen by giving each shared purchase widget the supplier flow. The
 * home screen makes the product listing and the billing column and joins them with setParts; the
 * billing column in turn makes its own cart and party card. Visibility travels through callbacks:
 * the listing asks the screen whether it shows, and the cart tells it to change.
 */
#include "screen/purchase/purchase_home_screen.h"

namespace pos {

PurchaseProductListingSection::PurchaseProductListingSection(StoreModel store, std::function<bool()> visible,
                                                             SearchTextController *searchText,
                                                             const ScreenContext &context, QWidget *parent)
    : PurchaseListing(PurchaseFlow::supplier(), std::move(store), std::move(visible), searchText, context, parent)
{
}

PurchaseCart::PurchaseCart(StoreModel store, StaffModel staff, TerminalModel terminal,
                           std::function<void(bool)> changeVisibility, const ScreenContext &context, QWidget *parent)
    : PurchaseCartView(PurchaseFlow::supplier(), std::move(store), std::move(staff), std::move(terminal),
                       std::move(changeVisibility), context, parent)
{
}

PurchaseUserSearch::PurchaseUserSearch(StoreModel store, const ScreenContext &context, QWidget *parent)
    : PurchasePartyCard(PurchaseFlow::supplier(), std::move(store), context, parent)
{
}

// Store, staff and terminal are passed unmoved because the same argument list also builds the cart
// and the party card, and C++ leaves the order of evaluation open: a move could hand a sibling an
// emptied model. Only the callback, used once, is moved.
PurchaseBillingSection::PurchaseBillingSection(StoreModel store, StaffModel staff, TerminalModel terminal,
                                               std::function<void(bool)> changeVisibility, const ScreenContext &context,
                                               QWidget *parent)
    : PurchaseBillingView(PurchaseFlow::supplier(), store, staff, terminal, context,
                          new PurchaseCart(store, staff, terminal, std::move(changeVisibility), context),
                          new PurchaseUserSearch(store, context), parent)
{
}

PurchaseHomeScreen::PurchaseHomeScreen(StoreModel store, StaffModel staff, TerminalModel terminal,
                                       const ScreenContext &context, QWidget *parent)
    : PurchaseScreenView(PurchaseFlow::supplier(), parent)
{
    // Copies the store, so this must come before the billing section below, which moves it away.
    m_productListing = new PurchaseProductListingSection(
        store, [this] { return isScreenVisible(); }, searchText(), context, this);
    m_billingSection = new PurchaseBillingSection(
        std::move(store), std::move(staff), std::move(terminal), [this](bool value) { changeVisibility(value); },
        context, this);
    // Needs both parts, so it comes last.
    setParts(m_productListing, m_billingSection);
}

} // namespace pos
