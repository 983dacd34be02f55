/*
 * Shows one category's figures for a chosen period and leads to its edit form. The dashboard owns
 * the period choice; when that changes, showPanels() discards the old panels and creates new ones
 * with the category, store and range. A panel's constructor puts up a placeholder and calls
 * start(); fetch() names the backend call, and showReply() parses the answer and hands a finished
 * widget to setContent(). Editing closes the dashboard first, so that path works on values taken
 * beforehand.
 */
#include "screen/category/category_dashboard_screen.h"

#include "model/invoice.h"
#include "model/json_read.h"
#include "model/number.h"
#include "platform/intent.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "screen/category/category_form_screens.h"
#include "util/api/insight_api.h"
#include "util/money.h"
#include "util/toast.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/page_top_bar.h"
#include "widget/controls/period_choice.h"
#include "widget/insights/record_info_column.h"
#include "widget/network_image.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/json.h"

namespace pos {

namespace {

// Turns a bound of the period, held as epoch milliseconds, into the local-time QDateTime that the
// insight calls are given.
QDateTime at(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs);
}

} // namespace

// Built once from the category it is given; a change of period replaces the panels beside it but
// not this column.
CategoryInfoComponent::CategoryInfoComponent(const CategoryModel &category, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CategoryInfoComponent"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *info = new RecordInfoColumn(category.image, QStringLiteral("categoryPicture"), this);
    outer->addWidget(info);
    info->addLine(QStyle::SP_FileDialogInfoView, category.name, QStringLiteral("Name"))
        ->setObjectName(QStringLiteral("categoryNameLine"));
    info->addLine(QStyle::SP_FileDialogDetailedView, longDateText(category.createdOn), QStringLiteral("Created On"))
        ->setObjectName(QStringLiteral("categoryCreatedLine"));
}

// Does not call start() itself: while a base constructor runs, a virtual call cannot reach a
// subclass's fetch() or showReply(). Each of the four subclasses calls it at the end of its own
// constructor instead.
CategoryInsightPanel::CategoryInsightPanel(CategoryModel category, StoreModel store, DateRange period, QWidget *parent)
    : InsightPanel(std::move(store), period, parent)
    , m_category(std::move(category))
{
}

CategoryQuickInsightsComponent::CategoryQuickInsightsComponent(CategoryModel category, StoreModel store,
                                                               DateRange period, QWidget *parent)
    : CategoryInsightPanel(std::move(category), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("CategoryQuickInsightsComponent"));
    // Cards without figures stand in until the reply comes, where the other three panels show a
    // progress bar.
    _buildQuickInsights(std::nullopt);
    // Kept last, so that the placeholder is in place before any reply and cannot overwrite one.
    start();
}

QCoro::Task<ApiResponse> CategoryQuickInsightsComponent::fetch()
{
    return api::getCategoryQuickInsights(m_category, at(m_period.from), m_store, at(m_period.to));
}

void CategoryQuickInsightsComponent::showReply(const JsonValue &data)
{
    _buildQuickInsights(CategoryQuickInsightsModel::fromJson(data.get()));
}

// Goes back to the cards without figures and gives the reason in a toast. Of the four panels only
// this one overrides showFailure(); the others keep what InsightPanel does.
void CategoryQuickInsightsComponent::showFailure(const QString &message)
{
    _buildQuickInsights(std::nullopt);
    toast(message);
}

// Serves each state of the panel: no value before the reply and after a failure, the parsed model
// once it has arrived. The lambda gives the shared card builder the sale's name as its text.
void CategoryQuickInsightsComponent::_buildQuickInsights(const std::optional<CategoryQuickInsightsModel> &insights)
{
    setContent(buildQuickInsightCards(
        insights, m_store, [](const SaleModel &sale) { return sale.name; }, this));
}

// The panel keeps no copy of the figures, so the helper is handed the panel itself to read them
// from.
QStringList CategoryQuickInsightsComponent::counts() const
{
    return quickInsightCounts(this);
}

QStringList CategoryQuickInsightsComponent::tileTexts() const
{
    return quickInsightTileTexts(this);
}

