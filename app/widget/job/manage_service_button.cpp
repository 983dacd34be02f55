/*
 * Turns a click into a coroutine of three steps: post a record that the staff member opened the
 * job, build the job screen through the router, then wait for that screen to close and call the
 * refresh callback if it returned true. A stack of two pages, the button and a busy bar, shows
 * whether the first two steps are under way, and one flag drops presses meanwhile. The widget can
 * be destroyed during either wait, so a guarded pointer is tested after both.
 */
#include "widget/job/manage_service_button.h"

#include "platform/platform_helpers.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "util/api/job_api.h"
#include "util/toast.h"
#include "widget/job/job_screen_values.h"

#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>

namespace pos {

ManageServiceButton::ManageServiceButton(AppRouter *router, StoreModel store, JobModel job, StaffModel staff,
                                         TerminalModel terminal, std::function<void()> refresh, bool allowCheckout,
                                         QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_store(std::move(store))
    , m_job(std::move(job))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_refresh(std::move(refresh))
    , m_allowCheckout(allowCheckout)
{
    setObjectName(QStringLiteral("manageServiceButton"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_button = new QPushButton(QStringLiteral("Manage"), this);
    m_button->setObjectName(QStringLiteral("manageJob"));
    m_button->setFlat(true);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QStringLiteral("QPushButton { color: #2196f3; border: none; padding: 2px 8px; }"));
    connect(m_button, &QPushButton::clicked, this, &ManageServiceButton::press);
    m_stack->addWidget(m_button);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("manageJobProgress"));
    // A minimum and maximum of zero put the bar in Qt's busy mode, which moves without showing a
    // percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    m_stack->addWidget(m_progress);
}

void ManageServiceButton::press()
{
    if (m_working)
        return;
    // The task is not awaited. It runs at once up to its first suspension, so the working flag is
    // already set when press() returns and a second quick click is dropped.
    open();
}

void ManageServiceButton::setWorking(bool working)
{
    m_working = working;
    // The cast gives both branches one pointer type, since the two widget classes do not convert
    // to each other.
    m_stack->setCurrentWidget(working ? static_cast<QWidget *>(m_progress) : m_button);
}

QCoro::Task<void> ManageServiceButton::open()
{
    QPointer<ManageServiceButton> self(this);
    setWorking(true);
    try {
        // The reply is not looked at: the record is the backend's.
        co_await api::postRecordOpenJob(m_job.id, m_staff.id);
        if (!self)
            co_return;
        QWidget *screen = nullptr;
        if (m_router) {
            screen = m_router->makeScreen(paths::repairJobManage,
                                          QVariant::fromValue(JobScreenRequest{m_job, m_allowCheckout}));
        }
        if (!screen) {
            toast(QStringLiteral("The job screen is not available"));
            setWorking(false);
            co_return;
        }
        // The task is kept instead of awaited on this line, so the button can be released between
        // opening the screen and waiting for its close.
        auto closed = Navigator::openScreen(this, screen);
        // Ready again as soon as the job screen is open.
        setWorking(false);
        const QVariant result = co_await std::move(closed);
        if (!self)
            co_return;
        if (result.toBool() && m_refresh)
            m_refresh();
    } catch (const std::exception &error) {
        // An exception from the post also lands here, past the code that opens the screen, so the
        // job is then not shown.
        if (!self)
            co_return;
        handleError(error);
        setWorking(false);
    }
}

} // namespace pos
