/*
 * Lets the signed-in user change the stored profile. follow() supplies snapshots of the user's
 * document, and onUserDocument() keeps the page blank while there is no data, fills the form from
 * the first readable version and afterwards only keeps m_user current. refreshPicture() chooses
 * between a newly picked picture and the one the document names, and save() uploads a new pick
 * before it sends the fields. save() and logoutAll() can outlive the page, so they hold a guarded
 * pointer and test it before using the page again.
 */
#include "screen/admin_area/edit_profile_screen.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/document_snapshot.h"
#include "platform/document_listener.h"
#include "platform/platform_helpers.h"
#include "screen/admin_area/profile_form.h"
#include "util/api/terminal_api.h"
#include "util/toast.h"
#include "widget/network_image.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "model/json.h"
#include "util/logging.h"

Q_LOGGING_CATEGORY(lcEditProfile, "pos.profile.edit")

namespace pos {

namespace {

constexpr int kEditProfileScreenPictureSize = 120;

// A switch drawn as a track with a knob: blue when on.
class ToggleSwitch : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

    QSize sizeHint() const override { return {44, 24}; }

protected:
    // A check box normally reacts on its indicator and label; this one draws neither, so the whole
    // rectangle has to count as the button.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // At the hinted size of 44 by 24 the track is 42 by 18 with end radius 9, and the knob is
        // 22 across. The knob starts at x = 1 when off and at 44 - 22 - 1 = 21 when on, which
        // leaves one pixel at either end.
        const QRectF track(1, 3, width() - 2, height() - 6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isChecked() ? QColor(0x90, 0xCA, 0xF9) : QColor(0xBD, 0xBD, 0xBD));
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        const qreal knob = height() - 2;
        const qreal x = isChecked() ? width() - knob - 1 : 1;
        painter.setBrush(isChecked() ? QColor(0x19, 0x76, 0xD2) : QColor(0xFA, 0xFA, 0xFA));
        painter.setPen(QColor(0, 0, 0, 40));
        painter.drawEllipse(QRectF(x, 1, knob, knob));
    }
};

// A privacy row: tapping anywhere on it toggles its switch.
class SwitchRow : public QWidget
{
public:
    SwitchRow(const QString &title, const QString &subtitle, QCheckBox *toggle, QWidget *parent)
        : QWidget(parent)
        , m_toggle(toggle)
    {
        setCursor(Qt::PointingHandCursor);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 4, 0, 4);
        auto *texts = new QVBoxLayout();
        auto *titleLabel = new QLabel(title, this);
        QFont bold = titleLabel->font();
        bold.setBold(true);
        titleLabel->setFont(bold);
        auto *subtitleLabel = new QLabel(subtitle, this);
        subtitleLabel->setStyleSheet(QStringLiteral("color: #757575;"));
        subtitleLabel->setWordWrap(true);
        texts->addWidget(titleLabel);
        texts->addWidget(subtitleLabel);
        layout->addLayout(texts, 1);
        // The row takes ownership of the switch, which is created without a parent. The texts have
        // the stretch, so the switch sits at the right edge.
        toggle->setParent(this);
        layout->addWidget(toggle);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Labels pass mouse events on to their parent, so a release over the texts arrives here.
        // The switch consumes its own clicks, so a click on it toggles once and not twice.
        if (event->button() == Qt::LeftButton)
            m_toggle->toggle();
    }

private:
    QCheckBox *m_toggle;
};

// Reads the user from a snapshot; a missing or empty document gives none. What
// UserModel::fromJson() throws is left to the caller.
std::optional<UserModel> userOf(const DocumentSnapshot &snapshot)
{
    if (!snapshot.exists() || snapshot.data().empty())
        return std::nullopt;
    // A copy, because the document's own id is added when the data has no "_id" field.
    Json data = snapshot.data();
    if (!data.contains("_id"))
        data["_id"] = snapshot.id().toStdString();
    return UserModel::fromJson(data);
}

// The signed-in user's display name; the sign-in layer keeps none, so the prefill rules start from an empty one.
QString displayName()
{
    return {};
}

} // namespace

