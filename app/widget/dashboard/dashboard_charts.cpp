/*
 * Draws a store's trading figures as a net revenue pie and as a column chart of sales over time.
 * The column widget first settles which frequency the buckets follow, then turns each bucket into
 * a label and a rounded amount in m_columns. The bars, the axis labels, the tooltips and the
 * colour lookup all use positions in that one list, so its order must not change once the chart is
 * built. With no usable frequency or no buckets, the constructor stops at a message and builds no
 * chart.
 */
#include "widget/dashboard/dashboard_charts.h"

#include "model/insights/invoice_insights.h"
#include "model/insights/store_insights.h"
#include "util/money.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QLabel>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

namespace pos {

// Passes net amounts to the base: sales of 500 with returns of 50 go in as 450, and purchases
// likewise. `compare` switches all four figures to the comparison ones and changes the object
// name, so two pies on one page can be told apart.
InvoiceInsightsPieChart::InvoiceInsightsPieChart(const StoreModel &store, const InvoiceInsightsModel &model,
                                                 bool compare, QWidget *parent)
    : NetRevenuePieChartComponent(
          store, compare ? model.salesCompare - model.salesReturnCompare : model.sales - model.salesReturn,
          compare ? model.purchaseCompare - model.purchaseReturnCompare : model.purchase - model.purchaseReturn, parent)
{
    setObjectName(compare ? QStringLiteral("InvoiceInsightsPieChartCompare")
                          : QStringLiteral("InvoiceInsightsPieChart"));
}

// A custom range doesn't say how its buckets are cut, so the reply's own frequency decides. An
// empty result makes the constructor show the empty message even if buckets came.
std::optional<DateFrequency> InvoiceFrequencyBarCart::effectiveFrequency(DateFrequency asked, const QString &replied)
{
    if (asked != DateFrequency::custom)
        return asked;
    return dateFrequencyFromReply(replied);
}

namespace {

// Months count from 1, so 3 reads names[2], "Mar". The range check keeps a missing or odd number
// from indexing outside the table.
QString monthAbbreviation(const std::optional<int> &month)
{
    static const char *const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!month || *month < 1 || *month > 12)
        return QStringLiteral("?");
    return QLatin1String(names[*month - 1]);
}

QString part(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QStringLiteral("?");
}

} // namespace

