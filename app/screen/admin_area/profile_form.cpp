/*
 * Builds the form for editing a user's profile and the page that frames it, along with the text
 * checks and round pictures they use. ProfileFormFields holds the inputs and reports taps and
 * changes through signals; it neither checks nor saves anything. ProfilePage puts a form in a
 * scroll area and switches between form, blank and saving pages according to two flags. Its save
 * button only emits saveRequested, so whoever listens has to read the fields, run the checks and
 * call setSaving around the work.
 */
#include "screen/admin_area/profile_form.h"

#include "platform/platform_helpers.h"
#include "widget/app_theme.h"
#include "widget/busy_indicator.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/input_widget.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace pos {

namespace {

constexpr int kProfileFormPictureSize = 120;

// One labelled row: the label takes 3 parts of the width, the control 7.
QWidget *labelledRow(const QString &label, QWidget *control, QWidget *parent)
{
    // The layout makes `row` the parent of `control`, so a caller can pass a control created
    // without a parent, as the gender row does.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *text = new QLabel(label, row);
    layout->addWidget(text, 3);
    layout->addWidget(control, 7);
    return row;
}

QString dateText(const std::optional<QDateTime> &date)
{
    // The first ten characters of the ISO 8601 text: year-month-day.
    return date ? date->toString(Qt::ISODate).left(10) : QString();
}

} // namespace

// Any other number gives an empty string. The gender box is filled by calling this for 1 to 3, so
// a new value needs both a case here and a wider loop there.
QString genderLabel(int gender)
{
    switch (gender) {
    case 1:
        return QStringLiteral("Male");
    case 2:
        return QStringLiteral("Female");
    case 3:
        return QStringLiteral("Others");
    }
    return {};
}

std::optional<QString> profileCheckFailure(const QString &username, const QString &fullName,
                                           const std::optional<QDateTime> &dateOfBirth)
{
    // Compiled once and reused. The caret isn't first and the hyphen is last, so both are literal
    // characters. A space isn't in the set: "ann lee" passes and usernameForSave later makes it
    // "annlee", while "ann.lee" is refused.
    static const QRegularExpression special(QStringLiteral("[$&+,:;=?@#|'<>.^*()%!-]"));
    if (username.isEmpty())
        return QStringLiteral("Please provide username");
    if (special.match(username).hasMatch())
        return QStringLiteral("You can' have special charactors in your username");
    if (fullName.isEmpty())
        return QStringLiteral("Please provide full name");
    if (!dateOfBirth)
        return QStringLiteral("Please select date of birth");
    return std::nullopt;
}

QString usernameForSave(const QString &username)
{
    QString result = username;
    // Removes only the plain space character; tabs and line breaks stay.
    result.remove(QLatin1Char(' '));
    return result;
}

QString prefillUsername(const std::optional<UserModel> &user, const QString &displayName)
{
    if (user && user->usernameCreated)
        return user->username;
    // The order matters: spaces go first, then line breaks become spaces, so a space made from a
    // line break survives. " Ann Lee " gives "annlee", but "Ann" and "Lee" on two lines give "ann
    // lee".
    QString name = displayName.toLower().trimmed();
    name.remove(QLatin1Char(' '));
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return name;
}

QPixmap circularPixmap(const QPixmap &picture, int size)
{
    QPixmap result(size, size);
    // A new pixmap has undefined content, so without this the corners outside the circle could
    // show garbage.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(0, 0, size, size);
    painter.setClipPath(clip);
    // Scales until the shorter side fills the circle, then centres the rest. A 400 x 200 picture
    // at size 120 becomes 240 x 120 and is drawn at x = -60, y = 0, so its middle shows and 60
    // pixels are cut from each side.
    const QPixmap scaled = picture.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawPixmap((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    return result;
}

QCoro::Task<void> pickProfilePicture(QWidget *form, ImagePicker picker,
                                     std::function<void(std::optional<ImageFile>)> picked)
{
    if (!picker)
        co_return;
    // Taken before the wait, because the form can be deleted while the picker is open. `picker`
    // and `picked` are by-value parameters, so they live in the coroutine until it ends.
    QPointer<QWidget> self(form);
    std::optional<ImageFile> file;
    try {
        file = co_await picker(form);
    } catch (const std::exception &error) {
        if (self)
            handleError(error);
        co_return;
    }
    // An empty `file` is passed on too: it means the user chose nothing, which differs from the
    // failure above, where `picked` isn't called.
    if (self && picked)
        picked(std::move(file));
}

QPixmap plainCircle(int size, const QColor &color)
{
    QPixmap result(size, size);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0xE0, 0xE0, 0xE0));
    painter.setBrush(color);
    // Inset by one pixel on each side so that the outline isn't cut off at the pixmap's edge.
    painter.drawEllipse(1, 1, size - 2, size - 2);
    return result;
}

