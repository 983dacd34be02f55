/*
 * Registers the sales pages and routes and builds the widgets behind them from one shared screen
 * context. Registration only stores closures holding the context's address; cart bloc, session and
 * query listener are read when a closure runs, so they may be filled in later. Without a cart bloc
 * a closure yields a null page, a loading widget or, for a scan, nothing. Otherwise it makes its
 * widget for a cart type fixed by the route or passed by the caller.
 */
#include "screen/sales/sales_routes.h"

#include "bloc/cart_bloc.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/route_paths.h"
#include "route/screen_context.h"
#include "screen/sales/barcode_scanner.h"
#include "screen/sales/sales_cart.h"
#include "screen/sales/sales_home_screen.h"
#include "screen/sales/sales_product_listing_section.h"
#include "widget/session/session_guard.h"

#include <QPointer>

namespace pos {

// The closures stored in the router keep the address of `context`, so it must outlive the router's
// use of them.
void addSalesRoutes(AppRouter &router, const ScreenContext &context)
{
    providePage(context, pages::salesProductListing, salesProductListingFactory(context));
    providePage(context, pages::kioskSales, kioskSalesParts(context));
    const ScreenContext *shared = &context;
    for (const CartType cartType : {CartType::sales, CartType::guest_sales}) {
        // Both routes build the same screen with the same invoice type; only the cart type
        // differs, sales for the customer's path and guest_sales for the walk-in one.
        router.setRoute(cartType == CartType::sales ? paths::customerCreateSale : paths::customerGuest,
                        [shared, cartType](const RouteMatch &) -> QWidget * {
                            // Until the session holds its store, terminal and staff member, the busy page, which
                            // becomes the screen once it does.
                            QPointer<AuthenticationProvider> session(shared->session);
                            return whenSessionHolds(shared->session,
                                                    sessionNeeds::storeAndTerminal | sessionNeeds::staff,
                                                    [shared, cartType, session]() -> QWidget * {
                                                        // This builder may run long after the route was
                                                        // matched, so the session and the cart bloc are
                                                        // tested again here. Store, staff and terminal are
                                                        // dereferenced untested: the needs passed to the
                                                        // call above are what guarantee them.
                                                        if (!session || !shared->cartBloc)
                                                            return nullptr;
                                                        return new SalesHomeScreen(
                                                            *session->store(), *session->staff(), *session->terminal(),
                                                            InvoiceType::Sales, cartType, *shared);
                                                    });
                        });
    }
    // The job checkout: the sales screen selling against the job cart, opened over the job screen.
    router.setRoute(paths::repairJobCheckout, [shared](const RouteMatch &) -> QWidget * {
        // Unlike the two routes above, this one does not wait: if the session lacks a store, staff
        // member or terminal at this moment, the result is a null page.
        const AuthenticationProvider *session = shared->session;
        if (!session || !session->store() || !session->staff() || !session->terminal() || !shared->cartBloc)
            return nullptr;
        return new SalesHomeScreen(*session->store(), *session->staff(), *session->terminal(), InvoiceType::Service,
                                   CartType::job, *shared);
    });
}

SalesProductListingFactory salesProductListingFactory(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    return [shared](const StoreModel &store, CartType cartType, std::function<bool()> scanEnabled,
                    PickedLinePreparation prepare, QWidget *parent) -> QWidget * {
        // Tested on every call rather than when the factory is made, because the factory can be
        // made before the cart bloc exists.
        if (!shared->cartBloc)
            return nullptr;
        SalesProductListingSection::Options options;
        options.store = store;
        options.cartType = cartType;
        // A return's listing has no way back of its own and adds nothing on a scan.
        options.invoiceType = cartType == CartType::sales_return || cartType == CartType::guest_sales_return
                                  ? InvoiceType::SalesReturn
                                  : InvoiceType::Sales;
        // With nobody logged in the role stays an empty string.
        if (shared->session && shared->session->staff())
            options.staffRole = shared->session->staff()->role;
        options.scanner = true;
        options.kiosk = false;
        options.context = shared;
        options.preparation = std::move(prepare);
        options.conditions = shared->queryListener;
        // The section takes the controller as a constructor argument, so the controller is made
        // first, without a parent, and adopted afterwards. As a child it is deleted only after the
        // section's own destructor has run, which keeps it valid for as long as the section uses
        // it.
        auto *searchText = new SearchTextController;
        auto *section = new SalesProductListingSection(std::move(options), *shared->cartBloc, searchText,
                                                       std::move(scanEnabled), parent);
        searchText->setParent(section);
        return section;
    };
}

KioskSalesParts kioskSalesParts(const ScreenContext &context)
{
    const ScreenContext *shared = &context;
    KioskSalesParts parts;
    parts.cartLines = [shared](const StoreModel &store, const StaffModel &staff, const TerminalModel &terminal,
                               QWidget *parent) -> QWidget * {
        if (!shared->cartBloc)
            return new LoadingWidget(parent);
        return new SalesCart(store, staff, terminal, InvoiceType::Sales, CartType::guest_sales, *shared->cartBloc,
                             parent, shared->queryListener);
    };
    parts.productListing = [shared](const StoreModel &store, QWidget *parent) -> QWidget * {
        if (!shared->cartBloc)
            return new LoadingWidget(parent);
        // The empty states' context and the line preparation keep their defaults here, so the
        // add-product and create-category pages do not open from this listing.
        SalesProductListingSection::Options options;
        options.store = store;
        options.cartType = CartType::guest_sales;
        options.invoiceType = InvoiceType::Sales;
        if (shared->session && shared->session->staff())
            options.staffRole = shared->session->staff()->role;
        // No scanner on the kiosk: a scanned code adds nothing while it is shown; only the keyboard types.
        options.scanner = false;
        options.kiosk = true;
        options.conditions = shared->queryListener;
        auto *searchText = new SearchTextController;
        auto *section = new SalesProductListingSection(
            std::move(options), *shared->cartBloc, searchText, [] { return true; }, parent);
        searchText->setParent(section);
        return section;
    };
    // The barcode and the store are taken by value, so the coroutine keeps its own copies while it
    // waits; `context` is a bare pointer and gets no such protection.
    parts.scanBarcode = [shared](QString barcode, StoreModel store, QWidget *context) -> QCoro::Task<void> {
        if (!shared->cartBloc)
            co_return;
        const QString role = shared->session && shared->session->staff() ? shared->session->staff()->role : QString();
        CartBloc &cartBloc = *shared->cartBloc;
        // A copy of the guest cart as it stands when the scan arrives; later changes to the cart
        // do not reach it.
        const CartModel cart = cartBloc.currentCart(CartType::guest_sales);
        co_await BarcodeScanner::onBarcodeScanned(cartBloc, cart, CartType::guest_sales, context, barcode, store, true,
                                                  role, shared->queryListener);
    };
    return parts;
}

} // namespace pos
