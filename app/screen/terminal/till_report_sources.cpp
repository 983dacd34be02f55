/*
 * Renders terminal records as the text rows of three report variants and lets an administrator
 * settle a discrepancy from a row. The source is constructed with an already fetched first page;
 * further pages come through fetchPage and then readPage, which builds their rows and keeps the
 * records behind them. Most cells are text fixed when the row is built, while cellData works out
 * the confirmation cell and the discrepancy colours from the kept record at each request. activate
 * opens either the stored note or ConfirmDiscrepancyDialog, whose confirmed signal leads to
 * markConfirmed, which edits the kept record and redraws. Rows and kept records therefore have to
 * stay in step.
 */
#include "screen/terminal/till_report_sources.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/platform_helpers.h"
#include "util/api/terminal_api.h"
#include "util/date_presets.h"
#include "util/money.h"
#include "util/toast.h"
#include "widget/busy_spinner.h"
#include "widget/controls/text_button_widget.h"

#include <QBrush>
#include <QDateTime>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "model/json.h"

namespace pos {

namespace {

const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kRed(0xD3, 0x2F, 0x2F);
const QColor kBlue(0x21, 0x96, 0xF3);

const QString kConfirm = QStringLiteral("Confirm Discrepancy");
const QString kViewNotes = QStringLiteral("View Notes");

// The record types whose discrepancy the histories show. The match is exact and case-sensitive.
// This is not the same set as countedType in buildPaginatedDataGridRows, which has "setup" but
// neither "close" nor "unlink".
bool isCountedAtCheck(const QString &type)
{
    return type == QLatin1String("open") || type == QLatin1String("close") || type == QLatin1String("unlink");
}

} // namespace

// The keys tie a column to its behaviour: buildPaginatedDataGridRows, cellData and activate all
// match on them, so a renamed key must change there too, while a title is only shown. A key
// without a branch gives an empty cell.
QList<GridColumn> tillReportColumns(TillReportKind kind)
{
    if (kind == TillReportKind::discrepancies) {
        return {
            {QStringLiteral("reference"), QStringLiteral("Reference ID")},
            {QStringLiteral("date"), QStringLiteral("Date")},
            {QStringLiteral("time"), QStringLiteral("Time")},
            {QStringLiteral("action"), QStringLiteral("Action")},
            {QStringLiteral("discrepancy"), QStringLiteral("Discrepancy")},
            {QStringLiteral("confirmation"), QStringLiteral("Confirmation")},
            {QStringLiteral("discrepancyConfirmedBy"), QStringLiteral("Confirmed By")},
            {QStringLiteral("cash-in-till"), QStringLiteral("Cash in Till")},
            {QStringLiteral("startingBalance"), QStringLiteral("Starting Balance")},
            {QStringLiteral("closingBalance"), QStringLiteral("Closing Balance")},
            {QStringLiteral("notes"), QStringLiteral("Notes")},
            {QStringLiteral("staff"), QStringLiteral("Staff In Charge")},
            {QStringLiteral("terminal"), QStringLiteral("Terminal")},
        };
    }
    QList<GridColumn> columns{
        {QStringLiteral("terminal"), QStringLiteral("Terminal")},
        {QStringLiteral("discrepancy"), QStringLiteral("Discrepancy")},
        {QStringLiteral("action"), QStringLiteral("Action")},
        {QStringLiteral("date"), QStringLiteral("Date")},
        {QStringLiteral("time"), QStringLiteral("Time")},
        {QStringLiteral("staff"), QStringLiteral("Staff In Charge")},
        {QStringLiteral("cash-in-till"), QStringLiteral("Cash in Till")},
        {QStringLiteral("deposit"), QStringLiteral("Deposit")},
        {QStringLiteral("startingBalance"), QStringLiteral("Opening Balance")},
        {QStringLiteral("closingBalance"), QStringLiteral("Closing Balance")},
        {QStringLiteral("notes"), QStringLiteral("Notes")},
    };
    // Appended at the end, so the columns shared by both histories keep the same positions.
    if (kind == TillReportKind::historyInAdministration) {
        columns.append({QStringLiteral("reference"), QStringLiteral("Reference ID")});
        columns.append({QStringLiteral("confirmation"), QStringLiteral("Confirmation")});
        columns.append({QStringLiteral("discrepancyConfirmedBy"), QStringLiteral("Confirmed By")});
    }
    return columns;
}

// Each report sends only its own filters: the discrepancy list the confirmation filter, the
// histories the type and terminal. The store and the period go out with both.
QCoro::Task<ApiResponse> fetchTillReportPage(TillReportKind kind, const TillReportQuery &query, int page)
{
    if (kind == TillReportKind::discrepancies)
        return api::getTerminalDiscrepancies(query.confirmed, query.from, page, query.store.id, query.to);
    return api::getTerminalHistory(query.from, page, query.store.id, query.terminal, query.to, query.type);
}

TerminalHistoriesModel readTillReportPage(const JsonValue &data)
{
    return TerminalHistoriesModel::fromJson(data.get());
}

TillHistorySource::TillHistorySource(TillReportKind kind, TillReportQuery query, QList<TerminalHistory> records,
                                     QWidget *dialogParent, QObject *parent)
    : KeyedPagedGridSource(tillReportColumns(kind), parent)
    , m_kind(kind)
    , m_query(std::move(query))
    , m_dialogParent(dialogParent)
{
    // The history's texts show every line; the discrepancy list keeps to one.
    setMultiLineText(kind != TillReportKind::discrepancies);
    // The rows are built while the records are still here; the next line gives the list away.
    setFirstPage(buildPaginatedDataGridRows(records));
    keep(std::move(records));
}

// An empty result makes the cell read "-" and leaves it without bold or colour. A "setup" record,
// for example, has no amount in a history but shows one in the discrepancy list, where the type is
// not looked at.
std::optional<double> TillHistorySource::discrepancyOf(const TerminalHistory &record) const
{
    if (m_kind != TillReportKind::discrepancies && !isCountedAtCheck(record.type))
        return std::nullopt;
    return record.discrepancyAmount();
}

bool TillHistorySource::offersConfirmation(const TerminalHistory &record) const
{
    // With no default branch, compilers that check enum switches can point out a newly added kind.
    // The return after the switch covers a value outside the enum.
    switch (m_kind) {
    case TillReportKind::historyInShell:
        return false;
    case TillReportKind::historyInAdministration:
        return isCountedAtCheck(record.type);
    case TillReportKind::discrepancies:
        return true;
    }
    return false;
}

// Appends one cell per column in column order, because cellData later finds a cell by its column
// index. The constructor uses it for the first page and readPage for the further ones.
QList<GridRow> TillHistorySource::buildPaginatedDataGridRows(const QList<TerminalHistory> &records) const
{
    // The qualified name is needed: inside its own initialiser, a plain "columns" would already
    // mean this local variable.
    const QList<GridColumn> &columns = PagedGridSource::columns();
    const StoreModel &store = m_query.store;
    auto money = [&store](double amount) { return moneyWithSymbol(store.currencySymbol, amount, store.decimal); };
    QList<GridRow> rows;
    rows.reserve(records.size());
    for (const TerminalHistory &record : records) {
        // Decides which of the two balances a row fills, the other one showing "-". An "open"
        // record with a starting balance of 50 shows 50 there and "-" as its closing balance; a
        // "close" record shows only its closing balance.
        const bool countedType = record.type == QLatin1String("open") || record.type == QLatin1String("setup");
        GridRow row;
        row.id = record.id;
        row.cells.reserve(columns.size());
        for (const GridColumn &column : columns) {
            const QString &key = column.key;
            QString text;
            if (key == QLatin1String("terminal")) {
                text = record.terminalData ? record.terminalData->name : QStringLiteral("-");
            } else if (key == QLatin1String("discrepancy")) {
                const std::optional<double> amount = discrepancyOf(record);
                text = amount ? money(*amount) : QStringLiteral("-");
            } else if (key == QLatin1String("action")) {
                // Turns the stored type into a label: a type spelled "a-b" would read "A B".
                text = record.type.toUpper().replace(QLatin1Char('-'), QLatin1Char(' '));
            } else if (key == QLatin1String("date")) {
                text = longDateText(record.createdOn);
            } else if (key == QLatin1String("time")) {
                text = shortTimeText(record.createdOn);
            } else if (key == QLatin1String("staff")) {
                // A record without staff data is put down to the administration portal rather than
                // shown as "-".
                text = record.staffData ? record.staffData->name : QStringLiteral("Admin Portal (No Staff)");
            } else if (key == QLatin1String("cash-in-till")) {
                text = money(record.cashInTill);
            } else if (key == QLatin1String("deposit")) {
                // A deposit of zero reads "-", whereas the cash in till is printed as money even
                // at zero.
                text = record.deposit == 0 ? QStringLiteral("-") : money(record.deposit);
            } else if (key == QLatin1String("startingBalance")) {
                text = countedType ? money(record.startingBalance) : QStringLiteral("-");
            } else if (key == QLatin1String("closingBalance")) {
                text = countedType ? QStringLiteral("-") : money(record.closingBalance);
            } else if (key == QLatin1String("notes")) {
                // Only a missing note becomes "-"; a note that is present but empty stays an empty
                // cell.
                text = record.notes.value_or(QStringLiteral("-"));
            } else if (key == QLatin1String("reference")) {
                text = record.id;
            } else if (key == QLatin1String("discrepancyConfirmedBy")) {
                if (const auto &admin = record.discrepancyConfirmedByData)
                    text = admin->name.value_or(QString()) + QStringLiteral(" (@") + admin->username +
                           QStringLiteral(") (Admin Portal)");
                else
                    text = QStringLiteral("-");
            }
            // The confirmation cell follows the record (it changes with a confirmation): see cellData.
            row.cells.append(text);
        }
        rows.append(std::move(row));
    }
    return rows;
}

// Answers for the two columns that depend on the record and passes everything else to the base
// class. The confirmation column must be answered here for display, since its stored text is
// empty.
QVariant TillHistorySource::cellData(int row, int column, int role) const
{
    const QString &key = columns().at(column).key;
    if (key == QLatin1String("confirmation")) {
        const TerminalHistory &history = record(row);
        const bool button = offersConfirmation(history);
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            if (!button)
                return QStringLiteral("-");
            // Read from the kept record at each request, so the label changes as soon as
            // markConfirmed has set the flag and the grid redraws.
            return history.discrepancyConfirmed ? kViewNotes : kConfirm;
        }
        // True for confirmed records as well, because "View Notes" is also a button.
        if (role == ButtonRole)
            return button;
        return PagedGridSource::cellData(row, column, role);
    }
    // Only the font and the text colour are replaced, and only where an amount is shown. The text
    // itself still comes from the cell built with the row.
    if (key == QLatin1String("discrepancy")) {
        const std::optional<double> amount = discrepancyOf(record(row));
        if (amount && role == Qt::FontRole) {
            QFont font;
            font.setBold(true);
            return font;
        }
        if (amount && role == Qt::ForegroundRole) {
            // The history colours by the amount's sign, the discrepancy list by the minus sign in the text (so
            // "-0.00" is red there).
            const bool negative =
                m_kind == TillReportKind::discrepancies
                    ? PagedGridSource::cellData(row, column, Qt::DisplayRole).toString().contains(QLatin1Char('-'))
                    : *amount < 0;
            // Zero is not below zero, so a history draws an amount of 0 in green.
            return QBrush(negative ? kRed : kGreen);
        }
    }
    return PagedGridSource::cellData(row, column, role);
}

