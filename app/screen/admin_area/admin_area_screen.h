#pragma once

// The administrator area behind "/admin". It follows the cloud sign-in state and then the signed-in user's "User"
// document, and shows the page that fits: the sign-in page while nobody is signed in, LoginWidget while the user's
// document is missing or empty, the profile form while the profile is still to be made, else the stores page.
// None of these pages navigates: signing in or out and the backend's changes to the document move the area on.

#include "model/user.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace pos {

class CloudAuth;
struct CloudUser;
class DocumentDatabase;
class DocumentListener;
class DocumentSnapshot;
class DocumentSubscription;
class MessagingTokenSource;

// What the area works with; each one left empty is the application's own: the default sign-in instance, the
// document database of the build's project followed by polling, and the installed messaging-token source.
struct AdminAreaServices
{
    // Must outlive the area.
    CloudAuth *auth = nullptr;
    std::shared_ptr<DocumentDatabase> database;
    // Follows documents of `database`.
    std::shared_ptr<DocumentListener> listener;
    std::shared_ptr<MessagingTokenSource> messaging;
};

// The sign-in page (the "/login" route's screen, which lives in another module), the profile form for a user whose
// profile is still to be made, and the stores page; the area owns what they return. An empty factory, or one that
// returns null, shows the shared loading page in that place.
using SignInPageFactory = std::function<QWidget *()>;
using CreateProfileFactory = std::function<QWidget *(const UserModel &)>;
using StoreScreenFactory = std::function<QWidget *()>;

class AdminAreaScreen : public QWidget
{
    Q_OBJECT
public:
    enum class Page { signIn, completingLogin, createProfile, stores };
    Q_ENUM(Page)

    AdminAreaScreen(SignInPageFactory signIn, CreateProfileFactory createProfile, StoreScreenFactory storeScreen,
                    AdminAreaServices services = AdminAreaServices(), QWidget *parent = nullptr);
    ~AdminAreaScreen() override;

    Page page() const { return m_page; }
    QWidget *currentPage() const { return m_current; }
    // The signed-in user's profile as last read from the document; none before it has been read.
    const std::optional<UserModel> &user() const { return m_user; }

    // The document that holds a user's profile: "User/" and the id. Throws std::invalid_argument for an id that
    // is empty or would address another document.
    static QString userDocumentPath(const QString &uid);

signals:
    void pageChanged(pos::AdminAreaScreen::Page page);

private:
    void onAuthState(const std::optional<CloudUser> &user);
    void onUserSnapshot(const DocumentSnapshot &snapshot);
    // Replaces the page unless it already shows `page` (for the same user when `force` is false).
    void showPage(Page page, bool force = false);
    QWidget *build(Page page);

    SignInPageFactory m_signIn;
    CreateProfileFactory m_createProfile;
    StoreScreenFactory m_storeScreen;
    QPointer<CloudAuth> m_auth;
    std::shared_ptr<DocumentDatabase> m_database;
    std::shared_ptr<DocumentListener> m_listener;
    std::shared_ptr<MessagingTokenSource> m_messaging;

    QVBoxLayout *m_layout;
    QPointer<QWidget> m_current;
    Page m_page = Page::signIn;
    bool m_hasPage = false;

    QString m_uid;
    std::optional<UserModel> m_user;
    std::unique_ptr<DocumentSubscription> m_subscription;
    // Changes with every subscription, so reports for an earlier user are dropped.
    quint64 m_generation = 0;
};

} // namespace pos
