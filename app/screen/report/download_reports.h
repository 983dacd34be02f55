#pragma once

// The "Download" tab of the reports hub: the store's detailed report for today or for a range of days, opened in
// the browser from the dedicated server (the link carries the caller's credential, so it is never logged).

#include "model/store.h"
#include "route/screen_context.h"
#include "util/date_presets.h"

#include <QDate>
#include <QWidget>

#include <QCoroTask>

class QPushButton;

namespace pos {

class DownloadReports : public QWidget
{
    Q_OBJECT
public:
    DownloadReports(StoreModel store, const ScreenContext &context, QWidget *parent = nullptr);

    QPushButton *todayButton() const { return m_today; }
    QPushButton *betweenDatesButton() const { return m_between; }
    // The period of the last report opened.
    const DateRange &period() const { return m_period; }

    // "Get today's reports".
    QCoro::Task<void> downloadToday();
    // "Get reports between dates" once the picker gave `first` to `last` (none: closed without a range).
    QCoro::Task<void> downloadDays(std::optional<std::pair<QDate, QDate>> days);

private:
    QCoro::Task<void> pickAndDownload();
    QCoro::Task<void> open(DateRange period);

    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
    DateRange m_period;
    QPushButton *m_today = nullptr;
    QPushButton *m_between = nullptr;
};

} // namespace pos
