/*
 * Shows a store's till records as a header of filters above a paged grid. The base screen holds
 * one query; the period, type, terminal and confirmed choices write into it and then call
 * rebuildGrid(), which hands it to the grid to fetch page 0 again. The derived constructors run
 * buildHeader() before anything can change the period, because showPeriod() writes to the label
 * made there, and create the grid before the first rebuildGrid().
 */
#include "screen/terminal/till_report_screens.h"

#include "model/document_snapshot.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"
#include "platform/platform_helpers.h"
#include "screen/terminal/store_terminals.h"
#include "util/clock.h"
#include "util/toast.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/period_choice.h"
#include "widget/controls/terminal_background.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/json.h"

Q_LOGGING_CATEGORY(lcTillReports, "pos.terminal.reports")

namespace pos {

namespace {

// A plain function, so that its address fits the clock pointer the base screen falls back on when
// the context brings none.
qint64 nowMs()
{
    return Clock::nowMs();
}

// Whether the report's first page holds records: none gives no source.
QList<TerminalHistory> firstPageRecords(const JsonValue &data)
{
    return readTillReportPage(data).terminalHistories;
}

} // namespace

// Gives load() two steps: one fetches page 0, the other turns the reply into a source. Both hold
// their own copy of the query, so a filter changed while the fetch runs alters neither this
// request nor the source made from it.
void TerminalHistoryDetailedDatagridScreen::build(const TillReportQuery &query, bool fromTerminal)
{
    QPointer<TerminalHistoryDetailedDatagridScreen> self(this);
    const TillReportKind kind = fromTerminal ? TillReportKind::historyInShell : TillReportKind::historyInAdministration;
    load([kind, query] { return fetchTillReportPage(kind, query, 0); },
         [self, query, fromTerminal](const JsonValue &data) -> PagedGridSource * {
             QList<TerminalHistory> records = firstPageRecords(data);
             // The grid may be gone by the time the reply is handled. The emptiness test has to
             // come first as well, since the records are moved into the source below.
             if (records.isEmpty() || !self)
                 return nullptr;
             return new TerminalHistoryDetailedDataGridSource(query, fromTerminal, std::move(records), self);
         });
}

// Works in the same two steps as the history grid, but with a fixed report kind, as this list does
// not depend on where it was opened.
void TerminalDiscrepancyDatagridScreen::build(const TillReportQuery &query)
{
    QPointer<TerminalDiscrepancyDatagridScreen> self(this);
    load([query] { return fetchTillReportPage(TillReportKind::discrepancies, query, 0); },
         [self, query](const JsonValue &data) -> PagedGridSource * {
             QList<TerminalHistory> records = firstPageRecords(data);
             if (records.isEmpty() || !self)
                 return nullptr;
             return new TerminalHistoryDataGridSource(query, std::move(records), self);
         });
}

// Prepares the query and the period choice only. The header, the grid and the first fetch are left
// to the derived constructors, because rebuildGrid() needs a grid that does not exist yet at this
// point.
TillReportScreen::TillReportScreen(StoreModel store, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(&context)
{
    m_query.store = std::move(store);
    // "Today" first; every period chosen later fetches the first page again.
    // The context's clock, as the other screens take it.
    qint64 (*const clock)() = m_context->nowMs ? m_context->nowMs : &nowMs;
    m_period = new PeriodChoice(reportDatePresets(), static_cast<int>(DatePreset::today), clock, this);
    // Read back from the choice itself, so the first fetch covers the same range the header label
    // describes.
    m_query.from = m_period->range().from;
    m_query.to = m_period->range().to;
    // The bounds are stored before rebuildGrid(), which reads them from the query; showPeriod()
    // takes its text from the period choice instead.
    connect(m_period, &PeriodChoice::changed, this, [this] {
        m_query.from = m_period->range().from;
        m_query.to = m_period->range().to;
        showPeriod();
        rebuildGrid();
    });
}

int TillReportScreen::selectedDateFilter() const
{
    return m_period->preset();
}

QComboBox *TillReportScreen::presetBox() const
{
    return m_period->box();
}

// Neither widget needs a parent beforehand: the row makes `field` a child of the holder, and the
// header row that receives the holder adopts it in turn.
QWidget *TillReportScreen::withIcon(QStyle::StandardPixmap icon, QWidget *field)
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *image = new QLabel(holder);
    image->setPixmap(style()->standardIcon(icon).pixmap(20, 20));
    row->addWidget(image);
    row->addWidget(field);
    return holder;
}

// Expects a bar without a layout and is meant to run once per screen, as it sets m_periodLabel.
// The label has the only stretch, so it takes the spare width and the controls gather at the right
// end. Adding the filters to the row makes them children of the bar.
void TillReportScreen::buildHeader(QWidget *bar, const QList<QWidget *> &filters)
{
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    m_periodLabel = new QLabel(bar);
    m_periodLabel->setObjectName(QStringLiteral("periodLabel"));
    QFont font = m_periodLabel->font();
    font.setBold(true);
    font.setPointSize(18);
    m_periodLabel->setFont(font);
    m_periodLabel->setAlignment(Qt::AlignCenter);
    row->addWidget(m_periodLabel, 1);

    row->addWidget(withIcon(QStyle::SP_FileDialogInfoView, new DropDownWidget(m_period->box())));
    for (QWidget *filter : filters)
        row->addWidget(filter);

    auto *download = new QToolButton(bar);
    download->setObjectName(QStringLiteral("downloadReport"));
    download->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    download->setToolTip(QStringLiteral("Download Report"));
    download->setAutoRaise(true);
    connect(download, &QToolButton::clicked, this, [] { toast(QStringLiteral("Coming soon !")); });
    row->addWidget(download);
    // Writes the text of the starting period, since the handler of the period's change covers
    // later choices only.
    showPeriod();
}

// The query keeps milliseconds since the epoch; the result is in this computer's time zone. A
// value of 0 reads as 02:00 on 1 January 1970 where the zone was two hours ahead of UTC.
QDateTime TillReportScreen::fromDate() const
{
    return QDateTime::fromMSecsSinceEpoch(m_query.from, Qt::LocalTime);
}

QDateTime TillReportScreen::toDate() const
{
    return QDateTime::fromMSecsSinceEpoch(m_query.to, Qt::LocalTime);
}

QString TillReportScreen::_displayDate() const
{
    return datePeriodLabel(m_period->preset(), m_period->range());
}

void TillReportScreen::showPeriod()
{
    m_periodLabel->setText(_displayDate());
}

// Leaves the query alone: its bounds follow when the period choice reports the change to the
// handler set in the constructor.
void TillReportScreen::choosePreset(int preset)
{
    m_period->choose(preset);
}

void TillReportScreen::chooseCustomRange(QDate first, QDate last)
{
    m_period->chooseCustomRange(first, last);
}

TerminalHistoryDetailedScreen::TerminalHistoryDetailedScreen(StoreModel store, bool fromTerminal,
                                                             const ScreenContext &context, QWidget *parent)
    : TillReportScreen(std::move(store), context, parent)
    , m_fromTerminal(fromTerminal)
{
    setObjectName(QStringLiteral("TerminalHistoryDetailedScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("reportBar"));
    bar->setStyleSheet(QStringLiteral("#reportBar { border-bottom: 1px solid #E0E0E0; }"));
    // White where this computer is a terminal, else the home's own background shows through.
    followTerminalBackground(this, m_context->session);
    followTerminalBackground(bar, m_context->session);

    // Each pair is the text shown and the value the query carries, and the two can differ:
    // choosing "Cash Out" stores "till-to-safe". Renaming a label is harmless, changing a value
    // changes what is asked for.
    m_typeBox = makeChoiceBox(QStringLiteral("typeBox"),
                              {{QStringLiteral("All"), QStringLiteral("all")},
                               {QStringLiteral("Setup"), QStringLiteral("setup")},
                               {QStringLiteral("Open"), QStringLiteral("open")},
                               {QStringLiteral("Close"), QStringLiteral("close")},
                               {QStringLiteral("Cash In"), QStringLiteral("safe-to-till")},
                               {QStringLiteral("Cash Out"), QStringLiteral("till-to-safe")}},
                              m_query.type);
    // The signal comes from the user's picks, not from indexes set in code, and also when the same
    // entry is picked again, which then fetches afresh.
    connect(m_typeBox, &QComboBox::activated, this, [this](int index) {
        m_query.type = m_typeBox->itemData(index).toString();
        rebuildGrid();
    });

    auto *terminalHolder = new QWidget;
    // One place in the header for either the terminal box or a message. An empty page fills it
    // until followTerminals() delivers the first of them.
    m_terminalPlace = new QStackedLayout(terminalHolder);
    m_terminalPlace->addWidget(new QWidget(terminalHolder));

    buildHeader(bar, {withIcon(QStyle::SP_FileDialogListView, new DropDownWidget(m_typeBox)),
                      withIcon(QStyle::SP_ComputerIcon, terminalHolder)});
    layout->addWidget(bar);
    m_grid = new TerminalHistoryDetailedDatagridScreen(this);
    m_holder = m_grid;
    layout->addWidget(m_grid, 1);
    // Comes after the grid is made, because an arriving terminal list can lead to rebuildGrid(),
    // which uses m_grid.
    followTerminals();
    rebuildGrid();
}

TerminalHistoryDetailedScreen::~TerminalHistoryDetailedScreen() = default;

void TerminalHistoryDetailedScreen::rebuildGrid()
{
    m_grid->build(m_query, m_fromTerminal);
}

void TerminalHistoryDetailedScreen::followTerminals()
{
    QPointer<TerminalHistoryDetailedScreen> self(this);
    // A list and a message go to the same place in the header, so whichever arrived last is the
    // one on view.
    m_terminals = followStoreTerminals(
        m_context->queryListener, m_query.store.id, this,
        [self](const QList<TerminalModel> &terminals) { self->showTerminals(terminals); },
        [self](const QString &text) { self->showTerminalText(text); });
}

// Creates the label on first use and reuses it afterwards. The terminal chosen in the query stays
// as it is; dropping it is left to showTerminals().
void TerminalHistoryDetailedScreen::showTerminalText(const QString &text)
{
    if (!m_terminalText) {
        m_terminalText = new QLabel;
        m_terminalText->setObjectName(QStringLiteral("terminalText"));
        m_terminalText->setStyleSheet(QStringLiteral("color: grey;"));
        m_terminalPlace->addWidget(m_terminalText);
    }
    m_terminalText->setText(text);
    m_terminalPlace->setCurrentWidget(m_terminalText);
}

// Keeps the query's terminal within the latest list. With "t2" chosen and the list t1, t2, the box
// holds All, t1, t2, findData() gives 2 and nothing is fetched. With the list t1, t3 it gives -1,
// the index becomes 0, the query returns to "all" and the grid is built again.
void TerminalHistoryDetailedScreen::showTerminals(const QList<TerminalModel> &terminals)
{
    if (terminals.isEmpty()) {
        // The chosen terminal went with the store's last one: back to all of them, as when it leaves a longer list.
        if (m_query.terminal != QLatin1String("all")) {
            m_query.terminal = QStringLiteral("all");
            rebuildGrid();
        }
        showTerminalText(QStringLiteral("CREATE YOUR FIRST TERMINAL"));
        return;
    }
    // Made with the first list that has terminals and refilled by later ones, so its handler is
    // connected just once.
    if (!m_terminalBox) {
        m_terminalBox = new QComboBox;
        m_terminalBox->setObjectName(QStringLiteral("terminalBox"));
        connect(m_terminalBox, &QComboBox::activated, this, [this](int index) {
            m_query.terminal = m_terminalBox->itemData(index).toString();
            rebuildGrid();
        });
        m_terminalPlace->addWidget(new DropDownWidget(m_terminalBox));
    }
    {
        // Clearing and refilling move the current index several times; the blocker keeps the box
        // from announcing these steps as changes. The call to rebuildGrid() below is direct and
        // not held back by it.
        const QSignalBlocker blocker(m_terminalBox);
        m_terminalBox->clear();
        m_terminalBox->addItem(QStringLiteral("All"), QStringLiteral("all"));
        for (const TerminalModel &terminal : terminals)
            m_terminalBox->addItem(terminal.name, terminal.id);
        const int selected = m_terminalBox->findData(m_query.terminal);
        m_terminalBox->setCurrentIndex(qMax(0, selected));
        if (selected < 0) {
            // The chosen terminal left the store's list: back to all of them.
            m_query.terminal = QStringLiteral("all");
            rebuildGrid();
        }
    }
    // The page in the stack is the DropDownWidget around the box, not the box, so this relies on
    // that widget being the box's direct parent.
    m_terminalPlace->setCurrentWidget(m_terminalBox->parentWidget());
}

// Offers the period and the confirmed state as its filters; the type and terminal in the query
// keep their initial values on this screen.
TerminalDiscrepancyScreen::TerminalDiscrepancyScreen(StoreModel store, const ScreenContext &context, QWidget *parent)
    : TillReportScreen(std::move(store), context, parent)
{
    setObjectName(QStringLiteral("TerminalDiscrepancyScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("reportHeader"));
    // The state travels as text, which leaves room for "all" beside "true" and "false";
    // "Unconfirmed" stores "false".
    m_confirmedBox = makeChoiceBox(QStringLiteral("confirmedBox"),
                                   {{QStringLiteral("All"), QStringLiteral("all")},
                                    {QStringLiteral("Unconfirmed"), QStringLiteral("false")},
                                    {QStringLiteral("Confirmed"), QStringLiteral("true")}},
                                   m_query.confirmed);
    connect(m_confirmedBox, &QComboBox::activated, this, [this](int index) {
        m_query.confirmed = m_confirmedBox->itemData(index).toString();
        rebuildGrid();
    });
    buildHeader(header, {new DropDownWidget(m_confirmedBox)});
    layout->addWidget(header);
    m_grid = new TerminalDiscrepancyDatagridScreen(this);
    m_holder = m_grid;
    layout->addWidget(m_grid, 1);
    // The first fetch. It is the last step because it needs both the finished query and the grid
    // created just above.
    rebuildGrid();
}

void TerminalDiscrepancyScreen::rebuildGrid()
{
    m_grid->build(m_query);
}

} // namespace pos
