#pragma once

// "Return Reason": why a sold line comes back. Saving stores the reason as the line's return note and adds its
// first unit to the return cart; for a serial-numbered line it hands the reason to the serial-number selector,
// which adds the line with the numbers ticked there.

#include "model/invoice_line.h"
#include "model/store.h"
#include "util/enum/enums.h"
#include "widget/returns/return_reason_dialog.h"

namespace pos {

class CartBloc;

class SalesReturnReasonDialog : public ReturnReasonDialog
{
    Q_OBJECT
public:
    SalesReturnReasonDialog(CartType cartType, bool closeAfterSaving, SaleModel sold, StoreModel store,
                            CartBloc &cartBloc, QWidget *parent = nullptr);

    // The sold line's facts and how it enters the return cart of `cartType`.
    static ReturnReasonContent content(CartType cartType, const SaleModel &sold, const StoreModel &store,
                                       CartBloc &cartBloc);
};

// Opens the dialog over `context`'s window and returns at once, without waiting for it.
SalesReturnReasonDialog *salesReturnReasonAlertDialog(CartType cartType, QWidget *context, bool closeAfterSaving,
                                                      SaleModel sold, StoreModel store, CartBloc &cartBloc);

// "3" for a whole-unit line's 3.0, the number as it is otherwise.
QString returnQuantityText(double quantity, ProductUnitType unitType);

} // namespace pos
