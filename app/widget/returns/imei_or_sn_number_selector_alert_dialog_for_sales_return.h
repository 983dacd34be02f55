#pragma once

// The sales returns' serial-number selector: the shared return selector with the sold line's remaining numbers,
// putting a return line that carries the reason into the customer's or the walk-in buyer's return cart.

#include "widget/returns/return_serial_selector.h"

namespace pos {

class ImeiOrSnNumberSelectorAlertDialogForSalesReturn : public ReturnSerialSelectorDialog
{
    Q_OBJECT
public:
    // The sales return's: the sold line's remaining numbers, a return line carrying `returnNote`.
    ImeiOrSnNumberSelectorAlertDialogForSalesReturn(SaleModel sold, QList<int> selectedIndexes, QString returnNote,
                                                    CartType cartType, CartBloc &cartBloc, QWidget *parent = nullptr);
    // Any return's: the line filed under `lineId` offers `serials`; `build` makes the line to put in the cart.
    ImeiOrSnNumberSelectorAlertDialogForSalesReturn(QString lineId, QStringList serials, QList<int> selectedIndexes,
                                                    CartType cartType, BuildLine build, CartBloc &cartBloc,
                                                    QWidget *parent = nullptr);

    // The return line of the sold line for the collected numbers (quantity: their count).
    static CartItemModel salesReturnLine(const SaleModel &sold, const QStringList &sn, const QList<int> &positions,
                                         const QString &returnNote, qint64 nowMs);
};

} // namespace pos
