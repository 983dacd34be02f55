#pragma once

// "Return Reason": why a purchased line goes back. A line enters a purchase return through it: "Save" puts the
// first unit into the flow's cart with the typed reason as its return note, or, for a serial-numbered line, hands
// the reason to the flow's serial-number selector and closes once that has closed. An empty reason counts as none,
// so the listing asks again on the next pick of the line.

#include "model/invoice_line.h"
#include "model/store.h"
#include "widget/purchase_return/purchase_return_flow.h"
#include "widget/returns/return_serial_selector.h"

#include <QDialog>
#include <QPointer>

class QPlainTextEdit;
class QPushButton;

namespace pos {

class CartBloc;

class PurchaseReturnReasonDialog : public QDialog
{
    Q_OBJECT
public:
    PurchaseReturnReasonDialog(const PurchaseReturnFlow &flow, bool closeAfterSaving, PurchaseModel purchase,
                               StoreModel store, CartBloc &cartBloc, QWidget *parent = nullptr);

    QPlainTextEdit *reasonField() const { return m_reason; }
    QPushButton *saveButton() const { return m_save; }
    // The serial-number selector "Save" opened, while it is open.
    ReturnSerialSelectorDialog *selector() const { return m_selector; }
    // The texts of the line's facts, top to bottom.
    QStringList factTexts() const;
    // "Save".
    void save();

    // "3" for a whole-unit line's 3.0 (and "0" for its 0.5: the fraction is cut); other units show the number as a
    // decimal.
    static QString quantityText(double quantity, ProductUnitType unitType);

private:
    void finishSaving();

    const PurchaseReturnFlow &m_flow;
    bool m_closeAfterSaving;
    PurchaseModel m_purchase;
    CartBloc &m_cartBloc;
    QPlainTextEdit *m_reason = nullptr;
    QPushButton *m_save = nullptr;
    QPointer<ReturnSerialSelectorDialog> m_selector;
};

// Shows the flow's dialog over `context`'s window, not closed by a tap outside, and returns at once.
PurchaseReturnReasonDialog *openPurchaseReturnReasonDialog(const PurchaseReturnFlow &flow, QWidget *context,
                                                           bool closeAfterSaving, PurchaseModel purchase,
                                                           StoreModel store, CartBloc &cartBloc);

} // namespace pos