QPixmap accountPlaceholder(int size)
{
    QPixmap result(size, size);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x9E, 0x9E, 0x9E));
    painter.drawEllipse(0, 0, size, size);
    // Head and shoulders cut out of the disc.
    painter.setBrush(QColor(0xEE, 0xEE, 0xEE));
    // All measures are fractions of `size`, so the figure keeps its proportions. At size 100 the
    // head is 36 wide, from x = 32 and y = 16 down to y = 52, and the shoulders start at y = 58.
    const double head = size * 0.36;
    painter.drawEllipse(QRectF((size - head) / 2, size * 0.16, head, head));
    QPainterPath shoulders;
    QPainterPath disc;
    disc.addEllipse(0, 0, size, size);
    shoulders.addEllipse(QRectF(size * 0.18, size * 0.58, size * 0.64, size * 0.6));
    // The shoulder ellipse runs past the bottom edge (58 + 60 = 118 at size 100), so it is cut to
    // the disc to keep the outline round.
    painter.drawPath(shoulders.intersected(disc));
    return result;
}

ProfileFormFields::ProfileFormFields(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(12);

    // The picture tile on a light grey band.
    m_pictureTile = new QWidget(this);
    m_pictureTile->setObjectName(QStringLiteral("pictureTile"));
    m_pictureTile->setAttribute(Qt::WA_StyledBackground);
    // The name selector keeps the grey on the tile itself instead of passing it down to the labels
    // inside.
    m_pictureTile->setStyleSheet(QStringLiteral("#pictureTile { background: #EEEEEE; }"));
    m_pictureTile->setCursor(Qt::PointingHandCursor);
    auto *tileLayout = new QVBoxLayout(m_pictureTile);
    tileLayout->setContentsMargins(16, 16, 16, 12);
    m_picture = new QLabel(m_pictureTile);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setPixmap(accountPlaceholder(kProfileFormPictureSize));
    auto *change = new QLabel(QStringLiteral("Change Image"), m_pictureTile);
    change->setObjectName(QStringLiteral("changeImage"));
    change->setAlignment(Qt::AlignCenter);
    change->setStyleSheet(QStringLiteral("color: #1565C0;"));
    tileLayout->addWidget(m_picture);
    tileLayout->addWidget(change);
    // The labels cover part of the tile and get the mouse events there first, so they are watched
    // as well.
    m_pictureTile->installEventFilter(this);
    m_picture->installEventFilter(this);
    change->installEventFilter(this);
    layout->addWidget(m_pictureTile);

    auto *rows = new QWidget(this);
    // With the maximum set below, the rows stay between 720 and 820 wide and centred. In a
    // narrower ProfilePage the scroll area scrolls instead of squeezing them.
    rows->setMinimumWidth(720);
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(24, 0, 24, 0);
    rowsLayout->setSpacing(12);

    InputWidgetOptions textOptions;
    textOptions.maxLength = 99;
    auto *usernameInput = new InputWidget(QStringLiteral("username"), textOptions, rows);
    m_username = usernameInput->field();
    m_username->setObjectName(QStringLiteral("username"));
    rowsLayout->addWidget(usernameInput);

    auto *fullNameInput = new InputWidget(QStringLiteral("full name"), textOptions, rows);
    m_fullName = fullNameInput->field();
    m_fullName->setObjectName(QStringLiteral("fullName"));
    rowsLayout->addWidget(fullNameInput);

    m_gender = new QComboBox(rows);
    m_gender->setObjectName(QStringLiteral("gender"));
    // The gender number is stored as item data, since the row index is one less: "Female" is row 1
    // with data 2. gender() and setGender() go by the data, so the rows could be reordered without
    // changing what is saved.
    for (int value = 1; value <= 3; ++value)
        m_gender->addItem(genderLabel(value), value);
    // Connected after filling, because the first item added becomes current and would otherwise
    // emit edited while the form is still being built. A new form therefore starts at "Male" with
    // no signal.
    connect(m_gender, &QComboBox::currentIndexChanged, this, &ProfileFormFields::edited);
    rowsLayout->addWidget(labelledRow(QStringLiteral("gender"), new DropDownWidget(m_gender), rows));

    m_dateButton = new QPushButton(rows);
    m_dateButton->setObjectName(QStringLiteral("dateOfBirth"));
    m_dateButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_dateButton->setFlat(true);
    m_dateButton->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
    connect(m_dateButton, &QPushButton::clicked, this, &ProfileFormFields::openDatePicker);
    rowsLayout->addWidget(labelledRow(QStringLiteral("Date of Birth"), m_dateButton, rows));

    rows->setMaximumWidth(820);
    layout->addWidget(rows, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

int ProfileFormFields::gender() const
{
    return m_gender->currentData().toInt();
}

// A number without an entry, such as 0, leaves the selection as it was. An actual change emits
// edited through the box's signal; setting the gender already selected emits nothing.
void ProfileFormFields::setGender(int gender)
{
    const int index = m_gender->findData(gender);
    if (index >= 0)
        m_gender->setCurrentIndex(index);
}

// The one place that changes the date, so the field and the button text stay in step: 17 May 1990
// shows as "1990-05-17", no date as an empty button. Unlike setGender, it emits edited even when
// the value is the same, so a slot on edited must not call it unconditionally.
void ProfileFormFields::setDateOfBirth(std::optional<QDateTime> dateOfBirth)
{
    m_dateOfBirth = std::move(dateOfBirth);
    m_dateButton->setText(dateText(m_dateOfBirth));
    emit edited();
}

// Neither crops nor scales: a round picture has to be made with circularPixmap beforehand.
void ProfileFormFields::setPicture(const QPixmap &picture)
{
    m_picture->setPixmap(picture);
}

void ProfileFormFields::openDatePicker()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("dateOfBirthPicker"));
    // A new dialog is built for each opening, so it has to delete itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Date of Birth"));
    auto *layout = new QVBoxLayout(dialog);
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("dateOfBirthCalendar"));
    const QDate today = QDate::currentDate();
    calendar->setDateRange(QDate(1900, 1, 1), today);
    calendar->setSelectedDate(today);
    layout->addWidget(calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QPointer<ProfileFormFields> self(this);
    // Runs while the dialog is closing; its deletion is deferred to the event loop, so `calendar`
    // can still be read here. Escape and the window's close button end up as a rejection, just
    // like Cancel.
    connect(dialog, &QDialog::finished, this, [self, calendar](int result) {
        if (!self)
            return;
        if (result == QDialog::Accepted)
            self->setDateOfBirth(QDateTime(calendar->selectedDate(), QTime(0, 0)));
        else
            self->setDateOfBirth(std::nullopt);
    });
    // Returns at once instead of blocking; the outcome arrives through the finished handler above.
    dialog->open();
}