// Uses the query given at construction, which this class does not change afterwards, so all pages
// of one source share the same filters. Other filters need a new source.
QCoro::Task<ApiResponse> TillHistorySource::fetchPage(int page)
{
    return fetchTillReportPage(m_kind, m_query, page);
}

PagedGridSource::Page TillHistorySource::readPage(const JsonValue &data)
{
    // model.page is the page to request next, not the one just read. A reply without it is
    // rejected by the exception below, before any record is kept.
    TerminalHistoriesModel model = readTillReportPage(data);
    if (!model.page)
        throw std::runtime_error("The reply names no next page.");
    // Built before the records are moved into keep, as in the constructor. The page number is a
    // separate member and stays readable after that move.
    QList<GridRow> rows = buildPaginatedDataGridRows(model.terminalHistories);
    keep(std::move(model.terminalHistories));
    return {std::move(rows), *model.page};
}

// Reacts only to the confirmation column of an existing row, and asks offersConfirmation again, so
// a call for a row that shows "-" does nothing. A confirmed record opens its note, an unconfirmed
// one the dialog that asks for it.
void TillHistorySource::activate(int row, const QString &key)
{
    if (key != QLatin1String("confirmation") || row < 0 || row >= rowCount())
        return;
    const TerminalHistory &history = record(row);
    if (!offersConfirmation(history))
        return;
    // Uses the whole window as parent, so the dialog is modal to that window rather than tied to
    // the grid. If the widget has been destroyed the guarded pointer is null and the dialog opens
    // without a parent.
    QWidget *parent = m_dialogParent ? m_dialogParent->window() : nullptr;
    if (history.discrepancyConfirmed) {
        showDiscrepancyNote(history, parent);
        return;
    }
    auto *dialog = new ConfirmDiscrepancyDialog(history.id, parent);
    // open() returns at once and nothing here keeps the dialog, so it has to delete itself when it
    // closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TillHistorySource> self(this);
    // The answer comes later, so the handler works with the record's id and not with the row or
    // the reference above, which may no longer fit by then. The connection ends with this source,
    // and the guarded pointer is checked as well.
    connect(dialog, &ConfirmDiscrepancyDialog::confirmed, this, [self](const QString &id, const QString &note) {
        if (self)
            self->markConfirmed(id, note);
    });
    dialog->open();
}

