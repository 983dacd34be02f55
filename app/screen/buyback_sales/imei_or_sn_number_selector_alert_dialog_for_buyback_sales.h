#pragma once

// The saleback's serial-number selector: the shared return selector over the pledged line's still-pledged serial
// numbers, putting the line with exactly the ticked ones into the saleback cart.

#include "model/invoice_line.h"
#include "widget/returns/return_serial_selector.h"

namespace pos {

class ImeiOrSnNumberSelectorAlertDialogForBuyBackSale : public ReturnSerialSelectorDialog
{
    Q_OBJECT
public:
    ImeiOrSnNumberSelectorAlertDialogForBuyBackSale(PurchaseModel pledged, QList<int> selectedIndexes,
                                                    CartBloc &cartBloc, QWidget *parent = nullptr);
};

} // namespace pos
