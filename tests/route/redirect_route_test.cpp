/*
 * Checks the router's redirect decision with a table of rows. Each row starts from the same
 * settled till, changes a few facts in place and names the location the user must be sent to, or
 * none. The rows follow the order of the rules, and several break two rules at once to show which
 * one wins. A second test calls the path splitter and the party-page check directly. The inputs
 * are plain values, so no router, window or server takes part.
 */
#include "route/redirect_route.h"

#include <gtest/gtest.h>

using namespace pos;

namespace {

// Both the terminal's own set-up time and the stored one get this value, so they agree until a row
// changes one of them. One row stores kSetupTime + 1, which shows that the smallest difference
// already counts as a mismatch.
constexpr qint64 kSetupTime = 1700000000000;

// A computer with a valid terminal, a signed-in administrator and a staff member logged in, on a wide window.
RedirectInput settledAt(const QString &path)
{
    RedirectInput input;
    // Well clear of the limit that the first rows probe, where 740 is refused and 741 passes, so
    // the width plays no part in the other rows.
    input.windowWidth = 1280;
    input.loading = false;
    TerminalModel terminal;
    terminal.id = "t1";
    terminal.store = "s1";
    terminal.setupTime = kSetupTime;
    input.terminal = terminal;
    // Must equal terminal.setupTime above. The rows expect a different or absent value on either
    // side to be treated like having no terminal.
    input.storedSetupTime = kSetupTime;
    input.hasStore = true;
    StaffModel staff;
    staff.id = "staff1";
    staff.role = "cashier";
    input.staff = staff;
    input.signedIn = true;
    input.matchedPath = path;
    return input;
}

// One row of the table. `change` edits the settled input, `path` becomes its matchedPath, and
// `name` is printed when the row fails. An empty `expected` means that no redirect is given.
struct Case
{
    const char *name;
    std::function<void(RedirectInput &)> change;
    const char *path;
    std::optional<QString> expected;
};

// Clears the terminal record and leaves storedSetupTime and hasStore set, so the outcome of a row
// rests on the absent record alone.
void noTerminal(RedirectInput &in)
{
    in.terminal.reset();
}
void noStaff(RedirectInput &in)
{
    in.staff.reset();
}
// Writes through the optional, so the terminal must still be there: a row cannot combine this with
// a noTerminal that runs first.
void locked(RedirectInput &in)
{
    in.terminal->lock = true;
}
// Needs the terminal present, as locked does. It leaves the lock as it was, so a row can set both
// and show that the lock is the one answered.
void timedOut(RedirectInput &in)
{
    in.terminal->timeout = true;
}

} // namespace

