/*
 * Shows a store's figures for a chosen period: coloured totals, two charts and five tables.
 * refresh() takes the preset and range from m_period, puts the waiting body up and starts load()
 * with a new serial. load() asks for the figures and ends in showFigures() or showFailure(),
 * unless a newer request has overtaken it. The waiting, failure and figures views each build a
 * fresh body for setBody() and record themselves in m_view. The lookups at the end find widgets in
 * that body by object name or type, so the names given while building must stay in step with them.
 */
#include "screen/insights/insights_screen.h"

#include "model/number.h"
#include "platform/platform_helpers.h"
#include "util/api/insight_api.h"
#include "util/helper.h"
#include "util/money.h"
#include "widget/controls/period_choice.h"
#include "widget/dashboard/dashboard_charts.h"
#include "widget/grid/paged_live_grid.h"
#include "widget/insights/insight_charts.h"
#include "widget/insights/insight_page_parts.h"
#include "widget/insights/insight_panel.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/json.h"

namespace pos {

namespace {

// Keeps a table as tall as its header and its first rows plus, while it shows, the sideways scroll bar, which
// would otherwise cover the last row.
class TableHeight : public QObject
{
public:
    // The table is the parent, so this helper lives exactly as long as the table it sizes. The row
    // count is fixed here and capped at 10: a table of 200 sales is as tall as one of 10 and
    // scrolls inside.
    TableHeight(QTableWidget *table, int rows)
        : QObject(table)
        , m_table(table)
        , m_rows(qMin(rows, 10))
    {
        table->horizontalScrollBar()->installEventFilter(this);
        // Starts without room for the bar; its Show event adds the room if it turns out to be
        // needed.
        apply(false);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The new state is taken from the event itself. A bar that appears makes the table taller
        // and one that goes away gives the height back.
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            apply(event->type() == QEvent::Show);
        // The event is just watched, so the scroll bar still handles it as usual.
        return false;
    }

private:
    // With a header of 30, rows of 30 and a frame of 1, four rows need 30 + 120 + 2 + 2 = 154
    // pixels, and 168 with a scroll bar of 14. With no rows just the header's height and the
    // margins remain.
    void apply(bool bar)
    {
        const int header = m_table->horizontalHeader()->sizeHint().height();
        // The default row height stands for each row, so a row made taller on its own would not be
        // counted.
        const int row = m_table->verticalHeader()->defaultSectionSize();
        const int scrollBar = bar ? m_table->horizontalScrollBar()->sizeHint().height() : 0;
        m_table->setFixedHeight(header + m_rows * row + 2 * m_table->frameWidth() + 2 + scrollBar);
    }

