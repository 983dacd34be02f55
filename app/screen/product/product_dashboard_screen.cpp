/*
 * Shows one product's dashboard: fixed facts on the left and, on the right, four panels of figures
 * for a chosen period. Each panel first shows a placeholder, then calls start(); its fetch()
 * builds the request and its showReply() turns the answer into cards, tables and charts. A panel
 * keeps the period it was made with, so a new period does not update the panels: showPanels()
 * removes them and makes four new ones. The screen's own product and store are copied into each
 * panel.
 */
#include "screen/product/product_dashboard_screen.h"

#include "model/invoice_line.h"
#include "model/json_read.h"
#include "model/number.h"
#include "platform/intent.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "util/api/insight_api.h"
#include "util/toast.h"
#include "widget/buy_in/buy_in_dialog.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/page_top_bar.h"
#include "widget/controls/period_choice.h"
#include "widget/insights/record_info_column.h"
#include "widget/network_image.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/json.h"

namespace pos {

namespace {

// The result is the same instant expressed in local time. The panels use it to turn the ends of
// their period, kept in milliseconds, into what the requests take.
QDateTime at(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs);
}

// Puts two widgets side by side, the shares being stretch factors: 1 and 1 split the spare width
// evenly, 6 and 4 give the left side the larger part. Both widgets are moved under the new content
// widget, whatever parent they came with, so they are deleted together with it.
QWidget *halves(QWidget *left, QWidget *right, int leftShare, int rightShare, QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    left->setParent(content);
    right->setParent(content);
    row->addWidget(left, leftShare);
    row->addWidget(right, rightShare);
    return content;
}

} // namespace

ProductInfoComponent::ProductInfoComponent(const ProductModel &product, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProductInfoComponent"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *info = new RecordInfoColumn(product.image, QStringLiteral("productPicture"), this);
    outer->addWidget(info);
    const QColor primary = getPrimaryColor();
    // Adds one line and also stores it as "label: title" in the "row" property, where rows() finds
    // it. A product called Cable gives "Name: Cable". The object name must stay the same for all
    // lines, as rows() searches by it.
    const auto line = [&](QStyle::StandardPixmap icon, const QString &title, const QString &label) {
        QLabel *text = info->addLine(icon, title, label, primary);
        text->setObjectName(QStringLiteral("infoRow"));
        text->setProperty("row", label + QStringLiteral(": ") + title);
    };
    const auto enabled = [](bool on) { return on ? QStringLiteral("Enabled") : QStringLiteral("Disabled"); };
    line(QStyle::SP_FileDialogInfoView, product.name, QStringLiteral("Name"));
    // Description and barcode have a line only when they are filled, so the column has five lines
    // at least and seven at most.
    if (!product.description.isEmpty())
        line(QStyle::SP_FileDialogContentsView, product.description, QStringLiteral("Description"));
    if (!product.barcode.isEmpty())
        line(QStyle::SP_FileDialogListView, product.barcode, QStringLiteral("EAN / UPC"));
    line(QStyle::SP_FileIcon, product.type.toUpper(), QStringLiteral("TYPE"));
    line(QStyle::SP_DriveHDIcon, enabled(product.enableStock), QStringLiteral("Stock Tracking"));
    line(QStyle::SP_DialogApplyButton, enabled(product.enableSerialNumber),
         QStringLiteral("Serial Number Requirement"));
    line(QStyle::SP_FileDialogDetailedView, longDateText(product.createdOn), QStringLiteral("Created On"));
}

// Reads the stored property and not the label's visible text, so the result does not depend on how
// a line is drawn.
QStringList ProductInfoComponent::rows() const
{
    QStringList found;
    for (const QLabel *label : findChildren<QLabel *>(QStringLiteral("infoRow")))
        found.append(label->property("row").toString());
    return found;
}

// Adds the product to what the base panel keeps. As the common type of the four panels it is also
// what panels() searches for.
ProductInsightPanel::ProductInsightPanel(ProductModel product, StoreModel store, DateRange period, QWidget *parent)
    : InsightPanel(std::move(store), period, parent)
    , m_product(std::move(product))
{
}

ProductQuickInsightsComponent::ProductQuickInsightsComponent(ProductModel product, StoreModel store, DateRange period,
                                                             QWidget *parent)
    : ProductInsightPanel(std::move(product), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("ProductQuickInsightsComponent"));
    // An empty message puts up the cards without figures and raises no toast, so this panel starts
    // with its cards in place where the other three start with a progress bar.
    showFailure(QString());
    // Started here and not in a base constructor, because a virtual call made while a base is
    // being built would not reach this class's fetch() and showReply().
    start();
}

