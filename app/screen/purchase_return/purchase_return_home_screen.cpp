/*
 * Sets up the return of goods to a supplier by giving the shared return widgets the supplier flow.
 * The home screen passes its base class two factories, one for the listing and one for the billing
 * section, and the billing section likewise passes factories for its cart and supplier panel. Each
 * factory receives the parent for the widget it makes. The listing and the cart work on the same
 * cart owner, taken from the context.
 */
#include "screen/purchase_return/purchase_return_home_screen.h"

namespace pos {

namespace {

// The screen is made of the supplier flow's own parts.
PurchaseReturnScreenParts supplierParts(const StoreModel &store, const StaffModel &staff, const TerminalModel &terminal,
                                        const ScreenContext &context)
{
    // Taken out of the context so that the listing factory holds the pointer itself; it is
    // dereferenced when the factory runs and must not be null then.
    CartBloc *cartBloc = context.cartBloc;
    // The models are captured by value, so the factories do not depend on the caller's arguments
    // staying alive.
    return {[store, cartBloc](QWidget *parent) -> PurchaseReturnListing * {
                return new PurchaseReturnProductListingSction(store, *cartBloc, parent);
            },
            [store, staff, terminal, context = &context](QWidget *parent) -> PurchaseReturnBilling * {
                // The context is held by address and must outlive this factory. The section takes
                // the terminal before the staff member, the reverse of the home screen's order.
                return new PurchaseReturnBillingSection(store, terminal, staff, *context, parent);
            }};
}

} // namespace

// The models are not moved, because supplierParts reads them in the same argument list.
PurchaseReturnHomeScreen::PurchaseReturnHomeScreen(StoreModel store, StaffModel staff, TerminalModel terminal,
                                                   const ScreenContext &context, QWidget *parent)
    : PurchaseReturnScreen(PurchaseReturnFlow::supplier(), store, staff, terminal, context, parent,
                           supplierParts(store, staff, terminal, context))
{
    setObjectName(QStringLiteral("purchaseReturnHomeScreen"));
}

PurchaseReturnProductListingSction::PurchaseReturnProductListingSction(StoreModel store, CartBloc &cartBloc,
                                                                       QWidget *parent)
    : PurchaseReturnListing(PurchaseReturnFlow::supplier(), std::move(store), cartBloc, parent,
                            [&cartBloc](QWidget *context, const PurchaseModel &purchase, const StoreModel &shown) {
                                // `true` makes the dialog close after saving. The cart owner is
                                // captured by reference, so it must outlive the listing.
                                purchaseReturnReasonAlertDialog(context, true, purchase, shown, cartBloc);
                            })
{
}

PurchaseReturnUserSearch::PurchaseReturnUserSearch(StoreModel store, AuthenticationProvider *session, QWidget *parent)
    : CurrentSupplierPanel(std::move(store), session, parent)
{
}

// The store is copied since both factories capture it; staff and terminal are used once and can be
// moved.
PurchaseReturnBillingSection::PurchaseReturnBillingSection(StoreModel store, TerminalModel terminal, StaffModel staff,
                                                           const ScreenContext &context, QWidget *parent)
    : PurchaseReturnBilling(PurchaseReturnFlow::supplier(), store, std::move(staff), std::move(terminal), context,
                            parent,
                            {[store, cartBloc = context.cartBloc](QWidget *body) -> PurchaseReturnCartView * {
                                 return new PurchaseReturnCart(store, *cartBloc, body);
                             },
                             [store, session = context.session](QWidget *body) -> QWidget * {
                                 return new PurchaseReturnUserSearch(store, session, body);
                             }})
{
}

PurchaseReturnCart::PurchaseReturnCart(StoreModel store, CartBloc &cartBloc, QWidget *parent)
    : PurchaseReturnCartView(PurchaseReturnFlow::supplier(), std::move(store), cartBloc, parent)
{
}

// Fixes the flow to the supplier's, so callers such as the listing's callback need not pass one.
PurchaseReturnReasonDialog *purchaseReturnReasonAlertDialog(QWidget *context, bool closeAfterSaving,
                                                            PurchaseModel purchase, StoreModel store,
                                                            CartBloc &cartBloc)
{
    return openPurchaseReturnReasonDialog(PurchaseReturnFlow::supplier(), context, closeAfterSaving,
                                          std::move(purchase), std::move(store), cartBloc);
}

} // namespace pos
