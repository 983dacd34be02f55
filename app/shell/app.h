#pragma once

// The application root: owns the long-lived objects (the session, the activity count, the cart owner and the two
// terminal blocs), places them above every screen, builds the router once and rebuilds its own configuration at
// every change of the window's metrics. The router and the blocs are never made twice.

#include "platform/storage_upload.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/page_registry.h"
#include "route/screen_context.h"
#include "shell/window_close_hook.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMainWindow;

namespace pos {

class CartBloc;
class CartBlocProvider;
class DocumentDatabase;
class DocumentListener;
class MessagingTokenSource;
class QueryListener;
class StaffUnlockTerminalBloc;
class StaffUnlockTerminalBlocProvider;
class TerminalAuthBloc;
class TerminalAuthProvider;
class UserActivityProvider;

// The cloud parts the screens share: the document database read with the signed-in user's ID token, what follows
// its documents, the picture upload and the picture picker.
struct ScreenServices
{
    std::shared_ptr<DocumentDatabase> database;
    // Follows documents of `database`.
    std::shared_ptr<DocumentListener> listener;
    ImageUploadServices upload;
    // Keeps the uploader that `upload.storage` points at.
    std::shared_ptr<StorageUploader> storage;
    ImagePicker pickImage;

    // The application's own for the user signed in to `auth`: the build's document database, the polling listener,
    // the upload to storage, the file picker. `postUploadImage` is the backend's upload (adapted from the API).
    static ScreenServices fromApplication(
        CloudAuth &auth,
        std::function<QCoro::Task<ApiImageUploadResult>(QByteArray bytes, QString fileName)> postUploadImage = {});
};

// What the root works with; each part left empty is the application's own (tests point them at emulators and
// loopback servers).
struct AppServices
{
    AuthenticationServices session;
    // The screens' cloud parts; none: ScreenServices::fromApplication with the backend's picture upload.
    std::optional<ScreenServices> screens;
    // The messaging token sent at sign-in; none: the installed source.
    std::shared_ptr<MessagingTokenSource> messaging;
};

// The backend's picture upload in the form the image upload takes it.
QCoro::Task<ApiImageUploadResult> postUploadImageThroughApi(QByteArray bytes, QString fileName);

class App : public QWidget
{
    Q_OBJECT
public:
    // Construction: the session (which starts loading at once) and the activity count.
    explicit App(AppServices services = AppServices(), QWidget *parent = nullptr);
    // End: disposes of the terminal login bloc, the cart owner, then the unlock bloc.
    ~App() override;

    // Makes the cart owner, the terminal login bloc and the unlock bloc, in that order; once.
    void start();
    // Writes the window's metrics to the debug log and makes the router the first time.
    void build();

    AuthenticationProvider &session() const { return *m_session; }
    UserActivityProvider &activity() const { return *m_activity; }
    CartBloc *cartBloc() const { return m_cartBloc.get(); }
    TerminalAuthBloc *terminalAuthBloc() const { return m_terminalAuthBloc.get(); }
    StaffUnlockTerminalBloc *staffUnlockTerminalBloc() const { return m_staffUnlockTerminalBloc.get(); }
    AppRouter *router() const { return m_router; }
    // What the screens are handed: each object joins it once, when the root makes it.
    const ScreenContext &screenContext() const { return m_context; }
    const std::shared_ptr<MessagingTokenSource> &messaging() const { return m_messaging; }
    CloudAuth &cloudAuth() const;
    int buildCount() const { return m_builds; }

    // What the redirect rules read now: the window's width, the session and the cloud sign-in state.
    RedirectInput redirectInput() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    AppServices m_services;
    ScreenServices m_screens;
    std::shared_ptr<MessagingTokenSource> m_messaging;
    // Follows the live lists of the terminal's screens.
    std::shared_ptr<QueryListener> m_queryListener;
    std::unique_ptr<AuthenticationProvider> m_session;
    std::unique_ptr<UserActivityProvider> m_activity;
    std::unique_ptr<CartBloc> m_cartBloc;
    std::unique_ptr<TerminalAuthBloc> m_terminalAuthBloc;
    std::unique_ptr<StaffUnlockTerminalBloc> m_staffUnlockTerminalBloc;
    QPointer<AppRouter> m_router;
    QPointer<WindowCloseHook> m_closeHook;
    // The pages the modules give to each other, filled by their routes when the router is made.
    PageRegistry m_pages;
    ScreenContext m_context;
    int m_builds = 0;
};

// Shows the root in `window`: the first time it makes the root (construction, start, first build) as the window's
// central widget; later it only builds the root that is already there. Returns the root.
App *showRoot(QMainWindow *window, AppServices services = AppServices());

} // namespace pos
