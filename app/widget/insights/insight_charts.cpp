/*
 * Builds the widgets that show sales figures: a card with a figure and its change, pies over lists
 * of named values, and a ring of net sales against net purchase. The concrete pies turn their
 * records into name and value pairs with slicesOf() and leave the drawing, or the text for an
 * empty list, to the InsightPieChart constructor. The ring instead builds its own series and
 * legend, and its slices' hover signals go to setTouchedSection(), which restyles them. Both kinds
 * pass their chart through chartViewOf() for the common look.
 */
#include "widget/insights/insight_charts.h"

#include "model/insight/customer_insights.h"

#include "model/insight/category_insights.h"
#include "model/number.h"
#include "util/money.h"
#include "widget/tiles/flow_layout.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>

#include <cmath>

namespace pos {

namespace {

// Used for a change of zero or more on the card and also for net sales in the ring and its legend,
// so altering it changes both.
const QColor kInsightChartsGreen(0x4C, 0xAF, 0x50);
const QColor kInsightChartsRed(0xF4, 0x43, 0x36);
const QColor kBlue(0x21, 0x96, 0xF3);

QLabel *centredText(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// The view takes ownership of `chart`, and the chart already owns the series added to it, so the
// callers free neither. The built-in legend is hidden because the pies name their slices outside
// the circle and the ring has a legend of its own.
QChartView *chartViewOf(QChart *chart, QWidget *parent)
{
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(10, 10, 10, 10));
    auto *view = new QChartView(chart, parent);
    view->setObjectName(QStringLiteral("chartView"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(240);
    return view;
}

// Adds a coloured square and a two-line text to `column`, and returns the text label so that the
// caller can keep it. The colour must be the one given to the matching slice, as nothing else ties
// the entry to the ring.
QLabel *legendEntry(const QColor &colour, const QString &title, const QString &amount, const QString &objectName,
                    QWidget *parent, QVBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    auto *square = new QLabel(parent);
    square->setFixedSize(16, 16);
    square->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name()));
    row->addWidget(square, 0, Qt::AlignTop);
    auto *text = new QLabel(title + QLatin1Char('\n') + amount, parent);
    text->setObjectName(objectName);
    text->setStyleSheet(QStringLiteral("color: #505050; font-weight: bold; font-size: 16px;"));
    row->addWidget(text, 1);
    column->addLayout(row);
    return text;
}

} // namespace

InvoiceInsightCardDashboardComponent::InvoiceInsightCardDashboardComponent(
    InvoiceInsightCardDashboardComponentData data, std::function<void()> onTap, bool showChange, QWidget *parent)
    : QFrame(parent)
    , m_onTap(std::move(onTap))
{
    // The style sheet below selects by this name, which keeps the border and the white ground on
    // the frame and off the labels inside it. Change the two together.
    setObjectName(QStringLiteral("insightCard"));
    setStyleSheet(QStringLiteral("#insightCard { border: 1px solid #BDBDBD; border-radius: 8px; background: white; }"));
    setMinimumHeight(72);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    auto *title = new QLabel(data.title, this);
    title->setObjectName(QStringLiteral("insightCardTitle"));
    title->setStyleSheet(QStringLiteral("color: #616161;"));
    // A long title takes a second line rather than widening the row of cards.
    title->setWordWrap(true);
    column->addWidget(title);
    // The figure and its change on one line while they fit, the change under the figure when they do not: a big
    // store's figure is read whole, never cut, and never pushes the page past its window.
    auto *figure = new QWidget(this);
    figure->setObjectName(QStringLiteral("insightCardFigure"));
    auto *row = new FlowLayout(figure, 8, 4);
    row->setContentsMargins(0, 0, 0, 0);
    m_value = new QLabel(data.value, this);
    m_value->setObjectName(QStringLiteral("insightCardValue"));
    m_value->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    row->addWidget(m_value);
    // Text and colour both come from the same percentage, the colour by its sign alone.
    if (showChange) {
        m_chip = new QLabel(changeText(data.changeInPercent), this);
        m_chip->setObjectName(QStringLiteral("insightCardChange"));
        m_chip->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 2px 8px;")
                                  .arg(changeColor(data.changeInPercent).name()));
        row->addWidget(m_chip);
    }
    column->addWidget(figure);
}

