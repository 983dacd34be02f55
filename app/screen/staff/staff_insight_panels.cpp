/*
 * Fetches and draws the figures on a staff member's dashboard, one panel per kind of figure. Each
 * constructor ends with start(). fetch() supplies the request for the panel's period, and
 * showReply() reads the JSON into a model, builds a complete new content widget and hands it to
 * setContent(). Two panels override showFailure() to replace their content and show a toast when
 * there is a message. The methods that read texts back, and the table() getters, find widgets by
 * type or by the object names given while building, so those names must stay the same on both
 * sides.
 */
#include "screen/staff/staff_insight_panels.h"

#include "model/insight/category_insights.h"
#include "model/insight/customer_insights.h"
#include "model/invoice_line.h"
#include "model/json_read.h"
#include "model/number.h"
#include "util/api/insight_api.h"
#include "util/date_presets.h"
#include "util/money.h"
#include "util/toast.h"
#include "widget/dashboard/dashboard_cards.h"
#include "widget/insights/insight_charts.h"
#include "widget/insights/party_panel_parts.h"
#include "widget/tiles/flow_layout.h"

#include <QDateTime>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "model/json.h"

namespace pos {

namespace {

// Reads the value as milliseconds since the start of 1970 UTC and gives local time. Zero is
// therefore a real moment in 1970 and not a null date.
QDateTime at(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms);
}

// Sold and returned quantities get the store's money decimals but no currency symbol, so with two
// decimals a quantity of 3 reads 3.00.
QString quantity(double value, const StoreModel &store)
{
    return moneyText(value, store.decimal);
}

// The table beside its pie: a column up to the large laptop band, otherwise 8 to 4 side by side; it follows the
// window as it is resized.
QWidget *tableBesidePie(QWidget *table, QWidget *pie, QWidget *panel)
{
    QWidget *content = partyTableBesideChart(table, pie, 8, 4, panel);
    content->setObjectName(QStringLiteral("tableBesidePie"));
    // The cast is not checked at run time, so the content must carry a box layout; with any other
    // kind of layout this line would be undefined behaviour.
    static_cast<QBoxLayout *>(content->layout())->setSpacing(10);
    return content;
}

// The caller must fill the table first. Column widths are measured once, in here, and text set
// afterwards would not widen them.
QWidget *headedTable(const QString &heading, QTableWidget *table, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(insightHeading(heading, box));
    // The table was created as a child of the panel. Moving it under the box ties its lifetime to
    // the content, so it is deleted with the content it belongs to.
    table->setParent(box);
    table->resizeColumnsToContents();
    column->addWidget(table);
    return box;
}

QFrame *raisedCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("cashCard"));
    // The id selector limits the white background and the round corners to the frame itself.
    // Without it the labels inside the card would inherit the same rules.
    card->setStyleSheet(QStringLiteral("#cashCard { background: white; border-radius: 12px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 50));
    // The card takes ownership of the effect. An effect can serve one widget at a time, so each
    // card needs its own shadow object.
    card->setGraphicsEffect(shadow);
    return card;
}

// Adds one label and one amount under fixed object names. lines() pairs the two by position, so
// both must be created together on every call.
void amountLine(QVBoxLayout *column, const QString &label, const QString &amount, const QColor &colour, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    auto *name = new QLabel(label, parent);
    name->setObjectName(QStringLiteral("cashLineLabel"));
    // The stretch gives the label all the spare width and so pushes the amount to the right edge.
    row->addWidget(name, 1);
    auto *value = new QLabel(amount, parent);
    value->setObjectName(QStringLiteral("cashLineAmount"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // name() turns the colour into the form a style sheet reads: Qt::red becomes #ff0000 and
    // Qt::black #000000.
    value->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    row->addWidget(value);
    column->addLayout(row);
}

} // namespace

// Leaves start() to the derived constructors. While a base constructor runs, virtual calls do not
// reach the overrides of the derived class, so a request started here could not use the panel's
// own fetch().
StaffInsightPanel::StaffInsightPanel(StaffModel staff, StoreModel store, DateRange period, QWidget *parent)
    : InsightPanel(std::move(store), period, parent)
    , m_staff(std::move(staff))
{
}

StaffQuickInsightsComponent::StaffQuickInsightsComponent(StaffModel staff, StoreModel store, DateRange period,
                                                         QWidget *parent)
    : StaffInsightPanel(std::move(staff), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("StaffQuickInsightsComponent"));
    // The base class has already stored the member, so the joining date can be shown at once,
    // before there is a reply.
    showCounts(std::nullopt);
    start();
}

QCoro::Task<ApiResponse> StaffQuickInsightsComponent::fetch()
{
    // The two dates have the same type and surround the member, so the compiler would not notice
    // if the start and the end were swapped. The other staff panels use the same order.
    return api::getStaffQuickInsights(at(m_period.from), m_staff, at(m_period.to));
}

QString StaffQuickInsightsComponent::lastTransactionLine(qint64 createdOn)
{
    return QStringLiteral("Last transaction on ") + longDateText(createdOn) + QStringLiteral(", ") +
           shortTimeText(createdOn);
}

void StaffQuickInsightsComponent::showReply(const JsonValue &data)
{
    // The model becomes a filled optional, so a count of zero in a reply reads 0 and is not
    // mistaken for the waiting state.
    showCounts(StaffQuickInsightsModel::fromJson(data.get()));
}

void StaffQuickInsightsComponent::showFailure(const QString &message)
{
    // Builds the waiting state again, which also removes any counts from an earlier reply. An
    // empty message skips the toast but still resets the tiles.
    showCounts(std::nullopt);
    if (!message.isEmpty())
        toast(message);
}

// Builds the whole content for both states: without insights for waiting and failure, with them
// for a reply. Nothing is updated in place, so values of two replies cannot mix.
void StaffQuickInsightsComponent::showCounts(const std::optional<StaffQuickInsightsModel> &insights)
{
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *tiles = new QWidget(content);
    auto *flow = new FlowLayout(tiles, 10, 10);
    // The pointer to member lets one lambda serve every tile. With insights whose totalSales is
    // 12, the Sales tile reads 12; without insights the field is not read at all.
    const auto count = [&](qint64 StaffQuickInsightsModel::*field) {
        return insights ? QString::number((*insights).*field) : QStringLiteral("...");
    };
    // The order of the entries is the order of the tiles and also of the list from counts(),
    // because child widgets are found in the order they were created.
    const struct
    {
        const char *label;
        qint64 StaffQuickInsightsModel::*field;
    } entries[] = {
        {"Sales", &StaffQuickInsightsModel::totalSales},
        {"Sales Returns", &StaffQuickInsightsModel::totalSalesReturns},
        {"Services", &StaffQuickInsightsModel::totalServices},
        {"Purchases", &StaffQuickInsightsModel::totalPurchases},
        {"Purchase Returns", &StaffQuickInsightsModel::totalPurchaseReturns},
        {"Buybacks", &StaffQuickInsightsModel::totalBuyBacks},
        {"Salebacks", &StaffQuickInsightsModel::totalSaleBacks},
    };
    for (const auto &entry : entries)
        flow->addWidget(
            new DashboardCard3({}, count(entry.field), QString::fromLatin1(entry.label), std::nullopt, tiles));
    column->addWidget(tiles);
    auto *dates = new QHBoxLayout;
    auto *joined = new QLabel(QStringLiteral("Joined on ") + longDateText(m_staff.createdOn), content);
    joined->setObjectName(QStringLiteral("joinedOn"));
    dates->addWidget(joined, 1);
    // The insights are tested first because the second test reads through them. Both dates have a
    // stretch of 1 and share the row equally; without a last transaction the joining date gets the
    // full width.
    if (insights && insights->lastTransaction) {
        auto *last = new QLabel(lastTransactionLine(insights->lastTransaction->createdOn), content);
        last->setObjectName(QStringLiteral("lastTransaction"));
        last->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dates->addWidget(last, 1);
    }
    column->addLayout(dates);
    setContent(content);
}

// Reads the values back from the cards themselves, so a waiting panel gives seven entries of three
// dots.
QStringList StaffQuickInsightsComponent::counts() const
{
    QStringList values;
    for (const DashboardCard3 *card : findChildren<DashboardCard3 *>()) {
        // isVisibleTo() asks whether the card would show once the panel is shown. This leaves out
        // cards in hidden content, yet still works while the panel's window is not on screen.
        if (card->isVisibleTo(this))
            values.append(card->valueLabel()->text());
    }
    return values;
}

QString StaffQuickInsightsComponent::joinedText() const
{
    // Should several labels of this name be found, the last one in the list wins.
    const QStringList texts = shownLabelTexts(this, QStringLiteral("joinedOn"));
    return texts.isEmpty() ? QString() : texts.last();
}

QString StaffQuickInsightsComponent::lastTransactionText() const
{
    // The label is built only when a reply carries a last transaction, so the list is also empty
    // while waiting and after a failure.
    const QStringList texts = shownLabelTexts(this, QStringLiteral("lastTransaction"));
    return texts.isEmpty() ? QString() : texts.last();
}

StaffNetRevenueComponent::StaffNetRevenueComponent(StaffModel staff, StoreModel store, DateRange period,
                                                   QWidget *parent)
    : StaffInsightPanel(std::move(staff), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("StaffNetRevenueComponent"));
    // The progress bar stands in as content until showReply() puts the tiles in its place.
    setContent(progressBar());
    start();
}

