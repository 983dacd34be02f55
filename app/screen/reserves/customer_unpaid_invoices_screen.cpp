/*
 * Lists the current customer's open reserves in a grid and starts the settlement of the ticked
 * ones. The constructor builds the grid once from the session's store and customer. A click on the
 * bar's button runs settleDue, which passes three stages: with nothing ticked it shows a toast,
 * with lost stock on the ticked invoices it opens a dialog of codes, and otherwise it hands the
 * invoices to the bulk payment screen. The store is read from the session again at each click, not
 * kept from construction.
 */
#include "screen/reserves/customer_unpaid_invoices_screen.h"

#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "screen/reserves/reserve_payment_screen.h"
#include "screen/reserves/reserve_report.h"
#include "util/clock.h"
#include "util/toast.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/payment/unpaid_invoices_parts.h"
#include "widget/tiles/flow_layout.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <stdexcept>

namespace pos {

// With suffix "ab", batch 42, serial indexes [S1, S2, S3] and S3 lost, the code is "AB42SN2": the
// number is the zero-based place in serialNumberIndexes. A batch found on two lines is listed
// twice.
QStringList lostReserveCodes(const QList<InvoiceModel> &invoices, const QString &barcodeSuffix)
{
    const QString prefix = barcodeSuffix.toUpper();
    QStringList codes;
    for (const InvoiceModel &invoice : invoices) {
        for (const SaleModel &line : invoice.sales) {
            // Skipping such a line would let the invoice pass as having no lost stock. The
            // exception stops the settlement, and settleDue shows its text.
            if (!line.productBatchData)
                throw std::runtime_error(QStringLiteral("The line %1 of invoice #%2 came without its batch")
                                             .arg(line.name)
                                             .arg(invoice.number)
                                             .toStdString());
            const ProductBatchModel &batch = *line.productBatchData;
            const QString code = prefix + QString::number(batch.batchId);
            // Lost serial numbers take precedence over the count, so a batch with both is named by
            // its serials.
            if (!batch.serialNumberLostReserve.isEmpty()) {
                for (const QString &serial : batch.serialNumberLostReserve)
                    codes.append(code + QStringLiteral("SN") +
                                 QString::number(batch.serialNumberIndexes.indexOf(serial)));
            } else if (batch.lostReserve.value_or(0) > 0) {
                // One code stands for the batch however many units are lost: a lostReserve of 3
                // still gives a single "AB42".
                codes.append(code);
            }
        }
    }
    return codes;
}

CustomerUnpaidInvoicesScreen::CustomerUnpaidInvoicesScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(&context)
{
    setObjectName(QStringLiteral("customerUnpaidInvoicesScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_settle = addUnpaidInvoicesBar(this, column);
    // The returned task is dropped on purpose of the signal connection: a QCoro task starts
    // running at the call and goes on without its handle.
    connect(m_settle, &QPushButton::clicked, this, [this] { settleDue(); });

    auto *grid = new SalesReserveReportDataGrid(*m_context, this);
    m_grid = grid;
    column->addWidget(m_grid, 1);
    // Without a store or a customer the grid stays unbuilt; settleDue then reports the missing
    // store or finds no ticked invoice.
    const AuthenticationProvider *session = m_context->session;
    if (!session || !session->store() || !session->customer())
        return;
    ReserveReportFilters filters;
    filters.store = *session->store();
    // Every open reserve since the first of 2020, up to now.
    filters.from = QDateTime(QDate(2020, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    filters.to = Clock::nowMs();
    // Query and search field belong together: the id is matched as a customer, not as free text.
    filters.query = session->customer()->id;
    filters.searchField = QStringLiteral("customer");
    filters.loadAll = true;
    grid->build(filters);
}

// Errors thrown at any stage end in the catch below, so the click handler has nothing to handle.
QCoro::Task<void> CustomerUnpaidInvoicesScreen::settleDue()
{
    QPointer<CustomerUnpaidInvoicesScreen> self(this);
    try {
        if (!m_context->session || !m_context->session->store())
            throw std::runtime_error("No store is set for this terminal");
        const StoreModel store = *m_context->session->store();
        // A grid without a data set counts as one with no ticks.
        const ReserveReportDataSet *source = m_grid->dataSet();
        const QList<InvoiceModel> ticked = source ? source->tickedInvoices() : QList<InvoiceModel>();
        if (ticked.isEmpty()) {
            toast(QStringLiteral("Select atleast one invoice before settling due !"));
            co_return;
        }
        // Checked before the payment page is made, so no payment can be entered while a ticked
        // invoice has lost stock.
        const QStringList codes = lostReserveCodes(ticked, store.barcodeSuffix);
        if (!codes.isEmpty()) {
            showLostStock(codes);
            co_return;
        }
        co_await settleOnBulkPageThenClose(this, new ReservePaymentScreenInBulk(ReserveType::sales, ticked, *m_context),
                                           m_context->router);
    } catch (const std::exception &error) {
        // The screen may have been closed while the payment page was open; an error that arrives
        // after that is not shown.
        if (self)
            toast(errorMessage(error));
    }
}

// Returns at once, as show() starts no event loop of its own. The user has to press "Settle Due"
// again once the stock has been moved.
void CustomerUnpaidInvoicesScreen::showLostStock(const QStringList &codes)
{
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("lostStockDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto *column = new QVBoxLayout(dialog);
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Move below items to found before settling due"), dialog);
    title->setObjectName(QStringLiteral("title"));
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    top->addWidget(title, 1);
    auto *close = new QPushButton(dialog);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(cartActionIcon(CartActionIcon::close, Qt::white));
    close->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 14px; padding: 6px; }")
                             .arg(getPrimaryColor().name()));
    top->addWidget(close);
    column->addLayout(top);
    // reject() also deletes the dialog because WA_DeleteOnClose is set, and m_lostDialog, a
    // QPointer, then reads as null.
    connect(close, &QPushButton::clicked, dialog, &QDialog::reject);

    auto *scroll = new QScrollArea(dialog);
    // The chip area takes the width of the scroll area, so a long list of codes scrolls within the
    // fixed starting size of the dialog.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *chips = new QWidget(scroll);
    auto *flow = new FlowLayout(chips);
    for (const QString &code : codes) {
        auto *chip = new QLabel(code, chips);
        chip->setObjectName(QStringLiteral("lostCode"));
        chip->setStyleSheet(QStringLiteral("QLabel { background: #eeeeee; border-radius: 12px; padding: 4px 10px; }"));
        flow->addWidget(chip);
    }
    scroll->setWidget(chips);
    column->addWidget(scroll, 1);
    dialog->resize(480, 260);
    m_lostDialog = dialog;
    dialog->show();
}

} // namespace pos
