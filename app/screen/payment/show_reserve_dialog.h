#pragma once

// The question before a sale or a supplier purchase is posted with a balance left (a layaway reserve). "Yes,
// Reserve" posts the cart through the checkout; "Cancel" leaves it payable. Other flows get no dialog.

#include "model/cart.h"
#include "util/enum/enums.h"

#include <QCoroTask>
#include <QPointer>

class QWidget;

namespace pos {

class AuthenticationProvider;
class CartBloc;
class CartPaymentBloc;
class CustomAlertDialog;

struct ShowReserveDialog
{
    // Completes once the dialog has closed (a confirmed post runs on after it).
    static QCoro::Task<void> showReserveDialog(AuthenticationProvider *session, CartBloc *cartBloc, CartModel cart,
                                               CartPaymentBloc *cartPaymentBloc, CartType cartType, QWidget *context);
    static QPointer<CustomAlertDialog> openDialog();
};

} // namespace pos
