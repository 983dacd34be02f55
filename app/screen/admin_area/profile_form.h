#pragma once

// What the two profile forms share: the picture tile, the username, full-name, gender and date-of-birth rows, the
// checks of a save, and the page with its title bar and saving state.

#include "model/user.h"
#include "screen/admin_area/admin_services.h"

#include <QDateTime>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace pos {

// 1 "Male", 2 "Female", 3 "Others".
QString genderLabel(int gender);

// The checks of a save in order: the toast of the first that fails, or none when all pass.
std::optional<QString> profileCheckFailure(const QString &username, const QString &fullName,
                                           const std::optional<QDateTime> &dateOfBirth);
// The username as it is saved: every space removed.
QString usernameForSave(const QString &username);
// What an empty username field is filled with: the profile's username once it has been created, else the display
// name lower-cased and trimmed, spaces removed and line breaks turned into spaces.
QString prefillUsername(const std::optional<UserModel> &user, const QString &displayName);

// `picture` cut to a circle of `size`.
QPixmap circularPixmap(const QPixmap &picture, int size);
// The large account placeholder of a profile without a picture.
QPixmap accountPlaceholder(int size);
// A plain circle of `size` in `color`.
QPixmap plainCircle(int size, const QColor &color);

// What the picture picker answered for a profile form.
// Lets the user pick a picture for `form` and hands `picked` the choice (none when the user cancelled: the form
// then shows no picked picture) while the form lives. Nothing is handed over when there is no picker, the picker
// failed (shown as a toast) or the form went away meanwhile.
QCoro::Task<void> pickProfilePicture(QWidget *form, ImagePicker picker,
                                     std::function<void(std::optional<ImageFile>)> picked);

class ProfileFormFields : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileFormFields(QWidget *parent = nullptr);

    QLineEdit *username() const { return m_username; }
    QLineEdit *fullName() const { return m_fullName; }
    int gender() const;
    void setGender(int gender);
    const std::optional<QDateTime> &dateOfBirth() const { return m_dateOfBirth; }
    void setDateOfBirth(std::optional<QDateTime> dateOfBirth);
    // What the picture tile shows.
    void setPicture(const QPixmap &picture);
    // Opens the date picker (from 1 January 1900 to today, at today); a pick replaces the date, cancelling empties it.
    void openDatePicker();

signals:
    void pictureTapped();
    // The gender or the date of birth changed.
    void edited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_pictureTile = nullptr;
    QLabel *m_picture = nullptr;
    QLineEdit *m_username = nullptr;
    QLineEdit *m_fullName = nullptr;
    QComboBox *m_gender = nullptr;
    QPushButton *m_dateButton = nullptr;
    std::optional<QDateTime> m_dateOfBirth;
};

// A profile page: a title bar in the primary colour with the title and the save button ("Save Profile", "Saving"
// while saving), over either the form or the saving page ("Saving Profile ...").
class ProfilePage : public QWidget
{
    Q_OBJECT
public:
    explicit ProfilePage(const QString &title, QWidget *parent = nullptr);

    // The page takes the form (shown in a scroll area) and an optional page for "nothing to show yet".
    void setForm(QWidget *form);
    void showBlank(bool blank);
    void setSaving(bool saving);
    bool saving() const { return m_saving; }
    QPushButton *saveButton() const { return m_saveButton; }
    // Shows a back arrow at the start of the title bar that runs `onBack`.
    void setBackAction(std::function<void()> onBack);

signals:
    void saveRequested();

private:
    void showCurrent();

    QHBoxLayout *m_bar = nullptr;
    QPushButton *m_backButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_formPage = nullptr;
    QWidget *m_blankPage = nullptr;
    QWidget *m_savingPage = nullptr;
    bool m_saving = false;
    bool m_blank = false;
    std::function<void()> m_onBack;
};

} // namespace pos
