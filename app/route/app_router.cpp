#include "route/app_router.h"

#include "route/loading_widget.h"
#include "route/route_paths.h"

#include <QDebug>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace pos {

namespace {

QWidget *loadingScreen(const RouteMatch &)
{
    return new LoadingWidget;
}

QWidget *centredText(const QString &objectName, const QString &text)
{
    auto *page = new QWidget;
    page->setObjectName(objectName);
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(text, page);
    label->setObjectName(objectName + QStringLiteral("Text"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return page;
}

QString pathOf(const QString &location)
{
    const qsizetype end = location.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    return end < 0 ? location : location.left(end);
}

} // namespace

AppRouter::AppRouter(QList<RouteEntry> routes, RedirectFunction redirect, QObject *parent)
    : QObject(parent)
    , m_routes(std::move(routes))
    , m_redirect(std::move(redirect))
    , m_view(new QStackedWidget)
{
    m_view->setObjectName(QStringLiteral("routerView"));
}

AppRouter::~AppRouter()
{
    // A view placed in a window belongs to the window.
    if (m_view && !m_view->parentWidget())
        delete m_view.data();
}

QList<RouteEntry> AppRouter::defaultRoutes()
{
    QList<RouteEntry> routes;
    for (const QString &pattern : {paths::landing, paths::login, paths::kioskSelfCheckout, paths::admin})
        routes.append({pattern, loadingScreen});
    routes.append({paths::notSupported, [](const RouteMatch &) {
                       return centredText(QStringLiteral("notSupportedPage"),
                                          QStringLiteral("Screen size not supported"));
                   }});
    for (const QString &pattern :
         {paths::adminFromTerminal, paths::openTerminal, paths::terminalTimeout, paths::staffLogin})
        routes.append({pattern, loadingScreen});
    // The terminal shell's branches and the pages the rules name, until the shell registers its own screens.
    for (const QString &pattern :
         {paths::terminal, paths::terminalCustomer, paths::terminalSupplier, paths::terminalInventory,
          paths::terminalUsers, paths::terminalReports, paths::terminalRepairReports, paths::terminalNotifications,
          paths::terminalSettings, paths::terminalPrinterConfig, paths::customerDashboard, paths::supplierDashboard,
          paths::customerGuest, paths::customerCreateSale, paths::customerCreatePurchase, paths::customerBuyback,
          paths::supplierCreatePurchase})
        routes.append({pattern, loadingScreen});
    return routes;
}

RedirectFunction AppRouter::redirectRules(std::function<RedirectInput()> readInput)
{
    return [readInput = std::move(readInput)](const QString &matchedPath) {
        RedirectInput input = readInput();
        input.matchedPath = matchedPath;
        return RedirectRoute::getSettings(input);
    };
}

void AppRouter::setRoute(const QString &pattern, ScreenFactory factory)
{
    for (RouteEntry &route : m_routes) {
        if (route.pattern == pattern) {
            route.factory = std::move(factory);
            return;
        }
    }
    m_routes.append({pattern, std::move(factory)});
}

std::optional<RouteMatch> AppRouter::match(const QString &location) const
{
    const QString path = pathOf(location);
    const QStringList segments = pathSegments(path);
    for (const RouteEntry &route : m_routes) {
        const QStringList wanted = pathSegments(route.pattern);
        if (wanted.size() != segments.size())
            continue;
        QHash<QString, QString> params;
        bool matches = true;
        for (qsizetype i = 0; i < wanted.size() && matches; ++i) {
            if (wanted.at(i).startsWith(QLatin1Char(':')))
                params.insert(wanted.at(i).mid(1), segments.at(i));
            else
                matches = wanted.at(i) == segments.at(i);
        }
        if (!matches)
            continue;
        const qsizetype queryStart = location.indexOf(QLatin1Char('?'));
        QString query = queryStart < 0 ? QString() : location.mid(queryStart + 1);
        query = query.left(query.indexOf(QLatin1Char('#')) < 0 ? query.size() : query.indexOf(QLatin1Char('#')));
        return RouteMatch{location, path, route.pattern, params, query};
    }
    return std::nullopt;
}

QWidget *AppRouter::makeScreen(const QString &location) const
{
    const std::optional<RouteMatch> found = match(location);
    if (!found)
        return nullptr;
    for (const RouteEntry &route : m_routes) {
        if (route.pattern != found->fullPath)
            continue;
        try {
            return route.factory(*found);
        } catch (const std::exception &error) {
            qWarning() << "Screen for" << location << "failed:" << error.what();
        }
        break;
    }
    return nullptr;
}

std::optional<QString> AppRouter::runRedirect(const std::optional<RouteMatch> &match) const
{
    // Fails closed: when the rules can't decide, the user goes to the landing page, never on to the page asked for.
    try {
        return m_redirect(match ? match->fullPath : QString());
    } catch (const std::exception &error) {
        qWarning() << "Redirect failed:" << error.what();
    } catch (...) {
        qWarning() << "Redirect failed";
    }
    return paths::landing;
}

AppRouter::Resolution AppRouter::resolve(const QString &location) const
{
    QStringList visited = {pathOf(location)};
    QString current = location;
    int redirects = 0;
    while (true) {
        std::optional<RouteMatch> found = match(current);
        const std::optional<QString> target = runRedirect(found);
        // A redirect to the location already shown counts as staying.
        if (!target || pathOf(*target) == pathOf(current)) {
            if (!found)
                return {current, std::nullopt, QStringLiteral("No page at %1").arg(current)};
            return {current, std::move(found), {}};
        }
        if (visited.contains(pathOf(*target)))
            return {location, std::nullopt, QStringLiteral("Redirect loop at %1").arg(*target)};
        if (++redirects > kRedirectLimit)
            return {location, std::nullopt, QStringLiteral("Too many redirects from %1").arg(location)};
        visited.append(pathOf(*target));
        current = *target;
    }
}

QWidget *AppRouter::buildScreen(const Resolution &resolution) const
{
    if (resolution.match) {
        for (const RouteEntry &route : m_routes) {
            if (route.pattern != resolution.match->fullPath)
                continue;
            try {
                if (QWidget *screen = route.factory(*resolution.match))
                    return screen;
                qWarning() << "No screen for" << resolution.location;
            } catch (const std::exception &error) {
                qWarning() << "Screen for" << resolution.location << "failed:" << error.what();
            }
            break;
        }
    } else {
        qWarning() << resolution.error;
    }
    QWidget *page = centredText(QStringLiteral("routerErrorPage"), QStringLiteral("Page not found"));
    page->setProperty("routeError", resolution.error);
    return page;
}

void AppRouter::clearPages()
{
    for (const Page &page : std::as_const(m_pages)) {
        if (!page.widget)
            continue;
        m_view->removeWidget(page.widget);
        // Later, since the call may come from the screen's own handler.
        page.widget->deleteLater();
    }
    m_pages.clear();
}

void AppRouter::pushPage(const Resolution &resolution)
{
    QWidget *screen = buildScreen(resolution);
    const bool error = screen->objectName() == QLatin1String("routerErrorPage");
    m_view->addWidget(screen);
    m_view->setCurrentWidget(screen);
    m_pages.append({resolution.location, screen, error});
    emit locationChanged(resolution.location);
}

void AppRouter::go(const QString &location)
{
    const Resolution resolution = resolve(location);
    clearPages();
    pushPage(resolution);
}

void AppRouter::openScreen(const QString &location)
{
    pushPage(resolve(location));
}

void AppRouter::pop()
{
    if (m_pages.size() < 2)
        return;
    const Page page = m_pages.takeLast();
    if (page.widget) {
        m_view->removeWidget(page.widget);
        page.widget->deleteLater();
    }
    if (m_pages.last().widget)
        m_view->setCurrentWidget(m_pages.last().widget);
    emit locationChanged(m_pages.last().location);
}

QString AppRouter::location() const
{
    return m_pages.isEmpty() ? QString() : m_pages.last().location;
}

bool AppRouter::showsErrorPage() const
{
    return !m_pages.isEmpty() && m_pages.last().error;
}

void AppRouter::refresh()
{
    if (m_pages.isEmpty())
        return;
    const Page &top = m_pages.last();
    const Resolution resolution = resolve(top.location);
    // Staying where the user is keeps the screens as they are.
    if (resolution.error.isEmpty() && !top.error && resolution.location == top.location)
        return;
    if (!resolution.error.isEmpty() && top.error && resolution.location == top.location)
        return;
    clearPages();
    pushPage(resolution);
}

} // namespace pos
