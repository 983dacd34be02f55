#pragma once

// The rows of the two till reports, the terminal history and the discrepancy list: one source over TerminalHistory
// records, told apart by a report kind (its backend call, its columns and its discrepancy and confirmation rules).
// The administrator confirms a discrepancy from a row, or reads the note of a confirmed one.

#include "model/store.h"
#include "model/terminal_history.h"
#include "widget/grid/keyed_paged_grid_source.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QPlainTextEdit;
class QWidget;

namespace pos {

// The filters of one report's request.
struct TillReportQuery
{
    StoreModel store;
    qint64 from = 0;
    qint64 to = 0;
    // The history's filters.
    QString type = QStringLiteral("all");
    QString terminal = QStringLiteral("all");
    // The discrepancy list's: "all", "true" or "false".
    QString confirmed = QStringLiteral("false");
};

enum class TillReportKind {
    // The terminal history in the terminal shell: 11 columns, no confirmation.
    historyInShell,
    // The terminal history in the administration home: 14 columns.
    historyInAdministration,
    discrepancies,
};

// The columns of a report, in order.
QList<GridColumn> tillReportColumns(TillReportKind kind);

// The first page or a further one of a report.
QCoro::Task<ApiResponse> fetchTillReportPage(TillReportKind kind, const TillReportQuery &query, int page);
// The records of a reply's data ("terminalHistories") and the page to ask for next; throws when unreadable.
TerminalHistoriesModel readTillReportPage(const JsonValue &data);

class TillHistorySource : public KeyedPagedGridSource<TerminalHistory>
{
    Q_OBJECT
public:
    // `records` are the first page's; `dialogParent` is where the row dialogs open.
    TillHistorySource(TillReportKind kind, TillReportQuery query, QList<TerminalHistory> records, QWidget *dialogParent,
                      QObject *parent = nullptr);

    TillReportKind kind() const { return m_kind; }
    const TillReportQuery &query() const { return m_query; }
    // The discrepancy a row shows; none where it shows "-".
    std::optional<double> discrepancyOf(const TerminalHistory &record) const;
    // Whether a row offers "Confirm Discrepancy" or "View Notes".
    bool offersConfirmation(const TerminalHistory &record) const;

    // The row actions.
    void activate(int row, const QString &key) override;
    // Marks a record confirmed with its note (the confirmation was accepted) and draws the rows again.
    void markConfirmed(const QString &id, const QString &note);

    // The row cells of records, in column order.
    QList<GridRow> buildPaginatedDataGridRows(const QList<TerminalHistory> &records) const;

protected:
    QCoro::Task<ApiResponse> fetchPage(int page) override;
    Page readPage(const JsonValue &data) override;
    QVariant cellData(int row, int column, int role) const override;

private:
    TillReportKind m_kind;
    TillReportQuery m_query;
    QPointer<QWidget> m_dialogParent;
};

// The terminal history's source.
class TerminalHistoryDetailedDataGridSource : public TillHistorySource
{
    Q_OBJECT
public:
    TerminalHistoryDetailedDataGridSource(TillReportQuery query, bool fromTerminal, QList<TerminalHistory> records,
                                          QWidget *dialogParent, QObject *parent = nullptr);
};

// The discrepancy list's source.
class TerminalHistoryDataGridSource : public TillHistorySource
{
    Q_OBJECT
public:
    TerminalHistoryDataGridSource(TillReportQuery query, QList<TerminalHistory> records, QWidget *dialogParent,
                                  QObject *parent = nullptr);
};

// The confirmation dialog of a discrepancy: the note, then the request, busy and without buttons until the reply;
// an accepted confirmation closes it, a refused one toasts and keeps it with its note.
class ConfirmDiscrepancyDialog : public QDialog
{
    Q_OBJECT
public:
    ConfirmDiscrepancyDialog(QString recordId, QWidget *parent = nullptr);

    QString note() const;
    bool isBusy() const { return m_busy; }
    void confirm();

    // Closes as "Cancel" does, except while the note is on its way.
    void reject() override;

signals:
    // The backend accepted the note.
    void confirmed(const QString &recordId, const QString &note);

private:
    QCoro::Task<void> send(QString note);
    void setBusy(bool busy);

    QString m_recordId;
    QPlainTextEdit *m_note;
    QWidget *m_buttons;
    QWidget *m_spinner;
    bool m_busy = false;
};

// Opens the note of a confirmed discrepancy.
void showDiscrepancyNote(const TerminalHistory &record, QWidget *parent);

} // namespace pos
