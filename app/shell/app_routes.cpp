#include "shell/app_routes.h"

#include "route/loading_widget.h"
#include "screen/landing/landing_screen.h"
#include "screen/profile/create_profile.h"
#include "screen/resume_cart/pause_cart_listing_screen.h"
#include "screen/sign_in/admin_area_screen.h"
#include "screen/sign_in/authentication_screen.h"
#include "screen/stores/store_screen.h"
#include "shell/app.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace pos {

namespace {

// The staff login shows only once the session holds the terminal and its store; until then a waiting text. The
// rules keep the user on this page while the session fills in, so the page follows the session itself.
void fillStaffLoginPage(QWidget *page, const AuthenticationProvider &session)
{
    const bool ready = session.store().has_value() && session.terminal().has_value();
    QWidget *current = page->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    if (current && current->property("ready").toBool() == ready)
        return;
    delete current;
    QWidget *content = nullptr;
    if (ready) {
        // The staff-login grid comes with the terminal's own screens.
        content = new LoadingWidget;
    } else {
        auto *text = new QLabel(QStringLiteral("Authenticating ..."));
        text->setObjectName(QStringLiteral("authenticatingText"));
        text->setAlignment(Qt::AlignCenter);
        content = text;
    }
    content->setProperty("ready", ready);
    page->layout()->addWidget(content);
}

QWidget *staffLoginPage(const AuthenticationProvider &session)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("staffLoginPage"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    fillStaffLoginPage(page, session);
    QObject::connect(&session, &AuthenticationProvider::changed, page,
                     [page, s = &session] { fillStaffLoginPage(page, *s); });
    return page;
}

} // namespace

QList<RouteEntry> appRouteScreens(App &app)
{
    QPointer<App> root(&app);
    const AdminServices admin = app.adminServices();
    QList<RouteEntry> routes;

    routes.append({QStringLiteral("/"), [root](const RouteMatch &) -> QWidget * {
                       if (!root)
                           return nullptr;
                       return new LandingScreen(root->session());
                   }});

    routes.append({QStringLiteral("/login"), [root](const RouteMatch &) -> QWidget * {
                       return new AuthenticationScreen(root ? &root->cloudAuth() : nullptr);
                   }});

    routes.append({QStringLiteral("/admin"), [root, admin](const RouteMatch &) -> QWidget * {
                       AdminAreaServices area;
                       area.auth = admin.auth;
                       area.database = admin.database;
                       area.listener = admin.listener;
                       if (root)
                           area.messaging = root->messaging();
                       return new AdminAreaScreen(
                           [admin](const UserModel &user) { return new CreateProfile(user, admin); },
                           [admin] { return new StoreScreen(admin); }, area);
                   }});

    routes.append({QStringLiteral("/admin-from-terminal"), [root, admin](const RouteMatch &) -> QWidget * {
                       return new StoreScreen(admin, [root] {
                           if (root && root->router())
                               root->router()->go(QStringLiteral("/terminal"));
                       });
                   }});

    routes.append({QStringLiteral("/staff-login"), [root](const RouteMatch &) -> QWidget * {
                       if (!root)
                           return nullptr;
                       return staffLoginPage(root->session());
                   }});

    // The paused carts of the terminal's store, customer carts or supplier carts. The redirect keeps these paths
    // for a valid terminal, whose store the session holds; until it does, the busy page.
    for (const bool isCustomer : {true, false}) {
        const QString pattern = isCustomer ? QStringLiteral("/terminal/customer/cart/resume")
                                           : QStringLiteral("/terminal/supplier/cart/resume");
        routes.append({pattern, [root, isCustomer](const RouteMatch &) -> QWidget * {
                           if (!root || !root->session().store())
                               return new LoadingWidget;
                           ResumeCartServices services;
                           services.cartBloc = root->cartBloc();
                           services.session = &root->session();
                           services.router = root->router();
                           return new PauseCartListingScreen(isCustomer, *root->session().store(), services);
                       }});
    }
    return routes;
}

void registerAppRoutes(AppRouter &router, App &app)
{
    for (RouteEntry &route : appRouteScreens(app))
        router.setRoute(route.pattern, std::move(route.factory));
}

} // namespace pos
