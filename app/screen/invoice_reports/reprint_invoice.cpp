/*
 * Asks which document of a report row to print again and carries the choice out. A press checks
 * for a terminal session and opens a dialog whose buttons start the reprint of the invoice or of
 * its return. That step either opens the PDF link or starts a lookup by number, which fetches the
 * document and calls the print routine for its type. The work is asynchronous and the row may be
 * deleted meanwhile, so the callbacks hold guarded pointers and the lookup is static with its
 * arguments passed by value.
 */
#include "screen/invoice_reports/reprint_invoice.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/json.h"
#include "model/sales_model_api.h"
#include "platform/platform_helpers.h"
#include "print/printer_transport.h"
#include "print/purchase_receipts.h"
#include "print/sales_receipts.h"
#include "provider/authentication.h"
#include "util/api/invoice_api.h"
#include "util/enum/enum_traits.h"
#include "util/toast.h"
#include "widget/controls/line_icons.h"

#include "util/logging.h"
#include <QLoggingCategory>

namespace pos {

Q_LOGGING_CATEGORY(lcReprint, "pos.reports.reprint")

namespace {

// Put a blank before every "Customer" and after every "BuyBack".
QString spacedTypeName(const QString &name)
{
    QString text = name;
    text.replace(QStringLiteral("Customer"), QStringLiteral(" Customer"));
    text.replace(QStringLiteral("BuyBack"), QStringLiteral("BuyBack "));
    return text;
}

// The types fetched through the invoice lookup. The two return types go through the return lookup
// instead, and a type in neither group is not printed.
bool looksUpInvoice(InvoiceType type)
{
    switch (type) {
    case InvoiceType::Sales:
    case InvoiceType::BuyBackSales:
    case InvoiceType::Purchase:
    case InvoiceType::BuyBackPurchase:
    case InvoiceType::PurchaseCustomer:
        return true;
    default:
        return false;
    }
}

} // namespace

ReprintInvoice::ReprintInvoice(int invoiceNumber, QString invoiceId, StoreModel store, InvoiceType invoiceType,
                               const ScreenContext &context, std::optional<QString> returnId,
                               std::optional<int> returnNumber, QWidget *parent)
    : QPushButton(QStringLiteral("Reprint Invoice"), parent)
    , m_invoiceNumber(invoiceNumber)
    , m_invoiceId(std::move(invoiceId))
    , m_store(std::move(store))
    , m_invoiceType(invoiceType)
    , m_context(&context)
    , m_returnId(std::move(returnId))
    , m_returnNumber(returnNumber)
{
    setObjectName(QStringLiteral("reprintInvoice"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; }").arg(getPrimaryColor().name()));
    connect(this, &QPushButton::clicked, this, [this] { press(); });
}

QString ReprintInvoice::invoiceChoiceLabel(InvoiceType type)
{
    return spacedTypeName(enumName(type)) + QStringLiteral(" Invoice");
}

// The match is case-sensitive on the enumerator's name: BuyBackSales contains "Sales" and gives
// SalesReturn, while PurchaseCustomer does not and gives PurchaseReturn. Whether a purchase return
// is printed for a supplier or a customer is settled later, from the fetched document.
InvoiceType ReprintInvoice::returnTypeOf(InvoiceType invoiceType)
{
    return enumName(invoiceType).contains(QLatin1String("Sales")) ? InvoiceType::SalesReturn
                                                                  : InvoiceType::PurchaseReturn;
}

CustomAlertDialog *ReprintInvoice::press()
{
    const AuthenticationProvider *session = m_context->session;
    if (!session || !session->staff() || !session->terminal()) {
        toast(QStringLiteral("Please login from a terminal to reprint the invoice !"));
        return nullptr;
    }
    // A second press while the dialog is open gets the same dialog, so two cannot stack up for one
    // row.
    if (m_dialog)
        return m_dialog;
    try {
        // The buttons must exist before the dialog that takes them, yet Cancel has to close that
        // dialog. The shared holder starts empty and is filled once the dialog has been made.
        auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
        // The dialog belongs to the window, not to this button, and can outlive it when the grid
        // is drawn again. The guard then reads null and the callbacks do nothing.
        QPointer<ReprintInvoice> self(this);
        CustomAlertDialogButtons buttons;
        buttons.push_back(std::make_shared<CancelAlertDialogButton>([holder] {
            if (*holder)
                (*holder)->closeWithoutValue();
        }));
        const QColor primary = getPrimaryColor();
        // A return row has a return number and so gets two choices, the return first. Other rows
        // get the invoice alone.
        if (m_returnNumber) {
            buttons.push_back(std::make_shared<AlertDialogCustomButton>(
                QStringLiteral("Return Invoice"),
                [self] {
                    if (self)
                        self->reprintReturn();
                },
                lineIcon(LineIcon::print, Qt::white), primary));
        }
        buttons.push_back(std::make_shared<AlertDialogCustomButton>(
            invoiceChoiceLabel(m_invoiceType),
            [self] {
                if (self)
                    self->reprintInvoice();
            },
            lineIcon(LineIcon::print, Qt::white), primary));
        auto *dialog = new CustomAlertDialog(std::move(buttons), QStringLiteral("Reprint Bill"),
                                             QStringLiteral("Are you sure you want to reprint this bill ?"), nullptr,
                                             primary, lineIcon(LineIcon::print, Qt::white), {}, false, window());
        dialog->setObjectName(QStringLiteral("reprintBillDialog"));
        // Closing destroys the dialog, which also clears m_dialog and the holder, so the next
        // press builds a new one.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        *holder = dialog;
        m_dialog = dialog;
        // Does not block: press returns while the dialog is still on screen, and the choice
        // arrives later through the callbacks.
        dialog->open();
        return dialog;
    } catch (const std::exception &error) {
        handleError(error);
    }
    return nullptr;
}

QCoro::Task<void> ReprintInvoice::reprintInvoice()
{
    return reprint(false);
}

QCoro::Task<void> ReprintInvoice::reprintReturn()
{
    return reprint(true);
}

QCoro::Task<void> ReprintInvoice::reprint(bool ofReturn)
{
    // A local copy, because this button may be gone after a wait below. Past the co_await, the
    // code touches just locals and no member.
    QPointer<CustomAlertDialog> dialog = m_dialog;
    const AuthenticationProvider *session = m_context->session;
    try {
        // Checked again although press did so, since the session can end while the dialog is open.
        // The exception ends in the toast below, and the dialog still closes.
        if (!session || !session->terminal() || !session->staff())
            throw std::runtime_error("Please login from a terminal to reprint the invoice !");
        // Copied, so that a later change of the session's terminal does not affect a print already
        // started.
        const TerminalModel terminal = *session->terminal();
        // The PDF calls are awaited, so the dialog stays open until they finish and their failure
        // is shown here. The printing calls below are only started: the dialog closes without
        // waiting for the printer, and that coroutine reports its own errors.
        if (printsToPdf(terminal.receiptPrinterType)) {
            if (ofReturn)
                co_await api::openInvoiceReturnPDFLink(m_returnId.value_or(QString()));
            else
                co_await api::openInvoicePDFLink(m_invoiceId);
        } else if (ofReturn) {
            fetchInvoiceAndPrintInvoice(m_returnNumber.value_or(0), returnTypeOf(m_invoiceType), m_store, terminal);
        } else {
            fetchInvoiceAndPrintInvoice(m_invoiceNumber, m_invoiceType, m_store, terminal);
        }
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
    if (dialog)
        dialog->closeWithoutValue();
}

// The parameters are values, not references, because the caller does not wait: the coroutine needs
// its own store and terminal after the button is gone.
QCoro::Task<void> ReprintInvoice::fetchInvoiceAndPrintInvoice(qint64 number, InvoiceType type, StoreModel store,
                                                              TerminalModel terminal)
{
    try {
        ApiResponse response;
        if (looksUpInvoice(type)) {
            response = co_await api::getInvoiceByNumber(number, store.id);
        } else if (type == InvoiceType::SalesReturn || type == InvoiceType::PurchaseReturn) {
            response = co_await api::getReturnInvoiceByNumber(number, store.id);
        } else {
            // No lookup exists for the type, so its name is shown and nothing is fetched.
            toast(enumName(type));
            co_return;
        }
        // Checked before parsing, so a refused request shows the server's message and its data is
        // never read as a document.
        if (!response.isSuccess()) {
            toast(response.message);
            co_return;
        }
        const SalesModelAPI bundle = SalesModelAPI::fromValue(response.data);
        const PrintOccasion occasion = PrintOccasion::reprint;
        posDebug(lcReprint) << "Reprinting" << enumName(type) << number;
        switch (type) {
        case InvoiceType::Sales:
            co_await printSalesInvoice(bundle, store, terminal, occasion);
            break;
        case InvoiceType::BuyBackSales:
            co_await printSalesInvoice(bundle, store, terminal, occasion, SalesInvoiceFlags{true, false});
            break;
        case InvoiceType::Purchase:
            // The type alone does not settle the layout: a Purchase fetched without a supplier is
            // printed as a purchase from a customer.
            if (bundle.supplier)
                co_await printPurchaseInvoice(bundle, store, terminal, occasion);
            else
                co_await printPurchaseInvoiceCustomer(bundle, store, terminal, occasion);
            break;
        case InvoiceType::PurchaseCustomer:
            co_await printPurchaseInvoiceCustomer(bundle, store, terminal, occasion);
            break;
        case InvoiceType::BuyBackPurchase:
            co_await printBuyBackPurchaseInvoice(bundle, false, store, terminal, occasion);
            break;
        case InvoiceType::SalesReturn:
            co_await printSalesReturnInvoice(bundle, store, terminal, occasion);
            break;
        case InvoiceType::PurchaseReturn:
            // The same choice for returns, which is why returnTypeOf can map both supplier and
            // customer purchases to PurchaseReturn.
            if (bundle.supplier)
                co_await printPurchaseReturnInvoice(bundle, store, terminal, occasion);
            else
                co_await printCustomerPurchaseReturnInvoice(bundle, store, terminal, occasion);
            break;
        default:
            break;
        }
    } catch (const std::exception &error) {
        // Nobody awaits this task when it is started from the dialog, so an exception leaving it
        // would go unnoticed.
        toast(errorMessage(error));
    }
}

} // namespace pos
