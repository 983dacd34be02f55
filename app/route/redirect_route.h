#pragma once

// Where the user may be, derived from the window width and the session: the landing page while the session loads,
// the administrator's pages, the staff login of a linked terminal, the locked-till and timed-out pages, the
// self-checkout kiosk or the terminal shell.

#include "model/staff.h"
#include "model/terminal.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pos {

// The first width of the "TABLET" band; anything narrower is not supported.
inline constexpr int kTabletFirstWidth = 741;

// Everything the redirect rules read, taken from the window and the session at each run.
struct RedirectInput
{
    // Logical pixels.
    int windowWidth = 0;
    bool loading = true;
    std::optional<TerminalModel> terminal;
    // The set-up time stored on this computer.
    std::optional<qint64> storedSetupTime;
    // Whether the session holds the linked terminal's store.
    bool hasStore = false;
    std::optional<StaffModel> staff;
    bool hasCustomer = false;
    bool hasSupplier = false;
    // Whether a user is signed in to the cloud authentication service.
    bool signedIn = false;
    // The full path of the route the location matches; empty when none does.
    QString matchedPath;
};

// The rules' input as the session holds it now (`session` reads as AuthenticationProvider does), for a window
// `windowWidth` wide; `signedIn` when a cloud user is signed in. The matched path is the router's to add.
template<typename Session>
RedirectInput redirectInputOf(const Session &session, int windowWidth, bool signedIn)
{
    RedirectInput input;
    input.windowWidth = windowWidth;
    input.loading = session.loading();
    input.terminal = session.terminal();
    input.storedSetupTime = session.setupTime();
    input.hasStore = session.store().has_value();
    input.staff = session.staff();
    input.hasCustomer = session.customer().has_value();
    input.hasSupplier = session.supplier().has_value();
    input.signedIn = signedIn;
    return input;
}

class RedirectRoute
{
public:
    // The path to go to instead, or none to stay. A pure function of its input.
    static std::optional<QString> getSettings(const RedirectInput &input);

    // The customer and supplier pages that need a chosen party. `segments` has at least three entries.
    static bool isRouteAvailableForSelectedStaffOrCustomer(const QStringList &segments);

    // A terminal linked here with the set-up time stored here, whose store the session holds.
    static bool isTerminalValid(const RedirectInput &input);
};

// A path's pieces between "/" characters, empty pieces dropped.
QStringList pathSegments(const QString &path);

} // namespace pos
