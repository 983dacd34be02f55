#pragma once

// The "Reprint Invoice" control of the invoice and return report grids: on the terminal that is logged in it asks
// which document to print again (a return row offers the return and the invoice it returns), looks the document up
// by number and prints the receipt of its type on the terminal's receipt printer, or opens the document's PDF in the
// browser when that printer is set to PDF. Without a terminal session it only says so.

#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"

#include <QPointer>
#include <QPushButton>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace pos {

class CustomAlertDialog;

class ReprintInvoice : public QPushButton
{
    Q_OBJECT
public:
    ReprintInvoice(int invoiceNumber, QString invoiceId, StoreModel store, InvoiceType invoiceType,
                   const ScreenContext &context, std::optional<QString> returnId = std::nullopt,
                   std::optional<int> returnNumber = std::nullopt, QWidget *parent = nullptr);

    // "Sales Invoice", "Purchase Customer Invoice", "BuyBack Purchase Invoice": the invoice choice's label.
    static QString invoiceChoiceLabel(InvoiceType type);
    // The return's type of a return row printed as `invoiceType`: SalesReturn for a sales type, else PurchaseReturn.
    static InvoiceType returnTypeOf(InvoiceType invoiceType);

    // The press: the toast without a terminal session, else the dialog (returned; null without one).
    CustomAlertDialog *press();
    // The two choices, as the dialog's buttons run them (the dialog closes after either).
    QCoro::Task<void> reprintInvoice();
    QCoro::Task<void> reprintReturn();

    // Looks the document up and prints the receipt of `type` (`_fetchInvoiceAndPrintInvoice`); every failure is a
    // toast. Runs on its own: the grid and its controls may be gone when it ends.
    static QCoro::Task<void> fetchInvoiceAndPrintInvoice(qint64 number, InvoiceType type, StoreModel store,
                                                         TerminalModel terminal);

private:
    QCoro::Task<void> reprint(bool ofReturn);

    int m_invoiceNumber;
    QString m_invoiceId;
    StoreModel m_store;
    InvoiceType m_invoiceType;
    const ScreenContext *m_context = nullptr;
    std::optional<QString> m_returnId;
    std::optional<int> m_returnNumber;
    QPointer<CustomAlertDialog> m_dialog;
};

} // namespace pos
