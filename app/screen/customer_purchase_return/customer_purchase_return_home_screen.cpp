/*
 * Fits the shared purchase return widgets to goods that were bought from a customer. The screen,
 * listing, billing and cart bases each receive the customer flow, while store, staff member and
 * terminal are copied out of the session when a widget is made. The screen is given factories for
 * its listing and billing, and billing in turn gets factories for the cart and the customer panel.
 * Listing, cart and reason dialog all work on the context's one cart bloc.
 */
#include "screen/customer_purchase_return/customer_purchase_return_home_screen.h"

#include "platform/platform_helpers.h"
#include "provider/authentication.h"

#include <QFrame>

namespace pos {

namespace {

// Returns a copy, so a later change of the session's store does not reach a widget already built.
// Without a session or store the result is a default StoreModel, not an error.
StoreModel sessionStore(const ScreenContext &context)
{
    return context.session && context.session->store() ? *context.session->store() : StoreModel();
}

// The route waits for a store and a terminal but not for staff, so the empty StaffModel is an
// ordinary result here.
StaffModel sessionStaff(const ScreenContext &context)
{
    return context.session && context.session->staff() ? *context.session->staff() : StaffModel();
}

TerminalModel sessionTerminal(const ScreenContext &context)
{
    return context.session && context.session->terminal() ? *context.session->terminal() : TerminalModel();
}

// The screen is made of the customer flow's own parts.
PurchaseReturnScreenParts customerParts(const ScreenContext &context)
{
    // The factories keep the context's address and read session and cart when called, not now. The
    // context must therefore outlive them, and its cartBloc must be set by the time a listing is
    // made.
    return {[context = &context](QWidget *parent) -> PurchaseReturnListing * {
                return new CustomerPurchaseReturnProductListing(sessionStore(*context), *context->cartBloc, parent);
            },
            [context = &context](QWidget *parent) -> PurchaseReturnBilling * {
                return new CustomerPurchaseReturnBillingSection(*context, parent);
            }};
}

// The customer panel of the sales return draws its box in grey; on these screens the party's box has the primary
// colour, as the supplier's has.
void framePartyBox(QWidget *panel)
{
    // The id selector keeps the border on the box itself; without it the rule would cascade to the
    // widgets inside.
    const QString style =
        QStringLiteral("#customerBox { border: 1px solid %1; border-radius: 10px; }").arg(getPrimaryColor().name());
    for (QFrame *box : panel->findChildren<QFrame *>(QStringLiteral("customerBox"), Qt::FindDirectChildrenOnly))
        box->setStyleSheet(style);
}

} // namespace

CustomerPurchaseReturnHomeScreen::CustomerPurchaseReturnHomeScreen(const ScreenContext &context, QWidget *parent)
    : PurchaseReturnScreen(PurchaseReturnFlow::customer(), sessionStore(context), sessionStaff(context),
                           sessionTerminal(context), context, parent, customerParts(context))
{
    setObjectName(QStringLiteral("customerPurchaseReturnHomeScreen"));
}

CustomerPurchaseReturnProductListing::CustomerPurchaseReturnProductListing(StoreModel store, CartBloc &cartBloc,
                                                                           QWidget *parent)
    : PurchaseReturnListing(PurchaseReturnFlow::customer(), std::move(store), cartBloc, parent,
                            [&cartBloc](QWidget *context, const PurchaseModel &purchase, const StoreModel &shown) {
                                // Saving closes the dialog, as the true asks. The cart is captured
                                // by reference and must outlive this listing.
                                customerPurchaseReturnReasonAlertDialog(context, true, purchase, shown, cartBloc);
                            })
{
}

CustomerPurchaseReturnUserSection::CustomerPurchaseReturnUserSection(StoreModel store, AuthenticationProvider *session,
                                                                     QWidget *parent)
    : CurrentCustomerPanel(std::move(store), session, parent)
{
    // Connected after the panel's own rebuild, so this runs on the box the rebuild has just made.
    if (session)
        connect(session, &AuthenticationProvider::changed, this, [this] { framePartyBox(this); });
    // Frames the box present at construction, since the signal covers only later ones. With a null
    // session this is the only framing.
    framePartyBox(this);
}

CustomerPurchaseReturnBillingSection::CustomerPurchaseReturnBillingSection(const ScreenContext &context,
                                                                           QWidget *parent)
    : PurchaseReturnBilling(
          PurchaseReturnFlow::customer(), sessionStore(context), sessionStaff(context), sessionTerminal(context),
          context, parent,
          {[context = &context](QWidget *body) -> PurchaseReturnCartView * {
               return new CustomerPurchaseReturnCart(sessionStore(*context), *context->cartBloc, body);
           },
           [context = &context](QWidget *body) -> QWidget * {
               // The session goes on as a pointer because the panel accepts null, whereas the cart
               // above is dereferenced.
               return new CustomerPurchaseReturnUserSection(sessionStore(*context), context->session, body);
           }})
{
}

CustomerPurchaseReturnCart::CustomerPurchaseReturnCart(StoreModel store, CartBloc &cartBloc, QWidget *parent)
    : PurchaseReturnCartView(PurchaseReturnFlow::customer(), std::move(store), cartBloc, parent)
{
}

PurchaseReturnReasonDialog *customerPurchaseReturnReasonAlertDialog(QWidget *context, bool closeAfterSaving,
                                                                    PurchaseModel purchase, StoreModel store,
                                                                    CartBloc &cartBloc)
{
    return openPurchaseReturnReasonDialog(PurchaseReturnFlow::customer(), context, closeAfterSaving,
                                          std::move(purchase), std::move(store), cartBloc);
}

} // namespace pos