    QTableWidget *m_table;
    int m_rows;
};

// A table tall enough for a few rows, scrolling within itself beyond them.
QTableWidget *figureTable(const QString &objectName, const QStringList &headers, int rows, QWidget *parent)
{
    QTableWidget *table = insightFigureTable(headers, rows, parent);
    table->setObjectName(objectName);
    table->setMinimumHeight(0);
    // Not stored, since the table owns it and deletes it.
    new TableHeight(table, rows);
    return table;
}

// The table takes ownership of the item and deletes one it replaces. The row and column must
// already exist, so tables are created with their full row count before they are filled.
void cell(QTableWidget *table, int row, int column, const QString &text)
{
    table->setItem(row, column, new QTableWidgetItem(text));
}

// The method names are the keys of the JSON object; their values are not read. {"Cash": 50,
// "Cheque": 20} gives both names joined by a comma. A line without return data gives an empty
// text.
QString paymentMethodsOfReturn(const SaleModel &line)
{
    if (!line.invoiceReturnData)
        return {};
    QStringList names;
    const Json &methods = line.invoiceReturnData->paymentMethods.get();
    // Only an object has keys to read, so a null or a list leaves the cell empty instead of
    // raising an error.
    if (methods.is_object()) {
        for (auto it = methods.begin(); it != methods.end(); ++it)
            names.append(QString::fromStdString(it.key()));
    }
    return names.join(QLatin1Char(','));
}

} // namespace

// The current and the previous period of a kind share a frequency, so "today" and "yesterday" are
// both a day. A preset number without a case, the custom range among them, ends at the default.
DateFrequency InsightsScreen::frequencyOf(int preset)
{
    switch (static_cast<DatePreset>(preset)) {
    case DatePreset::today:
    case DatePreset::yesterday:
        return DateFrequency::day;
    case DatePreset::thisWeek:
    case DatePreset::lastWeek:
        return DateFrequency::week;
    case DatePreset::thisMonth:
    case DatePreset::lastMonth:
        return DateFrequency::month;
    case DatePreset::thisYear:
    case DatePreset::lastYear:
        return DateFrequency::year;
    default:
        return DateFrequency::custom;
    }
}

// The words load() sends with the request. Most name the step inside the period rather than the
// period itself: a day is "hourly", a month "daily", a year "monthly". The week is the exception
// and is sent as "weekly".
QString InsightsScreen::frequencyText(DateFrequency frequency)
{
    switch (frequency) {
    case DateFrequency::day:
        return QStringLiteral("hourly");
    case DateFrequency::week:
        return QStringLiteral("weekly");
    case DateFrequency::month:
        return QStringLiteral("daily");
    case DateFrequency::year:
        return QStringLiteral("monthly");
    default:
        return QStringLiteral("custom");
    }
}

// Presets 0 to 7 have fixed titles and ignore the range. Preset 8 takes its title from the range's
// dates, and another number gives an empty title.
QString InsightsScreen::rangeTitle(int preset, const DateRange &range)
{
    switch (preset) {
    case 0:
        return QStringLiteral("Today's Report");
    case 1:
        return QStringLiteral("Yesterday's Report");
    case 2:
        return QStringLiteral("This Week (so far)");
    case 3:
        return QStringLiteral("Last Week's Report");
    case 4:
        return QStringLiteral("This Month (so far)");
    case 5:
        return QStringLiteral("Last Month's Report");
    case 6:
        return QStringLiteral("This Year (so far)");
    case 7:
        return QStringLiteral("Last Year's Report");
    case 8:
        return datePeriodLabel(preset, range);
    default:
        return {};
    }
}

// Keeps the address of the context, not a copy, so the context must outlive the screen.
InsightsScreen::InsightsScreen(StoreModel store, const ScreenContext &context, QWidget *parent)
    : InsightPeriodPage(QStringLiteral("insightsPreset"), context.nowMs, parent)
    , m_store(std::move(store))
    , m_context(&context)
{
    setObjectName(QStringLiteral("InsightsScreen"));
    // Comes last because the first request starts right here and load() reads m_store.
    refresh();
}

void InsightsScreen::refresh()
{
    // Kept as a member because it is used twice: load() turns it into the request's word and
    // showFigures() hands it to the bar chart.
    m_frequency = frequencyOf(m_period->preset());
    m_title->setText(rangeTitle(m_period->preset(), m_period->range()));
    // Takes the old figures away at once, so they are not seen under the new title while the reply
    // is awaited.
    showLoading();
    m_settled = false;
    // The raised serial marks each request still running as outdated.
    load(++m_serial);
}

QCoro::Task<void> InsightsScreen::load(quint64 serial)
{
    // The page may be closed before the reply comes. The guard is tested first afterwards, because
    // m_serial can be read just while the screen exists.
    QPointer<InsightsScreen> self(this);
    // Range and frequency are fixed for this request before it waits; a choice made meanwhile
    // starts a request of its own.
    const DateRange range = m_period->range();
    const QString frequency = frequencyText(m_frequency);
    // Stays empty on a refusal, an exception or a reply that cannot be parsed, which is what sends
    // the outcome to the failure panel, even when the message is empty.
    std::optional<StoreDailyInsightModel> insights;
    QString failure;
    try {
        // Both ends are milliseconds since 1970 and become times in the machine's local zone.
        const ApiResponse reply = co_await api::getStoreInsights(frequency, QDateTime::fromMSecsSinceEpoch(range.from),
                                                                 m_store, QDateTime::fromMSecsSinceEpoch(range.to));
        if (reply.isSuccess())
            insights = StoreDailyInsightModel::fromJson(reply.data.get());
        else
            failure = reply.message;
    } catch (const std::exception &error) {
        // No reply (no connection) and a reply that cannot be read alike: its text on the failure panel.
        failure = errorMessage(error);
    }
    // A newer choice has started its own request: this reply is not drawn.
    if (!self || serial != m_serial)
        co_return;
    if (insights)
        showFigures(*insights);
    else
        showFailure(failure);
    // Set after drawing, so it tells that the body on display belongs to the latest request.
    m_settled = true;
}

// Null stands for "no figures yet" and draws the same seven cards with zero amounts, so the row
// looks alike before and after the reply.
QWidget *InsightsScreen::headerCards(const StoreDailyInsightModel *insights, QWidget *parent)
{
    auto *cards = new QWidget(parent);
    cards->setObjectName(QStringLiteral("headerCards"));
    auto *row = new QHBoxLayout(cards);
    row->setContentsMargins(8, 0, 8, 0);
    // One row per card, in display order. BuyBack, Purchase and Purchase Return show totals at
    // cost price, the others totals at selling price.
    const struct
    {
        const char *title;
        QColor colour;
        double amount;
    } entries[] = {
        {"Sales", QColor(0x21, 0x96, 0xF3), insights ? insights->salesTotalPrice : 0},
        {"Sales Return", QColor(0x4C, 0xAF, 0x50), insights ? insights->salesReturnTotalPrice : 0},
        {"Service", QColor(0xFF, 0x98, 0x00), insights ? insights->servicesTotalPrice : 0},
        {"BuyBack", QColor(0xF4, 0x43, 0x36), insights ? insights->buyBackTotalCostPrice : 0},
        {"SaleBack", QColor(0x00, 0xBC, 0xD4), insights ? insights->saleBackTotalPrice : 0},
        {"Purchase", QColor(0x9C, 0x27, 0xB0), insights ? insights->purchaseTotalCostPrice : 0},
        {"Purchase Return", QColor(0xE9, 0x1E, 0x63), insights ? insights->purchaseReturnTotalCostPrice : 0},
    };
    for (const auto &entry : entries) {
        auto *card = new QFrame(cards);
        card->setObjectName(QStringLiteral("headerCard"));
        // The name selector keeps the background on the card alone, while the QLabel rule reaches
        // the two labels inside it.
        card->setStyleSheet(QStringLiteral("#headerCard { background: %1; border-radius: 8px; }"
                                           " QLabel { color: white; font-weight: bold; }")
                                .arg(entry.colour.name()));
        auto *column = new QVBoxLayout(card);
        auto *title = new QLabel(QString::fromLatin1(entry.title), card);
        title->setObjectName(QStringLiteral("headerCardTitle"));
        column->addWidget(title);
        auto *amount = new QLabel(moneyWithSymbol(m_store.currencySymbol, entry.amount, m_store.decimal), card);
        amount->setObjectName(QStringLiteral("headerCardAmount"));
        column->addWidget(amount);
        row->addWidget(card, 1);
    }
    return cards;
}

void InsightsScreen::showLoading()
{
    m_view = View::loading;
    // Brings the row of presets back after a failure had hidden it. It stays usable during
    // loading, and a new choice then overtakes the running request.
    m_presetRow->show();
    setBody(insightWaitingBody(QStringLiteral("insightsProgress"), headerCards(nullptr, this), this));
}

void InsightsScreen::showFailure(const QString &message)
{
    m_view = View::failure;
    // Only the panel: the user leaves the page and opens it again to retry.
    m_presetRow->hide();
    setBody(makeGridFailurePanel(message, this));
}

// Reads the message back from the label inside the panel. The result is empty in the other views
// and when no label has that name.
QString InsightsScreen::failureText() const
{
    const QLabel *label =
        m_view == View::failure ? m_body->findChild<QLabel *>(QStringLiteral("gridFailureMessage")) : nullptr;
    return label ? label->text() : QString();
}

// Builds the page from top to bottom: cards, charts, then each table filled and passed to
// section(). The small helpers capture by reference, which holds because they are used during this
// call alone.
void InsightsScreen::showFigures(const StoreDailyInsightModel &insights)
{
    m_view = View::figures;
    m_presetRow->show();
    const int decimals = moneyDecimals(m_store.decimal);
    // Money at the store's decimals but without its currency symbol, as the staff table shows it.
    const auto amount = [&](double value) { return moneyText(value, decimals); };
    // At two decimals a whole quantity drops its ".00".
    const auto quantity = [&](double value) { return decimals == 2 ? formatNum(value) : moneyText(value, decimals); };
    // For prices and remaining stock, whose text does not follow the store's decimals setting.
    const auto shortest = [](double value) { return Number(value).toString(); };

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("insightsScroll"));
    // Lets the list take the width of the page; otherwise it would keep its own preferred size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *column = new QVBoxLayout(list);
    column->addWidget(headerCards(&insights, list));
    auto *charts = new QHBoxLayout;
    // Stretches of 3 and 2 give the bar chart about three fifths of the width and the pie the
    // rest.
    charts->addWidget(new InvoiceFrequencyBarCart(insights, m_frequency, m_store, list), 3);
    charts->addWidget(new TopSellingCategoriesPieCart(insights.topSellingCategories, list), 2);
    column->addLayout(charts);
    // Call it after the cells are filled: the column widths are measured from what the table holds
    // at that moment. It also fixes the order on the page, since each call appends heading, table
    // and gap.
    const auto section = [&](const QString &heading, QTableWidget *table) {
        // Wide enough for the titles and the cells, judged on the first rows (a thousand sales need not all be
        // measured); the table scrolls sideways beyond the page.
        table->horizontalHeader()->setResizeContentsPrecision(20);
        table->resizeColumnsToContents();
        column->addWidget(insightHeading(heading, list));
        column->addWidget(table);
        column->addSpacing(20);
    };

