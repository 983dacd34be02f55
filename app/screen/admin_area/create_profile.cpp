/*
 * Collects the details and picture of a new profile, uploads the picture and sends the profile to
 * the backend. Edits, picks and new user data pass through refresh(), which fills empty text
 * fields, redraws the picture and puts the sign-out button back in its corner. save() checks the
 * input, takes copies and then awaits the upload before the profile request, because the request
 * carries the address that the upload returns. m_running shuts out a second save until the first
 * has ended.
 */
#include "screen/admin_area/create_profile.h"

#include "platform/cloud_auth.h"
#include "platform/platform_helpers.h"
#include "screen/admin_area/profile_form.h"
#include "util/api/terminal_api.h"
#include "util/toast.h"

#include "util/logging.h"
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcProfile, "pos.profile")

namespace pos {

namespace {

constexpr int kPictureSize = 120;

// The signed-in user's display name; the sign-in layer keeps none, so the prefill rules start from an empty one.
QString displayNameOf(const AdminServices &)
{
    return {};
}

} // namespace

CreateProfile::CreateProfile(UserModel user, AdminServices services, QWidget *parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("CreateProfile"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ProfilePage(QStringLiteral("Create Profile"), this);
    m_fields = new ProfileFormFields();
    m_page->setForm(m_fields);
    layout->addWidget(m_page);
    // The moment the form was opened, until the user picks another date.
    m_fields->setDateOfBirth(QDateTime::currentDateTime());

    // The extended floating button at the bottom right.
    m_signOut = new QPushButton(QStringLiteral("Sign out"), this);
    m_signOut->setObjectName(QStringLiteral("signOutButton"));
    m_signOut->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    m_signOut->setCursor(Qt::PointingHandCursor);
    m_signOut->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 16px; "
                                            "padding: 10px 18px; font-weight: bold; }")
                                 .arg(getPrimaryColor().name()));
    m_signOut->adjustSize();
    m_signOut->raise();

    connect(m_page, &ProfilePage::saveRequested, this, [this] { save(); });
    connect(m_signOut, &QPushButton::clicked, this, [this] { signOut(); });
    connect(m_fields, &ProfileFormFields::pictureTapped, this, [this] { pickImage(); });
    connect(m_fields, &ProfileFormFields::edited, this, &CreateProfile::refresh);
    refresh();
}

CreateProfile::~CreateProfile() = default;

void CreateProfile::setUser(UserModel user)
{
    // New user data shows up only where the username is still empty; text in the field stays.
    m_user = std::move(user);
    refresh();
}

bool CreateProfile::saving() const
{
    return m_page->saving();
}

void CreateProfile::refresh()
{
    const QString displayName = displayNameOf(m_services);
    // Runs on edits too, so a field that has been emptied gets its prefill again at the next
    // refresh.
    if (m_fields->username()->text().isEmpty())
        m_fields->username()->setText(prefillUsername(m_user, displayName));
    if (m_fields->fullName()->text().isEmpty())
        m_fields->fullName()->setText(displayName);
    // Three cases: a readable pick is shown as a circle, a pick that cannot be decoded as a white
    // circle, and no pick as the account placeholder.
    if (m_pickedImage) {
        QPixmap picture;
        if (picture.loadFromData(m_pickedImage->bytes))
            m_fields->setPicture(circularPixmap(picture, kPictureSize));
        else
            m_fields->setPicture(plainCircle(kPictureSize, Qt::white));
    } else {
        m_fields->setPicture(accountPlaceholder(kPictureSize));
    }
    placeSignOut();
}

void CreateProfile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSignOut();
}

void CreateProfile::placeSignOut()
{
    // The button belongs to no layout, so its place is worked out here, 16 pixels from the right
    // and bottom edges. On a form 800 pixels wide, a button of 120 starts at 800 - 120 - 16 = 664.
    // Raising it keeps it above the page, which fills the same area.
    if (!m_signOut)
        return;
    m_signOut->move(width() - m_signOut->width() - 16, height() - m_signOut->height() - 16);
    m_signOut->raise();
}

void CreateProfile::setSaving(bool saving)
{
    m_page->setSaving(saving);
    refresh();
}

QCoro::Task<void> CreateProfile::pickImage()
{
    // A cancelled pick empties the picture.
    return pickProfilePicture(this, m_services.pickImage, [this](std::optional<ImageFile> file) {
        m_pickedImage = std::move(file);
        refresh();
    });
}

QCoro::Task<void> CreateProfile::signOut()
{
    CloudAuth *auth = m_services.auth;
    if (!auth)
        co_return;
    try {
        co_await auth->signOut();
    } catch (const std::exception &error) {
        handleError(error);
    }
}

QCoro::Task<void> CreateProfile::save()
{
    // Nothing suspends between this test and the line that sets m_running, so two presses cannot
    // both get through.
    if (m_running)
        co_return;
    // A failed check returns before the saving state is set, so the form stays usable. The date is
    // dereferenced below and must hold a value once the check has passed.
    const std::optional<QString> failure =
        profileCheckFailure(m_fields->username()->text(), m_fields->fullName()->text(), m_fields->dateOfBirth());
    if (failure) {
        toast(*failure);
        co_return;
    }
    if (!m_pickedImage) {
        toast(QStringLiteral("Please select a profile image"));
        co_return;
    }

    m_running = true;
    setSaving(true);
    // From here the input is copied before the first wait, because the fields can change or the
    // form can be destroyed while the upload runs. The final username is also written back, so the
    // form shows the name that is sent.
    const QString username = usernameForSave(m_fields->username()->text());
    m_fields->username()->setText(username);
    const QString fullName = m_fields->fullName()->text();
    const int gender = m_fields->gender();
    const qint64 dob = m_fields->dateOfBirth()->toMSecsSinceEpoch();
    const ImageFile picture = *m_pickedImage;
    const ImageUploadServices upload = m_services.upload;

    // The coroutine's locals survive the form but its members do not, so this pointer is tested
    // after the waits below before a member is used.
    QPointer<CreateProfile> self(this);
    try {
        // A repeated save reuses the address of the picture it uploaded, unless another picture has been picked
        // since: that one is uploaded, so the profile gets the picture the form shows.
        QString imageUrl = m_uploadedImage == picture ? m_imageUrl : QString();
        if (imageUrl.isEmpty()) {
            imageUrl = co_await uploadImage(picture, upload);
            if (!self)
                co_return;
            // Kept before the profile request starts, so a request that fails or is refused still
            // leaves the address for the next try.
            m_imageUrl = imageUrl;
            m_uploadedImage = picture;
        }
        const ApiResponse response = co_await api::putCreateProfile(username, fullName, imageUrl, gender, dob);
        if (!self)
            co_return;
        // The document change moves the route on; a refusal is shown so the user can correct and retry.
        if (!response.isSuccess())
            toast(response.message);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        posDebug(lcProfile).noquote() << "The profile could not be saved:" << errorMessage(error);
        handleError(error);
    }
    // Success, refusal and exception all arrive here while the form exists; otherwise m_running
    // would block later saves.
    m_running = false;
    setSaving(false);
}

} // namespace pos