// Does nothing when no kept record has this id. Nothing here takes the row out, so a record
// confirmed in a list filtered to unconfirmed ones stays visible until the list is fetched again.
void TillHistorySource::markConfirmed(const QString &id, const QString &note)
{
    TerminalHistory *found = keptRecord(id);
    if (!found)
        return;
    found->discrepancyConfirmed = true;
    found->discrepancyConfirmNote = note;
    redraw();
}

// The flag only chooses the report kind; the columns, the discrepancy rule and the confirmation
// rule all follow from that kind in the base class.
TerminalHistoryDetailedDataGridSource::TerminalHistoryDetailedDataGridSource(TillReportQuery query, bool fromTerminal,
                                                                             QList<TerminalHistory> records,
                                                                             QWidget *dialogParent, QObject *parent)
    : TillHistorySource(fromTerminal ? TillReportKind::historyInShell : TillReportKind::historyInAdministration,
                        std::move(query), std::move(records), dialogParent, parent)
{
}

TerminalHistoryDataGridSource::TerminalHistoryDataGridSource(TillReportQuery query, QList<TerminalHistory> records,
                                                             QWidget *dialogParent, QObject *parent)
    : TillHistorySource(TillReportKind::discrepancies, std::move(query), std::move(records), dialogParent, parent)
{
}

