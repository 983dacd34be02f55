/*
 * Reprints the invoice of one extension from a button that gives way to a busy mark while the work
 * runs. press() is a coroutine that either opens a PDF or fetches the invoice, overlays this
 * transaction's payment and prints it. The widget may be deleted during a wait, so what is needed
 * later is copied into locals first and the widget is touched again only behind a guard.
 */
#include "screen/transaction_history/buyback_extend_reprint_invoice_button.h"

#include "model/json.h"
#include "model/sales_model_api.h"
#include "platform/platform_helpers.h"
#include "print/printer_transport.h"
#include "print/receipt_frame.h"
#include "print/sales_receipts.h"
#include "provider/authentication.h"
#include "util/api/invoice_api.h"
#include "util/toast.h"
#include "widget/busy_indicator.h"

#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>

namespace pos {

namespace {

QPushButton *reprintButton()
{
    auto *button = new QPushButton(QStringLiteral("Reprint Invoice"));
    button->setObjectName(QStringLiteral("reprintInvoice"));
    button->setFlat(true);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; font-weight: 600; text-align: left; }").arg(getPrimaryColor().name()));
    return button;
}

} // namespace

BuybackExtendReprintInvoiceButton::BuybackExtendReprintInvoiceButton(TransactionModel transaction,
                                                                     const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_transaction(std::move(transaction))
    , m_context(&context)
{
    setObjectName(QStringLiteral("buybackExtendReprintInvoiceButton"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_button = reprintButton();
    m_stack->addWidget(m_button);
    auto *busy = new BusyIndicator(30, getPrimaryColor(), this);
    busy->setObjectName(QStringLiteral("reprintInvoiceBusy"));
    m_stack->addWidget(busy);
    // The returned task is dropped and the coroutine runs on by itself, so press() has to catch
    // its own failures.
    connect(m_button, &QPushButton::clicked, this, [this] { press(); });
}

void BuybackExtendReprintInvoiceButton::setBusy(bool busy)
{
    m_busy = busy;
    // Index 0 is the button and 1 the indicator, the order in which the constructor adds them.
    m_stack->setCurrentIndex(busy ? 1 : 0);
}

QCoro::Task<void> BuybackExtendReprintInvoiceButton::press()
{
    if (isBusy())
        co_return;
    setBusy(true);
    QPointer<BuybackExtendReprintInvoiceButton> self(this);
    const TransactionModel transaction = m_transaction;
    QPointer<AuthenticationProvider> session(m_context->session);
    try {
        // All three are needed: the terminal picks PDF or printer, and the store goes on the
        // receipt. Both are copied below, as the session may change during a wait.
        if (!session || !session->terminal() || !session->store())
            throw std::runtime_error("Please login to a terminal to reprint the invoice!");
        const TerminalModel terminal = *session->terminal();
        const StoreModel store = *session->store();
        if (printsToPdf(terminal.receiptPrinterType)) {
            co_await api::openBuyBackExtensionPDFLink(transaction.id);
        } else {
            // Checked only on this path, because the PDF is asked for by transaction id.
            if (!transaction.invoiceData)
                throw std::runtime_error("This extension has no invoice to reprint");
            const ApiResponse response = co_await api::getInvoiceDetailById(transaction.invoiceData->id);
            if (!response.isSuccess()) {
                toast(response.message);
            } else {
                SalesModelAPI bundle = SalesModelAPI::fromValue(response.data);
                // True for exactly one purchase; none or several give false.
                const bool single = bundle.purchases.size() == 1;
                // The receipt of this extension: its payment, and what it left open seen from the customer.
                bundle.totalPaid = transaction.totalPaid;
                // The sign is turned: a stored balance of 20 is handed on as -20, and -15 as 15.
                bundle.totalBalance = -transaction.totalBalance;
                bundle.invoice.transaction = transaction.id;
                bundle.paymentMethods = transaction.paymentMethods;
                co_await printSaleBackExtensionCommissionInvoice(bundle, single,
                                                                 transaction.staffData.value_or(StaffModel()), store,
                                                                 terminal, PrintOccasion::reprint);
            }
        }
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
    // Reached after success and after a caught failure alike, so the button can be pressed again
    // if it still exists.
    if (self)
        setBusy(false);
}

} // namespace pos