TEST(RedirectRoute, RulesInOrder)
{
    // Empty means that the rules name no location. That differs from a row such as "/login"
    // expecting "/login", where a rule does answer and happens to name the page already shown.
    const std::optional<QString> stay;
    const std::vector<Case> cases = {
        // 1: width.
        {"740 px, everything else settled", [](RedirectInput &in) { in.windowWidth = 740; }, "/terminal/customer",
         "/not-supported"},
        {"740 px while loading",
         [](RedirectInput &in) {
             // Two rules apply here. The answer "/not-supported", not "/", is what proves that the
             // width is tested before loading.
             in.windowWidth = 740;
             in.loading = true;
         },
         "/", "/not-supported"},
        {"741 px is a tablet", [](RedirectInput &in) { in.windowWidth = 741; }, "/terminal/customer", stay},
        // 2: loading.
        {"loading, terminal path", [](RedirectInput &in) { in.loading = true; }, "/terminal/customer", "/"},
        {"loading, landing page", [](RedirectInput &in) { in.loading = true; }, "/", "/"},
        // 3: no cloud user, no valid terminal.
        {"no user, no terminal, /admin",
         [](RedirectInput &in) {
             // The terminal has to go as well as the user: with a valid terminal left in place a
             // missing cloud user is let through, as the last row of this group shows.
             in.signedIn = false;
             noTerminal(in);
         },
         "/admin", "/login"},
        {"no user, no terminal, /login",
         [](RedirectInput &in) {
             in.signedIn = false;
             noTerminal(in);
         },
         "/login", "/login"},
        {"no user, set-up time mismatch",
         [](RedirectInput &in) {
             in.signedIn = false;
             // The record itself is still present, so this row fails the terminal through the
             // comparison of the two times.
             in.storedSetupTime = kSetupTime + 1;
         },
         "/terminal/customer", "/login"},
        {"no user, no store",
         [](RedirectInput &in) {
             in.signedIn = false;
             in.hasStore = false;
         },
         "/", "/login"},
        {"no user, no stored set-up time",
         [](RedirectInput &in) {
             in.signedIn = false;
             in.storedSetupTime.reset();
         },
         "/", "/login"},
        {"no user, valid terminal passes", [](RedirectInput &in) { in.signedIn = false; }, "/terminal/customer", stay},
        // 4: the kiosk path tests the till's flags before the staff member.
        {"kiosk, no terminal", noTerminal, "/kiosk/self-checkout", "/admin"},
        {"kiosk, locked, no staff",
         [](RedirectInput &in) {
             // The same state, locked with no staff member, is tried on "/terminal/customer"
             // further down and gives "/staff-login" there. The pair of rows pins the different
             // order on the kiosk path.
             locked(in);
             noStaff(in);
         },
         "/kiosk/self-checkout", "/open-terminal"},
        {"kiosk, timed out, no staff",
         [](RedirectInput &in) {
             timedOut(in);
             noStaff(in);
         },
         "/kiosk/self-checkout", "/terminal-timeout"},
        {"kiosk, locked and timed out",
         [](RedirectInput &in) {
             locked(in);
             timedOut(in);
         },
         "/kiosk/self-checkout", "/open-terminal"},
        {"kiosk, no staff", noStaff, "/kiosk/self-checkout", "/staff-login"},
        {"kiosk, cashier logged in stays", [](RedirectInput &) {}, "/kiosk/self-checkout", stay},
        // 5: not a valid terminal.
        {"administrator without terminal on /login", noTerminal, "/login", "/admin"},
        // A rule naming the location already shown: the router counts it as staying.
        {"administrator without terminal on /admin", noTerminal, "/admin", "/admin"},
        {"set-up time mismatch counts as no terminal", [](RedirectInput &in) { in.terminal->setupTime = 1; },
         "/terminal/customer", "/admin"},
        {"terminal without set-up time", [](RedirectInput &in) { in.terminal->setupTime.reset(); }, "/", "/admin"},
        // 6: elsewhere the staff member comes before the flags.
        {"no staff, locked",
         [](RedirectInput &in) {
             noStaff(in);
             locked(in);
         },
         "/terminal/customer", "/staff-login"},
        {"no staff on /staff-login", noStaff, "/staff-login", "/staff-login"},
        {"no staff on /admin-from-terminal", noStaff, "/admin-from-terminal", "/staff-login"},
        // 7: kiosk role, any case.
        {"role Kiosk", [](RedirectInput &in) { in.staff->role = "Kiosk"; }, "/terminal/customer",
         "/kiosk/self-checkout"},
        {"role KIOSK, locked",
         [](RedirectInput &in) {
             // The till is locked too, yet the answer is the kiosk page, so the role is tested
             // before the lock. The capitals show that the comparison ignores case.
             in.staff->role = "KIOSK";
             locked(in);
         },
         "/", "/kiosk/self-checkout"},
        // 8, 9: the till's flags.
        {"locked", locked, "/terminal/customer", "/open-terminal"},
        {"locked on /open-terminal", locked, "/open-terminal", "/open-terminal"},
        {"timed out", timedOut, "/terminal/supplier", "/terminal-timeout"},
        {"locked and timed out",
         [](RedirectInput &in) {
             locked(in);
             timedOut(in);
         },
         "/", "/open-terminal"},
        // 10: no segments (the landing page, or no matching route).
        {"landing page", [](RedirectInput &) {}, "/", "/admin"},
        {"no matching route", [](RedirectInput &) {}, "", "/admin"},
        // 11: outside the shell.
        {"/admin", [](RedirectInput &) {}, "/admin", "/terminal/customer"},
        {"/login", [](RedirectInput &) {}, "/login", "/terminal/customer"},
        {"/staff-login", [](RedirectInput &) {}, "/staff-login", "/terminal/customer"},
        {"/open-terminal", [](RedirectInput &) {}, "/open-terminal", "/terminal/customer"},
        {"/terminal-timeout", [](RedirectInput &) {}, "/terminal-timeout", "/terminal/customer"},
        {"/not-supported on a wide window", [](RedirectInput &) {}, "/not-supported", "/terminal/customer"},
        {"/admin-from-terminal stays", [](RedirectInput &) {}, "/admin-from-terminal", stay},
        {"/users stays", [](RedirectInput &) {}, "/users", stay},
        {"/reports stays", [](RedirectInput &) {}, "/reports/sales", stay},
        {"/settings stays", [](RedirectInput &) {}, "/settings", stay},
        {"a prefix of a shell section", [](RedirectInput &) {}, "/terminals", "/terminal/customer"},
        // 12, 13: a chosen party opens its dashboard.
        {"customer chosen", [](RedirectInput &in) { in.hasCustomer = true; }, "/terminal/customer",
         "/terminal/customer/dashboard"},
        {"supplier chosen", [](RedirectInput &in) { in.hasSupplier = true; }, "/terminal/supplier",
         "/terminal/supplier/dashboard"},
        {"supplier chosen, customer page", [](RedirectInput &in) { in.hasSupplier = true; }, "/terminal/customer",
         stay},
        {"customer chosen, supplier page", [](RedirectInput &in) { in.hasCustomer = true; }, "/terminal/supplier",
         stay},
        // 14, 15: the party's pages need the party.
        {"customer dashboard without customer", [](RedirectInput &) {}, "/terminal/customer/dashboard",
         "/terminal/customer"},
        {"customer action without customer", [](RedirectInput &) {}, "/terminal/customer/action/sale",
         "/terminal/customer"},
        {"customer action with customer", [](RedirectInput &in) { in.hasCustomer = true; },
         "/terminal/customer/action/sale", stay},
        {"customer dashboard with customer", [](RedirectInput &in) { in.hasCustomer = true; },
         "/terminal/customer/dashboard", stay},
        {"other customer page without customer", [](RedirectInput &) {}, "/terminal/customer/list", stay},
        {"supplier dashboard without supplier", [](RedirectInput &) {}, "/terminal/supplier/dashboard",
         "/terminal/supplier"},
        {"supplier action without supplier", [](RedirectInput &in) { in.hasCustomer = true; },
         "/terminal/supplier/action/purchase", "/terminal/supplier"},
        {"supplier action with supplier", [](RedirectInput &in) { in.hasSupplier = true; },
         "/terminal/supplier/action/purchase", stay},
        // 16.
        {"terminal shell", [](RedirectInput &) {}, "/terminal", stay},
        {"customer page", [](RedirectInput &) {}, "/terminal/customer", stay},
    };
    for (const Case &c : cases) {
        // A fresh input for every row, so no change leaks into the next one. The path goes in
        // before `change` runs.
        RedirectInput input = settledAt(QString::fromLatin1(c.path));
        c.change(input);
        // Both sides turn an empty optional into the text "(stay)", so a failure prints two
        // readable locations, for example "/admin" against "(stay)".
        EXPECT_EQ(RedirectRoute::getSettings(input).value_or("(stay)").toStdString(),
                  c.expected.value_or("(stay)").toStdString())
            << c.name;
    }
}

TEST(RedirectRoute, PartyPagesAndSegments)
{
    // Doubled, leading and trailing slashes leave no empty segments behind:
    // "//terminal//customer/" gives exactly two. The next two lines show that an empty path and a
    // lone slash both give none.
    EXPECT_EQ(pathSegments("//terminal//customer/"), QStringList({"terminal", "customer"}));
    EXPECT_TRUE(pathSegments("").isEmpty());
    EXPECT_TRUE(pathSegments("/").isEmpty());
    // A third segment of "action" or "dashboard" makes a party page. "list" and the bare party
    // page do not count, which agrees with the table, where those pages stay open without a chosen
    // party.
    EXPECT_TRUE(RedirectRoute::isRouteAvailableForSelectedStaffOrCustomer({"terminal", "customer", "action"}));
    EXPECT_TRUE(RedirectRoute::isRouteAvailableForSelectedStaffOrCustomer({"terminal", "supplier", "dashboard"}));
    EXPECT_FALSE(RedirectRoute::isRouteAvailableForSelectedStaffOrCustomer({"terminal", "customer", "list"}));
    EXPECT_FALSE(RedirectRoute::isRouteAvailableForSelectedStaffOrCustomer({"terminal", "customer"}));
}