// The number of decimals is left to Number, unlike shareText(), which fixes it at two.
QString InvoiceInsightCardDashboardComponent::changeText(double change)
{
    return Number(change).toString() + QStringLiteral(" %");
}

// No change counts as a gain: 0 is green, -0.5 is red. A NaN fails the comparison and comes out
// red.
QColor InvoiceInsightCardDashboardComponent::changeColor(double change)
{
    return change >= 0 ? kInsightChartsGreen : kInsightChartsRed;
}

// A tap is a left-button release inside the card, so pressing and then dragging off before letting
// go does nothing. An empty callback is allowed. It is called last, and the card's members are not
// touched after it.
void InvoiceInsightCardDashboardComponent::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

InsightPieChart::InsightPieChart(QString title, QString emptyText, QList<TopSellingCategoriesChartData> slices,
                                 QWidget *parent)
    : QWidget(parent)
    , m_slices(std::move(slices))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // With no entries the widget holds just the text and no series or view is made, so code that
    // uses those must allow for this case.
    if (m_slices.isEmpty()) {
        m_empty = centredText(emptyText, QStringLiteral("pieEmptyText"), this);
        layout->addWidget(m_empty);
        return;
    }
    // Has no parent until addSeries() gives it to the chart below, which the view then owns.
    m_series = new QPieSeries;
    // Room around the pie for the names outside it.
    m_series->setPieSize(0.6);
    // A full circle, starting at the top. The series shares it out by value: entries of 30 and 10
    // get 270 and 90 degrees.
    m_series->setPieStartAngle(0);
    m_series->setPieEndAngle(360);
    // Every entry is a slice, in the order given, whatever its size.
    for (const TopSellingCategoriesChartData &slice : m_slices) {
        QPieSlice *drawn = m_series->append(slice.name, slice.value);
        drawn->setLabelVisible(true);
        drawn->setLabelPosition(QPieSlice::LabelOutside);
    }
    auto *chart = new QChart;
    chart->addSeries(m_series);
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(1500);
    m_view = chartViewOf(chart, this);
    layout->addWidget(m_view);
}

// slicesOf() runs while the base class's arguments are being worked out, before any part of the
// object is built, so it must not use the object's state. The same holds for the other pies below.
TopSellingProductsPieCart::TopSellingProductsPieCart(const QList<TopSellingProductInsightModel> &products,
                                                     QWidget *parent)
    : InsightPieChart(QStringLiteral("Product Trends"), QStringLiteral("No Trending Products Found"),
                      slicesOf(products), parent)
{
    setObjectName(QStringLiteral("TopSellingProductsPieCart"));
}

// Slices are sized by net sales, so a dear product sold once can outweigh a cheap one sold often;
// MostSoldProductsPieChart compares quantities instead. An empty list gives an empty list, which
// makes the base show its text.
QList<TopSellingCategoriesChartData>
TopSellingProductsPieCart::slicesOf(const QList<TopSellingProductInsightModel> &products)
{
    QList<TopSellingCategoriesChartData> slices;
    for (const TopSellingProductInsightModel &product : products)
        slices.append({product.product.name, product.netSales});
    return slices;
}

TopSoldProductConditionPieCart::TopSoldProductConditionPieCart(
    const QList<TopSellingProductConditionInsightModel> &conditions, QWidget *parent)
    : InsightPieChart(QStringLiteral("Product Trends"), QStringLiteral("No Trending Product Conditions Found"),
                      slicesOf(conditions), parent)
{
    setObjectName(QStringLiteral("TopSoldProductConditionPieCart"));
}

