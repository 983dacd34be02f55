/*
 * Offers a store's detailed report for today or for a picked range of days. Both buttons lead to
 * open(), which remembers the period, logs its bounds and awaits the download call. The range
 * button first waits for the date picker, and the page may be destroyed during that wait.
 */
#include "screen/report/download_reports.h"

#include "platform/platform_helpers.h"
#include "util/api/invoice_api.h"
#include "util/clock.h"
#include "util/time_zone.h"
#include "util/toast.h"
#include "widget/controls/date_range_picker.h"

#include "util/logging.h"
#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {

Q_LOGGING_CATEGORY(lcDownloads, "pos.reports.download")

namespace {

QPushButton *textButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: bold; font-size: 16px; padding: 8px; }")
                              .arg(getPrimaryColor().name()));
    return button;
}

} // namespace

DownloadReports::DownloadReports(StoreModel store, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_context(&context)
{
    setObjectName(QStringLiteral("DownloadReports"));
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    m_today = textButton(QStringLiteral("Get today's reports"), QStringLiteral("todayReports"), this);
    m_between = textButton(QStringLiteral("Get reports between dates"), QStringLiteral("reportsBetweenDates"), this);
    column->addWidget(m_today, 0, Qt::AlignCenter);
    column->addWidget(m_between, 0, Qt::AlignCenter);
    column->addStretch(1);
    // The returned task is dropped here; a QCoro task starts at once and keeps running without its
    // handle.
    connect(m_today, &QPushButton::clicked, this, [this] { downloadToday(); });
    connect(m_between, &QPushButton::clicked, this, [this] { pickAndDownload(); });
}

QCoro::Task<void> DownloadReports::downloadToday()
{
    // The context's clock takes precedence when one is set. Today is then the local calendar day
    // of that moment, used as both first and last day of the range.
    const qint64 now = m_context->nowMs ? m_context->nowMs() : Clock::nowMs();
    const QDate today = QDateTime::fromMSecsSinceEpoch(now, Qt::LocalTime).date();
    return open(customDateRange(today, today));
}

QCoro::Task<void> DownloadReports::pickAndDownload()
{
    // Becomes null if the page is destroyed while the picker is open, so it is checked after the
    // wait, on the error path too, before the page is used again.
    QPointer<DownloadReports> self(this);
    const qint64 now = m_context->nowMs ? m_context->nowMs() : Clock::nowMs();
    std::optional<PickedDays> picked;
    try {
        picked = co_await showDateRangePicker(this, QDateTime::fromMSecsSinceEpoch(now, Qt::LocalTime).date());
    } catch (const std::exception &error) {
        if (self)
            toast(errorMessage(error));
        co_return;
    }
    if (!self)
        co_return;
    // A picker closed without a range is passed on as well, since downloadDays() is what tells the
    // user.
    co_await downloadDays(picked);
}

QCoro::Task<void> DownloadReports::downloadDays(std::optional<std::pair<QDate, QDate>> days)
{
    if (!days) {
        toast(QStringLiteral("Please select two dates"));
        // This function is not a coroutine itself, so it needs a finished task to return; the
        // lambda supplies one.
        return []() -> QCoro::Task<void> { co_return; }();
    }
    return open(customDateRange(days->first, days->second));
}

QCoro::Task<void> DownloadReports::open(DateRange period)
{
    // Set before the request, so period() gives this range even if the download then fails.
    m_period = period;
    posDebug(lcDownloads).noquote()
        << "from Date " << QDateTime::fromMSecsSinceEpoch(period.from, Qt::LocalTime).toString(Qt::ISODateWithMs);
    posDebug(lcDownloads).noquote()
        << "to Date " << QDateTime::fromMSecsSinceEpoch(period.to, Qt::LocalTime).toString(Qt::ISODateWithMs);
    // The backend renders the report's times in this zone.
    const StoreModel store = m_store;
    // The store is a local copy in the coroutine's frame, so it stays valid if the page goes away
    // during the wait; no member is used afterwards.
    co_await api::downloadDetailedReports(store, timeZoneNameForBackend(), period.from, period.to);
}

} // namespace pos
