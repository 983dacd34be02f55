#pragma once

// The report of one invoice type: the period title, the search for the chosen field, the search-field and period
// drop-downs, and the paged grid of the type's invoices (or, for a return type, its return documents). Every change
// of a filter draws the grid again from its first page.

#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "screen/invoice_reports/invoice_reports_grids.h"
#include "util/date_presets.h"
#include "util/enum/enums.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace pos {

class InvoiceSearchControl;
class PeriodChoice;

class InvoiceReportsScreens : public QWidget
{
    Q_OBJECT
public:
    InvoiceReportsScreens(InvoiceType invoiceType, StoreModel store, std::optional<StaffModel> staff,
                          std::optional<TerminalModel> terminal, bool showBackButton, bool allowReturns,
                          const ScreenContext &context, QWidget *parent = nullptr);

    // The search fields offered for `type`, each label and value, in order.
    static QList<QPair<QString, QString>> searchFieldsFor(InvoiceType type);
    // `field` when `type` offers it, else "number".
    static QString resetSearchField(InvoiceType type, const QString &field);
    // Whether `type` is listed from its return documents.
    static bool listsReturns(InvoiceType type);
    // The period title: the preset's label; for Custom Range "Custom Range 05 03 2025 TO 12 03 2025".
    static QString periodTitle(int preset, const DateRange &range);
    // The drop-down's presets, in order: "All Time", then "Today" to "Custom Range".
    static const QList<int> &presets();

    InvoiceType invoiceType() const { return m_invoiceType; }
    // What the grid was last handed.
    const InvoiceReportFilters &filters() const { return m_filters; }
    PeriodChoice *period() const { return m_period; }
    InvoiceSearchControl *search() const { return m_search; }
    QLabel *titleLabel() const { return m_title; }
    QToolButton *backButton() const { return m_back; }
    // The grid shown: one of the two, the other null.
    InvoiceReportsDatagridScreen *invoiceGrid() const { return m_invoiceGrid; }
    InvoiceReturnReportsDatagridScreen *returnGrid() const { return m_returnGrid; }

private:
    void rebuild();

    InvoiceType m_invoiceType;
    const ScreenContext *m_context = nullptr;
    InvoiceReportFilters m_filters;
    PeriodChoice *m_period = nullptr;
    InvoiceSearchControl *m_search = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_back = nullptr;
    InvoiceReportsDatagridScreen *m_invoiceGrid = nullptr;
    InvoiceReturnReportsDatagridScreen *m_returnGrid = nullptr;
};

} // namespace pos