QCoro::Task<ApiResponse> StaffNetRevenueComponent::fetch()
{
    return api::getStaffNetRevenueInsights(at(m_period.from), m_staff, at(m_period.to));
}

void StaffNetRevenueComponent::showReply(const JsonValue &data)
{
    // The staff reply is read with the model of the customer net revenue figures, so a change to
    // that model also reaches this panel.
    const CustomerNetRevenueInsightsModel figures = CustomerNetRevenueInsightsModel::fromJson(data.get());
    auto *content = new QWidget(this);
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QWidget(content);
    auto *flow = new FlowLayout(grid, 10, 10);
    // The net figures are taken from the reply as they are. They are not worked out here from the
    // sales and returns beside them.
    const QPair<const char *, double> tiles[] = {
        {"Sales", figures.sales},
        {"Sales Return", figures.salesReturn},
        {"Net Sales", figures.netSales},
        {"Purchase", figures.purchase},
        {"Purchase Return", figures.purchaseReturn},
        {"Net Purchase", figures.netPurchase},
        {"Net Revenue", figures.netRevenue},
    };
    for (const auto &[title, amount] : tiles) {
        // The page's own store: the session may have none (the staff list of the administration home).
        auto *card = new DashboardCard1(QString::fromLatin1(title), amount, m_store, grid);
        // A fixed size keeps the tiles equal however long the amount text is, so the rows of the
        // flow stay aligned.
        card->setFixedSize(250, 150);
        flow->addWidget(card);
    }
    outer->addWidget(grid);
    // 10 pixels under the grid up to the large laptop band, following the window.
    auto *space = new QWidget(content);
    space->setObjectName(QStringLiteral("netRevenueSpace"));
    space->setFixedHeight(10);
    outer->addWidget(space);
    // A box layout gives no room to a hidden widget, so the gap disappears when the panel is wide.
    // Plain layout spacing could not be switched with setVisible(), which is why the gap is a
    // widget.
    followPanelWidth(this, space, [space](bool narrow) { space->setVisible(narrow); });
    setContent(content);
}

