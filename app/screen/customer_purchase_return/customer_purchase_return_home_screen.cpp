#include "screen/customer_purchase_return/customer_purchase_return_home_screen.h"

#include "provider/authentication.h"

namespace pos {

namespace {

StoreModel sessionStore(const ScreenContext &context)
{
    return context.session && context.session->store() ? *context.session->store() : StoreModel();
}

StaffModel sessionStaff(const ScreenContext &context)
{
    return context.session && context.session->staff() ? *context.session->staff() : StaffModel();
}

TerminalModel sessionTerminal(const ScreenContext &context)
{
    return context.session && context.session->terminal() ? *context.session->terminal() : TerminalModel();
}

} // namespace

CustomerPurchaseReturnHomeScreen::CustomerPurchaseReturnHomeScreen(const ScreenContext &context, QWidget *parent)
    : PurchaseReturnScreen(PurchaseReturnFlow::customer(), sessionStore(context), sessionStaff(context),
                           sessionTerminal(context), context, parent)
{
    setObjectName(QStringLiteral("customerPurchaseReturnHomeScreen"));
}

CustomerPurchaseReturnProductListing::CustomerPurchaseReturnProductListing(StoreModel store, CartBloc &cartBloc,
                                                                           QWidget *parent)
    : PurchaseReturnListing(PurchaseReturnFlow::customer(), std::move(store), cartBloc, parent)
{
}

CustomerPurchaseReturnUserSection::CustomerPurchaseReturnUserSection(StoreModel store, AuthenticationProvider *session,
                                                                     QWidget *parent)
    : CurrentCustomerPanel(std::move(store), session, parent)
{
}

CustomerPurchaseReturnBillingSection::CustomerPurchaseReturnBillingSection(const ScreenContext &context,
                                                                           QWidget *parent)
    : PurchaseReturnBilling(PurchaseReturnFlow::customer(), sessionStore(context), sessionStaff(context),
                            sessionTerminal(context), context, parent)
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