// The condition's own text is the slice's name, and its net sales the size.
QList<TopSellingCategoriesChartData>
TopSoldProductConditionPieCart::slicesOf(const QList<TopSellingProductConditionInsightModel> &conditions)
{
    QList<TopSellingCategoriesChartData> slices;
    for (const TopSellingProductConditionInsightModel &condition : conditions)
        slices.append({condition.condition, condition.netSales});
    return slices;
}

TopSellingCategoriesPieCart::TopSellingCategoriesPieCart(const QList<TopSellingCategories> &categories, QWidget *parent)
    : InsightPieChart(QStringLiteral("Category Trends"), QStringLiteral("No Trending Category Found"),
                      slicesOf(categories), parent)
{
    setObjectName(QStringLiteral("TopSellingCategoriesPieCart"));
}

QList<TopSellingCategoriesChartData>
TopSellingCategoriesPieCart::slicesOf(const QList<TopSellingCategories> &categories)
{
    QList<TopSellingCategoriesChartData> slices;
    for (const TopSellingCategories &entry : categories)
        slices.append({entry.category.name, entry.netSales});
    return slices;
}

// The default title is used just when `title` holds no value; a title that is present but empty is
// kept as it is.
MostSoldProductsPieChart::MostSoldProductsPieChart(const QList<MostSoldProductsModel> &products,
                                                   const std::optional<QString> &title, QWidget *parent)
    : InsightPieChart(title.value_or(QStringLiteral("Most Sold Products")), QStringLiteral("No items sold yet"),
                      slicesOf(products), parent)
{
    setObjectName(QStringLiteral("MostSoldProductsPieChart"));
}

// Sized by the quantity sold, not by money; the count becomes a double because a slice's value is
// a floating-point number.
QList<TopSellingCategoriesChartData> MostSoldProductsPieChart::slicesOf(const QList<MostSoldProductsModel> &products)
{
    QList<TopSellingCategoriesChartData> slices;
    for (const MostSoldProductsModel &entry : products)
        slices.append({entry.product.name, double(entry.quantitySold)});
    return slices;
}

MostSoldStaffssPieChart::MostSoldStaffssPieChart(const QList<MostSoldStaffModel> &mostSoldStaffs, QWidget *parent)
    : InsightPieChart(QStringLiteral("Most Sold Staffs"), QStringLiteral("No items sold yet"), slicesOf(mostSoldStaffs),
                      parent)
{
    setObjectName(QStringLiteral("MostSoldStaffssPieChart"));
}

// One slice per entry, without merging: two entries with the same staff name stay two slices.
QList<TopSellingCategoriesChartData> MostSoldStaffssPieChart::slicesOf(const QList<MostSoldStaffModel> &mostSoldStaffs)
{
    QList<TopSellingCategoriesChartData> slices;
    for (const MostSoldStaffModel &entry : mostSoldStaffs)
        slices.append({entry.staff.name, double(entry.quantitySold)});
    return slices;
}

