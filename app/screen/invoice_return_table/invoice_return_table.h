#pragma once

// The paged grid from which a return starts: the store's invoices of one kind in a period, narrowed by a search,
// one row per invoice with its number (which opens it) and its "Return" control. The lists for return put it under
// their own filter bar and hand it their filters at every redraw; each redraw starts again from the first page.

#include "model/customer.h"
#include "model/invoice.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"
#include "widget/grid/keyed_paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"
#include "widget/invoice_buttons/report_grid_cells.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QStackedLayout;

namespace pos {

class ReturnsInFlight;

struct InvoiceReturnTableFilters
{
    StoreModel store;
    qint64 from = 0;
    qint64 to = 0;
    InvoiceType invoiceType = InvoiceType::Sales;
    QString query;
    QString searchField = QStringLiteral("number");
    std::optional<StaffModel> staff;
    std::optional<TerminalModel> terminal;
    QString customerId;
    QString supplierId;
    bool showOnlyGuest = false;
};

// The reports module has a source of the same name: this one is the return table's own.
namespace invoice_return_table {

// The columns of the kind's table, in order: the supplier column for purchases from suppliers only, the customer
// column for sales and purchases from customers.
QList<GridColumn> columnsFor(InvoiceType type);
// "PurchaseCustomer" reads "Purchase Customer"; a blank goes after every "BuyBack".
inline QString actionText(const QString &type)
{
    return invoiceTypeActionText(type);
}

using StatusPill = InvoicePaymentStatus;
// "Not Paid" without a payment, "Paid" once nothing is owed, "Partially Paid" in between.
inline StatusPill statusOf(const InvoiceModel &invoice)
{
    return invoicePaymentStatus(invoice);
}
// The row's cell texts, in the kind's column order.
GridRow rowFor(const InvoiceModel &invoice, const StoreModel &store, InvoiceType type);

class InvoiceReportsLogsDataGridSource : public KeyedPagedGridSource<InvoiceModel>
{
    Q_OBJECT
public:
    // `inFlight`: the table's record of the returns under way, which outlives the rows' controls.
    InvoiceReportsLogsDataGridSource(InvoiceReturnTableFilters filters, QList<InvoiceModel> firstPage,
                                     const ScreenContext &context, ReturnsInFlight *inFlight = nullptr,
                                     QObject *parent = nullptr);

    const InvoiceReturnTableFilters &filters() const { return m_filters; }
    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;

private:
    QList<GridRow> rowsOf(QList<InvoiceModel> invoices);

    InvoiceReturnTableFilters m_filters;
    const ScreenContext *m_context = nullptr;
    QPointer<ReturnsInFlight> m_inFlight;
};

} // namespace invoice_return_table

class InvoiceReturnTable : public QWidget
{
    Q_OBJECT
public:
    explicit InvoiceReturnTable(const ScreenContext &context, QWidget *parent = nullptr);

    // The place of the first page (busy page, failure, empty text or grid).
    PagedGridHolder *holder() const { return m_holder; }
    // The text shown for a kind the table does not list; null while it lists one.
    QLabel *unsupportedText() const;

    // Shows the first page of `filters` (or the "Not supported" text for a kind the table does not list).
    void build(const InvoiceReturnTableFilters &filters);
    const InvoiceReturnTableFilters &filters() const { return m_filters; }
    // The shown rows' source; null while none is shown.
    invoice_return_table::InvoiceReportsLogsDataGridSource *dataSet() const;
    // Whether the kind is one the table lists: sales, purchases and purchases from customers.
    static bool supports(InvoiceType type);
    // The invoices whose "Return" is under way, kept across the rows' controls and the table's redraws.
    ReturnsInFlight *returnsInFlight() const { return m_returnsInFlight; }

private:
    const ScreenContext *m_context = nullptr;
    InvoiceReturnTableFilters m_filters;
    QStackedLayout *m_stack = nullptr;
    PagedGridHolder *m_holder = nullptr;
    QLabel *m_unsupported = nullptr;
    ReturnsInFlight *m_returnsInFlight = nullptr;
};

} // namespace pos