    QTableWidget *categories =
        figureTable(QStringLiteral("categoryTrendsTable"),
                    {QStringLiteral("Category"), QStringLiteral("Quantity Sold"), QStringLiteral("Quantity Returned")},
                    int(insights.topSellingCategories.size()), list);
    for (int i = 0; i < insights.topSellingCategories.size(); ++i) {
        const TopSellingCategories &entry = insights.topSellingCategories.at(i);
        // Capitals are for display here; the pie chart gets the names as they came.
        cell(categories, i, 0, entry.category.name.toUpper());
        cell(categories, i, 1, quantity(entry.quantitySold));
        cell(categories, i, 2, quantity(entry.quantityReturned));
    }
    section(QStringLiteral("Category Trends"), categories);

    QTableWidget *sales = figureTable(QStringLiteral("lastSalesTable"),
                                      {QStringLiteral("Product"), QStringLiteral("SKU / Barcode"),
                                       QStringLiteral("Value"), QStringLiteral("Payment")},
                                      int(insights.recentSales.size()), list);
    for (int i = 0; i < insights.recentSales.size(); ++i) {
        const SaleModel &line = insights.recentSales.at(i);
        cell(sales, i, 0, line.name);
        // The store's text goes in front of the batch id: "AB" with batch "17" reads "AB17". The
        // returns table below builds its SKU the same way.
        cell(sales, i, 1, m_store.barcodeSuffix + line.batchId);
        cell(sales, i, 2, m_store.currencySymbol + shortest(line.price));
        cell(sales, i, 3, paymentMethodsOfSale(line));
    }
    section(QStringLiteral("Last Sales"), sales);