QCoro::Task<ApiResponse> ProductQuickInsightsComponent::fetch()
{
    // Only the product's id is sent here, while the other three panels pass the whole product. In
    // all four requests the product stands between the start and the end of the period.
    return api::getProductQuickInsights(at(m_period.from), m_product.id, at(m_period.to));
}

void ProductQuickInsightsComponent::showReply(const JsonValue &data)
{
    // A product's notable sales are named by their condition.
    setContent(buildQuickInsightCards(
        CategoryQuickInsightsModel::fromJson(data.get()), m_store,
        [](const SaleModel &sale) { return sale.condition.value_or(QString()); }, this));
}

// Serves both as the starting state and as the answer to a failed request: the cards are drawn
// without figures, and only a message that is not empty is shown as a toast.
void ProductQuickInsightsComponent::showFailure(const QString &message)
{
    setContent(buildQuickInsightCards(std::nullopt, m_store, {}, this));
    if (!message.isEmpty())
        toast(message);
}

ProductNetRevenueComponent::ProductNetRevenueComponent(ProductModel product, StoreModel store, DateRange period,
                                                       QWidget *parent)
    : ProductInsightPanel(std::move(product), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("ProductNetRevenueComponent"));
    // Stands in until showReply() sets the real content, so it has to come before start().
    setContent(progressBar());
    start();
}

QCoro::Task<ApiResponse> ProductNetRevenueComponent::fetch()
{
    return api::getProductNetRevenueInsights(at(m_period.from), m_product, at(m_period.to));
}

void ProductNetRevenueComponent::showReply(const JsonValue &data)
{
    // The reply is read with the customer model, whose fields fit a product's figures too. The
    // cards take sales and returns separately, while the pie takes the net sales. The pie is made
    // without a parent and gets one in halves().
    const CustomerNetRevenueInsightsModel figures = CustomerNetRevenueInsightsModel::fromJson(data.get());
    // "Net Purchase" shows the net purchase (purchases less returns), on the card and the pie alike.
    setContent(halves(buildNetRevenueCards(m_store, figures.sales, figures.salesReturn, figures.netPurchase,
                                           figures.netRevenue, this),
                      new NetRevenuePieChartComponent(m_store, figures.netSales, figures.netPurchase), 1, 1, this));
}

TopSoldProductInsightsComponent::TopSoldProductInsightsComponent(ProductModel product, StoreModel store,
                                                                 DateRange period, QWidget *parent)
    : ProductInsightPanel(std::move(product), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("TopSoldProductInsightsComponent"));
    setContent(progressBar());
    start();
}

QCoro::Task<ApiResponse> TopSoldProductInsightsComponent::fetch()
{
    return api::getTopSoldProductConditionInsights(at(m_period.from), m_product, at(m_period.to));
}

void TopSoldProductInsightsComponent::showReply(const JsonValue &data)
{
    // The table and the pie are both built from this one list, so they show the same conditions.
    // An empty list gives a table without rows.
    const QList<TopSellingProductConditionInsightModel> conditions =
        read::recordListOf<TopSellingProductConditionInsightModel>(data.get(), "data");
    auto *holder = new QWidget(this);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(insightHeading(QStringLiteral("Top Sold Product Condition"), holder));
    auto *table = insightFigureTable(
        {QStringLiteral("Condition"), QStringLiteral("Quantity Sold"), QStringLiteral("Quantity Returned")},
        int(conditions.size()), holder);
    table->setObjectName(QStringLiteral("topConditionsTable"));
    // Keeps the store's setting within 0 to 20 digits before it is used for formatting: with 2 a
    // quantity of 3 reads "3.00", -1 is treated as 0 and 25 as 20.
    const int decimals = qBound(0, m_store.decimal, 20);
    for (int i = 0; i < conditions.size(); ++i) {
        setInsightCell(table, i, 0, conditions.at(i).condition.toUpper());
        setInsightCell(table, i, 1, QString::number(conditions.at(i).quantitySold, 'f', decimals));
        setInsightCell(table, i, 2, QString::number(conditions.at(i).quantityReturned, 'f', decimals));
    }
    // Has to follow the loop, since the widths are measured from the cells' contents.
    table->resizeColumnsToContents();
    column->addWidget(table);
    setContent(halves(holder, new TopSoldProductConditionPieCart(conditions), 1, 1, this));
}

ProductSalesInsightsComponent::ProductSalesInsightsComponent(ProductModel product, StoreModel store, DateRange period,
                                                             QWidget *parent)
    : ProductInsightPanel(std::move(product), std::move(store), period, parent)
{
    setObjectName(QStringLiteral("ProductSalesInsightsComponent"));
    setContent(progressBar());
    start();
}

