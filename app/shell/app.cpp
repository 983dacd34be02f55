/*
 * Builds the application root and ties the lifetimes of its parts together. The constructor makes
 * the services and the session, `start()` adds the blocs, and `build()` makes the router from the
 * context those two have filled, so they run in that order, as in `showRoot()`. Screens get plain
 * pointers through that context while the root keeps the ownership. The destructor therefore takes
 * the blocs out of use and removes the screens before the members go.
 */
#include "shell/app.h"

#include "bloc/cart_bloc.h"
#include "bloc/terminal/staff_unlock_terminal_bloc.h"
#include "bloc/terminal/terminal_auth_bloc.h"
#include "bloc_provider/cart_bloc_provider.h"
#include "bloc_provider/staff_unlock_terminal_bloc_provider.h"
#include "bloc_provider/terminal_auth_provider.h"
#include "platform/cloud_auth.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"
#include "platform/messaging_token.h"
#include "platform/platform_helpers.h"
#include "provider/user_activity.h"
#include "route/app_router.h"
#include "shell/app_routes.h"
#include "shell/window_close_hook.h"
#include "util/api/assistant_api.h"
#include "util/clock.h"
#include "widget/product_condition/product_condition_choices.h"
#include "widget/root_navigator.h"
#include "widget/windows_camera/pick_image.h"

#include "util/logging.h"
#include <QDebug>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcShell, "pos.shell")

namespace pos {

namespace {

// Gives the signed-in user's ID token, or an empty string when the auth object is gone or nobody
// is signed in. The pointer is taken by value so that the coroutine keeps its own copy while
// suspended.
QCoro::Task<QString> idTokenOf(QPointer<CloudAuth> auth)
{
    if (!auth)
        co_return QString();
    // The auth object can be destroyed during this wait, hence the second null check after it.
    // Reading the user before the wait could miss a sign-in that is still being restored.
    co_await auth->waitUntilRestored();
    if (!auth || !auth->currentUser())
        co_return QString();
    const QString token = co_await auth->idToken(false);
    co_return token;
}

} // namespace

ScreenServices ScreenServices::fromApplication(
    CloudAuth &cloudAuth,
    std::function<QCoro::Task<ApiImageUploadResult>(QByteArray bytes, QString fileName)> postUploadImage)
{
    ScreenServices services;
    // The closures below can outlive the auth object; the guarded pointer then turns null and they
    // answer with an empty token or user id.
    QPointer<CloudAuth> auth(&cloudAuth);
    const IdTokenProvider idToken = [auth] { return idTokenOf(auth); };
    services.database = std::make_shared<RestDocumentDatabase>(DocumentDatabaseOptions::fromEnvironment(idToken));
    services.listener = std::make_shared<PollingDocumentListener>(*services.database);
    services.storage = std::make_shared<RestStorageUploader>(StorageOptions::fromEnvironment(idToken));
    // A borrowed pointer: copies of the services stay valid because each also shares ownership
    // through `storage`.
    services.upload.storage = services.storage.get();
    services.upload.currentUserId = [auth]() -> QString {
        if (!auth)
            return {};
        const auto user = auth->currentUser();
        return user ? user->uid : QString();
    };
    services.upload.postUploadImage = std::move(postUploadImage);
    services.pickImage = [](QWidget *context) { return pos::pickImage(context); };
    return services;
}

QCoro::Task<ApiImageUploadResult> postUploadImageThroughApi(QByteArray bytes, QString fileName)
{
    const ApiResponse response = co_await api::postUploadImage(std::move(bytes), std::move(fileName));
    ApiImageUploadResult result;
    // A failed response is returned as an ordinary result with `success` false and its message, so
    // the uploader handles both outcomes in one form.
    result.success = response.isSuccess();
    result.message = response.message;
    result.data = response.data;
    co_return result;
}

// `m_services` is declared before `m_screens` and so is initialised first; `cloudAuth()` reads it
// while the default screen services are being made. The moved-from parameter must not be read
// after that.
App::App(AppServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_screens(m_services.screens ? *m_services.screens
                                   : ScreenServices::fromApplication(cloudAuth(), &postUploadImageThroughApi))
    , m_messaging(m_services.messaging)
{
    setObjectName(QStringLiteral("appRoot"));
    // Covers services supplied by the caller without a backend upload; the default ones already
    // have it.
    if (!m_screens.upload.postUploadImage)
        m_screens.upload.postUploadImage = &postUploadImageThroughApi;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Children of the root, so that screens and dialogs below find them through their parents; the root still
    // ends them itself, after the blocs.
    m_session = std::make_unique<AuthenticationProvider>(m_services.session, this);
    m_activity = std::make_unique<UserActivityProvider>(this);
    // The blocs join the context when they are made, the router when the first build makes it.
    m_context.session = m_session.get();
    // The context holds borrowed addresses of objects this root owns, so replacing one of them
    // later would leave the screens with a stale pointer.
    m_context.activity = m_activity.get();
    m_context.cloudAuth = &cloudAuth();
    m_context.database = m_screens.database.get();
    m_context.listener = m_screens.listener.get();
    m_context.upload = &m_screens.upload;
    m_context.pickImage = &m_screens.pickImage;
    m_context.messaging = m_messaging.get();
    m_context.nowMs = &Clock::nowMs;
    // Without a database there is no query listener: the context then carries null and the
    // condition names below are not followed. With one, queries are polled at the document
    // listener's own interval if that listener polls, otherwise at the default.
    if (m_screens.database) {
        const auto *polling = dynamic_cast<const PollingDocumentListener *>(m_screens.listener.get());
        m_queryListener = std::make_shared<PollingQueryListener>(
            *m_screens.database, polling ? polling->interval() : PollingQueryListener::kDefaultInterval);
    }
    m_context.queryListener = m_queryListener.get();
    m_context.pages = &m_pages;
    // Keeps the store's condition names at hand for as long as the application is shown, so that receipts and
    // labels printed from any flow name a condition as the screens do.
    if (m_queryListener)
        new ProductConditionChoices(m_queryListener.get(), this);
}

// The null checks cover a root destroyed before `start()` or `build()`. The login bloc was built
// on the cart bloc and is disposed of before it. The close hook uses the session, so it goes while
// the session still exists.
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
        // Left to Qt, the view would be deleted as a child in the base destructor, after the
        // members its screens point to.
        delete m_router->view();
        delete m_router.data();
    }
    // Cleared only if this window is still the registered one, so a navigator set by another
    // window stays.
    if (rootNavigatorKey() == window())
        setRootNavigator(nullptr);
}

