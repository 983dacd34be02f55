/*
 * Shows one posted sale from the page's own copies of the invoice and store, with the whole body
 * built in the constructor. The money summary comes from salesInvoiceSummary, and
 * salesInvoiceSummaryRows flattens those same rows into label and value pairs, so the two cannot
 * disagree.
 */
#include "screen/invoice_view/sales_report_detailed_view_screen.h"

#include "widget/controls/terminal_background.h"
#include "widget/invoice_detail/invoice_cards.h"
#include "widget/openers/screen_openers.h"

namespace pos {

QList<QPair<QString, QString>> salesInvoiceSummaryRows(const InvoiceModel &invoice, const StoreModel &store)
{
    // Keeps the order of the summary and drops everything in a row except its label and value.
    QList<QPair<QString, QString>> rows;
    for (const SummaryRow &row : salesInvoiceSummary(invoice, store))
        rows.append({row.label, row.value});
    return rows;
}

QList<SummaryRow> salesInvoiceSummary(const InvoiceModel &invoice, const StoreModel &store)
{
    // The subtotal is without the VAT whatever the receipt setting; entries show their amounts as money.
    return totalsSummaryRows({invoice.totalPriceBeforeAdjustments - invoice.totalVat, invoice.totalVat,
                              invoice.totalGst, invoice.totalPrice, invoice.totalPaid, invoice.totalBalance},
                             invoice.feeOrDiscount, invoice.paymentMethods, store, EntryRows::plainMoney);
}

SalesReportDetailedViewScreen::SalesReportDetailedViewScreen(InvoiceModel invoice, StoreModel store,
                                                             const ScreenContext &context, QWidget *parent)
    : InvoiceDetailPage(QStringLiteral("Sales Invoice"), nullptr, parent)
    , m_invoice(std::move(invoice))
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("salesReportDetailedViewScreen"));
    followTerminalBackground(this, context.session);
    // From here on the members are read, because the invoice and store parameters were moved from
    // in the initialiser list.
    const InvoiceDetailHeader header = invoiceDetailHeaderOf(m_invoice);
    m_items = new ItemCardComponent(m_store, m_invoice, false, InvoiceType::Sales);
    // An absent customer and a present but empty one both end in the guest view.
    QWidget *customer = m_invoice.customer && !m_invoice.customer->isEmpty()
                            ? static_cast<QWidget *>(new CustomerCardComponent(*m_invoice.customer, m_store))
                            : guestCustomerView(nullptr);
    setBody(buildInvoiceDetailBody(
        header, m_items, staffCardOpeningDashboard(context, m_invoice.staff.value_or(QString()), m_store),
        QStringLiteral("Customer"), customer, salesInvoiceSummary(m_invoice, m_store), this));
}

} // namespace pos
