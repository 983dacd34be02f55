#pragma once

// The figures of one store for a chosen period, all from one request: the totals of each kind of document, the
// sales trend, the best categories, the latest sales and returns, the most sold products and the staff's
// transactions. Only the reply to the latest request is drawn.

#include "model/insights/store_insights.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "util/date_presets.h"
#include "util/enum/enums.h"
#include "widget/insights/insight_page_parts.h"

#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;
class QTableWidget;

namespace pos {

class InvoiceFrequencyBarCart;
class TopSellingCategoriesPieCart;

class InsightsScreen : public InsightPeriodPage
{
    Q_OBJECT
public:
    enum class View { loading, failure, figures };

    InsightsScreen(StoreModel store, const ScreenContext &context, QWidget *parent = nullptr);

    // The bucket size of a preset: hours for a day, days of a week, of a month, months of a year; custom for 8.
    static DateFrequency frequencyOf(int preset);
    // "hourly", "weekly", "daily", "monthly", or "custom".
    static QString frequencyText(DateFrequency frequency);
    // "Today's Report" … "Last Year's Report", "Custom Range 05 March 2024  TO 12 March 2024 "; empty out of range.
    static QString rangeTitle(int preset, const DateRange &range);

    DateFrequency frequency() const { return m_frequency; }
    View view() const { return m_view; }
    bool hasSettled() const { return m_settled; }
    // The seven header cards' "title: amount", in order.
    QStringList cardTexts() const;
    // The reply's message or the reader's, on the failure panel.
    QString failureText() const;
    // Null unless the figures show.
    QTableWidget *table(const QString &objectName) const;
    InvoiceFrequencyBarCart *trendChart() const;
    TopSellingCategoriesPieCart *categoryPie() const;

    // Draws the figures of a reply read elsewhere (the screen's own request draws through it too).
    void showFigures(const StoreDailyInsightModel &insights);

private:
    void refresh() override;
    QCoro::Task<void> load(quint64 serial);
    QWidget *headerCards(const StoreDailyInsightModel *insights, QWidget *parent);
    void showLoading();
    void showFailure(const QString &message);

    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
    DateFrequency m_frequency = DateFrequency::day;
    View m_view = View::loading;
    quint64 m_serial = 0;
    bool m_settled = false;
};

} // namespace pos