    QTableWidget *returns = figureTable(
        QStringLiteral("lastSalesReturnTable"),
        {QStringLiteral("Product"), QStringLiteral("SKU"), QStringLiteral("Value"), QStringLiteral("Payment")},
        int(insights.recentSalesReturn.size()), list);
    for (int i = 0; i < insights.recentSalesReturn.size(); ++i) {
        const SaleModel &line = insights.recentSalesReturn.at(i);
        cell(returns, i, 0, line.name);
        cell(returns, i, 1, m_store.barcodeSuffix + line.batchId);
        cell(returns, i, 2, m_store.currencySymbol + shortest(line.price));
        // Reads the methods from the data of the return, where the sales table above uses those of
        // the sale.
        cell(returns, i, 3, paymentMethodsOfReturn(line));
    }
    section(QStringLiteral("Last Sales Return"), returns);

    QTableWidget *products = figureTable(QStringLiteral("mostSoldProductTable"),
                                         {QStringLiteral("Product"), QStringLiteral("Barcode"),
                                          QStringLiteral("Quantity Sold"), QStringLiteral("Remaining Stock")},
                                         int(insights.mostSoldProducts.size()), list);
    for (int i = 0; i < insights.mostSoldProducts.size(); ++i) {
        const MostSoldProductsModel &entry = insights.mostSoldProducts.at(i);
        cell(products, i, 0, entry.product.name);
        // The product's own barcode, without the store's text that the two tables above put before
        // the batch id.
        cell(products, i, 1, entry.product.barcode);
        cell(products, i, 2, QString::number(entry.quantitySold));
        cell(products, i, 3, shortest(entry.product.remainingStock));
    }
    section(QStringLiteral("Most Sold Product"), products);

