/*
 * Builds the screen for buying from a customer by giving each shared purchase widget the customer
 * flow. The home screen owns the wiring: it makes the listing and the billing section, lends the
 * listing its search text controller, and passes callbacks for reading and changing its
 * visibility. The billing section makes the cart and the party card itself, and setParts finally
 * joins the two halves.
 */
#include "screen/purchase_from_customer/purchase_from_customer_home_screen.h"

namespace pos {

PurchaseFromCustomerProductListingSection::PurchaseFromCustomerProductListingSection(StoreModel store,
                                                                                     std::function<bool()> visible,
                                                                                     SearchTextController *searchText,
                                                                                     const ScreenContext &context,
                                                                                     QWidget *parent)
    : PurchaseListing(PurchaseFlow::customer(), std::move(store), std::move(visible), searchText, context, parent)
{
}

// The models are taken by value and moved on, since nothing here uses them after the base class is
// built.
PurchaseFromCustomerCart::PurchaseFromCustomerCart(StoreModel store, StaffModel staff, TerminalModel terminal,
                                                   std::function<void(bool)> changeVisibility,
                                                   const ScreenContext &context, QWidget *parent)
    : PurchaseCartView(PurchaseFlow::customer(), std::move(store), std::move(staff), std::move(terminal),
                       std::move(changeVisibility), context, parent)
{
}

PurchaseFromCustomerUserSearch::PurchaseFromCustomerUserSearch(StoreModel store, const ScreenContext &context,
                                                               QWidget *parent)
    : PurchasePartyCard(PurchaseFlow::customer(), std::move(store), context, parent)
{
}

// The cart and the party card are made inside the base class's argument list and take no parent
// there; the base class receives both pointers. Store, staff and terminal are copied for each use,
// because the arguments may be evaluated in any order and a moved model could reach another one
// empty.
PurchaseFromCustomerBillingSection::PurchaseFromCustomerBillingSection(StoreModel store, StaffModel staff,
                                                                       TerminalModel terminal,
                                                                       std::function<void(bool)> changeVisibility,
                                                                       const ScreenContext &context, QWidget *parent)
    : PurchaseBillingView(PurchaseFlow::customer(), store, staff, terminal, context,
                          new PurchaseFromCustomerCart(store, staff, terminal, std::move(changeVisibility), context),
                          new PurchaseFromCustomerUserSearch(store, context), parent)
{
}

// The base class is built first, which is why searchText() can be called in the body.
PurchaseFromCustomerHomeScreen::PurchaseFromCustomerHomeScreen(StoreModel store, StaffModel staff,
                                                               TerminalModel terminal, const ScreenContext &context,
                                                               QWidget *parent)
    : PurchaseScreenView(PurchaseFlow::customer(), parent)
{
    // The store is copied because the next statement still needs it.
    m_productListing = new PurchaseFromCustomerProductListingSection(
        store, [this] { return isScreenVisible(); }, searchText(), context, this);
    // Last use of the three models, so they are moved; making this section before the listing
    // would leave the listing an emptied store.
    m_billingSection = new PurchaseFromCustomerBillingSection(
        std::move(store), std::move(staff), std::move(terminal), [this](bool value) { changeVisibility(value); },
        context, this);
    setParts(m_productListing, m_billingSection);
}

} // namespace pos
