#include "screen/terminal/terminal_action_selectors.h"

#include "provider/authentication.h"
#include "route/route_paths.h"
#include "route/app_router.h"
#include "widget/tiles/gradient_card.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace pos {

namespace {

std::function<void()> goTo(AppRouter *router, QString location)
{
    QPointer<AppRouter> target(router);
    return [target, location = std::move(location)] {
        if (target)
            target->go(location);
    };
}

// The guest tiles start with no party: both are cleared, then, a moment later, the guest page.
std::function<void()> clearThenGo(ScreenContext services, QString location)
{
    QPointer<AuthenticationProvider> session(services.session);
    QPointer<AppRouter> router(services.router);
    return [session, router, location = std::move(location)] {
        if (session)
            session->clearUsers();
        QTimer::singleShot(2, router.data(), [router, location] {
            if (router)
                router->go(location);
        });
    };
}

void fill(QWidget *screen, const QList<GradientCard *> &tiles)
{
    auto *column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(makeTileMenuPage(tiles, screen));
}

} // namespace

TerminalCustomerActionSelectorScreen::TerminalCustomerActionSelectorScreen(ScreenContext services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("terminalCustomerActionSelectorScreen"));
    fill(this, {new GradientCard(QStringLiteral("Search\nCustomer"),
                                 goTo(m_services.router, paths::customerListing)),
                new GradientCard(QStringLiteral("Guest\nCheckout"),
                                 clearThenGo(m_services, paths::customerGuest)),
                new GradientCard(QStringLiteral("Guest\nReturn"),
                                 clearThenGo(m_services, paths::customerGuestSalesList)),
                new GradientCard(QStringLiteral("Resume\nCart"),
                                 goTo(m_services.router, paths::customerCartResume))});
}

TerminalSupplierActionSelectorScreen::TerminalSupplierActionSelectorScreen(ScreenContext services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("terminalSupplierActionSelectorScreen"));
    fill(this, {new GradientCard(QStringLiteral("Search\nSupplier"),
                                 goTo(m_services.router, paths::supplierListing)),
                new GradientCard(QStringLiteral("Resume\nCart"),
                                 goTo(m_services.router, paths::supplierCartResume))});
}

} // namespace pos
