/*
 * Builds the detail page of one buyback invoice from shared invoice cards plus a box of its
 * buyback terms. The constructor stores the invoice and store, makes the item, customer and terms
 * widgets, and passes them to the shared body builder, which arranges them. The terms box exists
 * only when the invoice has at least one term; otherwise an empty strip takes its place in the
 * layout.
 */
#include "screen/buyback_sales_reports/buyback_sales_detailed_view.h"

#include "widget/controls/terminal_background.h"
#include "widget/invoice_detail/invoice_cards.h"
#include "widget/openers/screen_openers.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace pos {

namespace {

// Each pair fills two neighbouring grid columns, caption then value: pair 0 uses columns 0 and 1,
// pair 1 uses columns 2 and 3.
void addPair(QGridLayout *grid, int row, int column, const QString &label, const QString &value, QWidget *parent)
{
    auto *name = new QLabel(label, parent);
    name->setStyleSheet(QStringLiteral("color: #616161;"));
    auto *shown = new QLabel(value, parent);
    shown->setObjectName(QStringLiteral("buybackTerm"));
    // The value labels share one object name, so the caption is kept as a property to tell them
    // apart.
    shown->setProperty("term", label);
    shown->setStyleSheet(QStringLiteral("font-weight: bold;"));
    grid->addWidget(name, row, column * 2);
    grid->addWidget(shown, row, column * 2 + 1);
}

} // namespace

// Returns null when none of the four terms is set, so callers must test the result. A term is
// tested for presence and not for size: a stored 0 still brings up the box.
QWidget *BuyBackSalesReportDetailedViewScreen::buybackInformationBox(const InvoiceModel &invoice, QWidget *parent)
{
    if (!invoice.buyBackDuration && !invoice.buyBackCommissionRate && !invoice.extensionDuration &&
        !invoice.extensionCommissionRate)
        return nullptr;
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("buybackInformation"));
    box->setStyleSheet(QStringLiteral("QFrame#buybackInformation { background: #f5f5f5; border-radius: 8px; }"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(16, 12, 16, 12);
    auto *title = new QLabel(QStringLiteral("BuyBack Information"), box);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // Spans four columns, the width of two caption and value pairs.
    grid->addWidget(title, 0, 0, 1, 4);
    // Days are written without decimals and rates with two, so 14 becomes "14 days" and 2.5
    // becomes "2.50%".
    const auto days = [](double value) { return QString::number(value, 'f', 0) + QStringLiteral(" days"); };
    const auto percent = [](double value) { return QString::number(value, 'f', 2) + QLatin1Char('%'); };
    int column = 0;
    // The column advances only for a term that is present, so a rate without a duration moves into
    // the first pair and leaves no gap.
    if (invoice.buyBackDuration)
        addPair(grid, 1, column++, QStringLiteral("BuyBack Duration"), days(*invoice.buyBackDuration), box);
    if (invoice.buyBackCommissionRate)
        addPair(grid, 1, column++, QStringLiteral("BuyBack Commission Rate"), percent(*invoice.buyBackCommissionRate),
                box);
    // The extension terms start again from the left on the next row.
    column = 0;
    if (invoice.extensionDuration)
        addPair(grid, 2, column++, QStringLiteral("Extension Duration"), days(*invoice.extensionDuration), box);
    if (invoice.extensionCommissionRate)
        addPair(grid, 2, column++, QStringLiteral("Extension Commission Rate"),
                percent(*invoice.extensionCommissionRate), box);
    return box;
}

BuyBackSalesReportDetailedViewScreen::BuyBackSalesReportDetailedViewScreen(InvoiceModel invoice, StoreModel store,
                                                                           const ScreenContext &context,
                                                                           QWidget *parent)
    : InvoiceDetailPage(QStringLiteral("Buyback Sales Invoice"), nullptr, parent)
    , m_invoice(std::move(invoice))
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("buyBackSalesReportDetailedViewScreen"));
    followTerminalBackground(this, context.session);
    // Reads the member, as do the lines below, because the constructor's parameter has already
    // been moved from.
    const InvoiceDetailHeader header = invoiceDetailHeaderOf(m_invoice);
    m_items = new ItemCardComponent(m_store, m_invoice, false, InvoiceType::BuyBackSales);
    // A missing customer and one with empty details are both shown as a guest. The cast gives the
    // two branches a common type.
    QWidget *party = m_invoice.customer && !m_invoice.customer->isEmpty()
                         ? static_cast<QWidget *>(new CustomerCardComponent(*m_invoice.customer, m_store))
                         : guestCustomerView(nullptr);
    m_information = buybackInformationBox(m_invoice, nullptr);
    QWidget *above = m_information;
    if (!above) {
        // The staff and customer still stand beside the summary as one column of its width.
        above = new QWidget;
        above->setFixedHeight(0);
    }
    setBody(buildInvoiceDetailBody(
        header, m_items, staffCardOpeningDashboard(context, m_invoice.staff.value_or(QString()), m_store),
        QStringLiteral("Customer"), party, buybackSalesSummaryRows(m_invoice, m_store), this, above));
}

} // namespace pos