    QTableWidget *staff = figureTable(
        QStringLiteral("staffTransactionsTable"),
        {QStringLiteral("Staff"), QStringLiteral("Number of Transactions"), QStringLiteral("Sales"),
         QStringLiteral("Sales Amount"), QStringLiteral("Purchase"), QStringLiteral("Purchase Amount"),
         QStringLiteral("Buyback"), QStringLiteral("Buyback Amount"), QStringLiteral("Saleback"),
         QStringLiteral("Saleback Amount"), QStringLiteral("Sales Return"), QStringLiteral("Sales Return Amount"),
         QStringLiteral("Purchase Return"), QStringLiteral("Purchase Return Amount")},
        int(insights.mostStaffSalesInvoices.size()), list);
    for (int i = 0; i < insights.mostStaffSalesInvoices.size(); ++i) {
        const MostStaffSalesInvoicesModel &entry = insights.mostStaffSalesInvoices.at(i);
        // The position in this list is the column number, so it must follow the order of the
        // fourteen titles above: entry 3 lands under "Sales Amount", entry 4 under "Purchase".
        // Adding a column means changing both lists at the same place.
        const QStringList cells{entry.staff.name,
                                QString::number(entry.totalTransactions),
                                QString::number(entry.salesTransactions),
                                amount(entry.totalSales),
                                QString::number(entry.purchaseTransactions),
                                amount(entry.totalPurchases),
                                QString::number(entry.buyBackTransactions),
                                amount(entry.totalBuyBacks),
                                QString::number(entry.saleBackTransactions),
                                amount(entry.totalSaleBacks),
                                QString::number(entry.salesReturnTransactions),
                                amount(entry.totalSalesReturn),
                                QString::number(entry.purchaseReturnTransactions),
                                amount(entry.totalPurchaseReturn)};
        for (int c = 0; c < cells.size(); ++c)
            cell(staff, i, c, cells.at(c));
    }
    section(QStringLiteral("Staff Transactions"), staff);
    // Collects spare height at the bottom, so a short page is not pulled apart between its
    // sections.
    column->addStretch(1);
    // The scroll area takes ownership of the finished list, so replacing the body removes the
    // whole page with it.
    scroll->setWidget(list);
    setBody(scroll);
}

// Gives lines such as "Sales: " followed by the amount. It does not ask m_view, unlike the lookups
// below; a body without header cards gives an empty list.
QStringList InsightsScreen::cardTexts() const
{
    QStringList texts;
    if (!m_body)
        return texts;
    const QWidget *cards = m_body->findChild<QWidget *>(QStringLiteral("headerCards"));
    if (!cards)
        return texts;
    const QList<QLabel *> titles = cards->findChildren<QLabel *>(QStringLiteral("headerCardTitle"));
    const QList<QLabel *> amounts = cards->findChildren<QLabel *>(QStringLiteral("headerCardAmount"));
    // Each card adds one title and one amount, so the same index in both lists means the same
    // card.
    for (int i = 0; i < titles.size() && i < amounts.size(); ++i)
        texts.append(titles.at(i)->text() + QStringLiteral(": ") + amounts.at(i)->text());
    return texts;
}

// The name must be one given in showFigures(), such as "lastSalesTable". Another name, or a view
// without figures, gives null, so callers have to check.
QTableWidget *InsightsScreen::table(const QString &objectName) const
{
    return m_view == View::figures && m_body ? m_body->findChild<QTableWidget *>(objectName) : nullptr;
}

// Found by its type, which is enough because showFigures() adds a single chart of this class.
InvoiceFrequencyBarCart *InsightsScreen::trendChart() const
{
    return m_view == View::figures && m_body ? m_body->findChild<InvoiceFrequencyBarCart *>() : nullptr;
}

// Also found by type, and null until figures are on display. The pointer belongs to the current
// body, so it should not be kept across a refresh().
TopSellingCategoriesPieCart *InsightsScreen::categoryPie() const
{
    return m_view == View::figures && m_body ? m_body->findChild<TopSellingCategoriesPieCart *>() : nullptr;
}

} // namespace pos
