/*
 * Moves the administrator between the pages of one stacked widget: the store list, a spinner while
 * a chosen store's document is awaited, the store's home and the profile page. A choice enters
 * through changeStore, from the list or from the home itself; it records the store and listens to
 * its document, and onStoreSnapshot then builds the home once or hands the new store to the home
 * already there. Each store snapshot is checked against the generation of its choice, so those of
 * an earlier choice are dropped. A second, independent subscription follows the user's document
 * and feeds only the avatar.
 */
#include "screen/admin_area/store_screen.h"

#include "model/document_snapshot.h"
#include "model/user.h"
#include "platform/cloud_auth.h"
#include "platform/document_listener.h"
#include "platform/platform_helpers.h"
#include "screen/admin_area/edit_profile_screen.h"
#include "screen/admin_area/home_screen.h"
#include "screen/admin_area/list_store_screen.h"
#include "util/toast.h"
#include "widget/busy_indicator.h"
#include "widget/network_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "model/json.h"

Q_LOGGING_CATEGORY(lcStoreScreen, "pos.stores.home")

namespace pos {

namespace {

constexpr int kAvatarSize = 36;

// The user's document as a profile: the document id stands in for a missing "_id".
std::optional<UserModel> storeUserOf(const DocumentSnapshot &snapshot)
{
    // A missing or empty document gives no profile instead of an exception, so the caller treats
    // it like a user without a picture.
    if (!snapshot.exists() || snapshot.data().empty())
        return std::nullopt;
    // A copy, because the id may have to be added and the snapshot is const.
    Json data = snapshot.data();
    if (!data.contains("_id"))
        data["_id"] = snapshot.id().toStdString();
    return UserModel::fromJson(data);
}

} // namespace

StoreScreen::StoreScreen(AdminServices services, std::function<void()> exitAdmin, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_exitAdmin(std::move(exitAdmin))
{
    setObjectName(QStringLiteral("StoreScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_stack = new QStackedWidget(this);
    m_listPage = buildStoreList();
    m_loadingPage = new QWidget(m_stack);
    m_loadingPage->setObjectName(QStringLiteral("storeLoadingPage"));
    auto *loadingLayout = new QVBoxLayout(m_loadingPage);
    loadingLayout->addWidget(new BusyIndicator(40, QColor(), m_loadingPage), 0, Qt::AlignCenter);
    // The list goes in first: a stacked widget shows its first page until told otherwise, so this
    // order makes the list the opening page.
    m_stack->addWidget(m_listPage);
    m_stack->addWidget(m_loadingPage);
    layout->addWidget(m_stack, 1);

    if (m_exitAdmin) {
        auto *exit = new QPushButton(QStringLiteral("Exit Admin"), this);
        exit->setObjectName(QStringLiteral("exitAdminButton"));
        exit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
        exit->setCursor(Qt::PointingHandCursor);
        exit->setStyleSheet(QStringLiteral("QPushButton { background: #D32F2F; color: white; font-weight: bold; "
                                           "padding: 12px; border: none; }"));
        connect(exit, &QPushButton::clicked, this, [this] {
            if (m_exitAdmin)
                m_exitAdmin();
        });
        layout->addWidget(exit);
    }
    // Comes last because onUserSnapshot writes to m_avatar, which buildStoreList has to create
    // first.
    followUser();
}

// Defined here and not in the header, which only forward-declares DocumentSubscription: deleting
// through the unique_ptr members needs the complete type. Members go in reverse order of
// declaration, so both subscriptions end before m_services lets go of its listener.
StoreScreen::~StoreScreen() = default;

HomeScreen *StoreScreen::home() const
{
    return m_home;
}

EditProfileScreen *StoreScreen::profilePage() const
{
    return m_profile;
}

QWidget *StoreScreen::buildStoreList()
{
    auto *page = new QWidget(m_stack);
    page->setObjectName(QStringLiteral("storeListPage"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("welcomeBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(56);
    bar->setStyleSheet(QStringLiteral("#welcomeBar { background: %1; }").arg(getPrimaryColor().name()));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 0, 12, 0);

    auto *avatarButton = new QPushButton(bar);
    avatarButton->setObjectName(QStringLiteral("profileAvatar"));
    avatarButton->setFixedSize(kAvatarSize, kAvatarSize);
    avatarButton->setCursor(Qt::PointingHandCursor);
    // Half of the 36 pixel side gives a radius of 18, which turns the square button into a circle.
    avatarButton->setStyleSheet(
        QStringLiteral("QPushButton { background: white; border: none; border-radius: %1px; }").arg(kAvatarSize / 2));
    m_avatar = new NetworkImage(avatarButton);
    m_avatar->setObjectName(QStringLiteral("profileAvatarImage"));
    m_avatar->setImageSize(QSize(kAvatarSize, kAvatarSize));
    m_avatar->setCircular(true);
    m_avatar->resize(kAvatarSize, kAvatarSize);
    // The picture covers the whole button; without this it would take the clicks meant for the
    // button and the profile would not open.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_avatar->hide();
    connect(avatarButton, &QPushButton::clicked, this, &StoreScreen::openProfile);
    barLayout->addWidget(avatarButton);

    auto *welcome = new QLabel(QStringLiteral("Welcome to Kestrune EPoS"), bar);
    welcome->setObjectName(QStringLiteral("welcomeText"));
    welcome->setAlignment(Qt::AlignCenter);
    welcome->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 16pt;"));
    barLayout->addWidget(welcome, 1);

    auto *signOut = new QPushButton(QStringLiteral("Sign out"), bar);
    signOut->setObjectName(QStringLiteral("signOutButton"));
    signOut->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    signOut->setFlat(true);
    signOut->setCursor(Qt::PointingHandCursor);
    signOut->setStyleSheet(QStringLiteral("QPushButton { color: white; font-weight: bold; padding: 6px 12px; }"));
    connect(signOut, &QPushButton::clicked, this, &StoreScreen::signOut);
    barLayout->addWidget(signOut);
    layout->addWidget(bar);

    // The callback is held by the list, so it goes through a guarded pointer and does nothing once
    // this screen is gone.
    QPointer<StoreScreen> self(this);
    auto *list = new ListStoreScreen(
        [self](StoreModel store) {
            if (self)
                self->changeStore(std::move(store));
        },
        [] {}, m_services, page);
    layout->addWidget(list, 1);
    return page;
}

void StoreScreen::followUser()
{
    m_userSubscription =
        m_services.followCurrentUser(this, [this](const DocumentSnapshot &snapshot) { onUserSnapshot(snapshot); });
}

void StoreScreen::onUserSnapshot(const DocumentSnapshot &snapshot)
{
    // Stays empty when the document is missing, has no picture or can't be read; all three end in
    // the same hidden picture below.
    QString image;
    try {
        const std::optional<UserModel> user = storeUserOf(snapshot);
        if (user && user->image)
            image = *user->image;
    } catch (const std::exception &error) {
        qCDebug(lcStoreScreen).noquote() << "The user's document could not be read:" << errorMessage(error);
    }
    // A plain white circle without a picture.
    m_avatar->setVisible(!image.isEmpty());
    // The address is set only when it differs, so a snapshot that changes some other field of the
    // user does not set the same picture again.
    if (!image.isEmpty() && image != m_avatar->address())
        m_avatar->setAddress(image);
}

void StoreScreen::changeStore(StoreModel store)
{
    // Recorded before the document arrives: closeProfile uses it to tell a store still awaited
    // (spinner) from no choice at all (list).
    m_selected = store;
    m_storeSubscription.reset();
    // Numbers the choices. Choosing store A gives 1 and then store B gives 2; a late snapshot of A
    // still carries 1, no longer matches and is dropped, so A can't replace B.
    const quint64 generation = ++m_storeGeneration;
    if (!m_home)
        m_stack->setCurrentWidget(m_loadingPage);
    if (!m_services.listener)
        return;
    QPointer<StoreScreen> self(this);
    m_storeSubscription = m_services.listener->listen(QStringLiteral("Store/") + store.id,
                                                      [self, generation](const DocumentSnapshot &snapshot) {
                                                          if (self && self->m_storeGeneration == generation)
                                                              self->onStoreSnapshot(snapshot);
                                                      });
}

void StoreScreen::onStoreSnapshot(const DocumentSnapshot &snapshot)
{
    if (!snapshot.exists() || snapshot.data().empty()) {
        // Without a home yet the page would wait for good: back to the list, saying why.
        if (!m_home)
            returnToList(QStringLiteral("This store could not be found"));
        return;
    }
    // Declared outside the try so that a document that can't be read leaves m_selected and the
    // home untouched.
    StoreModel store;
    try {
        store = StoreModel::fromDocumentSnapshot(snapshot);
    } catch (const std::exception &error) {
        if (m_home)
            handleError(error);
        else
            returnToList(errorMessage(error));
        return;
    }
    // Replaces the store passed to changeStore with the one read from the document. The copy has
    // to come before the moves below, which empty `store`.
    m_selected = store;
    if (m_home) {
        m_home->setStore(std::move(store));
        return;
    }
    QPointer<StoreScreen> self(this);
    // Built once, on the first readable snapshot, and kept for later choices: those reach it
    // through setStore. Its own store choice comes back to changeStore, so both ways of switching
    // share the generation check.
    m_home = new HomeScreen(
        std::move(store),
        [self](StoreModel chosen) {
            if (self)
                self->changeStore(std::move(chosen));
        },
        m_services, m_stack);
    m_home->setProfileAction([self] {
        if (self)
            self->openProfile();
    });
    m_stack->addWidget(m_home);
    m_stack->setCurrentWidget(m_home);
}

// Called from onStoreSnapshot, that is, inside the callback of m_storeSubscription. It leaves that
// subscription in place; the next changeStore drops it.
void StoreScreen::returnToList(const QString &reason)
{
    toast(reason);
    m_selected.reset();
    // Later snapshots of the store are ignored; the next choice follows its own store.
    ++m_storeGeneration;
    m_stack->setCurrentWidget(m_listPage);
}

void StoreScreen::openProfile()
{
    // An open profile is brought to the front instead of built anew, so there is at most one and
    // what it holds is kept.
    if (m_profile) {
        m_stack->setCurrentWidget(m_profile);
        return;
    }
    m_profile = new EditProfileScreen(m_services, m_stack);
    QPointer<StoreScreen> self(this);
    m_profile->setBackAction([self] {
        if (self)
            self->closeProfile();
    });
    m_stack->addWidget(m_profile);
    m_stack->setCurrentWidget(m_profile);
}

void StoreScreen::closeProfile()
{
    if (!m_profile)
        return;
    EditProfileScreen *page = m_profile;
    // Cleared before the page is deleted: until the event loop gets to deleteLater the page still
    // exists, and openProfile must build a new one instead of showing the one on its way out.
    m_profile = nullptr;
    m_stack->removeWidget(page);
    page->hide();
    // Deferred because the page's own back action leads here, so the page may still be running
    // code.
    page->deleteLater();
    // Goes back to the furthest point reached: the home if there is one, the spinner if a store is
    // chosen but its document is awaited, otherwise the list. The choice is made now and not when
    // the profile opened, since a snapshot may have arrived in between.
    m_stack->setCurrentWidget(m_home ? static_cast<QWidget *>(m_home) : m_selected ? m_loadingPage : m_listPage);
}

void StoreScreen::signOut()
{
    // Only a failure is handled here; this screen changes none of its own pages on signing out.
    m_services.signOutInBackground([](const std::exception &error) { handleError(error); });
}

} // namespace pos