// Holds its own copy of the record id, so it does not depend on the source's records while it is
// open. The buttons and the spinner are built together here, and setBusy shows one or the other.
ConfirmDiscrepancyDialog::ConfirmDiscrepancyDialog(QString recordId, QWidget *parent)
    : QDialog(parent)
    , m_recordId(std::move(recordId))
    , m_note(new QPlainTextEdit(this))
    , m_buttons(new QWidget(this))
    , m_spinner(new BusySpinner(28, getPrimaryColor(), this))
{
    setObjectName(QStringLiteral("confirmDiscrepancyDialog"));
    setModal(true);
    setWindowTitle(QStringLiteral("Provide confirmation reason"));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Provide confirmation reason"), this);
    title->setObjectName(QStringLiteral("confirmDiscrepancyTitle"));
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(18);
    title->setFont(font);
    layout->addWidget(title);

    m_note->setObjectName(QStringLiteral("discrepancyNote"));
    m_note->setPlaceholderText(QStringLiteral("What caused discrepancy ?"));
    // Keeps the field between three and five text lines high, plus 12 pixels. With a line spacing
    // of 16 that is 60 to 92 pixels.
    const int line = m_note->fontMetrics().lineSpacing();
    m_note->setMinimumHeight(3 * line + 12);
    m_note->setMaximumHeight(5 * line + 12);
    m_note->setMinimumWidth(360);
    layout->addWidget(m_note);

    // Both buttons sit in one widget, so setBusy can hide them together.
    auto *row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // Goes through the overridden reject(), as the Escape key does in a QDialog, so one check
    // there covers both while a request is running.
    auto *cancel = new TextButtonWidget(
        QStringLiteral("Cancel"), [this] { reject(); }, m_buttons);
    cancel->setObjectName(QStringLiteral("cancelConfirmation"));
    auto *confirmButton = new TextButtonWidget(
        QStringLiteral("Confirm"), [this] { confirm(); }, m_buttons);
    confirmButton->setObjectName(QStringLiteral("confirmConfirmation"));
    row->addWidget(cancel);
    row->addWidget(confirmButton);
    layout->addWidget(m_buttons);
    m_spinner->setObjectName(QStringLiteral("confirmDiscrepancyBusy"));
    m_spinner->hide();
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);
}