// The frequency names the whole span and the label names a bucket inside it: a day is cut into
// hours, a week into weekdays, a month into days and a year into months. Day 5 of month 3 reads
// "5-Mar" under `month`, while month 3 of 2024 reads "Mar-2024" under `year`.
QString InvoiceFrequencyBarCart::bucketLabel(const DateId &bucket, DateFrequency frequency)
{
    switch (frequency) {
    case DateFrequency::day: {
        if (!bucket.hour)
            return QStringLiteral("?");
        const int hour = *bucket.hour;
        // The 12-hour clock: midnight is 12 AM, noon 12 PM.
        const int shown = hour % 12 == 0 ? 12 : hour % 12;
        // Hour 15 gives 15 % 12 = 3 and reads "3 PM".
        return QString::number(shown) + (hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
    }
    case DateFrequency::week: {
        static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        // `week` holds a weekday here, from 1 for Sunday to 7 for Saturday, so 2 in March reads
        // "Mon-Mar".
        const QString weekday =
            bucket.week && *bucket.week >= 1 && *bucket.week <= 7 ? QLatin1String(days[*bucket.week - 1]) : QString();
        return weekday + QLatin1Char('-') + monthAbbreviation(bucket.month);
    }
    case DateFrequency::month:
        return part(bucket.day) + QLatin1Char('-') + monthAbbreviation(bucket.month);
    case DateFrequency::year:
        return monthAbbreviation(bucket.month) + QLatin1Char('-') + QString::number(bucket.year);
    // Both cases leave the switch and are labelled with the bare year.
    case DateFrequency::onlyYear:
    case DateFrequency::custom:
        break;
    }
    return QString::number(bucket.year);
}

// The palette repeats after ten, so column 12 takes colour 2. The index must not be negative.
QColor InvoiceFrequencyBarCart::columnColour(int index)
{
    static const QRgb colours[] = {0xFF4B87B9, 0xFFC06C84, 0xFFF67280, 0xFFF8B195, 0xFF74B49B,
                                   0xFF00A8B5, 0xFF494CA2, 0xFFFFCD60, 0xFFFFF0DB, 0xFF520452};
    return QColor::fromRgba(colours[index % 10]);
}

InvoiceFrequencyBarCart::InvoiceFrequencyBarCart(const StoreDailyInsightModel &record, DateFrequency frequency,
                                                 const StoreModel &store, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("InvoiceFrequencyBarCart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::optional<DateFrequency> effective = effectiveFrequency(frequency, record.frequency);
    if (effective) {
        for (const SalesInvoiceDataForBarChartModel &bucket : record.salesInvoiceDataForBarChart) {
            // Rounded to the store's decimals, as the amounts are shown.
            bool ok = false;
            // The amount goes through its rounded text and back to a number. Text that doesn't
            // parse counts as 0, so the bucket still keeps its place on the axis.
            double value = moneyText(bucket.totalPrice, store.decimal).toDouble(&ok);
            m_columns.append({bucketLabel(bucket.id, *effective), ok ? value : 0});
        }
    }
    if (m_columns.isEmpty()) {
        m_empty = new QLabel(QStringLiteral("No data for given time frame !"), this);
        m_empty->setObjectName(QStringLiteral("barChartEmptyText"));
        m_empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_empty);
        return;
    }
    m_series = new QStackedBarSeries;
    m_series->setName(store.currencyCode);
    m_series->setBarWidth(0.7);
    QStringList labels;
    for (const InvoiceFrequencyBarChartData &column : m_columns)
        labels.append(column.label);
    // The columns take the ten colours in turn: one stacked set a colour, holding its own columns and zeros
    // elsewhere, so every category shows one full-width column of its colour.
    const int sets = int(qMin<qsizetype>(10, m_columns.size()));
    // With 12 columns there are ten sets: set 0 holds columns 0 and 10, set 1 holds 1 and 11, and
    // the rest hold one each. The zeros add no height to the stack. With 3 columns only 3 sets are
    // made.
    for (int s = 0; s < sets; ++s) {
        auto *set = new QBarSet(QString::number(s));
        for (int i = 0; i < m_columns.size(); ++i)
            *set << (i % 10 == s ? m_columns.at(i).value : 0.0);
        set->setColor(columnColour(s));
        set->setBorderColor(columnColour(s));
        m_series->append(set);
    }
    // Each set has a value for every column, so the bar's index within its set is also its
    // position in m_columns.
    connect(m_series, &QStackedBarSeries::hovered, this, [this](bool over, int index, QBarSet *) {
        if (over && index >= 0 && index < m_columns.size())
            QToolTip::showText(QCursor::pos(), m_columns.at(index).label + QStringLiteral(": ") +
                                                   QString::number(m_columns.at(index).value));
        else
            QToolTip::hideText();
    });
    auto *chart = new QChart;
    // The chart takes ownership of the series here. An axis can be attached to the series only
    // once both belong to the chart, so addSeries and addAxis come before attachAxis.
    chart->addSeries(m_series);
    chart->setTitle(QStringLiteral("Sales Trends (") + store.currencySymbol + QLatin1Char(')'));
    chart->legend()->hide();
    chart->setMargins(QMargins(10, 10, 10, 10));
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(1500);
    auto *categories = new QBarCategoryAxis;
    categories->append(labels);
    chart->addAxis(categories, Qt::AlignBottom);
    m_series->attachAxis(categories);
    auto *values = new QValueAxis;
    chart->addAxis(values, Qt::AlignLeft);
    m_series->attachAxis(values);
    // The view takes ownership of the chart, so m_series lives only as long as this view.
    m_view = new QChartView(chart, this);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumHeight(300);
    layout->addWidget(m_view);
}

// Finds the set with a non-zero value at the column: column 12 is found in set 2. A column whose
// amount is 0 has no such set and gives an invalid colour, as does an index out of range or a
// widget without a chart.
QColor InvoiceFrequencyBarCart::drawnColourOf(int column) const
{
    if (!m_series || column < 0 || column >= m_columns.size())
        return {};
    for (QBarSet *set : m_series->barSets()) {
        if (set->at(column) != 0)
            return set->color();
    }
    return {};
}

} // namespace pos