// Goes through the cards in creation order and skips those in hidden content, as counts() does.
QStringList StaffNetRevenueComponent::tileTexts() const
{
    QStringList texts;
    for (const DashboardCard1 *card : findChildren<DashboardCard1 *>()) {
        // Each card must contain a QLabel named "title", because the result of the search is used
        // without a null check.
        if (card->isVisibleTo(this))
            texts.append(card->findChild<QLabel *>(QStringLiteral("title"))->text() + QStringLiteral(": ") +
                         card->amountLabel()->text());
    }
    return texts;
}

StaffCategoriesInsightsComponent::StaffCategoriesInsightsComponent(StaffModel staff, StoreModel store, DateRange period,
                                                                   QWidget *parent)
    : StaffInsightPanel(std::move(staff), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("StaffCategoriesInsightsComponent"));
    setContent(progressBar());
    start();
}

QCoro::Task<ApiResponse> StaffCategoriesInsightsComponent::fetch()
{
    return api::getStaffCategoriesInsights(at(m_period.from), m_staff, at(m_period.to));
}

void StaffCategoriesInsightsComponent::showReply(const JsonValue &data)
{
    // The first five, in the reply's order, feed both the table and the pie.
    const QList<TopSellingCategories> kept = read::recordListOf<TopSellingCategories>(data.get(), "data").mid(0, 5);
    // The table gets exactly one row per kept category. With eight categories in the reply there
    // are five rows, with three there are three, and an empty reply leaves only the column titles.
    QTableWidget *table = insightFigureTable(
        {QStringLiteral("Category"), QStringLiteral("Quantity Sold"), QStringLiteral("Quantity Returned")},
        int(kept.size()), this);
    table->setObjectName(QStringLiteral("staffCategoriesTable"));
    for (int row = 0; row < kept.size(); ++row) {
        setInsightCell(table, row, 0, kept.at(row).category.name.toUpper());
        setInsightCell(table, row, 1, quantity(kept.at(row).quantitySold, m_store));
        setInsightCell(table, row, 2, quantity(kept.at(row).quantityReturned, m_store));
    }
    // The cells are filled by now, as headedTable() needs for measuring. The pie gets the same
    // shortened list, so both sides show the same categories.
    setContent(tableBesidePie(headedTable(QStringLiteral("Top Sold Categories"), table, this),
                              new TopSellingCategoriesPieCart(kept), this));
}

