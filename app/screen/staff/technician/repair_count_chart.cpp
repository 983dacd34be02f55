/*
 * Fetches job counts for a range and draws them as a line over text categories. load() starts a
 * fetch with a fresh serial; when the reply comes, fetch() drops it if a later load has begun, and
 * otherwise stores and draws the points or clears the chart. A two-page stack shows the result: a
 * blank widget or the chart view. loaded() follows an answer that was not dropped, failed ones
 * included.
 */
#include "screen/staff/technician/repair_count_chart.h"

#include "model/json.h"
#include "model/json_value.h"
#include "screen/staff/technician/technician_periods.h"
#include "util/api/insight_api.h"
#include "util/time_zone.h"

#include "util/logging.h"
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHash>
#include <QLineSeries>
#include <QLoggingCategory>
#include <QPointer>
#include <QStackedLayout>
#include <QValueAxis>

namespace pos {

namespace {
Q_LOGGING_CATEGORY(lcRepairChart, "pos.staff.chart")
} // namespace

TechnicianRepairCountChart::TechnicianRepairCountChart(qint64 from, qint64 to, StoreModel store, QString frequency,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("technicianRepairCountChart"));
    setMinimumHeight(220);
    m_stack = new QStackedLayout(this);
    // Page 0 stays blank; clearChart() goes back to it by that index, so it must be added first.
    m_stack->addWidget(new QWidget(this));
    m_view = new QChartView(this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_stack->addWidget(m_view);
    load(from, to, frequency);
}

void TechnicianRepairCountChart::load(qint64 from, qint64 to, const QString &frequency)
{
    // If two loads overlap, say with serials 4 and 5, the reply to 4 no longer matches m_serial
    // and is ignored even when it arrives last.
    fetch(from, to, frequency, ++m_serial);
}

QList<SalesVsExpenseLineChartDataModel>
TechnicianRepairCountChart::chartPoints(const SalesVsExpenseBarChartModel &reply)
{
    QList<SalesVsExpenseLineChartDataModel> points;
    for (const SalesVsExpenseEntry &entry : reply.salesVsExpenseBarChartData)
        points.append({repairCountLabel(reply.frequency, entry.id), entry.count});
    return points;
}

QCoro::Task<void> TechnicianRepairCountChart::fetch(qint64 from, qint64 to, QString frequency, quint64 serial)
{
    // The widget can be deleted while the reply is awaited, so what follows the co_await goes
    // through this guarded pointer.
    QPointer<TechnicianRepairCountChart> self(this);
    try {
        const ApiResponse response =
            co_await api::getJobsSalesVSexpenses(from, to, frequency, m_store, timeZoneNameForBackend());
        if (!self || serial != self->m_serial)
            co_return;
        if (response.isSuccess()) {
            self->m_points = chartPoints(SalesVsExpenseBarChartModel::fromJson(response.data.get()));
            self->m_hasChart = true;
            self->draw();
        } else {
            // A refused chart shows nothing.
            self->clearChart();
        }
    } catch (const std::exception &error) {
        posDebug(lcRepairChart) << "chart not loaded:" << error.what();
        // Nor does one that could not be had or read.
        if (self && serial == self->m_serial)
            self->clearChart();
    }
    if (self && serial == self->m_serial)
        emit self->loaded();
}

void TechnicianRepairCountChart::clearChart()
{
    m_points.clear();
    m_hasChart = false;
    m_stack->setCurrentIndex(0);
}

void TechnicianRepairCountChart::draw()
{
    auto *chart = new QChart;
    chart->setTitle(QString());
    chart->legend()->hide();
    auto *series = new QLineSeries(chart);
    QStringList labels;
    QHash<QString, int> seen;
    for (int i = 0; i < m_points.size(); ++i) {
        // The x value is the point's index, which is also the position of its label among the
        // categories.
        series->append(i, m_points.at(i).value);
        // The category axis keeps one category per distinct text, so a label that comes again (the same weekday
        // of two months, an empty one) would drop a category and slide every later point under the wrong label:
        // each repeat gets invisible zero-width spaces to stay a category of its own.
        const QString &label = m_points.at(i).label;
        // For the labels Mon, Tue, Mon the repeats are 0, 0 and 1, so the second Mon gets one
        // extra character.
        const int repeats = seen[label]++;
        labels.append(label + QString(repeats, QChar(0x200B)));
    }
    chart->addSeries(series);
    auto *categories = new QBarCategoryAxis(chart);
    categories->append(labels);
    chart->addAxis(categories, Qt::AlignBottom);
    auto *values = new QValueAxis(chart);
    values->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(values, Qt::AlignLeft);
    // attachAxis() needs both the series and the axis to be in the chart already, hence the order
    // of the steps above.
    series->attachAxis(values);
    if (!m_points.isEmpty())
        series->attachAxis(categories);
    // setChart() hands ownership of the previous chart back to the caller, so it is deleted here,
    // once the view has let go of it.
    QChart *old = m_view->chart();
    m_view->setChart(chart);
    delete old;
    m_stack->setCurrentWidget(m_view);
}

} // namespace pos
