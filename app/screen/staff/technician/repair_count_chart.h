#pragma once

// The line chart of the store's repair job counts over the dashboard's range, fetched at each build. Nothing shows
// before the first reply or for a failed one; a later request leaves the last chart on screen.

#include "model/insight/job_insights.h"
#include "model/store.h"

#include <QList>
#include <QWidget>

#include <QCoroTask>

class QChartView;
class QStackedLayout;

namespace pos {

class TechnicianRepairCountChart : public QWidget
{
    Q_OBJECT
public:
    TechnicianRepairCountChart(qint64 from, qint64 to, StoreModel store, QString frequency, QWidget *parent = nullptr);

    // The points drawn, in reply order; empty before a reply.
    const QList<SalesVsExpenseLineChartDataModel> &points() const { return m_points; }
    bool hasChart() const { return m_hasChart; }
    // Fetches for a new range (the last chart stays until the answer).
    void load(qint64 from, qint64 to, const QString &frequency);

    static QList<SalesVsExpenseLineChartDataModel> chartPoints(const SalesVsExpenseBarChartModel &reply);

signals:
    void loaded();

private:
    QCoro::Task<void> fetch(qint64 from, qint64 to, QString frequency, quint64 serial);
    void draw();
    void clearChart();

    StoreModel m_store;
    QList<SalesVsExpenseLineChartDataModel> m_points;
    bool m_hasChart = false;
    quint64 m_serial = 0;
    QStackedLayout *m_stack = nullptr;
    QChartView *m_view = nullptr;
};

} // namespace pos
