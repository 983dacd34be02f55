#pragma once

// The dialog after an accepted saleback payment: what was done, "Print Invoice" (the receipt, or the PDF in the
// browser when the receipt printer is "pdf"; the advance receipt is always printed), "Open Drawer" for the modes
// that take cash in, and the change due. The posting put the saleback cart in order when the backend accepted it;
// however the dialog closes, a checkout drops the customer, and a dialog the cashier closed leads on by mode:
// checkout ends the saleback, settling the commission goes back to the saleback screen, extend and advance to the
// customer's buyback list.

#include "model/cart.h"
#include "model/sales_model_api.h"
#include "util/enum/enums.h"

#include <QCoroTask>
#include <QPointer>

class QWidget;

namespace pos {

class AppRouter;
class AuthenticationProvider;
class CartBloc;
class CustomAlertDialog;

struct SalebackShowPrintDialog
{
    // Completes once the dialog has closed and its closing steps have run. `router` may be null (no route change).
    static QCoro::Task<void> showPrintDialog(AuthenticationProvider *session, CartBloc *cartBloc, CartModel cart,
                                             QWidget *context, SaleBackPaymentType mode, SalesModelAPI saved,
                                             AppRouter *router);
    // The dialog while it is open (the latest one), for tests and pictures.
    static QPointer<CustomAlertDialog> openDialog();
    // The change line's text for the mode's saved document; empty when there is none.
    static QString changeDueText(SaleBackPaymentType mode, const SalesModelAPI &saved, const class StoreModel &store);

private:
    static QCoro::Task<void> _clearCart(AuthenticationProvider *session, SaleBackPaymentType mode);
};

} // namespace pos