NetRevenuePieChartComponent::NetRevenuePieChartComponent(StoreModel store, double netSales, double netPurchase,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("NetRevenuePieChartComponent"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // shareText() divides by this sum, so a zero must not reach it. That covers two zeros as well
    // as figures that cancel out, such as 50 and -50. The legend further down is added in either
    // case, so the amounts can still be read.
    if (netSales + netPurchase == 0) {
        m_empty = centredText(QStringLiteral("No data to show "), QStringLiteral("pieEmptyText"), this);
        row->addWidget(m_empty, 1);
    } else {
        m_series = new QPieSeries;
        m_series->setHoleSize(0.3);
        m_series->setPieSize(0.95);
        // The order fixes the slice numbers that the hover handlers pass on: 0 is net sales, 1 is
        // net purchase.
        const struct
        {
            double value;
            QColor colour;
        } sections[] = {{netSales, kInsightChartsGreen}, {netPurchase, kBlue}};
        for (const auto &section : sections) {
            // A negative figure has no size to draw; its title keeps the signed share.
            QPieSlice *slice =
                m_series->append(shareText(section.value, netSales, netPurchase), qMax(0.0, section.value));
            slice->setColor(section.colour);
            slice->setBorderWidth(0);
            slice->setLabelVisible(true);
            slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
            slice->setLabelColor(Qt::black);
            // labelFont() returns a copy, so the changed font has to be set back on the slice.
            QFont font = slice->labelFont();
            font.setBold(true);
            font.setPointSize(kTitlePointSize);
            slice->setLabelFont(font);
        }
        // Runs after both slices are in the series. Each handler keeps its own index by value;
        // leaving a slice sends -1, which matches none and so puts them all back to normal.
        for (int i = 0; i < m_series->count(); ++i) {
            connect(m_series->slices().at(i), &QPieSlice::hovered, this,
                    [this, i](bool over) { setTouchedSection(over ? i : -1); });
        }
        auto *chart = new QChart;
        chart->addSeries(m_series);
        chart->setAnimationOptions(QChart::SeriesAnimations);
        chart->setAnimationDuration(150);
        // chartViewOf() sets a minimum height of 240, so the smaller minimum below has to come
        // after it.
        m_view = chartViewOf(chart, this);
        // Room for the pie and its labels; no more, so that two of them and their legends sit side by side on the
        // page beside the administration's sidebar at 1280 pixels.
        m_view->setMinimumSize(240, 220);
        row->addWidget(m_view, 1);
    }
    // The stretches at both ends keep the two entries together at mid-height beside the ring.
    auto *legend = new QVBoxLayout;
    legend->addStretch(1);
    const QString symbol = m_store.currencySymbol + QLatin1Char(' ');
    // Always to 2 decimals, whatever the store's setting.
    m_salesLegend = legendEntry(kInsightChartsGreen, QStringLiteral("Net Sales"), symbol + moneyText(netSales, 2),
                                QStringLiteral("netSalesLegend"), this, legend);
    m_purchaseLegend = legendEntry(kBlue, QStringLiteral("Net Purchase"), symbol + moneyText(netPurchase, 2),
                                   QStringLiteral("netPurchaseLegend"), this, legend);
    legend->addStretch(1);
    row->addLayout(legend);
    row->addSpacing(16);
}

// The share of `part` in the sum of both figures, which must not be zero: 75 against 25 gives
// "75.00 %". With sales of 150 and a purchase of -50 the sum is 100, so the titles read "150.00 %"
// and "-50.00 %".
QString NetRevenuePieChartComponent::shareText(double part, double netSales, double netPurchase)
{
    return QString::number(part / (netSales + netPurchase) * 100, 'f', 2) + QStringLiteral(" %");
}

// `section` is a slice's index, or -1 for none. It is stored even when there is no series to
// restyle.
void NetRevenuePieChartComponent::setTouchedSection(int section)
{
    m_touched = section;
    if (!m_series)
        return;
    // Goes through every slice rather than just the touched one, so the slice touched before
    // returns to its normal place and title size without being looked up.
    for (int i = 0; i < m_series->count(); ++i) {
        QPieSlice *slice = m_series->slices().at(i);
        // The touched section stands out a little further, its title larger.
        slice->setExploded(i == section);
        // The extra radius as a fraction of the normal one: radii of 50 and 60, say, would give
        // 0.2. The cast comes before the division so that whole numbers are not cut down to 0.
        slice->setExplodeDistanceFactor(double(kTouchedSectionRadius - kSectionRadius) / kSectionRadius);
        QFont font = slice->labelFont();
        font.setPointSize(i == section ? kTouchedTitlePointSize : kTitlePointSize);
        slice->setLabelFont(font);
    }
}

} // namespace pos