QCoro::Task<ApiResponse> ProductSalesInsightsComponent::fetch()
{
    return api::getProductSalesInsights(at(m_period.from), m_product, at(m_period.to));
}

void ProductSalesInsightsComponent::showReply(const JsonValue &data)
{
    // One reply feeds both sides: the recent sales fill the table, and the staff figures go to the
    // pie.
    const CategorySalesInsightsModel insights = CategorySalesInsightsModel::fromJson(data.get());
    auto *holder = new QWidget(this);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(insightHeading(QStringLiteral("Recent Sales"), holder));
    auto *table = insightFigureTable({QStringLiteral("Condition"), QStringLiteral("SKU / Barcode"),
                                      QStringLiteral("Value"), QStringLiteral("Payment")},
                                     int(insights.recentSales.size()), holder);
    table->setObjectName(QStringLiteral("recentSalesTable"));
    for (int i = 0; i < insights.recentSales.size(); ++i) {
        const SaleModel &sale = insights.recentSales.at(i);
        // A line without a condition (null, absent or blank) is named by its product.
        const QString condition = sale.condition.value_or(QString()).trimmed();
        // The trimmed text only decides which name is used. The condition is shown as it was
        // stored, blanks included, and reading the optional is allowed because a text left after
        // trimming means it holds a value.
        setInsightCell(table, i, 0, condition.isEmpty() ? sale.name : *sale.condition);
        // Despite its name, the suffix goes in front of the batch id.
        setInsightCell(table, i, 1, m_store.barcodeSuffix + sale.batchId);
        // The price's own shortest text (12 as 12.0), not the store's decimals.
        setInsightCell(table, i, 2, m_store.currencySymbol + Number(sale.price).toString());
        setInsightCell(table, i, 3, paymentMethodsOfSale(sale));
    }
    table->resizeColumnsToContents();
    column->addWidget(table);
    // Six parts for the table and four for the pie, as this table has four columns and the one for
    // conditions only three.
    setContent(halves(holder, new MostSoldStaffssPieChart(insights.mostSoldStaffs), 6, 4, this));
}