CategoryNetRevenueComponent::CategoryNetRevenueComponent(CategoryModel category, StoreModel store, DateRange period,
                                                         QWidget *parent)
    : CategoryInsightPanel(std::move(category), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("CategoryNetRevenueComponent"));
    // Stands in until showReply() or a failure; it must be set before start().
    setContent(progressBar());
    start();
}

QCoro::Task<ApiResponse> CategoryNetRevenueComponent::fetch()
{
    return api::getCategoryNetRevenueInsights(m_category, at(m_period.from), m_store, at(m_period.to));
}

// Takes sales and returns as separate figures, while the pie built in showReply() takes the
// netSales figure. The cards are created under the panel and move under the row's widget when they
// are added to its layout.
QWidget *CategoryNetRevenueComponent::_buildQuickInsightsTransactions(const CustomerNetRevenueInsightsModel &figures)
{
    return buildNetRevenueCards(m_store, figures.sales, figures.salesReturn, figures.netPurchase, figures.netRevenue,
                                this);
}

void CategoryNetRevenueComponent::showReply(const JsonValue &data)
{
    const CustomerNetRevenueInsightsModel figures = CustomerNetRevenueInsightsModel::fromJson(data.get());
    // The cards and the pie are put together in one widget first, since setContent() takes a
    // single one; equal stretches give each half of the width.
    auto *content = new QWidget(this);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_buildQuickInsightsTransactions(figures), 1);
    row->addWidget(new NetRevenuePieChartComponent(m_store, figures.netSales, figures.netPurchase, content), 1);
    setContent(content);
}

CategoryProductsInsightsComponent::CategoryProductsInsightsComponent(CategoryModel category, StoreModel store,
                                                                     DateRange period, QWidget *parent)
    : CategoryInsightPanel(std::move(category), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("CategoryProductsInsightsComponent"));
    setContent(progressBar());
    start();
}

QCoro::Task<ApiResponse> CategoryProductsInsightsComponent::fetch()
{
    return api::getCategoryProductsInsights(m_category, at(m_period.from), m_store, at(m_period.to));
}

// Builds one row per product under a heading. The caller has already cut the list, so the row
// count follows it and an empty list gives a table with no rows.
QWidget *
CategoryProductsInsightsComponent::_buildTrendingCategoriesTable(const QList<TopSellingProductInsightModel> &products)
{
    auto *holder = new QWidget(this);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(insightHeading(QStringLiteral("Top Sold Products"), holder));
    auto *table = insightFigureTable(
        {QStringLiteral("Product"), QStringLiteral("Quantity Sold"), QStringLiteral("Quantity Returned")},
        int(products.size()), holder);
    table->setObjectName(QStringLiteral("topProductsTable"));
    // Quantities are written with the store's money decimals: when this gives 2, three pieces sold
    // read "3.00".
    const int decimals = moneyDecimals(m_store.decimal);
    for (int i = 0; i < products.size(); ++i) {
        const TopSellingProductInsightModel &entry = products.at(i);
        setInsightCell(table, i, 0, entry.product.name.toUpper());
        setInsightCell(table, i, 1, QString::number(entry.quantitySold, 'f', decimals));
        setInsightCell(table, i, 2, QString::number(entry.quantityReturned, 'f', decimals));
    }
    // Done after the cells are filled, because the widths are measured from their text.
    table->resizeColumnsToContents();
    column->addWidget(table);
    return holder;
}

void CategoryProductsInsightsComponent::showReply(const JsonValue &data)
{
    // The products are listed under the reply's "data" key. Eight entries leave the first five, in
    // the order received, while three stay three.
    QList<TopSellingProductInsightModel> products =
        read::recordListOf<TopSellingProductInsightModel>(data.get(), "data");
    // Only the first five, for the table and the pie alike.
    if (products.size() > kShown)
        products.resize(kShown);
    auto *content = new QWidget(this);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_buildTrendingCategoriesTable(products), 1);
    row->addWidget(new TopSellingProductsPieCart(products, content), 1);
    setContent(content);
}

CategorySalesInsightsComponent::CategorySalesInsightsComponent(CategoryModel category, StoreModel store,
                                                               DateRange period, QWidget *parent)
    : CategoryInsightPanel(std::move(category), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("CategorySalesInsightsComponent"));
    setContent(progressBar());
    start();
}