CloudAuth &App::cloudAuth() const
{
    return m_services.session.auth ? *m_services.session.auth : CloudAuth::defaultInstance();
}

void App::start()
{
    // The cart bloc doubles as the mark that the start has happened; a second call changes
    // nothing.
    if (m_cartBloc)
        return;
    m_cartBloc = std::make_unique<CartBloc>();
    // The source is asked anew at each use and answers null when no customer is active.
    m_cartBloc->setActiveCustomerSource([]() -> const CustomerModel * {
        const auto &customer = activeCustomer();
        return customer ? &*customer : nullptr;
    });
    // The session outlives the bloc: both end with the root, the session last.
    AuthenticationProvider *session = m_session.get();
    m_cartBloc->setSessionRecordsSource(
        [session]() -> const TerminalModel * { return session->terminal() ? &*session->terminal() : nullptr; },
        [session]() -> const StaffModel * { return session->staff() ? &*session->staff() : nullptr; });
    // Takes the cart bloc by reference, so that one must exist first.
    m_terminalAuthBloc = std::make_unique<TerminalAuthBloc>(*m_cartBloc);
    m_staffUnlockTerminalBloc = std::make_unique<StaffUnlockTerminalBloc>();
    // The holders, outermost first; screens below find them through their parents.
    new StaffUnlockTerminalBlocProvider(m_staffUnlockTerminalBloc.get(), this);
    new TerminalAuthProvider(m_terminalAuthBloc.get(), this);
    new CartBlocProvider(m_cartBloc.get(), this);
    m_context.cartBloc = m_cartBloc.get();
    m_context.terminalAuthBloc = m_terminalAuthBloc.get();
    m_context.staffUnlockTerminalBloc = m_staffUnlockTerminalBloc.get();
}

// Computed afresh on each call, so a redirect sees the present width and sign-in state rather than
// those at router creation.
RedirectInput App::redirectInput() const
{
    const QWidget *host = window();
    return redirectInputOf(*m_session, host ? host->width() : width(), cloudAuth().currentUser().has_value());
}

void App::build()
{
    ++m_builds;
    QWidget *host = window();
    // Measures the window, not this widget. A 1280 by 800 window logs landscape and 1.6; a square
    // one logs portrait, and a height of 0 gives ratio 0 instead of a division by zero.
    const int w = host->width();
    const int h = host->height();
    qDebug().noquote() << "orientation :" << (w > h ? "landscape" : "portrait");
    qDebug().noquote() << "devicePixelRatio :" << host->devicePixelRatioF();
    qDebug().noquote() << "aspectRatio :" << (h > 0 ? double(w) / h : 0.0);
    qDebug().noquote() << "width :" << w;
    qDebug().noquote() << "height :" << h;

    if (!m_router) {
        // The router's callback may be asked after the root is gone; it then answers with a
        // default input.
        QPointer<App> self(this);
        m_router = AppRouter::getRoutes(
            m_session.get(), [self] { return self ? self->redirectInput() : RedirectInput(); }, this);
        connect(m_router, &AppRouter::locationChanged, this,
                [](const QString &location) { posDebug(lcShell).noquote() << "location :" << location; });
        m_router->view()->setParent(this);
        layout()->addWidget(m_router->view());
        // Must precede the route registration, which hands this context to the modules.
        m_context.router = m_router;
        addAppRoutes(*m_router, m_context);
        // The first screen was made before the table had its screens.
        m_router->go(paths::landing);
    }
    // The latest registration replaces the earlier one.
    if (!m_closeHook)
        m_closeHook = new WindowCloseHook(host, *m_session, this);
    else
        m_closeHook->registerWindow(host);
    // A root that is itself the window registers no navigator.
    if (host != this)
        setRootNavigator(host);
}

// Resizes before the first build are ignored, so the router is not made early, for instance while
// `showRoot()` is still placing the widget in its window.
void App::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_router && event->size() != event->oldSize())
        build();
}

// When the window already has a root, the `services` argument goes unused. Otherwise the root
// becomes the central widget before it is built, so that `window()` gives the main window for the
// metrics, the close hook and the navigator.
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
