#pragma once

// The profile form a new administrator fills in once before reaching the stores. The backend stores the profile
// and marks it created in the user's document, which moves the "/admin" route on.

#include "model/user.h"
#include "platform/storage_upload.h"
#include "screen/admin_area/admin_services.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;

namespace pos {

class ProfileFormFields;
class ProfilePage;

class CreateProfile : public QWidget
{
    Q_OBJECT
public:
    CreateProfile(UserModel user, AdminServices services, QWidget *parent = nullptr);
    ~CreateProfile() override;

    // The user's document changed while the form is shown.
    void setUser(UserModel user);

    bool saving() const;
    // What "Save Profile" runs. A press while a save is still running is ignored.
    QCoro::Task<void> save();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSignOut();
    // Refills the fields the user has left empty and shows the picture.
    void refresh();
    QCoro::Task<void> pickImage();
    QCoro::Task<void> signOut();
    void setSaving(bool saving);

    UserModel m_user;
    AdminServices m_services;
    ProfilePage *m_page = nullptr;
    ProfileFormFields *m_fields = nullptr;
    QPushButton *m_signOut = nullptr;
    std::optional<ImageFile> m_pickedImage;
    // The address of the picture uploaded by an earlier save, and that picture: a later save of the same picture
    // reuses the address.
    QString m_imageUrl;
    std::optional<ImageFile> m_uploadedImage;
    bool m_running = false;
};

} // namespace pos