ProductDashboardScreen::ProductDashboardScreen(ProductModel product, StoreModel store, bool buyInAllowed,
                                               const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_product(std::move(product))
    , m_store(std::move(store))
    , m_services(&services)
{
    setObjectName(QStringLiteral("ProductDashboardScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#ProductDashboardScreen { background: white; }"));
    // The clock is passed as a function, so the period choice can ask for the present time when it
    // needs it instead of keeping the time at which the page opened.
    m_period = new PeriodChoice(
        {9, 0, 1, 2, 3, 4, 5, 6, 7, 8}, static_cast<int>(DatePreset::allTime), [this] { return nowMs(); }, this);
    // m_panelHolder does not exist yet, and showPanels() uses it without a check, so the period
    // must not change before the holder has its layout. The first panels come from the direct call
    // at the end of this constructor.
    connect(m_period, &PeriodChoice::changed, this, &ProductDashboardScreen::showPanels);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new PageTopBar(QString(), this, PageTopBar::Leading::back);
    m_title = bar->titleLabel();
    // The label shows rich text, so the name has to be escaped: "A <b> cable" would otherwise lose
    // its "<b>" and turn the rest bold.
    QString title =
        QStringLiteral("<span style='color:black; font-size:21px'>%1</span>").arg(m_product.name.toHtmlEscaped());
    // The same title without markup, kept for titleText() because the label holds HTML. Both
    // versions have to be extended together below.
    m_plainTitle = m_product.name;
    // Without stock tracking the title says nothing about stock. With it, a remaining stock of 0
    // or below counts as out of stock.
    if (m_product.enableStock) {
        m_plainTitle +=
            m_product.remainingStock > 0 ? QStringLiteral(" (In Stock)") : QStringLiteral(" (Out of Stock)");
        title += m_product.remainingStock > 0 ? QStringLiteral("<span style='color:#2196F3'> (In Stock)</span>")
                                              : QStringLiteral("<span style='color:#F44336'> (Out of Stock)</span>");
    }
    m_title->setTextFormat(Qt::RichText);
    m_title->setText(title);
    // Both conditions are needed: a caller that allows buying in still gets no button for a
    // product whose stock is not tracked.
    if (buyInAllowed && m_product.enableStock) {
        m_buyNow = new QPushButton(shoppingCartIcon(Qt::white), QStringLiteral("Buy Now"), bar);
        m_buyNow->setObjectName(QStringLiteral("buyNow"));
        m_buyNow->setCursor(Qt::PointingHandCursor);
        m_buyNow->setStyleSheet(QStringLiteral("QPushButton { background: #2196F3; color: white; border-radius: 5px;"
                                               " padding: 6px 14px; font-weight: bold; }"));
        connect(m_buyNow, &QPushButton::clicked, this, &ProductDashboardScreen::buyNow);
        bar->addTrailing(m_buyNow);
    }
    m_periodBox = m_period->box();
    m_periodBox->setObjectName(QStringLiteral("periodBox"));
    bar->addTrailing(new DropDownWidget(m_periodBox));
    layout->addWidget(bar);

    auto *body = new QWidget(this);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(6, 0, 0, 0);
    row->setSpacing(8);
    // A stretch of 2 against 8 gives the facts about a fifth of the width and the panels the rest.
    row->addWidget(new ProductInfoComponent(m_product, body), 2);
    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("panelScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_panelHolder = new QWidget(scroll);
    // The layout installs itself on the holder, so its pointer is not kept. showPanels() casts the
    // holder's layout to this very type without checking, so another kind of layout here would
    // break it.
    new QVBoxLayout(m_panelHolder);
    scroll->setWidget(m_panelHolder);
    row->addWidget(scroll, 8);
    layout->addWidget(body, 1);
    // Comes last because the panels need the holder, its layout and the period choice.
    showPanels();
}

QString ProductDashboardScreen::titleText() const
{
    return m_plainTitle;
}

// Uses the clock from the services when one is set, otherwise the system's. The period choice gets
// its time through here.
qint64 ProductDashboardScreen::nowMs() const
{
    return m_services->nowMs ? m_services->nowMs() : QDateTime::currentMSecsSinceEpoch();
}

QList<ProductInsightPanel *> ProductDashboardScreen::panels() const
{
    // Looks only at the holder's direct children, which leaves out whatever the panels contain.
    // Old panels drop out of the result as soon as showPanels() takes their parent away, even
    // though they are deleted later.
    return m_panelHolder->findChildren<ProductInsightPanel *>(QString(), Qt::FindDirectChildrenOnly);
}

void ProductDashboardScreen::showPanels()
{
    auto *column = static_cast<QVBoxLayout *>(m_panelHolder->layout());
    // The panels of the previous period go; their late replies are dropped with them.
    while (QLayoutItem *item = column->takeAt(0)) {
        // The spacing and the stretch at the end of the column are items without a widget, so this
        // test is needed on every rebuild after the first.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            // Deletion waits for the event loop, because this method can run from a signal while
            // events for the old panels are still being handled. Taking the parent away just
            // before makes the holder forget them at once.
            widget->deleteLater();
        }
        // Deleting the layout item does not delete its widget, so each of the two needs its own
        // deletion.
        delete item;
    }
    // The order of these calls is the order from top to bottom. Each constructor starts its own
    // request, so one change of period sends four.
    column->addWidget(new ProductQuickInsightsComponent(m_product, m_store, period(), m_panelHolder));
    column->addWidget(new ProductNetRevenueComponent(m_product, m_store, period(), m_panelHolder));
    column->addWidget(new TopSoldProductInsightsComponent(m_product, m_store, period(), m_panelHolder));
    column->addWidget(new ProductSalesInsightsComponent(m_product, m_store, period(), m_panelHolder));
    column->addSpacing(32);
    column->addStretch(1);
}

int ProductDashboardScreen::periodValue() const
{
    return m_period->preset();
}

const DateRange &ProductDashboardScreen::period() const
{
    // A reference to the range held by the period choice, which can change with the next choice.
    // The panels take theirs by value and so keep the period they were asked for.
    return m_period->range();
}

// Only passes the preset on. The panels follow through the period choice's changed signal, so
// there is no call to showPanels() here, nor in chooseCustomRange().
void ProductDashboardScreen::choosePeriod(int preset)
{
    m_period->choose(preset);
}

void ProductDashboardScreen::chooseCustomRange(QDate first, QDate last)
{
    m_period->chooseCustomRange(first, last);
}

// The page keeps the product as it was given at the start, so its stock status would not follow a
// purchase. The dialog's callback therefore closes the page instead of redrawing it, and does
// nothing when the page has already gone.
void ProductDashboardScreen::buyNow()
{
    QPointer<ProductDashboardScreen> self(this);
    openBuyInPartyDialog(this, *m_services, m_product, [self] {
        if (self)
            Navigator::closeScreen(self);
    });
}

} // namespace pos
