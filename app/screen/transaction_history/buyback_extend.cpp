/*
 * Shows a paged transaction grid below a search field, a period choice and three party filters.
 * m_filters holds the state of the request: the handlers write the period and search values into
 * it, and rebuild() adds the picked party ids and hands it to the logs screen. That screen
 * requests page 0 anew each time and builds a new source from the reply. The home screen's
 * constructor creates the period choice, the filters and the logs screen before its first
 * rebuild(), which uses them without null checks.
 */
#include "screen/transaction_history/buyback_extend.h"

#include "util/clock.h"
#include "util/date_presets.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/period_choice.h"
#include "widget/controls/report_search_field.h"
#include "widget/controls/terminal_background.h"
#include "widget/pickers/party_filter_button.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pos {

namespace {

// Kept as an int because the period choice's presets and its box data are compared as ints.
constexpr int kAll = static_cast<int>(DatePreset::allTime);

// A clock supplied by the context takes precedence, so every "now" on this screen follows it; the
// global clock is used only when none is set.
qint64 nowOf(const ScreenContext &context)
{
    return context.nowMs ? context.nowMs() : Clock::nowMs();
}

} // namespace

BuyBackExtendTransactionHistoryLogsScreen::BuyBackExtendTransactionHistoryLogsScreen(const ScreenContext &context,
                                                                                     QWidget *parent)
    : PagedGridHolder(parent)
    , m_context(&context)
{
    setObjectName(QStringLiteral("buyBackExtendTransactionHistoryLogsScreen"));
}

// Gives load() two steps: the request for page 0, and a function that turns its reply into a
// source. Both hold their own copy of the filters, so a later change on the home screen cannot mix
// with a request already made.
void BuyBackExtendTransactionHistoryLogsScreen::build(const BuyBackExtendFilters &filters)
{
    // Copied to a local so that the function below captures the context pointer and not this
    // widget. The context has to stay alive until the reply has been read.
    const ScreenContext *context = m_context;
    load(
        [filters]() -> QCoro::Task<ApiResponse> {
            co_return co_await BuyBackExtendTransactionHistoryLogsDataGridSource::request(filters, 0);
        },
        [filters, context](const JsonValue &data) -> PagedGridSource * {
            QList<TransactionModel> transactions =
                BuyBackExtendTransactionHistoryLogsDataGridSource::readTransactions(data);
            // An empty first page produces no source at all, so callers of dataSource() must be
            // ready for null.
            if (transactions.isEmpty())
                return nullptr;
            return new BuyBackExtendTransactionHistoryLogsDataGridSource(filters, *context, std::move(transactions));
        });
}

// Null while there is no grid, and also if the grid's source is of another type.
BuyBackExtendTransactionHistoryLogsDataGridSource *BuyBackExtendTransactionHistoryLogsScreen::dataSource() const
{
    return grid() ? qobject_cast<BuyBackExtendTransactionHistoryLogsDataGridSource *>(grid()->source()) : nullptr;
}

BuyBackExtendTransactionHistoryHomeScreen::BuyBackExtendTransactionHistoryHomeScreen(StoreModel store,
                                                                                     const ScreenContext &context,
                                                                                     QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_context(&context)
{
    setObjectName(QStringLiteral("buyBackExtendTransactionHistoryHomeScreen"));
    followTerminalBackground(this, m_context->session);
    // "All" from the first build: the store's opening to the present moment.
    const qint64 now = nowOf(*m_context);
    m_filters.store = m_store;
    m_filters.from = QDateTime::fromMSecsSinceEpoch(m_store.createdOn);
    m_filters.to = QDateTime::fromMSecsSinceEpoch(now);
    const ScreenContext *shared = m_context;
    // Must exist before the header is built, because _buildDateComparisonPicker() places this
    // object's box in its row. The clock function captures the shared context rather than this
    // screen.
    m_period = new PeriodChoice(
        {kAll, 0, 1, 2, 3, 4, 5, 6, 7, 8}, kAll, [shared] { return nowOf(*shared); }, this, YearSoFarEnd::now);
    // Finds the entry by its value, so the renaming does not depend on its place in the list.
    m_period->box()->setItemText(m_period->box()->findData(kAll), QStringLiteral("All"));
    connect(m_period, &PeriodChoice::changed, this, &BuyBackExtendTransactionHistoryHomeScreen::periodChosen);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildDateComparisonPicker());
    column->addWidget(_buildFilters());
    m_logs = new BuyBackExtendTransactionHistoryLogsScreen(*m_context, this);
    column->addWidget(m_logs, 1);
    // The first request comes last: rebuild() reads the three party filters and calls m_logs.
    rebuild();
}

QComboBox *BuyBackExtendTransactionHistoryHomeScreen::presetBox() const
{
    return m_period->box();
}

QLineEdit *BuyBackExtendTransactionHistoryHomeScreen::_getSearchFeild()
{
    QLineEdit *field = reportSearchField(QStringLiteral("buybackExtendSearch"));
    // textChanged fires at each edit, so typing "123" starts three requests, each from page 0.
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { setQuery(text); });
    return field;
}

