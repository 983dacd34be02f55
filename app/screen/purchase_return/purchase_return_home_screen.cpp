#include "screen/purchase_return/purchase_return_home_screen.h"

namespace pos {

PurchaseReturnHomeScreen::PurchaseReturnHomeScreen(StoreModel store, StaffModel staff, TerminalModel terminal,
                                                   const ScreenContext &context, QWidget *parent)
    : PurchaseReturnScreen(PurchaseReturnFlow::supplier(), std::move(store), std::move(staff), std::move(terminal),
                           context, parent)
{
    setObjectName(QStringLiteral("purchaseReturnHomeScreen"));
}

PurchaseReturnProductListingSction::PurchaseReturnProductListingSction(StoreModel store, CartBloc &cartBloc,
                                                                       QWidget *parent)
    : PurchaseReturnListing(PurchaseReturnFlow::supplier(), std::move(store), cartBloc, parent)
{
}

PurchaseReturnUserSearch::PurchaseReturnUserSearch(StoreModel store, AuthenticationProvider *session, QWidget *parent)
    : CurrentSupplierPanel(std::move(store), session, parent)
{
}

PurchaseReturnBillingSection::PurchaseReturnBillingSection(StoreModel store, TerminalModel terminal, StaffModel staff,
                                                           const ScreenContext &context, QWidget *parent)
    : PurchaseReturnBilling(PurchaseReturnFlow::supplier(), std::move(store), std::move(staff), std::move(terminal),
                            context, parent)
{
}

PurchaseReturnCart::PurchaseReturnCart(StoreModel store, CartBloc &cartBloc, QWidget *parent)
    : PurchaseReturnCartView(PurchaseReturnFlow::supplier(), std::move(store), cartBloc, parent)
{
}

PurchaseReturnReasonDialog *purchaseReturnReasonAlertDialog(QWidget *context, bool closeAfterSaving,
                                                            PurchaseModel purchase, StoreModel store,
                                                            CartBloc &cartBloc)
{
    return openPurchaseReturnReasonDialog(PurchaseReturnFlow::supplier(), context, closeAfterSaving,
                                          std::move(purchase), std::move(store), cartBloc);
}

} // namespace pos