// Turns a left-button release on the tile or one of its labels into a single pictureTapped.
// Returning true stops the event there; otherwise a release on a label could travel up to the
// tile, whose filter would emit a second time.
bool ProfileFormFields::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            emit pictureTapped();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

ProfilePage::ProfilePage(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("titleBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#titleBar { background: %1; } #titleBar QLabel { color: white; }")
                           .arg(getPrimaryColor().name()));
    bar->setFixedHeight(56);
    m_bar = new QHBoxLayout(bar);
    m_bar->setContentsMargins(12, 0, 12, 0);
    m_backButton = new QPushButton(bar);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_backButton->setFlat(true);
    // Stays hidden until setBackAction supplies something to run.
    m_backButton->hide();
    // Reads m_onBack at the time of the click, so the action can be replaced later without
    // connecting again.
    connect(m_backButton, &QPushButton::clicked, this, [this] {
        if (m_onBack)
            m_onBack();
    });
    m_bar->addWidget(m_backButton);
    auto *titleLabel = new QLabel(title, bar);
    titleLabel->setObjectName(QStringLiteral("title"));
    QFont titleFont = titleLabel->font();
    titleFont = scaledFont(titleFont, 1.3);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    // The title takes the spare width, which pushes the save button to the far end of the bar.
    m_bar->addWidget(titleLabel, 1);
    m_saveButton = new QPushButton(QStringLiteral("Save Profile"), bar);
    m_saveButton->setObjectName(QStringLiteral("saveProfileButton"));
    m_saveButton->setFlat(true);
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setStyleSheet(QStringLiteral("QPushButton { color: white; font-weight: bold; padding: 6px 12px; }"));
    connect(m_saveButton, &QPushButton::clicked, this, &ProfilePage::saveRequested);
    m_bar->addWidget(m_saveButton);
    layout->addWidget(bar);

    m_pages = new QStackedWidget(this);
    m_formPage = new QScrollArea(m_pages);
    // Lets the form grow to the width of the area; otherwise it would keep its own size. The
    // member is a plain QWidget pointer, so its uses as a scroll area need the cast, which holds
    // because it is created as one just above.
    static_cast<QScrollArea *>(m_formPage)->setWidgetResizable(true);
    static_cast<QScrollArea *>(m_formPage)->setFrameShape(QFrame::NoFrame);
    m_blankPage = new QWidget(m_pages);
    m_blankPage->setObjectName(QStringLiteral("blankPage"));
    m_savingPage = new QWidget(m_pages);
    m_savingPage->setObjectName(QStringLiteral("savingPage"));
    auto *savingLayout = new QVBoxLayout(m_savingPage);
    savingLayout->addStretch();
    savingLayout->addWidget(new BusyIndicator(40, QColor(), m_savingPage), 0, Qt::AlignHCenter);
    savingLayout->addSpacing(16);
    auto *savingText = new QLabel(QStringLiteral("Saving Profile ..."), m_savingPage);
    savingText->setObjectName(QStringLiteral("savingText"));
    savingLayout->addWidget(savingText, 0, Qt::AlignHCenter);
    savingLayout->addStretch();
    // The first page added becomes the current one, so the form area shows until a flag is set.
    m_pages->addWidget(m_formPage);
    m_pages->addWidget(m_blankPage);
    m_pages->addWidget(m_savingPage);
    layout->addWidget(m_pages, 1);
}