QString ConfirmDiscrepancyDialog::note() const
{
    return m_note->toPlainText();
}

void ConfirmDiscrepancyDialog::confirm()
{
    // This method is public and can be called without the button, so hiding the buttons alone
    // would not prevent a second request.
    if (m_busy)
        return;
    const QString text = note();
    // Blanks count as a reason: nothing is trimmed.
    if (text.isEmpty()) {
        toast(QStringLiteral("Please mention what caused discrepancy in the first place ?"));
        return;
    }
    // Started without being awaited. A QCoro task runs at once up to its first suspension, so the
    // dialog is already busy when this call returns; later errors have to be handled inside
    // send().
    send(text);
}

void ConfirmDiscrepancyDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_buttons->setVisible(!busy);
    m_spinner->setVisible(busy);
    // Read-only rather than cleared: the text on screen stays the one being sent, and it can be
    // edited again after a refusal.
    m_note->setReadOnly(busy);
}

// Takes the note by value because the coroutine outlives the local text in confirm(). Success
// emits and closes; a refusal or an exception ends the busy state and leaves the dialog open with
// its note.
QCoro::Task<void> ConfirmDiscrepancyDialog::send(QString note)
{
    setBusy(true);
    // The dialog may be destroyed while the request is out. Members may be touched after the wait
    // only once this pointer has been checked, both here and in the catch block.
    QPointer<ConfirmDiscrepancyDialog> self(this);
    // Copied into the coroutine, so the request does not lean on a member of the dialog.
    const QString id = m_recordId;
    try {
        const ApiResponse response = co_await api::putConfirmDiscrepancy(note, id);
        if (!self)
            co_return;
        setBusy(false);
        if (!response.isSuccess()) {
            toast(response.message);
            co_return;
        }
        // Emitted before closing, so the row is already marked when the dialog goes away.
        emit confirmed(id, note);
        accept();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        setBusy(false);
        handleError(error);
    }
}

// Overridden because QDialog sends both Escape and the window's close button through reject().
// Closing after success uses accept() and is not held up by this check.
void ConfirmDiscrepancyDialog::reject()
{
    // While the note is on its way the dialog waits for the answer.
    if (m_busy)
        return;
    QDialog::reject();
}

void showDiscrepancyNote(const TerminalHistory &record, QWidget *parent)
{
    // The button's action has to exist before the dialog it closes. Both share this holder, which
    // is filled once the dialog is constructed. The guarded pointer inside owns nothing, so the
    // button does not keep the dialog alive, and it turns null when the dialog is deleted.
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    CustomAlertDialogButtons buttons;
    buttons.push_back(std::make_shared<CancelAlertDialogButton>(
        [holder] {
            if (*holder)
                (*holder)->closeWithoutValue();
        },
        QStringLiteral("Close")));
    // The icon comes from the parent's style, so without a parent the dialog gets an empty one.
    QIcon icon = parent ? parent->style()->standardIcon(QStyle::SP_FileDialogDetailedView) : QIcon();
    auto *dialog =
        new CustomAlertDialog(std::move(buttons), record.discrepancyConfirmNote,
                              QStringLiteral("Discrepancy Confirmation Note"), nullptr, kBlue, icon, {}, false, parent);
    dialog->setObjectName(QStringLiteral("discrepancyNoteDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    *holder = dialog;
    dialog->open();
}

} // namespace pos