QCoro::Task<ApiResponse> CategorySalesInsightsComponent::fetch()
{
    return api::getCategorySalesInsights(m_category, at(m_period.from), m_store, at(m_period.to));
}

// Static and without panel state, so it can be called without building a panel, which would send a
// request.
QString CategorySalesInsightsComponent::_getPaymentMethordsForSale(const SaleModel &sale)
{
    return paymentMethodsOfSale(sale);
}

// Builds one row per recent sale. Unlike the products table, it shows the name in its own casing
// and does not limit the number of rows.
QWidget *CategorySalesInsightsComponent::_buildLastSalesTable(const QList<SaleModel> &sales)
{
    auto *holder = new QWidget(this);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(insightHeading(QStringLiteral("Recent Sales"), holder));
    auto *table = insightFigureTable({QStringLiteral("Product"), QStringLiteral("SKU / Barcode"),
                                      QStringLiteral("Value"), QStringLiteral("Payment")},
                                     int(sales.size()), holder);
    table->setObjectName(QStringLiteral("recentSalesTable"));
    for (int i = 0; i < sales.size(); ++i) {
        const SaleModel &sale = sales.at(i);
        setInsightCell(table, i, 0, sale.name);
        // barcodeSuffix goes in front of the batch id: "AB" and "1024" give "AB1024".
        setInsightCell(table, i, 1, m_store.barcodeSuffix + sale.batchId);
        // The price's own shortest text (12 as 12.0), not the store's decimals.
        setInsightCell(table, i, 2, m_store.currencySymbol + Number(sale.price).toString());
        setInsightCell(table, i, 3, _getPaymentMethordsForSale(sale));
    }
    table->resizeColumnsToContents();
    column->addWidget(table);
    return holder;
}

void CategorySalesInsightsComponent::showReply(const JsonValue &data)
{
    const CategorySalesInsightsModel insights = CategorySalesInsightsModel::fromJson(data.get());
    auto *content = new QWidget(this);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    // The four-column table gets 6 parts of the width and the pie 4.
    row->addWidget(_buildLastSalesTable(insights.recentSales), 6);
    row->addWidget(new MostSoldStaffssPieChart(insights.mostSoldStaffs, content), 4);
    setContent(content);
}

