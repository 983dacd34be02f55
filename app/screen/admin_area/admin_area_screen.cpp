/*
 * Shows one page at a time and swaps it as two inputs change: the sign-in state, which arrives in
 * onAuthState(), and the signed-in user's document, which arrives in onUserSnapshot(). A sign-in
 * starts a subscription to the document, and both handlers choose a page and leave the swap to
 * showPage(). m_generation ties a snapshot to the subscription that asked for it, so it has to be
 * raised before a subscription is dropped or replaced.
 */
#include "screen/admin_area/admin_area_screen.h"

#include "model/document_snapshot.h"
#include "platform/cloud_auth.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"
#include "platform/messaging_token.h"
#include "platform/platform_helpers.h"
#include "route/loading_widget.h"
#include "screen/admin_area/login_widget.h"

#include <QLoggingCategory>
#include <QVBoxLayout>

#include "model/json.h"

#include "util/logging.h"
#include <exception>
#include <stdexcept>

namespace pos {

namespace {

Q_LOGGING_CATEGORY(lcAdminArea, "pos.admin")

QCoro::Task<QString> idTokenOf(QPointer<CloudAuth> auth)
{
    // The token callback can outlive the sign-in object; the guarded pointer is null by then, and
    // the request gets an empty token.
    if (!auth)
        co_return QString();
    co_return co_await auth->idTokenIfSignedIn();
}

} // namespace

AdminAreaScreen::AdminAreaScreen(SignInPageFactory signIn, CreateProfileFactory createProfile,
                                 StoreScreenFactory storeScreen, AdminAreaServices services, QWidget *parent)
    : QWidget(parent)
    , m_signIn(std::move(signIn))
    , m_createProfile(std::move(createProfile))
    , m_storeScreen(std::move(storeScreen))
    , m_auth(services.auth ? services.auth : &CloudAuth::defaultInstance())
    , m_database(std::move(services.database))
    , m_listener(std::move(services.listener))
    , m_messaging(services.messaging ? std::move(services.messaging) : messagingTokenSource())
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("adminAreaScreen"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // A listener that was passed in is used as it is, without making a database. Otherwise the
    // database must exist first, because the polling listener is built on a reference to it;
    // m_database is declared earlier and so is released later.
    if (!m_listener) {
        if (!m_database) {
            m_database = std::make_shared<RestDocumentDatabase>(
                DocumentDatabaseOptions::fromEnvironment([auth = m_auth] { return idTokenOf(auth); }));
        }
        m_listener = std::make_shared<PollingDocumentListener>(*m_database);
    }

    // Before the sign-in state's first report nobody counts as signed in.
    posDebug(lcAdminArea) << "Connection state : waiting";
    showPage(Page::signIn);
    if (m_auth) {
        m_auth->subscribeAuthState(this, [this](const std::optional<CloudUser> &user) { onAuthState(user); });
    }
}

AdminAreaScreen::~AdminAreaScreen()
{
    // The guarded pointer in the callback still points here while this destructor runs, so it is
    // the raised number that turns away a snapshot delivered during the reset.
    ++m_generation;
    m_subscription.reset();
}

QString AdminAreaScreen::userDocumentPath(const QString &uid)
{
    // A slash would add a path segment: the id "a/b" would give "User/a/b".
    if (uid.isEmpty() || uid.contains(QLatin1Char('/')))
        throw std::invalid_argument(QStringLiteral("\"%1\" is not the id of a User document").arg(uid).toStdString());
    return QStringLiteral("User/") + uid;
}

void AdminAreaScreen::onAuthState(const std::optional<CloudUser> &user)
{
    posDebug(lcAdminArea) << "Connection state : active";
    if (!user) {
        ++m_generation;
        m_subscription.reset();
        m_uid.clear();
        m_user.reset();
        showPage(Page::signIn);
        return;
    }
    // A repeated report for the user already followed keeps page and subscription. Without a
    // subscription, as after a refused id, the same user starts over.
    if (user->uid == m_uid && m_subscription)
        return;

    // Another user (or the first): nothing of the last one's document may show.
    ++m_generation;
    m_subscription.reset();
    m_uid = user->uid;
    m_user.reset();
    showPage(Page::completingLogin, true);

    QString path;
    try {
        path = userDocumentPath(m_uid);
    } catch (const std::exception &error) {
        posWarning(lcAdminArea).noquote() << error.what();
        return;
    }
    // If 3 is captured here, a sign-out raises m_generation to 4 and a late snapshot no longer
    // matches.
    const quint64 generation = m_generation;
    QPointer<AdminAreaScreen> self(this);
    m_subscription = m_listener->listen(
        path,
        [self, generation](const DocumentSnapshot &snapshot) {
            if (self && self->m_generation == generation)
                self->onUserSnapshot(snapshot);
        },
        [](const std::exception &error) {
            posDebug(lcAdminArea).noquote() << "The user's document could not be read:" << error.what();
        });
}

void AdminAreaScreen::onUserSnapshot(const DocumentSnapshot &snapshot)
{
    if (!snapshot.exists() || snapshot.data().empty()) {
        m_user.reset();
        showPage(Page::completingLogin);
        return;
    }
    UserModel user;
    try {
        user = UserModel::fromJson(snapshot.data());
    } catch (const std::exception &error) {
        // A document the reader refuses leaves the user on the completion page, which offers "Logout".
        posWarning(lcAdminArea).noquote() << "The user's document could not be read:" << error.what();
        handleError(error);
        m_user.reset();
        showPage(Page::completingLogin);
        return;
    }
    // Compared before m_user is overwritten: the same user keeps the form with what was typed,
    // while another id forces a new one.
    const bool sameUser = m_user && m_user->id == user.id;
    m_user = user;
    if (user.profileCreated || user.usernameCreated)
        showPage(Page::stores);
    else
        showPage(Page::createProfile, !sameUser);
}

void AdminAreaScreen::showPage(Page page, bool force)
{
    // m_page starts as signIn, so without m_hasPage the constructor's first call would return
    // before building anything.
    if (m_hasPage && page == m_page && !force)
        return;
    QWidget *next = build(page);
    if (m_current) {
        m_layout->removeWidget(m_current);
        m_current->hide();
        // Later: the page may be the one whose button press or request led here.
        m_current->deleteLater();
    }
    m_current = next;
    m_page = page;
    m_hasPage = true;
    m_layout->addWidget(next);
    next->show();
    // Sent last, so that a slot asking for page() or currentPage() already gets the new page.
    emit pageChanged(page);
}

QWidget *AdminAreaScreen::build(Page page)
{
    QWidget *widget = nullptr;
    switch (page) {
    case Page::signIn:
        if (m_signIn)
            widget = m_signIn();
        break;
    case Page::completingLogin:
        widget = new LoginWidget(m_auth, m_messaging);
        break;
    case Page::createProfile:
        if (m_createProfile && m_user)
            widget = m_createProfile(*m_user);
        break;
    case Page::stores:
        if (m_storeScreen)
            widget = m_storeScreen();
        break;
    }
    if (!widget)
        widget = new LoadingWidget();
    // Changing the parent hides a widget, which is why showPage() calls show() on it.
    widget->setParent(this);
    return widget;
}

} // namespace pos
