#pragma once

// "Return Reason": why a purchased line goes back. A line enters a purchase return through it: "Save" puts the
// first unit into the flow's cart with the typed reason as its return note, or, for a serial-numbered line, hands
// the reason to the flow's serial-number selector and closes once that has closed. An empty reason counts as none,
// so the listing asks again on the next pick of the line.

#include "model/invoice_line.h"
#include "model/store.h"
#include "widget/purchase_return/purchase_return_flow.h"
#include "widget/returns/return_reason_dialog.h"

namespace pos {

class CartBloc;

class PurchaseReturnReasonDialog : public ReturnReasonDialog
{
    Q_OBJECT
public:
    PurchaseReturnReasonDialog(const PurchaseReturnFlow &flow, bool closeAfterSaving, PurchaseModel purchase,
                               StoreModel store, CartBloc &cartBloc, QWidget *parent = nullptr);

    // The texts of the line's facts, top to bottom.
    QStringList factTexts() const;

    // "3" for a whole-unit line's 3.0 (and "0" for its 0.5: the fraction is cut); other units show the number as a
    // decimal.
    static QString quantityText(double quantity, ProductUnitType unitType);
    // The purchased line's facts and how it enters the flow's cart.
    static ReturnReasonContent content(const PurchaseReturnFlow &flow, const PurchaseModel &purchase,
                                       const StoreModel &store, CartBloc &cartBloc);
};

// Shows the flow's dialog over `context`'s window, not closed by a tap outside, and returns at once.
PurchaseReturnReasonDialog *openPurchaseReturnReasonDialog(const PurchaseReturnFlow &flow, QWidget *context,
                                                           bool closeAfterSaving, PurchaseModel purchase,
                                                           StoreModel store, CartBloc &cartBloc);

} // namespace pos
