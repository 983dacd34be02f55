#pragma once

// The history of buyback extensions of a store: a search by invoice number or transaction id, a date preset, and
// customer, staff and terminal filters over the list of extension payments. Every change asks for its first page
// again.

#include "model/store.h"
#include "route/screen_context.h"
#include "screen/transaction_history/buyback_extend_data_grid.h"

#include <QWidget>

class QComboBox;
class QLineEdit;

namespace pos {

class PartyFilterButton;
class PeriodChoice;

// The list's place: fetches page 0 of its filters at every build.
class BuyBackExtendTransactionHistoryLogsScreen : public PagedGridHolder
{
    Q_OBJECT
public:
    explicit BuyBackExtendTransactionHistoryLogsScreen(const ScreenContext &context, QWidget *parent = nullptr);

    void build(const BuyBackExtendFilters &filters);
    BuyBackExtendTransactionHistoryLogsDataGridSource *dataSource() const;

private:
    const ScreenContext *m_context = nullptr;
};

class BuyBackExtendTransactionHistoryHomeScreen : public QWidget
{
    Q_OBJECT
public:
    BuyBackExtendTransactionHistoryHomeScreen(StoreModel store, const ScreenContext &context,
                                              QWidget *parent = nullptr);

    const BuyBackExtendFilters &filters() const { return m_filters; }
    int datePreset() const { return m_preset; }
    BuyBackExtendTransactionHistoryLogsScreen *logs() const { return m_logs; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *searchByBox() const { return m_searchBy; }
    QComboBox *presetBox() const;
    PeriodChoice *period() const { return m_period; }
    PartyFilterButton *customerFilter() const { return m_customerFilter; }
    PartyFilterButton *staffFilter() const { return m_staffFilter; }
    PartyFilterButton *terminalFilter() const { return m_terminalFilter; }

    // As the controls do them.
    void setQuery(const QString &text);
    void chooseSearchBy(const QString &key);

private:
    QWidget *_buildDateComparisonPicker();
    QLineEdit *_getSearchFeild();
    QWidget *_buildFilters();
    void periodChosen();
    void rebuild();

    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
    BuyBackExtendFilters m_filters;
    int m_preset = 9;
    QLineEdit *m_search = nullptr;
    QComboBox *m_searchBy = nullptr;
    PeriodChoice *m_period = nullptr;
    PartyFilterButton *m_customerFilter = nullptr;
    PartyFilterButton *m_staffFilter = nullptr;
    PartyFilterButton *m_terminalFilter = nullptr;
    BuyBackExtendTransactionHistoryLogsScreen *m_logs = nullptr;
};

} // namespace pos
