#include "shell/app.h"

#include "bloc/cart_bloc.h"
#include "bloc/terminal/staff_unlock_terminal_bloc.h"
#include "bloc/terminal/terminal_auth_bloc.h"
#include "bloc_provider/cart_bloc_provider.h"
#include "bloc_provider/staff_unlock_terminal_bloc_provider.h"
#include "bloc_provider/terminal_auth_provider.h"
#include "platform/cloud_auth.h"
#include "platform/messaging_token.h"
#include "provider/user_activity.h"
#include "route/app_router.h"
#include "shell/app_routes.h"
#include "shell/window_close_hook.h"
#include "util/api/assistant_api.h"
#include "widget/root_navigator.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcShell, "pos.shell")

namespace pos {

QCoro::Task<ApiImageUploadResult> postUploadImageThroughApi(QByteArray bytes, QString fileName)
{
    const ApiResponse response = co_await api::postUploadImage(std::move(bytes), std::move(fileName));
    ApiImageUploadResult result;
    result.success = response.isSuccess();
    result.message = response.message;
    result.data = response.data;
    co_return result;
}

App::App(AppServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_admin(m_services.admin ? *m_services.admin : AdminServices::fromApplication(&postUploadImageThroughApi))
    , m_messaging(m_services.messaging)
{
    setObjectName(QStringLiteral("appRoot"));
    if (!m_admin.upload.postUploadImage)
        m_admin.upload.postUploadImage = &postUploadImageThroughApi;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Children of the root, so that screens and dialogs below find them through their parents; the root still
    // ends them itself, after the blocs.
    m_session = std::make_unique<AuthenticationProvider>(m_services.session, this);
    m_activity = std::make_unique<UserActivityProvider>(this);
}

App::~App()
{
    if (m_terminalAuthBloc)
        m_terminalAuthBloc->dispose();
    if (m_cartBloc)
        m_cartBloc->dispose();
    if (m_staffUnlockTerminalBloc)
        m_staffUnlockTerminalBloc->dispose();
    delete m_closeHook.data();
    // The screens go before the objects they were handed.
    if (m_router) {
        delete m_router->view();
        delete m_router.data();
    }
    if (rootNavigatorKey() == window())
        setRootNavigator(nullptr);
}

CloudAuth &App::cloudAuth() const
{
    return m_services.session.auth ? *m_services.session.auth : CloudAuth::defaultInstance();
}

void App::start()
{
    if (m_cartBloc)
        return;
    m_cartBloc = std::make_unique<CartBloc>();
    m_cartBloc->setActiveCustomerSource([]() -> const CustomerModel * {
        const auto &customer = activeCustomer();
        return customer ? &*customer : nullptr;
    });
    // The session outlives the bloc: both end with the root, the session last.
    AuthenticationProvider *session = m_session.get();
    m_cartBloc->setSessionRecordsSource(
        [session]() -> const TerminalModel * { return session->terminal() ? &*session->terminal() : nullptr; },
        [session]() -> const StaffModel * { return session->staff() ? &*session->staff() : nullptr; });
    m_terminalAuthBloc = std::make_unique<TerminalAuthBloc>(*m_cartBloc);
    m_staffUnlockTerminalBloc = std::make_unique<StaffUnlockTerminalBloc>();
    // The holders, outermost first; screens below find them through their parents.
    new StaffUnlockTerminalBlocProvider(m_staffUnlockTerminalBloc.get(), this);
    new TerminalAuthProvider(m_terminalAuthBloc.get(), this);
    new CartBlocProvider(m_cartBloc.get(), this);
}

RedirectInput App::redirectInput() const
{
    RedirectInput input;
    const QWidget *host = window();
    input.windowWidth = host ? host->width() : width();
    input.loading = m_session->loading();
    input.terminal = m_session->terminal();
    input.storedSetupTime = m_session->setupTime();
    input.hasStore = m_session->store().has_value();
    input.staff = m_session->staff();
    input.hasCustomer = m_session->customer().has_value();
    input.hasSupplier = m_session->supplier().has_value();
    input.signedIn = cloudAuth().currentUser().has_value();
    return input;
}

void App::build()
{
    ++m_builds;
    QWidget *host = window();
    const int w = host->width();
    const int h = host->height();
    qDebug().noquote() << "orientation :" << (w > h ? "landscape" : "portrait");
    qDebug().noquote() << "devicePixelRatio :" << host->devicePixelRatioF();
    qDebug().noquote() << "aspectRatio :" << (h > 0 ? double(w) / h : 0.0);
    qDebug().noquote() << "width :" << w;
    qDebug().noquote() << "height :" << h;

    if (!m_router) {
        QPointer<App> self(this);
        m_router = AppRouter::getRoutes(
            m_session.get(), [self] { return self ? self->redirectInput() : RedirectInput(); }, this);
        connect(m_router, &AppRouter::locationChanged, this,
                [](const QString &location) { qCDebug(lcShell).noquote() << "location :" << location; });
        m_router->view()->setParent(this);
        layout()->addWidget(m_router->view());
        registerAppRoutes(*m_router, *this);
        // The first screen was made before the table had its screens.
        m_router->go(QStringLiteral("/"));
    }
    // The latest registration replaces the earlier one.
    if (!m_closeHook)
        m_closeHook = new WindowCloseHook(host, *m_session, this);
    else
        m_closeHook->registerWindow(host);
    if (host != this)
        setRootNavigator(host);
}

void App::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_router && event->size() != event->oldSize())
        build();
}

App *showRoot(QMainWindow *window, AppServices services)
{
    if (auto *root = qobject_cast<App *>(window->centralWidget())) {
        root->build();
        return root;
    }
    auto *root = new App(std::move(services));
    root->start();
    window->setCentralWidget(root);
    root->build();
    return root;
}

} // namespace pos
