/*
 * Runs the form that creates or updates a staff member, with one base class for both cases and two
 * small subclasses that choose the request. The constructor builds the fields and starts a live
 * query whose answers fill the role box. The save button leads to _validateUserAndCreate, which
 * checks each field's rule, then to save, which checks the fields against each other, uploads a
 * new picture, assembles the StaffModel and hands it to the subclass's send. m_busy spans that
 * path and keeps a second save from starting. The coroutines hold a QPointer to the form, since it
 * may be closed while they wait.
 */
#include "screen/staff/staff_form_screens.h"

#include "model/staff_role.h"
#include "platform/live_query.h"
#include "platform/platform_helpers.h"
#include "util/api/business_api.h"
#include "util/clock.h"
#include "util/input_formatters.h"
#include "util/input_validators/staff_input_validator.h"
#include "util/toast.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/form_save.h"
#include "widget/controls/image_picking.h"
#include "widget/controls/named_choice.h"
#include "widget/controls/page_top_bar.h"
#include "widget/party_form/party_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "model/json.h"

Q_LOGGING_CATEGORY(lcStaffForm, "pos.staff.form")

namespace pos {

namespace {

// Applies to first and last name separately, so two full fields join into a name of 30 + 1 + 30 =
// 61 characters.
constexpr int kNameLength = 30;

} // namespace

// `edited` decides the mode for the form's whole life: a value means update, none means create.
// `services` is kept as a pointer and must outlive the form.
StaffFormScreen::StaffFormScreen(StoreModel store, std::optional<StaffModel> edited, const ScreenContext &services,
                                 QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_edited(std::move(edited))
    , m_services(&services)
{
    const bool editing = m_edited.has_value();
    setObjectName(editing ? QStringLiteral("EditStaffScreen") : QStringLiteral("AddStaffScreen"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. In
    // the selectors below, "--" is Qt's spelling of "::" in a class name.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("pos--AddStaffScreen, pos--EditStaffScreen { background: #F5F5F5; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        new PageTopBar(editing ? QStringLiteral("Update Staff Information") : QStringLiteral("Create Staff"), this));

    m_photoCard = new PhotoCard(editing, this);
    if (editing)
        m_photoCard->setStoredAddress(m_edited->image.value_or(QString()));
    // The returned task is dropped here; the pick carries on by itself, which is why pickPhoto
    // guards against the form being gone.
    connect(m_photoCard, &PhotoCard::pickRequested, this, [this] { pickPhoto(); });

    QFrame *card = elevatedContainer(this, QStringLiteral("basicInfoCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(10);
    const auto pair = [column](QWidget *left, QWidget *right) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(left, 1, Qt::AlignTop);
        row->addWidget(right, 1, Qt::AlignTop);
        column->addLayout(row);
    };
    FormTextField *first = addField("firstName", QStringLiteral("First Name"), card);
    first->setRule(&StaffInputValidator::firstNameValidator);
    first->setLimit(kNameLength, true);
    FormTextField *last = addField("lastName", QStringLiteral("Last Name"), card);
    last->setRule(&StaffInputValidator::lastNameValidator);
    last->setLimit(kNameLength, true);
    pair(first, last);
    FormTextField *phone = addField("phone", QStringLiteral("Phone Number"), card);
    phone->setRule(&StaffInputValidator::phoneNumberValidator);
    phone->setLimit(20, false);
    phone->setFormatters({std::make_shared<MobileNumberFormatter>()});
    FormTextField *email = addField("email", QStringLiteral("Email"), card);
    email->setRule(&StaffInputValidator::emailValidator);
    pair(phone, email);
    // The rule sees one field at a time, so it cannot tell whether the two PINs agree; save
    // compares them.
    const auto pinField = [this, card](const char *name, const QString &label) {
        FormTextField *pin = addField(name, label, card);
        pin->setRule(&StaffInputValidator::passwordPinValidator);
        pin->setLimit(4, true);
        pin->setFormatters({std::make_shared<AllowFilterFormatter>(QRegularExpression(QStringLiteral("[0-9]")))});
        // The PIN is never shown.
        pin->edit()->setEchoMode(QLineEdit::Password);
        return pin;
    };
    pair(pinField("password", QStringLiteral("Pin-Password")),
         pinField("retypePassword", QStringLiteral("Retype Pin-Password")));

    auto *lastRow = new QHBoxLayout;
    lastRow->setSpacing(12);
    m_roleSelector = new QWidget(card);
    m_roleSelector->setObjectName(QStringLiteral("roleSelector"));
    auto *roleColumn = new QVBoxLayout(m_roleSelector);
    roleColumn->setContentsMargins(0, 0, 0, 0);
    m_roleBox = new QComboBox;
    m_roleBox->setObjectName(QStringLiteral("roleBox"));
    auto *roleDropDown = new DropDownWidget(m_roleBox, {}, std::nullopt, false, 44, m_roleSelector);
    roleDropDown->setObjectName(QStringLiteral("roleDropDown"));
    roleColumn->addWidget(roleDropDown);
    m_noRoles = new QLabel(QStringLiteral("No Staff Roles Found."), m_roleSelector);
    m_noRoles->setObjectName(QStringLiteral("noStaffRoles"));
    roleColumn->addWidget(m_noRoles);
    // Nothing before the first answer.
    roleDropDown->hide();
    m_noRoles->hide();
    // `activated` reports the user's choices only, so refilling the box from showRoles cannot
    // change m_role. An entry without an id leaves the role as it was.
    connect(m_roleBox, &QComboBox::activated, this, [this](int index) {
        const QString id = m_roleBox->itemData(index).toString();
        if (!id.isEmpty())
            m_role = id;
    });
    lastRow->addWidget(m_roleSelector, 1, Qt::AlignVCenter);
    m_save = new FormSaveButton(QStringLiteral("saveStaff"),
                                editing ? QStringLiteral("Update Staff") : QStringLiteral("Create Staff"),
                                editing ? QStringLiteral("Updating...") : QStringLiteral("Creating..."), card);
    connect(m_save, &QPushButton::clicked, this, [this] { _validateUserAndCreate(); });
    lastRow->addWidget(m_save, 1, Qt::AlignVCenter);
    column->addSpacing(8);
    column->addLayout(lastRow);

    if (editing) {
        // Filled once, from the record; the PIN is typed anew.
        first->setText(m_edited->firstName);
        last->setText(m_edited->lastName);
        phone->setText(m_edited->phone.value_or(QString()));
        email->setText(m_edited->email);
        // Set before the query starts, so the first answer can already select the record's role.
        m_role = m_edited->role;
    }

    // A zero-height stand-in where the party forms have their bank card.
    auto *noBank = new QWidget(this);
    noBank->setFixedHeight(0);
    auto *page = new PartyFormPage(m_photoCard, noBank, card, nullptr, this);
    layout->addWidget(page, 1);

    DocumentQuery roles(QStringLiteral("StaffRole"));
    roles.where(QStringLiteral("deleted"), FieldOperator::equal, Json(false)).orderedBy(QStringLiteral("name"));
    // Without a listener m_roles stays null and the role area stays blank. A new member then has
    // no role, and save stops at its role message.
    if (m_services->queryListener) {
        m_roles = new LiveQuery(m_services->queryListener, std::move(roles), this, this);
        connect(m_roles, &LiveQuery::resultChanged, this, &StaffFormScreen::showRoles);
    }
}

// Registers the field in m_fields, which puts it under validation and lets field() find it by
// `name`.
FormTextField *StaffFormScreen::addField(const char *name, const QString &label, QWidget *card)
{
    auto *field = new FormTextField(QString::fromLatin1(name), label, card);
    m_fields.append(field);
    return field;
}

// Returns null for an unknown name. save dereferences the result directly, so the names used there
// must match those given to addField.
FormTextField *StaffFormScreen::field(const QString &name) const
{
    for (FormTextField *field : m_fields) {
        if (field->objectName() == name)
            return field;
    }
    return nullptr;
}

bool StaffFormScreen::rolesLoaded() const
{
    return m_roles && m_roles->hasResult();
}

// Runs on each new answer, not just the first, so the box and the "no roles" label may swap while
// the form is open. m_roles is set whenever this is called, as its own signal is the caller.
void StaffFormScreen::showRoles()
{
    const QList<QPair<QString, QString>> entries =
        namedEntries<StaffRoleModel>(m_roles->documents(), lcStaffForm(), "Staff role");
    auto *dropDown = m_roleSelector->findChild<DropDownWidget *>(QStringLiteral("roleDropDown"));
    dropDown->setVisible(!entries.isEmpty());
    m_noRoles->setVisible(entries.isEmpty());
    // A role no longer offered shows the hint, and stays the record's role until another is picked.
    showNamedChoice(m_roleBox, entries, m_role, QStringLiteral("Select Staff Role"),
                    QStringLiteral("No Staff Roles Found."));
}

// Flag and button change together: the flag stops a second save, the button shows the running one.
void StaffFormScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_save->setBusy(busy);
}

qint64 StaffFormScreen::now() const
{
    return m_services->nowMs ? m_services->nowMs() : Clock::nowMs();
}

// The result is optional twice. An empty outer value changes nothing; an outer value holding an
// empty one clears m_photo, after which save falls back to the stored picture when editing and to
// none when creating.
QCoro::Task<void> StaffFormScreen::pickPhoto()
{
    QPointer<StaffFormScreen> self(this);
    std::optional<std::optional<ImageFile>> outcome = co_await pickImageOver(m_services, this);
    if (!self || !outcome)
        co_return;
    // Whatever the picker returns is the picture: a cancelled pick leaves none.
    m_photo = std::move(*outcome);
    m_photoCard->setPicked(m_photo);
}

QCoro::Task<void> StaffFormScreen::_validateUserAndCreate()
{
    // A press while a save runs sends nothing.
    if (m_busy)
        co_return;
    bool valid = true;
    for (FormTextField *field : m_fields)
        valid = field->validate() && valid;
    if (!valid)
        co_return;
    co_await save();
}

// Either ends in setBusy(false) at the bottom, after a failed check or a caught error, or passes
// the busy state on to finishFormSave. The paths where the form has vanished touch no member.
QCoro::Task<void> StaffFormScreen::save()
{
    if (m_busy)
        co_return;
    QPointer<StaffFormScreen> self(this);
    setBusy(true);
    try {
        if (field(QStringLiteral("password"))->text() != field(QStringLiteral("retypePassword"))->text()) {
            toast(QStringLiteral("Passwords doesn't match !"));
        } else if (m_role.isEmpty()) {
            toast(QStringLiteral("Please select your staff's role !"));
        } else {
            // A newly picked photo comes first, then the record's stored address, otherwise the
            // value stays empty.
            std::optional<QString> image;
            if (m_photo) {
                image = co_await uploadPickedPicture(m_services, *m_photo);
                // The form may have been closed during the upload. Everything below reads its
                // members, so the record is not sent in that case.
                if (!self)
                    co_return;
            } else if (m_edited) {
                image = m_edited->image;
            }
            // Without a picture the member has none: never the store's picture.
            StaffModel staff;
            if (m_edited) {
                // The update request needs the existing id; a new member is sent without one being
                // set here.
                staff.id = m_edited->id;
                // The stored creation stays: an update is no new member.
                staff.createdOn = m_edited->createdOn;
                staff.createdBy = m_edited->createdBy;
            } else {
                staff.createdOn = now();
            }
            staff.firstName = field(QStringLiteral("firstName"))->text();
            staff.lastName = field(QStringLiteral("lastName"))->text();
            // The full name is derived on each save: "Ana" and "Silva" give "Ana Silva".
            staff.name = staff.firstName + QLatin1Char(' ') + staff.lastName;
            staff.email = field(QStringLiteral("email"))->text();
            staff.phone = field(QStringLiteral("phone"))->text();
            staff.role = m_role;
            staff.password = field(QStringLiteral("password"))->text();
            staff.store = m_store.id;
            staff.image = image;
            staff.serverTimestamp = now();
            staff.updatedOn = now();
            // Named first: GCC 12 mishandles temporaries inside a co_await's operands.
            QCoro::Task<ApiResponse> request = send(std::move(staff));
            // This text and the callback below are locals of the coroutine, so they stay alive for
            // as long as finishFormSave is awaited.
            const QString savedMessage = savedText();
            // Holds the guarded pointer instead of `this`, so a call that comes after the form is
            // closed does nothing.
            const std::function<void(bool)> busy = [self](bool on) {
                if (self)
                    self->setBusy(on);
            };
            co_await finishFormSave(this, std::move(request), savedMessage, busy);
            co_return;
        }
    } catch (const std::exception &error) {
        // The exception may arrive after a wait that the form did not survive; then there is
        // nothing left to report on.
        if (!self)
            co_return;
        handleError(error);
    }
    // Reached after differing PINs, a missing role or a caught error, so that the user can correct
    // the form and press again.
    if (self)
        setBusy(false);
}

// Passing no record is what puts the base form into create mode.
AddStaffScreen::AddStaffScreen(StoreModel store, const ScreenContext &services, QWidget *parent)
    : StaffFormScreen(std::move(store), std::nullopt, services, parent)
{
}

QCoro::Task<ApiResponse> AddStaffScreen::send(StaffModel staff)
{
    return api::postStaff(staff);
}

// The record handed on becomes m_edited, which fills the fields and later supplies the id, the
// creation data and the fallback picture.
EditStaffScreen::EditStaffScreen(StoreModel store, StaffModel staff, const ScreenContext &services, QWidget *parent)
    : StaffFormScreen(std::move(store), std::move(staff), services, parent)
{
}

// Relies on save having copied the id of the edited record into `staff`.
QCoro::Task<ApiResponse> EditStaffScreen::send(StaffModel staff)
{
    return api::putStaff(staff);
}

} // namespace pos
