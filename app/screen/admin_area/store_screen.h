#pragma once

// The root of the administration area for a signed-in administrator: first the administrator's stores under a
// welcome bar (the user's picture opens the profile page; "Sign out" signs out of the cloud), then, once a store is
// chosen, that store's administration home, which follows the store's document.

#include "model/store.h"
#include "screen/admin_area/admin_services.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QStackedWidget;

namespace pos {

class DocumentSnapshot;
class DocumentSubscription;
class EditProfileScreen;
class HomeScreen;
class NetworkImage;

class StoreScreen : public QWidget
{
    Q_OBJECT
public:
    // With `exitAdmin` set (the administration area opened from a terminal) a red footer button "Exit Admin" runs it.
    explicit StoreScreen(AdminServices services, std::function<void()> exitAdmin = {}, QWidget *parent = nullptr);
    ~StoreScreen() override;

    // Makes `store` the chosen store: its document is followed and its home shown once the document arrives (a home
    // already shown keeps showing the previous store until then).
    void changeStore(StoreModel store);
    const std::optional<StoreModel> &selectedStore() const { return m_selected; }
    // The home of the chosen store; null until its document has arrived.
    HomeScreen *home() const;
    // The profile page opened from the avatar; null when closed.
    EditProfileScreen *profilePage() const;

    // Opens the profile page over the stores page.
    void openProfile();
    void closeProfile();

private:
    // Leaves a chosen store that can't be shown and shows the list again, with the reason as a toast.
    void returnToList(const QString &reason);
    QWidget *buildStoreList();
    void followUser();
    void onUserSnapshot(const DocumentSnapshot &snapshot);
    void onStoreSnapshot(const DocumentSnapshot &snapshot);
    void signOut();

    AdminServices m_services;
    std::function<void()> m_exitAdmin;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_listPage = nullptr;
    QWidget *m_loadingPage = nullptr;
    QPointer<HomeScreen> m_home;
    QPointer<EditProfileScreen> m_profile;
    NetworkImage *m_avatar = nullptr;
    std::optional<StoreModel> m_selected;
    std::unique_ptr<DocumentSubscription> m_userSubscription;
    std::unique_ptr<DocumentSubscription> m_storeSubscription;
    quint64 m_storeGeneration = 0;
};

} // namespace pos
