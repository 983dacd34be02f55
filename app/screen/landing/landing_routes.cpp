#include "screen/landing/landing_routes.h"

#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/route_paths.h"
#include "route/screen_context.h"
#include "screen/landing/landing_screen.h"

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

void addLandingRoutes(AppRouter &router, const ScreenContext &context)
{
    QPointer<AuthenticationProvider> session(context.session);
    router.setRoute(paths::landing, [session](const RouteMatch &) -> QWidget * {
        return session ? new LandingScreen(*session) : nullptr;
    });
    router.setRoute(paths::staffLogin, [session](const RouteMatch &) -> QWidget * {
        return session ? staffLoginPage(*session) : nullptr;
    });
}

} // namespace pos
