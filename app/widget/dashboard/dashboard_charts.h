#pragma once

// The charts of the store's dashboards: net sales against net purchase of one period of the invoice figures, and the
// sales trend of the store insights, one column per time bucket.

#include "model/insight/job_insights.h"
#include "model/store.h"
#include "util/enum/enums.h"
#include "widget/insights/insight_charts.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QStackedBarSeries;
class QChartView;
class QLabel;

namespace pos {

class InvoiceInsightsModel;
class StoreDailyInsightModel;

// Net sales (sales less returns) against net purchase (purchases less returns) of the period, or with `compare` of
// the comparison period; "No data to show " when the two add up to nothing.
class InvoiceInsightsPieChart : public NetRevenuePieChartComponent
{
    Q_OBJECT
public:
    InvoiceInsightsPieChart(const StoreModel &store, const InvoiceInsightsModel &model, bool compare,
                            QWidget *parent = nullptr);
};

// One column of the sales trend.
struct InvoiceFrequencyBarChartData
{
    QString label;
    double value = 0;

    bool operator==(const InvoiceFrequencyBarChartData &) const = default;
};

class InvoiceFrequencyBarCart : public QWidget
{
    Q_OBJECT
public:
    InvoiceFrequencyBarCart(const StoreDailyInsightModel &record, DateFrequency frequency, const StoreModel &store,
                            QWidget *parent = nullptr);

    // The bucket size the labels follow: the screen's, or for `custom` the one the reply names (none when it names
    // none the chart knows).
    static std::optional<DateFrequency> effectiveFrequency(DateFrequency asked, const QString &replied);
    // The label of a bucket: "1 PM", "Sun-Mar", "5-Jan", "Jan-2024", "2024"; a bucket without a part its label
    // needs is named "?" in its place.
    static QString bucketLabel(const DateId &bucket, DateFrequency frequency);
    // The colour of the column at `index`: ten colours in turn.
    static QColor columnColour(int index);

    const QList<InvoiceFrequencyBarChartData> &columns() const { return m_columns; }
    // Null when the no-data text shows.
    QChartView *chartView() const { return m_view; }
    QStackedBarSeries *series() const { return m_series; }
    // The colour the column at `index` is drawn in (none for a column of 0, which draws nothing).
    QColor drawnColourOf(int column) const;
    QLabel *emptyLabel() const { return m_empty; }

private:
    QList<InvoiceFrequencyBarChartData> m_columns;
    QChartView *m_view = nullptr;
    QStackedBarSeries *m_series = nullptr;
    QLabel *m_empty = nullptr;
};

} // namespace pos
