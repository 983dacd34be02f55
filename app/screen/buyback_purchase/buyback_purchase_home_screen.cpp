/*
 * Sets up the buyback purchase screen from the shared purchase widgets. One PurchaseFlow holds the
 * settings that make the flow a buyback, and the subclasses here pass it to their bases and add an
 * object name. The home screen creates the listing and the billing section and joins them with
 * setParts; the billing section in turn creates the cart and the customer card.
 */
#include "screen/buyback_purchase/buyback_purchase_home_screen.h"

#include "bloc/cart_bloc.h"
#include "screen/buyback_purchase/buyback_cart_item_counter.h"

namespace pos {

const PurchaseFlow &buybackPurchaseFlow()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid for widgets that hold on to it. All parts of the screen see the same settings.
    static const PurchaseFlow flow = [] {
        PurchaseFlow data;
        data.cartType = CartType::buyback;
        data.visibilityKey = QStringLiteral("buyback-purchase-visible-detector-key");
        data.partyTab = QStringLiteral("Customer");
        data.addToCatalogue = false;
        data.sharedEmptyCart = true;
        data.lightDividers = true;
        data.scanner = false;
        data.figuresBeforeTax = false;
        data.pauseAndQuote = QStringLiteral("Pause & Print quote");
        data.labelJobPerUnit = true;
        // The counter is made without a parent, so whoever calls this must place it in a widget
        // that owns it.
        data.quantityControl = [](const CartItemModel &line, CartBloc &cartBloc) -> QWidget * {
            return new BuybackCartItemCounter(line, cartBloc);
        };
        return data;
    }();
    return flow;
}

BuyBackPurchaseProductListingSection::BuyBackPurchaseProductListingSection(StoreModel store,
                                                                           SearchTextController *searchText,
                                                                           const ScreenContext &context,
                                                                           QWidget *parent)
    : PurchaseListing(buybackPurchaseFlow(), std::move(store), {}, searchText, context, parent)
{
    setObjectName(QStringLiteral("buyBackPurchaseProductListingSection"));
}

BuyBackPurchaseCart::BuyBackPurchaseCart(StoreModel store, StaffModel staff, TerminalModel terminal,
                                         const ScreenContext &context, QWidget *parent)
    : PurchaseCartView(buybackPurchaseFlow(), std::move(store), std::move(staff), std::move(terminal), {}, context,
                       parent)
{
    setObjectName(QStringLiteral("buyBackPurchaseCart"));
}

BuyBackPurchaseUserSearch::BuyBackPurchaseUserSearch(StoreModel store, const ScreenContext &context, QWidget *parent)
    : PurchasePartyCard(buybackPurchaseFlow(), std::move(store), context, parent)
{
    setObjectName(QStringLiteral("buyBackPurchaseUserSearch"));
}

// The store, staff and terminal are copied here, not moved: they appear several times in one
// argument list whose evaluation order is not fixed, and a move could leave another argument
// empty.
BuyBackPurchaseBillingSection::BuyBackPurchaseBillingSection(StoreModel store, StaffModel staff, TerminalModel terminal,
                                                             const ScreenContext &context, QWidget *parent)
    : PurchaseBillingView(buybackPurchaseFlow(), store, staff, terminal, context,
                          new BuyBackPurchaseCart(store, staff, terminal, context),
                          new BuyBackPurchaseUserSearch(store, context), parent)
{
    setObjectName(QStringLiteral("buyBackPurchaseBillingSection"));
}

BuyBackPurchaseHomeScreen::BuyBackPurchaseHomeScreen(StoreModel store, StaffModel staff, TerminalModel terminal,
                                                     const ScreenContext &context, QWidget *parent)
    : PurchaseScreenView(buybackPurchaseFlow(), parent)
{
    // Must come before the billing section, which moves the store away. The search controller
    // comes from the base class, already built at this point.
    m_productListing = new BuyBackPurchaseProductListingSection(store, searchText(), context, this);
    m_billingSection =
        new BuyBackPurchaseBillingSection(std::move(store), std::move(staff), std::move(terminal), context, this);
    setParts(m_productListing, m_billingSection);
}

} // namespace pos
