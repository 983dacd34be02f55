/*
 * Picks the user's place by testing window and session state in a fixed order and returning the
 * first path that applies. Conditions for the whole application come first, then the kiosk, then
 * the staff member and the till, and last the path itself, cut into pieces by pathSegments.
 * Nothing is kept between calls, so a returned path can equal the one already matched.
 */
#include "route/redirect_route.h"

#include "route/route_paths.h"

namespace pos {

QStringList pathSegments(const QString &path)
{
    // Dropping empty pieces keeps the leading slash from shifting the indexes:
    // "/terminal/customer/action" gives terminal, customer, action, with action at index 2.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool RedirectRoute::isRouteAvailableForSelectedStaffOrCustomer(const QStringList &segments)
{
    if (segments.size() < 3)
        return false;
    return segments.at(2) == QLatin1String("action") || segments.at(2) == QLatin1String("dashboard");
}

bool RedirectRoute::isTerminalValid(const RedirectInput &input)
{
    // The presence tests come first, so an absent terminal is not dereferenced and a missing
    // stored time fails the check.
    return input.terminal.has_value() && input.storedSetupTime.has_value() &&
           input.terminal->setupTime == input.storedSetupTime && input.hasStore;
}

std::optional<QString> RedirectRoute::getSettings(const RedirectInput &input)
{
    if (input.windowWidth < kTabletFirstWidth)
        return paths::notSupported;
    if (input.loading)
        return paths::landing;

    const bool terminalValid = isTerminalValid(input);
    // A valid terminal works without a cloud user, so the login page is the answer only when both
    // are missing.
    if (!input.signedIn && !terminalValid)
        return paths::login;

    const QString &path = input.matchedPath;
    // The kiosk tests the till's flags before the staff member, so a locked kiosk passes through "/open-terminal"
    // on to "/staff-login".
    if (path.startsWith(paths::kioskSelfCheckout)) {
        if (!terminalValid)
            return paths::admin;
        if (input.terminal->lock)
            return paths::openTerminal;
        if (input.terminal->timeout)
            return paths::terminalTimeout;
        if (!input.staff)
            return paths::staffLogin;
        return std::nullopt;
    }

    if (!terminalValid)
        return paths::admin;
    if (!input.staff)
        return paths::staffLogin;
    // This comes before the lock and timeout tests because the kiosk branch above tests both flags
    // itself.
    if (input.staff->role.toLower() == QLatin1String("kiosk"))
        return paths::kioskSelfCheckout;
    if (input.terminal->lock)
        return paths::openTerminal;
    if (input.terminal->timeout)
        return paths::terminalTimeout;

    const QStringList segments = pathSegments(path);
    if (segments.isEmpty())
        return paths::admin;
    static const QStringList shellSections = {QStringLiteral("terminal"), QStringLiteral("admin-from-terminal"),
                                              QStringLiteral("users"), QStringLiteral("reports"),
                                              QStringLiteral("settings")};
    // Whole first pieces are compared, so "/terminal-timeout" does not count as "terminal" and
    // leads on to the customer branch once the timeout flag is clear.
    if (!shellSections.contains(segments.first()))
        return paths::terminalCustomer;

    if (path == paths::terminalCustomer && input.hasCustomer)
        return paths::customerDashboard;
    if (path == paths::terminalSupplier && input.hasSupplier)
        return paths::supplierDashboard;
    // Without a customer, "/terminal/customer/action/sales-list" falls back to
    // "/terminal/customer", while "/terminal/customer/listing" stays.
    if (path.startsWith(paths::terminalCustomer) && segments.size() > 2 &&
        isRouteAvailableForSelectedStaffOrCustomer(segments) && !input.hasCustomer)
        return paths::terminalCustomer;
    if (path.startsWith(paths::terminalSupplier) && segments.size() > 2 &&
        isRouteAvailableForSelectedStaffOrCustomer(segments) && !input.hasSupplier)
        return paths::terminalSupplier;
    return std::nullopt;
}

} // namespace pos
