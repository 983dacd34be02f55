#pragma once

// What the terminal's screens work with, all long-lived and owned elsewhere: the session and its activity count,
// the cart owner and the two PIN blocs, the router, the document database with its query follower, and the cloud
// sign-in.

#include <memory>

namespace pos {

class AppRouter;
class AuthenticationProvider;
class CartBloc;
class CloudAuth;
class DocumentDatabase;
class QueryListener;
class StaffUnlockTerminalBloc;
class TerminalAuthBloc;
class UserActivityProvider;

struct TerminalServices
{
    AuthenticationProvider *session = nullptr;
    UserActivityProvider *activity = nullptr;
    CartBloc *cartBloc = nullptr;
    TerminalAuthBloc *authBloc = nullptr;
    StaffUnlockTerminalBloc *unlockBloc = nullptr;
    AppRouter *router = nullptr;
    std::shared_ptr<DocumentDatabase> database;
    std::shared_ptr<QueryListener> queryListener;
    CloudAuth *auth = nullptr;
};

} // namespace pos