QTableWidget *StaffCategoriesInsightsComponent::table() const
{
    // Gives null until a reply has been shown, since the table is first built in showReply().
    return findChild<QTableWidget *>(QStringLiteral("staffCategoriesTable"));
}

StaffSalesInsightsComponent::StaffSalesInsightsComponent(StaffModel staff, StoreModel store, DateRange period,
                                                         QWidget *parent)
    : StaffInsightPanel(std::move(staff), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("StaffSalesInsightsComponent"));
    setContent(progressBar());
    start();
}

QCoro::Task<ApiResponse> StaffSalesInsightsComponent::fetch()
{
    return api::getStaffSalesInsights(at(m_period.from), m_staff, at(m_period.to));
}

void StaffSalesInsightsComponent::showReply(const JsonValue &data)
{
    // Both lists are required.
    const CustomerSalesInsightsModel insights = CustomerSalesInsightsModel::fromJson(data.get());
    // The row count comes from the recent sales alone. The most sold products are a separate list
    // of the same reply and go only to the pie.
    QTableWidget *table = insightFigureTable({QStringLiteral("Product"), QStringLiteral("SKU / Barcode"),
                                              QStringLiteral("Value"), QStringLiteral("Payment")},
                                             int(insights.recentSales.size()), this);
    table->setObjectName(QStringLiteral("staffRecentSalesTable"));
    for (int row = 0; row < insights.recentSales.size(); ++row) {
        const SaleModel &sale = insights.recentSales.at(row);
        setInsightCell(table, row, 0, sale.name);
        // Despite its name, barcodeSuffix is put in front of the batch id: AB and 17 give AB17.
        setInsightCell(table, row, 1, m_store.barcodeSuffix + sale.batchId);
        // The unrounded price in its shortest form (12 as 12.0).
        setInsightCell(table, row, 2, m_store.currencySymbol + Number(sale.price).toString());
        setInsightCell(table, row, 3, paymentMethodsOfSale(sale));
    }
    setContent(tableBesidePie(headedTable(QStringLiteral("Recent Sales"), table, this),
                              new MostSoldProductsPieChart(insights.mostSoldProducts), this));
}

QTableWidget *StaffSalesInsightsComponent::table() const
{
    return findChild<QTableWidget *>(QStringLiteral("staffRecentSalesTable"));
}

// Derives from InsightPanel directly because the figures belong to a terminal. No staff member is
// kept or sent, so the request does not depend on whose dashboard shows the panel.
CashInsightsComponentStaffDashboard::CashInsightsComponentStaffDashboard(StoreModel store, TerminalModel terminal,
                                                                         DateRange period, QWidget *parent)
    : InsightPanel(std::move(store), period, parent)
    , m_terminal(std::move(terminal))
{
    setObjectName(QStringLiteral("CashInsightsComponentStaffDashboard"));
    start();
}

QString CashInsightsComponentStaffDashboard::compactMoney(const StoreModel &store, double amount)
{
    return store.currencySymbol + moneyText(amount, store.decimal);
}

QCoro::Task<ApiResponse> CashInsightsComponentStaffDashboard::fetch()
{
    return api::getCashInsights(at(m_period.from), m_store, m_terminal, at(m_period.to));
}

void CashInsightsComponentStaffDashboard::showFailure(const QString &message)
{
    // An empty widget replaces the content, so figures from an earlier reply do not stay on screen
    // after a failure.
    setContent(new QWidget(this));
    if (!message.isEmpty())
        toast(message);
}

