#include "route/redirect_route.h"

namespace pos {

QStringList pathSegments(const QString &path)
{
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
    return input.terminal.has_value() && input.storedSetupTime.has_value() &&
           input.terminal->setupTime == input.storedSetupTime && input.hasStore;
}

std::optional<QString> RedirectRoute::getSettings(const RedirectInput &input)
{
    if (input.windowWidth < kTabletFirstWidth)
        return QStringLiteral("/not-supported");
    if (input.loading)
        return QStringLiteral("/");

    const bool terminalValid = isTerminalValid(input);
    if (!input.signedIn && !terminalValid)
        return QStringLiteral("/login");

    const QString &path = input.matchedPath;
    // The kiosk tests the till's flags before the staff member, so a locked kiosk passes through "/open-terminal"
    // on to "/staff-login".
    if (path.startsWith(QLatin1String("/kiosk/self-checkout"))) {
        if (!terminalValid)
            return QStringLiteral("/admin");
        if (input.terminal->lock)
            return QStringLiteral("/open-terminal");
        if (input.terminal->timeout)
            return QStringLiteral("/terminal-timeout");
        if (!input.staff)
            return QStringLiteral("/staff-login");
        return std::nullopt;
    }

    if (!terminalValid)
        return QStringLiteral("/admin");
    if (!input.staff)
        return QStringLiteral("/staff-login");
    if (input.staff->role.toLower() == QLatin1String("kiosk"))
        return QStringLiteral("/kiosk/self-checkout");
    if (input.terminal->lock)
        return QStringLiteral("/open-terminal");
    if (input.terminal->timeout)
        return QStringLiteral("/terminal-timeout");

    const QStringList segments = pathSegments(path);
    if (segments.isEmpty())
        return QStringLiteral("/admin");
    static const QStringList shellSections = {QStringLiteral("terminal"), QStringLiteral("admin-from-terminal"),
                                              QStringLiteral("users"), QStringLiteral("reports"),
                                              QStringLiteral("settings")};
    if (!shellSections.contains(segments.first()))
        return QStringLiteral("/terminal/customer");

    if (path == QLatin1String("/terminal/customer") && input.hasCustomer)
        return QStringLiteral("/terminal/customer/dashboard");
    if (path == QLatin1String("/terminal/supplier") && input.hasSupplier)
        return QStringLiteral("/terminal/supplier/dashboard");
    if (path.startsWith(QLatin1String("/terminal/customer")) && segments.size() > 2 &&
        isRouteAvailableForSelectedStaffOrCustomer(segments) && !input.hasCustomer)
        return QStringLiteral("/terminal/customer");
    if (path.startsWith(QLatin1String("/terminal/supplier")) && segments.size() > 2 &&
        isRouteAvailableForSelectedStaffOrCustomer(segments) && !input.hasSupplier)
        return QStringLiteral("/terminal/supplier");
    return std::nullopt;
}

} // namespace pos