QWidget *BuyBackExtendTransactionHistoryHomeScreen::_buildDateComparisonPicker()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("buybackExtendHeader"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    m_search = _getSearchFeild();
    m_search->setParent(bar);
    row->addWidget(m_search);
    m_searchBy = new QComboBox;
    m_searchBy->setObjectName(QStringLiteral("searchByBox"));
    m_searchBy->addItem(QStringLiteral("Transaction ID"), QStringLiteral("id"));
    m_searchBy->addItem(QStringLiteral("Invoice Number"), QStringLiteral("number"));
    // Preselects the invoice number. This is done before the connection below, so building the
    // header starts no request.
    m_searchBy->setCurrentIndex(1);
    // activated is sent only for a choice made by the user. The setCurrentIndex() call in
    // chooseSearchBy() therefore does not lead back here.
    connect(m_searchBy, &QComboBox::activated, this,
            [this](int index) { chooseSearchBy(m_searchBy->itemData(index).toString()); });
    auto *searchBy = new DropDownWidget(m_searchBy, QString(), std::nullopt, false, 40, bar);
    searchBy->setMinimumWidth(150);
    row->addWidget(searchBy);
    row->addStretch(1);
    auto *calendar = new QLabel(bar);
    calendar->setPixmap(lineIcon(LineIcon::calendar, QColor(0x42, 0x42, 0x42)).pixmap(22, 22));
    row->addWidget(calendar);
    auto *presets = new DropDownWidget(m_period->box(), QString(), std::nullopt, false, 40, bar);
    presets->setMinimumWidth(180);
    row->addWidget(presets);
    return bar;
}

QWidget *BuyBackExtendTransactionHistoryHomeScreen::_buildFilters()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("buybackExtendFilters"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 8);
    row->setSpacing(8);
    m_customerFilter =
        new PartyFilterButton(PartyFilterKind::customer, QStringLiteral("Filter Customer"), m_store, bar);
    m_staffFilter = new PartyFilterButton(PartyFilterKind::staff, QStringLiteral("Filter Staff"), m_store, bar);
    m_terminalFilter =
        new PartyFilterButton(PartyFilterKind::terminal, QStringLiteral("Filter Terminal"), m_store, bar);
    for (PartyFilterButton *filter : {m_customerFilter, m_staffFilter, m_terminalFilter}) {
        row->addWidget(filter);
        // Connected straight to rebuild(), which asks each filter for its picked id, so no id has
        // to be stored at this point.
        connect(filter, &PartyFilterButton::changed, this, &BuyBackExtendTransactionHistoryHomeScreen::rebuild);
    }
    row->addStretch(1);
    return bar;
}

// The only place that moves the period after construction. A later search or party change reuses
// these bounds: with "All" chosen at 10:00, a search typed at 10:05 still ends at 10:00.
void BuyBackExtendTransactionHistoryHomeScreen::periodChosen()
{
    m_preset = m_period->preset();
    if (m_preset == kAll) {
        // "All" does not use the choice's own range: it starts at the store's creation and ends at
        // the moment of choosing.
        m_filters.from = QDateTime::fromMSecsSinceEpoch(m_store.createdOn);
        m_filters.to = QDateTime::fromMSecsSinceEpoch(nowOf(*m_context));
    } else {
        m_filters.from = QDateTime::fromMSecsSinceEpoch(m_period->range().from);
        m_filters.to = QDateTime::fromMSecsSinceEpoch(m_period->range().to);
    }
    rebuild();
}

// The text is passed on as typed, without trimming or a minimum length; an empty text is a valid
// query and also fetches again.
void BuyBackExtendTransactionHistoryHomeScreen::setQuery(const QString &text)
{
    m_filters.query = text;
    rebuild();
}

// Starts a fresh search by another field: the previous query and the party picks are dropped,
// while the period stays.
void BuyBackExtendTransactionHistoryHomeScreen::chooseSearchBy(const QString &key)
{
    m_filters.searchField = key;
    m_filters.query.clear();
    const int index = m_searchBy->findData(key);
    // Brings the box into line when this is called from code. After a user's choice the index
    // already matches, and a key the box does not know gives -1 and leaves the box alone.
    if (index >= 0 && index != m_searchBy->currentIndex())
        m_searchBy->setCurrentIndex(index);
    for (PartyFilterButton *filter : {m_customerFilter, m_staffFilter, m_terminalFilter})
        filter->clearQuietly();
    // Comes after all the resets, so the request reads the party filters in their cleared state.
    rebuild();
}

// The common end of every filter change. The party ids are read from the buttons each time, which
// makes the buttons the source of truth and overwrites whatever ids m_filters held.
void BuyBackExtendTransactionHistoryHomeScreen::rebuild()
{
    m_filters.customerId = m_customerFilter->pickedId();
    m_filters.staffId = m_staffFilter->pickedId();
    m_filters.terminalId = m_terminalFilter->pickedId();
    m_logs->build(m_filters);
}

} // namespace pos
