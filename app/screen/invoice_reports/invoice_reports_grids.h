#pragma once

// The two paged grids of the invoice reports: the invoices of one type (with their open, reprint, cancel-pledge and
// return controls and the payment badge) and the return documents of a return type (with the return and the
// invoice it returns, and their reprint). Each restarts from its first page whenever the report hands it new
// filters.

#include "model/invoice.h"
#include "model/invoice_return.h"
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

namespace pos {

class ReturnsInFlight;

struct InvoiceReportFilters
{
    StoreModel store;
    qint64 from = 0;
    qint64 to = 0;
    InvoiceType invoiceType = InvoiceType::Sales;
    QString query;
    QString searchField = QStringLiteral("number");
    // The terminal session's, for "Cancel Item" and the open button (none in the administration home).
    std::optional<StaffModel> staff;
    std::optional<TerminalModel> terminal;
    bool allowReturns = false;
};

// The sales return table has sources of the same names: these are the reports' own.
namespace invoice_reports {

// "dd MM yyyy" and "hh:mm AP" of a moment, in local time.
QString reportDate(qint64 epochMs);
QString reportTime(qint64 epochMs);

// The invoice grid's columns for the report's type, in order (the Action cells hold the return button when
// `allowReturns` lets the type have one).
QList<GridColumn> invoiceColumnsFor(InvoiceType type, bool allowReturns);
// The return grid's columns for the report's type, in order.
QList<GridColumn> returnColumnsFor(InvoiceType type);

// Whether the Action cell of the report's rows is the return button.
bool showsReturnButton(InvoiceType type, bool allowReturns);
// The Action text of an invoice: a blank before every "Customer" and after every "BuyBack".
inline QString invoiceActionText(const QString &type)
{
    return invoiceTypeActionText(type);
}
// The Action text of a return: a blank before every "Return".
QString returnActionText(const QString &type);

using StatusBadge = InvoicePaymentStatus;
// "Not Paid" without a payment, "Paid" once nothing is owed, "Partially Paid" in between.
inline StatusBadge statusOf(const InvoiceModel &invoice)
{
    return invoicePaymentStatus(invoice);
}

// A row's cell texts, in the grid's column order.
GridRow invoiceRowFor(const InvoiceModel &invoice, const InvoiceReportFilters &filters);
GridRow returnRowFor(const InvoiceReturnModel &invoiceReturn, const InvoiceReportFilters &filters);

class InvoiceReportsLogsDataGridSource : public KeyedPagedGridSource<InvoiceModel>
{
    Q_OBJECT
public:
    InvoiceReportsLogsDataGridSource(InvoiceReportFilters filters, QList<InvoiceModel> firstPage,
                                     const ScreenContext &context, ReturnsInFlight *inFlight = nullptr,
                                     QObject *parent = nullptr);

    const InvoiceReportFilters &filters() const { return m_filters; }
    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;

private:
    QList<GridRow> rowsOf(QList<InvoiceModel> invoices);

    InvoiceReportFilters m_filters;
    const ScreenContext *m_context = nullptr;
    QPointer<ReturnsInFlight> m_inFlight;
};

class InvoiceReturnReportsLogsDataGridSource : public KeyedPagedGridSource<InvoiceReturnModel>
{
    Q_OBJECT
public:
    InvoiceReturnReportsLogsDataGridSource(InvoiceReportFilters filters, QList<InvoiceReturnModel> firstPage,
                                           const ScreenContext &context, QObject *parent = nullptr);

    const InvoiceReportFilters &filters() const { return m_filters; }
    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;

private:
    QList<GridRow> rowsOf(QList<InvoiceReturnModel> returns);

    InvoiceReportFilters m_filters;
    const ScreenContext *m_context = nullptr;
};

} // namespace invoice_reports

// The place of the invoice grid: its first page, then the grid.
class InvoiceReportsDatagridScreen : public PagedGridHolder
{
    Q_OBJECT
public:
    explicit InvoiceReportsDatagridScreen(const ScreenContext &context, QWidget *parent = nullptr);

    void build(const InvoiceReportFilters &filters);
    const InvoiceReportFilters &filters() const { return m_filters; }
    invoice_reports::InvoiceReportsLogsDataGridSource *dataSet() const;

private:
    const ScreenContext *m_context = nullptr;
    InvoiceReportFilters m_filters;
    ReturnsInFlight *m_returnsInFlight = nullptr;
};

class InvoiceReturnReportsDatagridScreen : public PagedGridHolder
{
    Q_OBJECT
public:
    explicit InvoiceReturnReportsDatagridScreen(const ScreenContext &context, QWidget *parent = nullptr);

    void build(const InvoiceReportFilters &filters);
    const InvoiceReportFilters &filters() const { return m_filters; }
    invoice_reports::InvoiceReturnReportsLogsDataGridSource *dataSet() const;

private:
    const ScreenContext *m_context = nullptr;
    InvoiceReportFilters m_filters;
};

} // namespace pos
