#pragma once

// The terminal module's screens over the shared session fixture, without the application root: the session bound
// for real (terminal, store and staff documents in the document-database emulator, the binding in a preferences
// file), the cart owner and the two terminal blocs, the inactivity count, and a router with the redirect rules and
// the module's own routes in a 1280x720 main window, the backend as a loopback server and the toasts recorded.

#include "bloc/cart_bloc.h"
#include "bloc/terminal/staff_unlock_terminal_bloc.h"
#include "bloc/terminal/terminal_auth_bloc.h"
#include "platform/document_listener.h"
#include "provider/user_activity.h"
#include "route/app_router.h"
#include "route/screen_context.h"
#include "support/session_fixture.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

#include <memory>

namespace pos::test::terminal {

// What the application root would hold for these screens, in the order it makes and ends them.
class TerminalRoot
{
public:
    // `moreRoutes` adds the routes of other modules beside the terminal's (and what they hand the terminal's
    // screens through the context, such as the table of openers).
    using Routes = std::function<void(AppRouter &, ScreenContext &)>;
    TerminalRoot(AuthenticationServices services, QMainWindow *window, RestDocumentDatabase &database,
                 const Routes &moreRoutes = {});
    ~TerminalRoot();
    TerminalRoot(const TerminalRoot &) = delete;
    TerminalRoot &operator=(const TerminalRoot &) = delete;

    AuthenticationProvider &session() { return *m_session; }
    UserActivityProvider &activity() { return m_activity; }
    AppRouter *router() const { return m_router; }
    const ScreenContext &screenContext() const { return m_context; }

private:
    RedirectInput redirectInput() const;

    QPointer<QMainWindow> m_window;
    std::unique_ptr<AuthenticationProvider> m_session;
    UserActivityProvider m_activity;
    std::unique_ptr<PollingQueryListener> m_queryListener;
    CartBloc m_carts;
    TerminalAuthBloc m_terminalAuth{m_carts};
    StaffUnlockTerminalBloc m_unlock;
    QPointer<AppRouter> m_router;
    QPointer<QWidget> m_view;
    PageRegistry m_pages;
    ScreenContext m_context;
};

class TerminalScreenTest : public SessionFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The root in the window; with `waitForStaff` it waits until the session holds t1, s1 and st1.
    TerminalRoot &showBoundRoot(bool waitForStaff = true);
    // The root in the window without waiting for anything.
    TerminalRoot &showRoot();

    // A staff document of store "s1" named `name` (first name lower case, no photo), `changes` replacing fields.
    Json namedStaffDocument(const QString &name, const Json &changes = {});
    void change(const QString &path, const Json &fields);
    // The till's requests (not the reads the screens make).
    QList<RecordedRequest> tillRequests() const;
    QList<RecordedRequest> requestsTo(const QString &path) const;
    // The top page of the current branch of the shell, or the router's own top page.
    QWidget *shownPage(TerminalRoot &root) const;
    bool settlesAt(TerminalRoot &root, const QString &location);
    static QStringList keysOf(const Json &object);

    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<TerminalRoot> shownRoot;
    // Routes of other modules the root adds (the kiosk's tests add the kiosk's).
    TerminalRoot::Routes moreRoutes;
};

} // namespace pos::test::terminal
