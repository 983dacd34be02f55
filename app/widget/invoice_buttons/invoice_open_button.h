#pragma once

// The number cells of the report grids: the invoice (or return) number as a text button that looks the document up
// again by number and opens its detail page by the document's kind, so the page always shows the backend's current
// state of the document. The pages come from the modules that make them, through the screen context's openers.

#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "widget/invoice_buttons/busy_button_cell.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace pos {

class SalesModelAPI;

enum class InvoiceViewKind { purchase, buybackPurchase, buybackSales, sales };
// The page an invoice of `type` opens: a purchase's for "Purchase", "PurchaseCustomer" and any transfer.
InvoiceViewKind invoiceViewKindOf(const QString &type);
// Whether a return whose returned invoice is of `type` opens the purchase return page (else the sales return's).
bool opensPurchaseReturnView(const QString &type);

// The page of a looked-up bundle, never null (the busy page for a page still to come).
QWidget *invoiceViewPageOf(const SalesModelAPI &bundle, const StoreModel &store,
                           const std::optional<TerminalModel> &terminal, const ScreenContext &context);
QWidget *returnViewPageOf(const SalesModelAPI &bundle, const StoreModel &store, const ScreenContext &context);

class InvoiceOpenButton : public BusyButtonCell
{
    Q_OBJECT

public:
    // `terminal`: only the invoice report grid passes one (the pledge page offers its actions with it).
    InvoiceOpenButton(QString invoiceNumber, StoreModel store, std::optional<TerminalModel> terminal,
                      const ScreenContext &context, QWidget *parent = nullptr);

    // The press; a failure is toasted and the button is ready again.
    QCoro::Task<void> press();

private:
    QString m_invoiceNumber;
    StoreModel m_store;
    std::optional<TerminalModel> m_terminal;
    const ScreenContext *m_context = nullptr;
};

class InvoiceReturnOpenButton : public BusyButtonCell
{
    Q_OBJECT

public:
    InvoiceReturnOpenButton(QString returnNumber, StoreModel store, const ScreenContext &context,
                            QWidget *parent = nullptr);

    QCoro::Task<void> press();

private:
    QString m_returnNumber;
    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
};

} // namespace pos