// Builds two cards, the closing balance with the payment methods and then the cash movements. This
// order also sets the order of the texts from lines().
void CashInsightsComponentStaffDashboard::showReply(const JsonValue &data)
{
    const CashInsightsModel cash = CashInsightsModel::fromJson(data.get());
    // A figure missing from the reply is shown as zero and its line stays in place, so the cards
    // keep their shape.
    const auto amount = [&](const std::optional<Number> &value) {
        return compactMoney(m_store, value ? value->toDouble() : 0);
    };
    // The reply's model is const, so the methods are sorted in a copy.
    QList<NetPaymentMethodInfo> methods = cash.netPaymentMethodInfo;
    // By name in plain character-code order, so capitals come first; a method without a name leads.
    std::stable_sort(methods.begin(), methods.end(), [](const NetPaymentMethodInfo &a, const NetPaymentMethodInfo &b) {
        // For cash, Card and a nameless method the order is nameless, Card, cash, since C has a
        // lower code than c. The stable sort keeps methods with equal names in the reply's order.
        return a.id.value_or(QString()) < b.id.value_or(QString());
    });
    // The dash is for display only. Sorting uses an empty name instead, so a nameless method comes
    // first whatever characters the others start with.
    const auto name = [](const NetPaymentMethodInfo &method) { return method.id.value_or(QStringLiteral("-")); };

    auto *content = new QWidget(this);
    auto *cards = new QVBoxLayout(content);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(8);

    QFrame *first = raisedCard(content);
    auto *firstColumn = new QVBoxLayout(first);
    firstColumn->setContentsMargins(16, 8, 16, 16);
    auto *heading = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Last Closing Balance"), first);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    titles->addWidget(title);
    auto *subtitle = new QLabel(QStringLiteral("Terminal Report"), first);
    subtitle->setStyleSheet(QStringLiteral("color: grey;"));
    titles->addWidget(subtitle);
    heading->addLayout(titles, 1);
    auto *closing = new QLabel(amount(cash.lastCashOut), first);
    closing->setObjectName(QStringLiteral("lastClosingBalance"));
    closing->setStyleSheet(QStringLiteral("font-size: 21pt; font-weight: bold;"));
    heading->addWidget(closing);
    firstColumn->addLayout(heading);
    // Both loops walk the same sorted list, so a method has the same position among the totals
    // above the divider and the refunds below it.
    for (const NetPaymentMethodInfo &method : methods)
        amountLine(firstColumn, name(method), amount(method.totalIn), Qt::black, first);
    auto *divider = new QFrame(first);
    divider->setObjectName(QStringLiteral("cashDivider"));
    divider->setFrameShape(QFrame::HLine);
    firstColumn->addWidget(divider);
    // Only the colour marks these as refunds; no minus sign is added to the amount.
    for (const NetPaymentMethodInfo &method : methods)
        amountLine(firstColumn, name(method), amount(method.totalRefund), Qt::red, first);
    cards->addWidget(first);

    QFrame *second = raisedCard(content);
    auto *secondColumn = new QVBoxLayout(second);
    secondColumn->setContentsMargins(16, 8, 16, 16);
    auto *moves = new QLabel(QStringLiteral("Cash Movements"), second);
    moves->setAlignment(Qt::AlignCenter);
    moves->setStyleSheet(QStringLiteral("font-weight: bold;"));
    secondColumn->addWidget(moves);
    amountLine(secondColumn, QStringLiteral("Cash In"), amount(cash.totalCashIn), Qt::black, second);
    amountLine(secondColumn, QStringLiteral("Cash Out"), amount(cash.totalCashOut), Qt::red, second);
    cards->addWidget(second);
    setContent(content);
}

// With two payment methods this gives six entries: two totals, two refunds, Cash In and Cash Out.
// The closing balance is left out because its label has another object name.
QStringList CashInsightsComponentStaffDashboard::lines() const
{
    QStringList texts;
    const QList<QLabel *> labels = findChildren<QLabel *>(QStringLiteral("cashLineLabel"));
    const QList<QLabel *> amounts = findChildren<QLabel *>(QStringLiteral("cashLineAmount"));
    // Entry i of one list belongs to entry i of the other because amountLine() creates them in
    // pairs. The double bound keeps the index inside both lists.
    for (int i = 0; i < labels.size() && i < amounts.size(); ++i) {
        if (labels.at(i)->isVisibleTo(this))
            texts.append(labels.at(i)->text() + QStringLiteral(": ") + amounts.at(i)->text());
    }
    return texts;
}

} // namespace pos