EditProfileScreen::EditProfileScreen(AdminServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("EditProfileScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ProfilePage(QStringLiteral("Update Profile"), this);
    layout->addWidget(m_page);

    auto *form = new QWidget();
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 16);
    m_fields = new ProfileFormFields(form);
    formLayout->addWidget(m_fields);

    auto *privacy = new QWidget(form);
    privacy->setMinimumWidth(720);
    privacy->setMaximumWidth(820);
    auto *privacyLayout = new QVBoxLayout(privacy);
    privacyLayout->setContentsMargins(24, 0, 24, 0);
    auto *heading = new QLabel(QStringLiteral("Privacy Settings"), privacy);
    heading->setObjectName(QStringLiteral("privacyHeading"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPixelSize(18);
    heading->setFont(headingFont);
    privacyLayout->addWidget(heading);
    // Builds one privacy row and returns its switch, which is on until prefill() sets it from the
    // document. The name serves both widgets: "chatInvites" is the switch and "chatInvitesRow" the
    // row around it.
    const auto addRow = [&](const char *name, const QString &title, const QString &subtitle) {
        auto *toggle = new ToggleSwitch();
        toggle->setFixedSize(toggle->sizeHint());
        toggle->setObjectName(QString::fromLatin1(name));
        toggle->setChecked(true);
        auto *row = new SwitchRow(title, subtitle, toggle, privacy);
        row->setObjectName(QString::fromLatin1(name) + QStringLiteral("Row"));
        privacyLayout->addWidget(row);
        return toggle;
    };
    m_lowVisibility = addRow("lowVisibility", QStringLiteral("Public Profile"),
                             QStringLiteral("Enable profile as public and shows your profile on nearby foodies list"));
    m_chatInvites =
        addRow("chatInvites", QStringLiteral("Chat Invites"), QStringLiteral("Available to accept new chat invites"));
    m_meetupInvites =
        addRow("meetupInvites", QStringLiteral("Meetups"), QStringLiteral("Available to accept new meetup invites"));

    auto *logoutAll = new QPushButton(QStringLiteral("Sign out from all sessions"), privacy);
    logoutAll->setObjectName(QStringLiteral("logoutAllButton"));
    logoutAll->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    logoutAll->setFlat(true);
    logoutAll->setCursor(Qt::PointingHandCursor);
    logoutAll->setStyleSheet(QStringLiteral("QPushButton { color: #D32F2F; font-weight: bold; padding: 8px; }"));
    connect(logoutAll, &QPushButton::clicked, this, [this] { confirmLogoutAll(); });
    privacyLayout->addWidget(logoutAll, 0, Qt::AlignLeft);
    formLayout->addWidget(privacy, 0, Qt::AlignHCenter);
    formLayout->addStretch(1);
    m_page->setForm(form);
    // Nothing until the user's document has data.
    m_page->showBlank(true);

    m_fields->setDateOfBirth(QDateTime::currentDateTime());
    refreshPicture();
    connect(m_page, &ProfilePage::saveRequested, this, [this] { save(); });
    connect(m_fields, &ProfileFormFields::pictureTapped, this, [this] { pickImage(); });
    // Comes last because a snapshot fills the fields and switches made above, so they must exist
    // before the first one can arrive.
    follow();
}

EditProfileScreen::~EditProfileScreen() = default;

void EditProfileScreen::setBackAction(std::function<void()> onBack)
{
    m_page->setBackAction(std::move(onBack));
}

bool EditProfileScreen::saving() const
{
    return m_page->saving();
}

void EditProfileScreen::follow()
{
    // Without a signed-in user or a listener this is null, and the page stays blank. The callback
    // may capture this because followCurrentUser() checks that its owner still exists before
    // calling it.
    m_subscription =
        m_services.followCurrentUser(this, [this](const DocumentSnapshot &snapshot) { onUserDocument(snapshot); });
}

void EditProfileScreen::onUserDocument(const DocumentSnapshot &snapshot)
{
    std::optional<UserModel> user;
    // An unreadable document leaves the page as it was: blank before the first good version, the
    // filled form after it.
    try {
        user = userOf(snapshot);
    } catch (const std::exception &error) {
        handleError(error);
        return;
    }
    // A document that loses its data blanks the page again. The fields keep their contents, and
    // since m_loaded stays set they are not refilled when the data returns.
    m_page->showBlank(!user);
    if (!user)
        return;
    // Refreshed with every readable version, even after the form is filled, because save() sends
    // the status found here.
    m_user = user;
    // Later changes of the document never overwrite what the user is editing.
    if (!m_loaded)
        prefill(*user);
}

void EditProfileScreen::prefill(const UserModel &user)
{
    // Optional values are applied only when the document has them; without a birth date, for
    // instance, the field keeps the moment the page was opened.
    if (user.image)
        m_currentImage = *user.image;
    if (user.name)
        m_fields->fullName()->setText(*user.name);
    if (user.dob)
        m_fields->setDateOfBirth(QDateTime::fromMSecsSinceEpoch(*user.dob));
    if (user.gender)
        m_fields->setGender(*user.gender);
    // These two prefills come after the document's own values, so they reach only a field that is
    // still empty.
    if (m_fields->username()->text().isEmpty())
        m_fields->username()->setText(prefillUsername(user, displayName()));
    if (m_fields->fullName()->text().isEmpty())
        m_fields->fullName()->setText(displayName());
    m_chatInvites->setChecked(user.chatInvites);
    m_lowVisibility->setChecked(user.lowVisibility);
    m_meetupInvites->setChecked(user.meetupInvites);
    // Set only after the fields and switches are filled; from now on onUserDocument() leaves them
    // to the user.
    m_loaded = true;
    // Must follow the assignment of m_currentImage above, or the stored picture would not be
    // requested.
    refreshPicture();
}

void EditProfileScreen::refreshPicture()
{
    // A picked picture takes precedence over the stored one. If its bytes cannot be decoded, the
    // white circle below stays and the stored picture is not loaded in its place.
    if (m_pickedImage) {
        QPixmap picture;
        if (picture.loadFromData(m_pickedImage->bytes)) {
            m_fields->setPicture(circularPixmap(picture, kEditProfileScreenPictureSize));
            return;
        }
    }
    m_fields->setPicture(plainCircle(kEditProfileScreenPictureSize, Qt::white));
    if (!m_pickedImage && !m_currentImage.isEmpty()) {
        QPointer<EditProfileScreen> self(this);
        // The address is copied so that the answer can be matched when it comes. If the user has
        // picked a picture meanwhile, or m_currentImage has moved from A to B, the answer for A is
        // dropped and does not cover the newer picture.
        const QString address = m_currentImage;
        NetworkImageCache::instance().load(address, this, [self, address](const std::optional<QImage> &image) {
            if (!self || !image || self->m_pickedImage || self->m_currentImage != address)
                return;
            self->m_fields->setPicture(circularPixmap(QPixmap::fromImage(*image), kEditProfileScreenPictureSize));
        });
    }
}

QCoro::Task<void> EditProfileScreen::pickImage()
{
    return pickProfilePicture(this, m_services.pickImage, [this](std::optional<ImageFile> file) {
        // An empty result removes an earlier pick, and refreshPicture() then falls back to the
        // document's picture.
        m_pickedImage = std::move(file);
        refreshPicture();
    });
}

QCoro::Task<void> EditProfileScreen::save()
{
    // Ignores a press while a save is running. m_running is set before the first wait, so a second
    // press cannot slip in between.
    if (m_running)
        co_return;
    // Checked before the saving state is set, so a refusal leaves the form ready for correction.
    // The birth date is dereferenced below and must hold a value after this.
    const std::optional<QString> failure =
        profileCheckFailure(m_fields->username()->text(), m_fields->fullName()->text(), m_fields->dateOfBirth());
    if (failure) {
        toast(*failure);
        co_return;
    }
    m_running = true;
    m_page->setSaving(true);
    const QString username = usernameForSave(m_fields->username()->text());
    m_fields->username()->setText(username);

    // The fields are read in one go before any wait, so edits made during the upload do not get
    // into this save. Status and picture are added later.
    api::ProfileEdit profile;
    profile.username = username;
    profile.name = m_fields->fullName()->text();
    profile.gender = m_fields->gender();
    profile.dob = m_fields->dateOfBirth()->toMSecsSinceEpoch();
    profile.lowVisibility = m_lowVisibility->isChecked();
    profile.chatInvites = m_chatInvites->isChecked();
    profile.meetupInvites = m_meetupInvites->isChecked();
    const std::optional<ImageFile> picked = m_pickedImage;
    const ImageUploadServices upload = m_services.upload;

    QPointer<EditProfileScreen> self(this);
    try {
        QString imageUrl;
        // Three sources for the address: without a pick the document's picture is kept, a pick
        // that was already uploaded reuses its address, and any other pick is uploaded. After
        // picture A was uploaded, picking B makes the comparison fail, so B is uploaded.
        if (!picked) {
            imageUrl = m_currentImage;
        } else if (m_uploadedImage == picked && !m_imageUrl.isEmpty()) {
            // The picture this page uploaded already.
            imageUrl = m_imageUrl;
        } else {
            imageUrl = co_await uploadImage(*picked, upload);
            if (!self)
                co_return;
            // Stored before the profile request, so a retry after a refusal does not upload the
            // same picture again.
            m_imageUrl = imageUrl;
            m_uploadedImage = picked;
        }
        if (imageUrl.isEmpty()) {
            // Nothing to send as the picture: say so instead of leaving the page on its saving state.
            toast(QStringLiteral("Please select a profile image"));
        } else if (m_user) {
            // Read after the upload, so a status that changed in the document meanwhile is the one
            // sent.
            profile.status = m_user->status;
            profile.image = imageUrl;
            const ApiResponse response = co_await api::putEditProfile(profile);
            if (!self)
                co_return;
            if (response.isSuccess())
                toast(QStringLiteral("Profile Updated Successfully"), 3, true);
            else
                toast(response.message);
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        posDebug(lcEditProfile).noquote() << "The profile could not be saved:" << errorMessage(error);
        handleError(error);
    }
    // All outcomes that leave the page alive come through here, including a missing picture and an
    // exception; without it the page would stay in its saving state and refuse further saves.
    m_running = false;
    m_page->setSaving(false);
}

CustomAlertDialog *EditProfileScreen::confirmLogoutAll()
{
    QPointer<EditProfileScreen> self(this);
    // The buttons are made before the dialog they close, so their callbacks share this holder,
    // which is filled once the dialog exists. It does not own the dialog, and its pointer turns
    // null when the dialog is deleted.
    auto dialogHolder = std::make_shared<QPointer<CustomAlertDialog>>();
    const QIcon logoutIcon = style()->standardIcon(QStyle::SP_DialogCloseButton);
    CustomAlertDialogButtons buttons{
        std::make_shared<CancelAlertDialogButton>([dialogHolder] {
            if (*dialogHolder)
                (*dialogHolder)->closeWithoutValue();
        }),
        std::make_shared<AlertDialogCustomButton>(
            QStringLiteral("Logout All"),
            [self, dialogHolder] {
                if (self)
                    self->logoutAll(*dialogHolder);
            },
            logoutIcon, QColor(0xF4, 0x43, 0x36)),
    };
    auto *dialog = new CustomAlertDialog(
        std::move(buttons), QStringLiteral("Are you sure you want to logout ?"),
        QStringLiteral("All existing sessions including the one you are logged in will also be logged out !"), nullptr,
        QColor(0xF4, 0x43, 0x36), logoutIcon, {}, false, this);
    dialog->setObjectName(QStringLiteral("logoutAllDialog"));
    // The dialog deletes itself when it closes, so the returned pointer must not be used after
    // that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    *dialogHolder = dialog;
    // Returns at once instead of waiting for an answer; the button callbacks carry on from there.
    dialog->open();
    return dialog;
}

QCoro::Task<void> EditProfileScreen::logoutAll(QPointer<CustomAlertDialog> dialog)
{
    QPointer<EditProfileScreen> self(this);
    try {
        // Page and dialog may both be gone when the answer comes, so the toasts depend on neither
        // and the dialog is tested before it is closed. A refusal or an exception leaves the
        // dialog open, so the user can try again or cancel.
        const ApiResponse response = co_await api::putLogoutFromAllActiveSessions();
        if (response.isSuccess()) {
            toast(QStringLiteral("All sessions logged out, refresh / close and reopen the application !"), 5, true);
            if (self && dialog)
                dialog->closeWithoutValue();
        } else {
            toast(response.message);
        }
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

} // namespace pos
