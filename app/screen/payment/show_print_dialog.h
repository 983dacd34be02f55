#pragma once

// The dialog after a checkout the backend accepted: the flow's title and message, "Print Invoice" (or the PDF in
// the browser when the receipt printer is "pdf"), "Print Label" where the flow has labels, "Open Drawer", and the
// change to hand back. The checkout emptied the flow's cart when the backend accepted it; whichever way the dialog
// closes (or goes with its screen), the checkout result and the session's customer and supplier are dropped, and a
// walk-in flow closed by the cashier returns to "/terminal/customer".

#include "model/sales_model_api.h"
#include "util/enum/enums.h"

#include <QCoroTask>
#include <QPointer>

class QWidget;

namespace pos {

class AppRouter;
class AuthenticationProvider;
class CartBloc;
class CartPaymentBloc;
class CustomAlertDialog;

struct ShowPrintDialog
{
    // Completes once the dialog has closed (or gone with its screen) and the clear step (and route change) has run;
    // at once for saleback.
    // `router` may be null (no route change).
    static QCoro::Task<void> showPrintDialog(AuthenticationProvider *session, CartBloc *cartBloc,
                                             CartPaymentBloc *cartPaymentBloc, CartType cartType, QWidget *context,
                                             SalesModelAPI result, AppRouter *router);
    // The dialog while it is open (the latest one), for tests and pictures.
    static QPointer<CustomAlertDialog> openDialog();

private:
    static QCoro::Task<void> _clearCart(AuthenticationProvider *session, QPointer<CartPaymentBloc> cartPaymentBloc);
};

} // namespace pos
