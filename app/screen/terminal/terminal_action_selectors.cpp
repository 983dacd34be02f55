/*
 * Builds three menu screens that lead on through the router. Two of them are plain tile menus,
 * whose callbacks either go to a location at once or clear the session's users first. The third
 * keeps a search text and a status, and each change of either one replaces its whole body with a
 * newly made grid, or with a busy page when no grid can be had. A job created from its button
 * leads to the same rebuild.
 */
#include "screen/terminal/terminal_action_selectors.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "screen/terminal/terminal_icons.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/job/job_screen_values.h"
#include "widget/tiles/gradient_card.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTask>

namespace pos {

namespace {

std::function<void()> goTo(AppRouter *router, QString location)
{
    // The tile may be clicked after the router is gone. The guarded pointer then reads null and
    // the click does nothing.
    QPointer<AppRouter> target(router);
    return [target, location = std::move(location)] {
        if (target)
            target->go(location);
    };
}

// The guest tiles start with no party: both are cleared, then, a moment later, the guest page.
std::function<void()> clearThenGo(const ScreenContext &services, QString location)
{
    // Session and router are guarded separately: without a session the navigation still happens,
    // and without a router the users are still cleared.
    QPointer<AuthenticationProvider> session(services.session);
    QPointer<AppRouter> router(services.router);
    return [session, router, location = std::move(location)] {
        if (session)
            session->clearUsers();
        // The users are cleared before the timer starts, so the target page is opened after
        // control has returned to the event loop. Using the router as context drops the call if it
        // is destroyed within the 2 milliseconds; the inner check also covers a router that was
        // null from the start.
        QTimer::singleShot(2, router.data(), [router, location] {
            if (router)
                router->go(location);
        });
    };
}

void fill(QWidget *screen, const QList<GradientCard *> &tiles)
{
    // Becomes the screen's own layout, so this is called once for each screen. Zero margins let
    // the tile page reach the edges.
    auto *column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(makeTileMenuPage(tiles, screen));
}

} // namespace

TerminalCustomerActionSelectorScreen::TerminalCustomerActionSelectorScreen(const ScreenContext &services,
                                                                           QWidget *parent)
    : QWidget(parent)
    , m_services(&services)
{
    setObjectName(QStringLiteral("terminalCustomerActionSelectorScreen"));
    // The callbacks take the router and session as they are now; one put into the services later
    // would not reach these tiles.
    fill(this,
         {new GradientCard(QStringLiteral("Search\nCustomer"), goTo(m_services->router, paths::customerListing)),
          new GradientCard(QStringLiteral("Guest\nCheckout"), clearThenGo(*m_services, paths::customerGuest)),
          new GradientCard(QStringLiteral("Guest\nReturn"), clearThenGo(*m_services, paths::customerGuestSalesList)),
          new GradientCard(QStringLiteral("Resume\nCart"), goTo(m_services->router, paths::customerCartResume))});
}

TerminalSupplierActionSelectorScreen::TerminalSupplierActionSelectorScreen(const ScreenContext &services,
                                                                           QWidget *parent)
    : QWidget(parent)
    , m_services(&services)
{
    setObjectName(QStringLiteral("terminalSupplierActionSelectorScreen"));
    fill(this, {new GradientCard(QStringLiteral("Search\nSupplier"), goTo(m_services->router, paths::supplierListing)),
                new GradientCard(QStringLiteral("Resume\nCart"), goTo(m_services->router, paths::supplierCartResume))});
}

// Pairs of the value sent with the request and the label shown. The two can differ, as
// notServiceable does with "Not Repairable". The order matters: the first pair is what the
// drop-down starts on, and the constructor colours the last one red, so "Cancelled" has to stay at
// the end.
const QList<QPair<QString, QString>> &CustomerServiceTerminalActionScreen::statusChoices()
{
    static const QList<QPair<QString, QString>> choices = {
        {QStringLiteral("all"), QStringLiteral("All")},
        {QStringLiteral("onHold"), QStringLiteral("On Hold")},
        {QStringLiteral("inProgress"), QStringLiteral("In Progress")},
        {QStringLiteral("partOrdered"), QStringLiteral("Part Ordered")},
        {QStringLiteral("jobCompleted"), QStringLiteral("Job Completed")},
        {QStringLiteral("notServiceable"), QStringLiteral("Not Repairable")},
        {QStringLiteral("completed"), QStringLiteral("Completed")},
        {QStringLiteral("collected"), QStringLiteral("Collected")},
        {QStringLiteral("cancelled"), QStringLiteral("Cancelled")},
    };
    return choices;
}

CustomerServiceTerminalActionScreen::CustomerServiceTerminalActionScreen(const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_services(&services)
{
    setObjectName(QStringLiteral("customerServiceTerminalActionScreen"));
    auto *column = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Repairs"), this);
    title->setObjectName(QStringLiteral("repairsTitle"));
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(20);
    title->setFont(font);
    bar->addWidget(title, 1);

    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("repairSearch"));
    m_searchField->setFixedHeight(40);
    m_searchField->addAction(terminalIcon(TerminalIcon::search, Qt::darkGray), QLineEdit::TrailingPosition);
    m_searchField->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #9e9e9e; border-radius: 20px; padding: 0 12px; }"));
    // Runs on every change of the text, so typing three letters builds the body three times.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_search = text;
        rebuildBody();
    });
    bar->addWidget(m_searchField);

    auto *statuses = new QComboBox;
    statuses->setObjectName(QStringLiteral("repairStatus"));
    for (const auto &[value, label] : statusChoices())
        statuses->addItem(label, value);
    // "Cancelled" in red.
    statuses->setItemData(statuses->count() - 1, QColor(0xd3, 0x2f, 0x2f), Qt::ForegroundRole);
    // Connected after the items are added: the first addItem already changes the current index,
    // and the handler would then run rebuildBody before m_bodyHolder exists.
    connect(statuses, &QComboBox::currentIndexChanged, this, [this, statuses](int index) {
        m_status = statuses->itemData(index).toString();
        rebuildBody();
    });
    bar->addWidget(new DropDownWidget(statuses, QStringLiteral("Product Status"), std::nullopt, false, 40, this));

    auto *create =
        new QPushButton(terminalIcon(TerminalIcon::construction, Qt::white), QStringLiteral("Create Job"), this);
    create->setObjectName(QStringLiteral("createJob"));
    create->setStyleSheet(
        QStringLiteral("QPushButton { background: #0d47a1; color: white; border-radius: 4px; padding: 8px 14px; }"));
    connect(create, &QPushButton::clicked, this, &CustomerServiceTerminalActionScreen::openCreateJob);
    bar->addWidget(create);
    column->addLayout(bar);

    m_bodyHolder = new QVBoxLayout;
    column->addLayout(m_bodyHolder, 1);
    // The first build needs the holder above, and it uses the initial status and search because no
    // signal has set them yet.
    rebuildBody();
}

void CustomerServiceTerminalActionScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QWidget *shown = window();
    // Three tenths of the window's width, but at least 120: a window 1000 wide gives 300, while
    // one 300 wide would give 90 and gets 120.
    m_searchField->setFixedWidth(std::max(120, static_cast<int>((shown ? shown->width() : width()) * 0.3)));
}

void CustomerServiceTerminalActionScreen::rebuildBody()
{
    // The customer's repair jobs, built anew with the status and the search: every job of the customer at once,
    // checkout allowed. The grid is the repair-job module's, reached by its route; the busy page stands in when
    // the route has no grid to give (no customer yet).
    if (m_body) {
        // Deletion waits for the event loop, so the old body is hidden now to keep it from showing
        // beside the new one.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = nullptr;
    const AuthenticationProvider *session = m_services->session;
    // The customer is read at each build, so the grid belongs to whoever the session holds at that
    // moment.
    if (m_services->router && session && session->customer()) {
        ServicesGridRequest request;
        request.status = m_status;
        // The customer's id is matched through searchField, while the text typed by the user
        // travels separately as filterText.
        request.query = session->customer()->id;
        request.searchField = QStringLiteral("customer");
        request.filterText = m_search;
        request.allowCheckout = true;
        request.removePagination = true;
        m_body = m_services->router->makeScreen(paths::repairJobsGrid, QVariant::fromValue(request));
        if (m_body)
            m_body->setParent(this);
    }
    // Catches both ways of having no grid: the conditions above were not met, or the router
    // returned null.
    if (!m_body)
        m_body = new LoadingWidget(this);
    m_body->setObjectName(QStringLiteral("repairJobs"));
    m_bodyHolder->addWidget(m_body);
    // Counts every build, including the first one and those that end with the busy page.
    ++m_builds;
}

void CustomerServiceTerminalActionScreen::openCreateJob()
{
    // The intake screen of the session's customer; only a created job (true) fetches the list again.
    QPointer<CustomerServiceTerminalActionScreen> self(this);
    // The lambda captures nothing and takes the pointer as a parameter. Parameters are copied into
    // the coroutine's frame, while captures would vanish with the temporary lambda at the end of
    // this statement, before the await resumes.
    [](QPointer<CustomerServiceTerminalActionScreen> self) -> QCoro::Task<void> {
        QWidget *intake =
            self->m_services->router ? self->m_services->router->makeScreen(paths::customerServicesCreateJob) : nullptr;
        // Chosen before the await: GCC 12 allocates a new-expression that sits in a conditional inside an awaited
        // expression whichever branch is taken, and the memory of the branch not taken is lost.
        if (!intake)
            intake = new LoadingWidget;
        // The user may leave this screen while the intake is open, so the pointer is checked again
        // afterwards. Closing without a result gives an invalid QVariant, which converts to false
        // and leaves the list alone.
        const QVariant created = co_await Navigator::openScreen(self, intake);
        if (self && created.toBool())
            self->rebuildBody();
    }(self);
}

} // namespace pos
