#pragma once

// "Return Reason": why a sold line comes back. Saving stores the reason as the line's return note and adds its
// first unit to the return cart; for a serial-numbered line it hands the reason to the serial-number selector,
// which adds the line with the numbers ticked there.

#include "model/invoice_line.h"
#include "model/store.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace pos {

class CartBloc;

class SalesReturnReasonDialog : public QDialog
{
    Q_OBJECT
public:
    SalesReturnReasonDialog(CartType cartType, bool closeAfterSaving, SaleModel sold, StoreModel store,
                            CartBloc &cartBloc, QWidget *parent = nullptr);

    QPlainTextEdit *reasonField() const { return m_reason; }
    QPushButton *saveButton() const { return m_save; }
    // "Save". For a serial-numbered line the selector opens over the screen; the dialog closes after it.
    void save();

private:
    void finishSaving();

    CartType m_cartType;
    bool m_closeAfterSaving;
    SaleModel m_sold;
    CartBloc &m_cartBloc;
    QPlainTextEdit *m_reason = nullptr;
    QPushButton *m_save = nullptr;
    StreamSubscription m_cartSubscription;
    bool m_saving = false;
};

// Opens the dialog over `context`'s window and returns at once, without waiting for it.
SalesReturnReasonDialog *salesReturnReasonAlertDialog(CartType cartType, QWidget *context, bool closeAfterSaving,
                                                      SaleModel sold, StoreModel store, CartBloc &cartBloc);

// "3" for a whole-unit line's 3.0, the number as it is otherwise.
QString returnQuantityText(double quantity, ProductUnitType unitType);

} // namespace pos