// The scroll area takes ownership, and setting another form deletes the one before, so pointers to
// the old form or its fields must not be kept.
void ProfilePage::setForm(QWidget *form)
{
    static_cast<QScrollArea *>(m_formPage)->setWidget(form);
}

// During a save only the flag changes visibly later: the saving page stays up, and the blank page
// appears once saving ends.
void ProfilePage::showBlank(bool blank)
{
    m_blank = blank;
    showCurrent();
}

// Leaves the blank flag alone, so ending a save returns to whichever page was due before it.
void ProfilePage::setSaving(bool saving)
{
    m_saving = saving;
    m_saveButton->setText(saving ? QStringLiteral("Saving") : QStringLiteral("Save Profile"));
    showCurrent();
}

void ProfilePage::setBackAction(std::function<void()> onBack)
{
    m_onBack = std::move(onBack);
    // An empty function hides the arrow again.
    m_backButton->setVisible(static_cast<bool>(m_onBack));
}

// Both flag setters end here, so they can be called in any order. Saving outranks blank: with both
// set the saving page shows, and after setSaving(false) the blank page does.
void ProfilePage::showCurrent()
{
    if (m_saving)
        m_pages->setCurrentWidget(m_savingPage);
    else if (m_blank)
        m_pages->setCurrentWidget(m_blankPage);
    else
        m_pages->setCurrentWidget(m_formPage);
}

} // namespace pos
