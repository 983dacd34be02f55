#pragma once

// The two till reports: the terminal history of a store (in the terminal shell and in the administration home) and
// its discrepancy list (administration home only). Each is a header of filters (the period, then the type and
// terminal or the confirmation filter) over the paged grid of its records; every filter change fetches the first
// page again.

#include "model/store.h"
#include "route/screen_context.h"
#include "screen/terminal/till_report_sources.h"
#include "util/date_presets.h"
#include "widget/grid/paged_grid_view.h"

#include <QDateTime>
#include <QStyle>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QStackedLayout;

namespace pos {

class DocumentSubscription;
class PeriodChoice;

// The terminal history's grid holder: each build fetches page 0 of its filters.
class TerminalHistoryDetailedDatagridScreen : public PagedGridHolder
{
    Q_OBJECT
public:
    using PagedGridHolder::PagedGridHolder;
    void build(const TillReportQuery &query, bool fromTerminal);
};

// The discrepancy list's grid holder.
class TerminalDiscrepancyDatagridScreen : public PagedGridHolder
{
    Q_OBJECT
public:
    using PagedGridHolder::PagedGridHolder;
    void build(const TillReportQuery &query);
};

// What both reports share: the period and its header, and the grid below.
class TillReportScreen : public QWidget
{
    Q_OBJECT
public:
    const StoreModel &store() const { return m_query.store; }
    const TillReportQuery &query() const { return m_query; }
    int selectedDateFilter() const;
    // The period, as local date-times, and its label.
    QDateTime fromDate() const;
    QDateTime toDate() const;
    QString _displayDate() const;
    QComboBox *presetBox() const;
    QLabel *periodLabel() const { return m_periodLabel; }
    PagedGridHolder *gridHolder() const { return m_holder; }

    // Chooses a preset as the drop-down does ("Custom Range" opens the date-range picker).
    void choosePreset(int preset);
    // Sets a picked custom range.
    void chooseCustomRange(QDate first, QDate last);

protected:
    TillReportScreen(StoreModel store, const ScreenContext &context, QWidget *parent);
    // Lays out the header with the report's own filters after the period's.
    void buildHeader(QWidget *bar, const QList<QWidget *> &filters);
    // Fetches the first page of the current filters.
    virtual void rebuildGrid() = 0;

    QWidget *withIcon(QStyle::StandardPixmap icon, QWidget *field);

    const ScreenContext *m_context = nullptr;
    TillReportQuery m_query;
    PagedGridHolder *m_holder = nullptr;

private:
    void showPeriod();

    PeriodChoice *m_period = nullptr;
    QLabel *m_periodLabel = nullptr;
};

class TerminalHistoryDetailedScreen : public TillReportScreen
{
    Q_OBJECT
public:
    TerminalHistoryDetailedScreen(StoreModel store, bool fromTerminal, const ScreenContext &context,
                                  QWidget *parent = nullptr);
    ~TerminalHistoryDetailedScreen() override;

    bool fromTerminal() const { return m_fromTerminal; }
    const QString &selectedType() const { return m_query.type; }
    const QString &selectedTerminal() const { return m_query.terminal; }
    QComboBox *typeBox() const { return m_typeBox; }
    // Null until the store's terminals have arrived, and while the store has none.
    QComboBox *terminalBox() const { return m_terminalBox; }
    // The text shown in the terminal drop-down's place (an error, or "CREATE YOUR FIRST TERMINAL").
    QLabel *terminalText() const { return m_terminalText; }
    TerminalHistoryDetailedDatagridScreen *grid() const { return m_grid; }

protected:
    void rebuildGrid() override;

private:
    void followTerminals();
    void showTerminals(const QList<TerminalModel> &terminals);
    void showTerminalText(const QString &text);

    bool m_fromTerminal;
    QComboBox *m_typeBox = nullptr;
    QComboBox *m_terminalBox = nullptr;
    QLabel *m_terminalText = nullptr;
    QStackedLayout *m_terminalPlace = nullptr;
    TerminalHistoryDetailedDatagridScreen *m_grid = nullptr;
    std::unique_ptr<DocumentSubscription> m_terminals;
};

class TerminalDiscrepancyScreen : public TillReportScreen
{
    Q_OBJECT
public:
    TerminalDiscrepancyScreen(StoreModel store, const ScreenContext &context, QWidget *parent = nullptr);

    QComboBox *confirmedBox() const { return m_confirmedBox; }
    const QString &confirmedFilter() const { return m_query.confirmed; }
    TerminalDiscrepancyDatagridScreen *grid() const { return m_grid; }

protected:
    void rebuildGrid() override;

private:
    QComboBox *m_confirmedBox = nullptr;
    TerminalDiscrepancyDatagridScreen *m_grid = nullptr;
};

} // namespace pos
