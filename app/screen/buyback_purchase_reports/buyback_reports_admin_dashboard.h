#pragma once

// The buyback reports of one store: "All Time" (from 1 January 2020 to the moment the dashboard opened), a search
// by product or invoice number, the report choice and the terminal, staff and customer filters over the chosen
// report's table. Every change asks for the report's first page again.

#include "model/store.h"
#include "route/screen_context.h"
#include "screen/buyback_purchase_reports/buyback_report_tables.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace pos {

class PartyFilterButton;

class BuyBackAdminDashboardScreen : public QWidget
{
    Q_OBJECT
public:
    BuyBackAdminDashboardScreen(StoreModel store, const ScreenContext &context, QWidget *parent = nullptr);

    // What the selected table is built with now.
    const BuybackReportFilters &filters() const { return m_filters; }
    BuybackReportKind selectedReport() const { return m_selectedReport; }
    BuybackReportTable *table() const { return m_table; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *searchByBox() const { return m_searchBy; }
    QComboBox *reportBox() const { return m_report; }
    PartyFilterButton *terminalFilter() const { return m_terminalFilter; }
    PartyFilterButton *staffFilter() const { return m_staffFilter; }
    PartyFilterButton *customerFilter() const { return m_customerFilter; }

    // As the controls do them.
    void setQuery(const QString &text);
    void chooseSearchBy(const QString &key);
    void chooseReport(BuybackReportKind kind);

private:
    QWidget *_buildDateComparisonPicker();
    QLineEdit *_getSearchFeild();
    QWidget *_buildFilters();
    void _buildTransactionData();
    void filtersChanged();

    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
    BuybackReportKind m_selectedReport = BuybackReportKind::active;
    BuybackReportFilters m_filters;
    QVBoxLayout *m_column = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_searchBy = nullptr;
    QComboBox *m_report = nullptr;
    PartyFilterButton *m_terminalFilter = nullptr;
    PartyFilterButton *m_staffFilter = nullptr;
    PartyFilterButton *m_customerFilter = nullptr;
    BuybackReportTable *m_table = nullptr;
};

} // namespace pos
