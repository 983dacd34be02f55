#pragma once

// The signed-in administrator's profile page: the profile form prefilled once from the user's document, the privacy
// settings, and signing out of every session.

#include "model/user.h"
#include "platform/storage_upload.h"
#include "screen/admin_area/admin_services.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;

namespace pos {

class CustomAlertDialog;
class DocumentSnapshot;
class DocumentSubscription;
class ProfileFormFields;
class ProfilePage;

class EditProfileScreen : public QWidget
{
    Q_OBJECT
public:
    explicit EditProfileScreen(AdminServices services, QWidget *parent = nullptr);
    ~EditProfileScreen() override;

    // Shows a back arrow in the title bar that runs `onBack` (the page was opened over another one).
    void setBackAction(std::function<void()> onBack);

    bool saving() const;
    // Whether the form has been filled from the user's first document.
    bool loaded() const { return m_loaded; }
    // What "Save Profile" runs. A press while a save is still running is ignored.
    QCoro::Task<void> save();
    // Opens the confirmation of "Sign out from all sessions".
    CustomAlertDialog *confirmLogoutAll();

private:
    void follow();
    void onUserDocument(const DocumentSnapshot &snapshot);
    void prefill(const UserModel &user);
    void refreshPicture();
    QCoro::Task<void> pickImage();
    QCoro::Task<void> logoutAll(QPointer<CustomAlertDialog> dialog);

    AdminServices m_services;
    ProfilePage *m_page = nullptr;
    ProfileFormFields *m_fields = nullptr;
    QCheckBox *m_lowVisibility = nullptr;
    QCheckBox *m_chatInvites = nullptr;
    QCheckBox *m_meetupInvites = nullptr;
    std::unique_ptr<DocumentSubscription> m_subscription;
    std::optional<UserModel> m_user;
    std::optional<ImageFile> m_pickedImage;
    // The profile's picture address as read when the page opened.
    QString m_currentImage;
    // The address of the picture this page uploaded last, and that picture.
    QString m_imageUrl;
    std::optional<ImageFile> m_uploadedImage;
    bool m_loaded = false;
    bool m_running = false;
};

} // namespace pos