// Takes its own category, store and refresh callback but keeps only a pointer to `services`, which
// must therefore outlive the dashboard.
CategoryDashboardScreen::CategoryDashboardScreen(CategoryModel category, StoreModel store,
                                                 std::function<void()> refresh, const ScreenContext &services,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_category(std::move(category))
    , m_store(std::move(store))
    , m_refresh(std::move(refresh))
    , m_services(&services)
{
    setObjectName(QStringLiteral("CategoryDashboardScreen"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // rule selects by object name, so the child widgets do not turn white with it.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#CategoryDashboardScreen { background: white; }"));
    // "All Time" first; every other period asks each panel again.
    m_period = new PeriodChoice(
        {9, 0, 1, 2, 3, 4, 5, 6, 7, 8}, static_cast<int>(DatePreset::allTime), [this] { return nowMs(); }, this);
    // The slot reads the new range back through period(). The first set of panels comes from the
    // direct showPanels() call at the end of this constructor.
    connect(m_period, &PeriodChoice::changed, this, &CategoryDashboardScreen::showPanels);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new PageTopBar(m_category.name, this, PageTopBar::Leading::back);
    m_edit =
        new QPushButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Edit Category"), bar);
    m_edit->setObjectName(QStringLiteral("editCategory"));
    m_edit->setFlat(true);
    m_edit->setCursor(Qt::PointingHandCursor);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(m_edit, &QPushButton::clicked, this, [this] { editCategory(); });
    bar->addTrailing(m_edit);
    m_periodBox = m_period->box();
    m_periodBox->setObjectName(QStringLiteral("periodBox"));
    bar->addTrailing(new DropDownWidget(m_periodBox));
    layout->addWidget(bar);

    auto *body = new QWidget(this);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(6, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new CategoryInfoComponent(m_category, body), 2);
    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("panelScroll"));
    // Lets the holder follow the viewport's width, so the panels stretch with the window and
    // scroll only when they need more room.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_panelHolder = new QWidget(scroll);
    // Installs itself as the holder's layout; showPanels() casts it back to QVBoxLayout, so the
    // type must stay the same.
    new QVBoxLayout(m_panelHolder);
    scroll->setWidget(m_panelHolder);
    row->addWidget(scroll, 8);
    layout->addWidget(body, 1);
    // Comes last because it needs both m_period and the holder's layout.
    showPanels();
}

// Prefers the context's clock and falls back to the system's. m_period is given this function too,
// so its ranges follow the same clock.
qint64 CategoryDashboardScreen::nowMs() const
{
    return m_services->nowMs ? m_services->nowMs() : QDateTime::currentMSecsSinceEpoch();
}

// Hidden panels are left out only while the holder is visible: showPanels() hides the outgoing
// ones, which stay children until their deferred deletion. Before the holder is first shown, new
// panels count as hidden as well, so the filter is off then and every direct child panel is
// returned.
QList<CategoryInsightPanel *> CategoryDashboardScreen::panels() const
{
    QList<CategoryInsightPanel *> found;
    for (CategoryInsightPanel *panel :
         m_panelHolder->findChildren<CategoryInsightPanel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!panel->isHidden() || !m_panelHolder->isVisible())
            found.append(panel);
    }
    return found;
}

void CategoryDashboardScreen::showPanels()
{
    auto *column = static_cast<QVBoxLayout *>(m_panelHolder->layout());
    // The panels of the previous period go; their late replies are dropped with them.
    while (QLayoutItem *item = column->takeAt(0)) {
        // The spacing and the stretch added below are items without a widget; for them only the
        // item itself is deleted.
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop, so without this the old panel would stay painted
            // under the new ones. It is also how panels() tells the two sets apart.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands the item over to the caller, and deleting it does not delete its widget.
        delete item;
    }
    // Each constructor starts its own request, so these four lines send the new period's requests.
    // A panel keeps the range it was created with.
    column->addWidget(new CategoryQuickInsightsComponent(m_category, m_store, period(), m_panelHolder));
    column->addWidget(new CategoryNetRevenueComponent(m_category, m_store, period(), m_panelHolder));
    column->addWidget(new CategoryProductsInsightsComponent(m_category, m_store, period(), m_panelHolder));
    column->addWidget(new CategorySalesInsightsComponent(m_category, m_store, period(), m_panelHolder));
    column->addSpacing(32);
    // Takes up the spare height, so that short panels stay at the top.
    column->addStretch(1);
}

int CategoryDashboardScreen::periodValue() const
{
    return m_period->preset();
}

const DateRange &CategoryDashboardScreen::period() const
{
    return m_period->range();
}

void CategoryDashboardScreen::choosePeriod(int preset)
{
    m_period->choose(preset);
}

// Takes both days directly, where choosing "Custom Range" through choosePeriod() opens the picker.
void CategoryDashboardScreen::chooseCustomRange(QDate first, QDate last)
{
    m_period->chooseCustomRange(first, last);
}

QCoro::Task<void> CategoryDashboardScreen::editCategory()
{
    // The edit page takes the dashboard's place; the list refreshes when it saved.
    QPointer<Navigator> navigator = Navigator::nearest(this);
    // Copied into the coroutine, because the dashboard may be destroyed while the edit page is
    // open and m_refresh with it.
    const std::function<void()> refresh = m_refresh;
    // Created before the dashboard closes, while its members can still be read. It has no parent
    // yet.
    auto *edit = new EditCategoryScreen(m_store, m_category, *m_services);
    Navigator::closeScreen(this);
    if (!navigator) {
        // No navigator means nobody takes the parentless page over, so it is deleted here.
        delete edit;
        co_return;
    }
    // The dashboard has closed by now, so the page is opened from whichever widget the navigator
    // currently shows.
    const QVariant saved = co_await Navigator::openScreen(navigator->currentWidget(), edit);
    // An invalid QVariant converts to false, so leaving without a result refreshes nothing. The
    // second test matters because calling an empty std::function throws.
    if (saved.toBool() && refresh)
        refresh();
}

} // namespace pos
