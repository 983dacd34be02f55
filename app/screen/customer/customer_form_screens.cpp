/*
 * Runs the form that creates a customer and the one that edits a customer. The shared class builds
 * the cards, fills them from a record when there is one, and keeps the account type and the two
 * document lists as state from which the widgets are redrawn. A save passes through
 * _validateUserAndCreate(), which checks the form and stores the values in m_sending; submit()
 * then hands them to the save() of the concrete screen, which uploads the pictures before it sends
 * the record. The coroutines hold a QPointer to the screen, because it can be closed while they
 * wait.
 */
#include "screen/customer/customer_form_screens.h"

#include "bloc/cart_bloc.h"
#include "model/json.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "util/api/customer_api.h"
#include "util/customer_input_validator.h"
#include "util/toast.h"
#include "widget/black_list_user_switchtile/black_list_user_switchtile.h"
#include "widget/controls/fixed_size_network_image.h"
#include "widget/controls/image_picking.h"
#include "widget/controls/page_top_bar.h"
#include "widget/controls/picture_viewer.h"
#include "widget/controls/suggestion_field.h"
#include "widget/network_image.h"
#include "widget/party_form/party_form.h"
#include "widget/tiles/flow_layout.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace pos {

namespace {

constexpr int kThumbnail = 100;

// A 100 by 100 thumbnail with a round dark close mark at its top right.
QWidget *documentThumbnail(QWidget *picture, QWidget *parent, const std::function<void()> &remove)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("documentThumbnail"));
    box->setFixedSize(kThumbnail, kThumbnail);
    // The box takes over the picture, so deleting the box removes both. This comes before the
    // close mark is created, because later children lie on top; the other way round the picture
    // would cover the mark and take its clicks.
    picture->setParent(box);
    picture->setGeometry(0, 0, kThumbnail, kThumbnail);
    auto *close = new QToolButton(box);
    close->setObjectName(QStringLiteral("removeDocument"));
    close->setText(QStringLiteral("✕"));
    close->setFixedSize(22, 22);
    close->setStyleSheet(QStringLiteral("QToolButton { background: #424242; color: white; border-radius: 11px;"
                                        " font-size: 11px; }"));
    // The mark is 22 pixels wide and starts at 76, so it ends at 98, two pixels short of the right
    // edge, matching the two pixels above it.
    close->move(kThumbnail - 24, 2);
    QObject::connect(close, &QToolButton::clicked, box, remove);
    return box;
}

// A button drawn as the picture it opens full screen.
class TappablePicture : public QPushButton
{
public:
    TappablePicture(std::function<void()> open, QWidget *parent)
        : QPushButton(parent)
    {
        setObjectName(QStringLiteral("documentPicture"));
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setIconSize(QSize(kThumbnail, kThumbnail));
        setStyleSheet(QStringLiteral("QPushButton { border: none; background: #EEEEEE; }"));
        // The button itself is the context of the connection, so open is not called once the
        // button is gone.
        connect(this, &QPushButton::clicked, this, std::move(open));
    }
};

} // namespace

// The base class reads customer for the title and the edit flag before m_customer takes it by
// move. Bases are initialised before members, so this order is certain.
CustomerFormScreen::CustomerFormScreen(StoreModel store, std::optional<CustomerModel> customer,
                                       const QString &firstName, const ScreenContext &services, QWidget *parent)
    : PartyFormScreen(std::move(store), services, customer.has_value(),
                      customer ? QStringLiteral("Update Customer Information") : QStringLiteral("Create Customer"),
                      parent)
    , m_customer(std::move(customer))
{
    // The order of the steps in this body matters: the fields have to exist before they are
    // filled, and followAccountType() and showDocuments() use widgets that these two calls create.
    _buildImageCard();
    QWidget *basic = _buildBasicInfoCard();

    if (m_customer) {
        // Filled once, from the record as the caller last read it.
        const CustomerFormValues fill = CustomerFormValues::of(*m_customer);
        fillFields(fill);
        field(QStringLiteral("firstName"))->setText(fill.firstName);
        field(QStringLiteral("lastName"))->setText(fill.lastName);
        field(QStringLiteral("dateOfBirth"))->setText(fill.dateOfBirth);
        bankCard()->setOn(openingBankSwitch(*m_customer));
        m_storedDocuments = m_customer->supportingDocuments;
        photoCard()->setStoredAddress(m_customer->image.value_or(QString()));
        m_accountType = fill.accountType;
    } else {
        field(QStringLiteral("firstName"))->setText(firstName);
    }
    // Needed for both branches: it brings the toggle and the fields in line with m_accountType,
    // whether that was read from the record or still has its starting value.
    followAccountType();
    showDocuments();
    placeCards(basic);
}

std::optional<BankAccountModel> CustomerFormScreen::storedBankAccount() const
{
    return m_customer ? m_customer->bankAccount : std::nullopt;
}

void CustomerFormScreen::_buildImageCard()
{
    PhotoCard *card = photoCard();
    QVBoxLayout *column = card->column();
    auto *heading = new QLabel(QStringLiteral("Additional Supporting Documents (Optional)"), card);
    heading->setObjectName(QStringLiteral("documentsHeading"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; color: #424242;"));
    heading->setWordWrap(true);
    column->addSpacing(10);
    column->addWidget(heading);
    m_documentsRow = new QWidget(card);
    m_documentsRow->setObjectName(QStringLiteral("documents"));
    // The layout installs itself on m_documentsRow. showDocuments() gets it back with a
    // static_cast, so another layout type here would make that cast invalid.
    new FlowLayout(m_documentsRow, 8, 8);
    column->addWidget(m_documentsRow);
    m_addDocument = new QPushButton(QStringLiteral("Add Document (Image)"), card);
    m_addDocument->setObjectName(QStringLiteral("addDocument"));
    m_addDocument->setCursor(Qt::PointingHandCursor);
    m_addDocument->setMinimumHeight(34);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // anyone awaiting it.
    connect(m_addDocument, &QPushButton::clicked, this, [this] { pickDocument(); });
    column->addWidget(m_addDocument, 0, Qt::AlignCenter);
}

QWidget *CustomerFormScreen::accountTypeToggle(QWidget *parent)
{
    auto *toggle = new QWidget(parent);
    toggle->setObjectName(QStringLiteral("accountTypeToggle"));
    auto *row = new QHBoxLayout(toggle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // A button group is exclusive by default, so checking one segment unchecks the other.
    auto *group = new QButtonGroup(toggle);
    const QString style =
        QStringLiteral("QPushButton { border: 1px solid %1; padding: 6px 18px; color: %1; background: white; }"
                       " QPushButton:checked { background: %1; color: white; }");
    m_limited = new QPushButton(QStringLiteral("Limited Access"), toggle);
    m_limited->setObjectName(QStringLiteral("limitedAccess"));
    m_full = new QPushButton(QStringLiteral("Full Access"), toggle);
    m_full->setObjectName(QStringLiteral("fullAccess"));
    for (QPushButton *segment : {m_limited, m_full}) {
        segment->setCheckable(true);
        segment->setCursor(Qt::PointingHandCursor);
        segment->setStyleSheet(style.arg(getPrimaryColor().name()));
        group->addButton(segment);
        row->addWidget(segment);
    }
    row->addStretch(1);
    // Connected to clicked and not to toggled, so the setChecked() calls in followAccountType() do
    // not come back here as another change of type.
    connect(m_limited, &QPushButton::clicked, this, [this] {
        qDebug().noquote() << "switched to: 0";
        setAccountType(CustomerAccountType::BASIC);
    });
    connect(m_full, &QPushButton::clicked, this, [this] {
        qDebug().noquote() << "switched to: 1";
        setAccountType(CustomerAccountType::PREMIUM);
    });
    return toggle;
}

void CustomerFormScreen::setAccountType(CustomerAccountType type)
{
    m_accountType = type;
    followAccountType();
    if (type != CustomerAccountType::BASIC)
        return;
    // Once the fields it disables have taken the new type, their messages go.
    QPointer<CustomerFormScreen> self(this);
    // The checks are run again instead of wiping messages one by one: rules that apply only under
    // Full Access now drop out. Rules for both types, such as those for the names, are checked
    // again too. The photo mark has no such rule and is reset directly.
    QTimer::singleShot(kLimitedAccessCheckDelayMs, this, [self] {
        if (!self)
            return;
        self->_validateBasicInfo();
        self->_validateBankInfo();
        self->photoCard()->setMissing(false);
    });
}

// Carries m_accountType to the widgets and can be called repeatedly. Any type other than PREMIUM
// counts as limited.
void CustomerFormScreen::followAccountType()
{
    const bool full = m_accountType == CustomerAccountType::PREMIUM;
    m_limited->setChecked(!full);
    m_full->setChecked(full);
    // The post code is missing from this list because _buildBasicInfoCard() disables it under both
    // types. The names, phone and email are missing because they stay open under both.
    for (const char *name : {"dateOfBirth", "address", "addressLineTwo", "townOrCity", "company", "vat"})
        field(QString::fromLatin1(name))->edit()->setEnabled(full);
    addressLookup()->field()->setEnabled(full);
    bankCard()->setEditable(full);
}

QWidget *CustomerFormScreen::_buildBasicInfoCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *card = basicCard(column);
    column->addWidget(accountTypeToggle(card));

    // The closure looks at m_accountType each time it is asked, so a switch of type changes which
    // rules count without rebuilding the fields.
    const auto premium = [this] { return m_accountType == CustomerAccountType::PREMIUM; };
    // A Full Access field's rule applies under Full Access only.
    const auto make = [&](const char *name, const QString &label, FormTextField::Rule rule, bool fullAccessRule) {
        FormTextField *field = addField(name, label, std::move(rule), card);
        if (fullAccessRule)
            field->setApplies(premium);
        return field;
    };

    FormTextField *first =
        make("firstName", QStringLiteral("First Name"), CustomerInputValidator::firstNameValidator, false);
    first->setLimit(CustomerInputValidator::kMaximumNameLength, true);
    FormTextField *last =
        make("lastName", QStringLiteral("Last Name"), CustomerInputValidator::lastNameValidator, false);
    last->setLimit(CustomerInputValidator::kMaximumNameLength, true);
    addPair(column, first, last);

    FormTextField *phone =
        make("phone", QStringLiteral("Phone Number"), CustomerInputValidator::phoneNumberValidator, false);
    phone->setLimit(20, false);
    phone->setFormatters({std::make_shared<MobileNumberFormatter>()});
    FormTextField *dob =
        make("dateOfBirth", QStringLiteral("Date Of Birth"), CustomerInputValidator::dobValidator, true);
    dob->edit()->setPlaceholderText(QStringLiteral("DD/MM/YYYY"));
    dob->setFormatters({std::make_shared<DateInputFormatterDDMMYYYY>()});
    addPair(column, phone, dob);

    column->addWidget(make("email", QStringLiteral("Email"), CustomerInputValidator::emailValidator, false));
    addAddressLookup(column, card);
    column->addWidget(
        make("address", QStringLiteral("Address Line 1"), CustomerInputValidator::address1Validator, true));
    column->addWidget(make("addressLineTwo", QStringLiteral("Address Line 2"), {}, false));
    column->addWidget(make("townOrCity", QStringLiteral("Town/City"), CustomerInputValidator::townCityValidator, true));
    FormTextField *postCode = make("postalCode", QStringLiteral("Post Code"), {}, false);
    // Disabled under both account types and given no rule, so an empty post code does not hold up
    // a save.
    postCode->edit()->setEnabled(false);
    column->addWidget(postCode);

    FormTextField *company = make("company", QStringLiteral("Company Name (Optional)"), {}, false);
    company->setLimit(30, false);
    FormTextField *vat = make("vat", QStringLiteral("VAT (Optional)"), {}, false);
    vat->setLimit(30, false);
    addPair(column, company, vat);
    addSaveButton(column, card, QStringLiteral("saveCustomer"));
    return card;
}

void CustomerFormScreen::showDocuments()
{
    auto *flow = static_cast<FlowLayout *>(m_documentsRow->layout());
    // The layout is emptied and filled anew on each call. takeAt() hands over the layout item,
    // which has to be deleted here. The widget goes through deleteLater(), because this can run
    // inside the click of the very close mark being removed.
    while (QLayoutItem *item = flow->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    QPointer<CustomerFormScreen> self(this);
    // The closures remember i as a position in m_documents. That holds because each change to the
    // list ends in showDocuments(), which makes new closures: remove the first of three and the
    // former second is redrawn with i = 0.
    for (int i = 0; i < m_documents.size(); ++i) {
        // A copy, so the viewer opens the picture that was drawn here and not whatever has this
        // position later.
        const ImageFile file = m_documents.at(i);
        auto *picture = new TappablePicture(
            [self, file] {
                if (self)
                    PictureViewer::openBytes(file.bytes, self);
            },
            m_documentsRow);
        const QPixmap preview = pickedPicturePreview(file, QSize(kThumbnail, kThumbnail));
        // A file that is no picture shows the application's placeholder.
        picture->setIcon(preview.isNull() ? FixedSizeNetworkImage::placeholderPicture() : preview);
        flow->addWidget(documentThumbnail(picture, m_documentsRow, [self, i] {
            if (self)
                self->removeImage(i);
        }));
    }
    // Stored documents follow the newly picked ones and count from 0 again. Their positions refer
    // to m_storedDocuments, so their close marks call removeStoredDocument() and not
    // removeImage().
    for (int i = 0; i < m_storedDocuments.size(); ++i) {
        const QString address = m_storedDocuments.at(i);
        auto *picture = new NetworkImage(address, QSize(kThumbnail, kThumbnail), m_documentsRow);
        picture->setObjectName(QStringLiteral("storedDocument"));
        picture->setFit(NetworkImage::Fit::cover);
        picture->setCursor(Qt::PointingHandCursor);
        // A button laid over the whole picture as its child takes the click that opens the viewer.
        auto *tap = new TappablePicture(
            [self, address] {
                if (self)
                    PictureViewer::open(address, self);
            },
            picture);
        // Replaces the grey background set in the constructor, which would hide the picture
        // underneath.
        tap->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        tap->setGeometry(0, 0, kThumbnail, kThumbnail);
        flow->addWidget(documentThumbnail(picture, m_documentsRow, [self, i] {
            if (self)
                self->removeStoredDocument(i);
        }));
    }
    // With both lists empty the row is hidden, so it leaves no gap above the add button.
    m_documentsRow->setVisible(!m_documents.isEmpty() || !m_storedDocuments.isEmpty());
}

void CustomerFormScreen::removeImage(int index)
{
    if (index < 0 || index >= m_documents.size())
        return;
    m_documents.removeAt(index);
    showDocuments();
}

void CustomerFormScreen::removeStoredDocument(int index)
{
    // Only the screen's copy: the caller's record keeps it until a save goes through.
    if (index < 0 || index >= m_storedDocuments.size())
        return;
    m_storedDocuments.removeAt(index);
    showDocuments();
}

QCoro::Task<void> CustomerFormScreen::pickDocument()
{
    QPointer<CustomerFormScreen> self(this);
    std::optional<std::optional<ImageFile>> outcome = co_await pickImageOver(m_services, this);
    // Both levels of the optional have to hold a value. If either is empty, the list stays as it
    // was.
    if (!self || !outcome || !outcome->has_value())
        co_return;
    // Files count as the same when their paths are equal; their contents are not compared. Picking
    // a, then b, then a again leaves b, a.
    const ImageFile file = **outcome;
    // One file is never listed twice: picked again, it moves to the end.
    m_documents.removeIf([&](const ImageFile &listed) { return listed.path == file.path; });
    m_documents.append(file);
    showDocuments();
}

bool CustomerFormScreen::_validateBasicInfo()
{
    return validateFields();
}

bool CustomerFormScreen::_validateBankInfo()
{
    return bankCard()->validate();
}

// Collects the texts as they stand, without checking them. readFields() reads the shared part of
// the form; the names, the birth date and the account type are added here.
CustomerFormValues CustomerFormScreen::values() const
{
    CustomerFormValues values;
    readFields(values);
    values.accountType = m_accountType;
    values.firstName = field(QStringLiteral("firstName"))->text();
    values.lastName = field(QStringLiteral("lastName"))->text();
    values.dateOfBirth = field(QStringLiteral("dateOfBirth"))->text();
    return values;
}

QCoro::Task<void> CustomerFormScreen::_validateUserAndCreate()
{
    // While a save runs a press does nothing.
    if (isBusy())
        co_return;
    // Each later check stands to the left of "&& passed", so it runs even after an earlier one has
    // failed and its messages appear in the same press. With the operands swapped, the first
    // failure would hide the others.
    bool passed = _validateBasicInfo();
    // A photo is demanded only from a new customer with Full Access. In the edit form the cast
    // gives null and the test is skipped.
    if (auto *create = qobject_cast<CreateCustomerScreen *>(this);
        create && m_accountType == CustomerAccountType::PREMIUM)
        passed = create->_validateImage() && passed;
    // Bank details are checked only while their switch is on.
    if (bankCard()->isOn())
        passed = _validateBankInfo() && passed;
    if (!passed)
        co_return;
    // Read before the fields are cleared below. What is sent is fixed from here on, so typing
    // during the save does not reach it.
    CustomerFormValues typed = values();
    const CustomerFormValues sent = typed.forAccountType();
    if (m_accountType == CustomerAccountType::BASIC) {
        // The form shows what goes.
        for (const char *name : {"dateOfBirth", "address", "addressLineTwo", "townOrCity", "postalCode"})
            field(QString::fromLatin1(name))->setText(QString());
        bankCard()->fill({}, {}, {});
    }
    // Kept for submit(): a closure with copies in an awaited call is destroyed twice by this compiler.
    m_sending = sent;
    co_await runSave();
}

// Calls the save() of the concrete screen, which takes the values by value and so works on its own
// copy.
QCoro::Task<void> CustomerFormScreen::submit()
{
    return save(m_sending);
}

QCoro::Task<QStringList> CustomerFormScreen::uploadDocuments(QStringList stored)
{
    QPointer<CustomerFormScreen> self(this);
    // The loop works on copies of the list and of the context pointer, so it does not read the
    // screen's members between uploads.
    const QList<ImageFile> documents = m_documents;
    const ScreenContext *services = m_services;
    for (const ImageFile &document : documents) {
        // One upload at a time, so the order is kept: two stored addresses and one picked file
        // give three addresses with the new one last.
        stored.append(co_await uploadPickedPicture(services, document));
        // The list may be incomplete at this point. Both callers test their own pointer to the
        // screen right after the call and send nothing when it is gone.
        if (!self)
            co_return stored;
    }
    co_return stored;
}

CreateCustomerScreen::CreateCustomerScreen(StoreModel store, const QString &firstName, const ScreenContext &services,
                                           QWidget *parent)
    : CustomerFormScreen(std::move(store), std::nullopt, firstName, services, parent)
{
    setObjectName(QStringLiteral("CreateCustomerScreen"));
}

bool CreateCustomerScreen::isPhotoMissing() const
{
    return photoCard()->isMissing();
}

// The only condition is that m_photo is set. The mark put on the card here is taken off again by a
// switch to Limited Access in setAccountType().
bool CreateCustomerScreen::_validateImage()
{
    if (m_photo)
        return true;
    photoCard()->setMissing(true);
    return false;
}

QCoro::Task<void> CreateCustomerScreen::save(CustomerFormValues values)
{
    QPointer<CreateCustomerScreen> self(this);
    // Once the backend has the customer the till must get it too, even when the screen was closed meanwhile.
    const ScreenContext *services = m_services;
    // Without a photo ID the customer has none (the store's picture is no ID).
    const std::optional<QString> image = co_await uploadPhoto(std::nullopt);
    // Closed before the record was sent, the screen just stops: the backend has no customer yet.
    // After postCustomer() the rest runs on without the screen.
    if (!self)
        co_return;
    const QStringList documents = co_await uploadDocuments({});
    if (!self)
        co_return;
    const CustomerModel record = buildNewCustomer(values, m_store.id, image, documents, now());
    const ApiResponse reply = co_await api::postCustomer(record);
    // The form stays open after a refusal, with its fields still filled for another press.
    if (!reply.isSuccess()) {
        toast(reply.message);
        co_return;
    }
    // The session and the carts get the customer as the backend returned it, not the record built
    // here.
    const CustomerModel created = CustomerModel::fromJson(reply.data.get());
    co_await _updateCartBloc(services, created);
    toast(QStringLiteral("Customer Created Successfully"), 3, true);
    // The call above can change the route, so the screen may be gone by now even if nobody closed
    // it.
    if (self)
        Navigator::closeScreen(this, true);
}

// Works only with its parameters and touches no member, because the screen may already be closed
// when it runs. That is why the context comes in as an argument and the customer by value.
QCoro::Task<void> CreateCustomerScreen::_updateCartBloc(const ScreenContext *services, CustomerModel customer)
{
    // In the administration home there is no terminal: no session party, cart or route to change.
    AuthenticationProvider *session = services->session;
    if (!session || !session->terminal())
        co_return;
    // The session comes first and is awaited, so it already holds the customer when the carts
    // change and the route moves on.
    co_await session->setupCustomer(customer);
    if (services->cartBloc) {
        // The cart types are listed by hand, so a new type that should take over the customer has
        // to be added here.
        for (CartType type : {CartType::customer_purchase, CartType::customer_purchase_return, CartType::buyback,
                              CartType::saleback, CartType::sales, CartType::sales_return, CartType::job})
            services->cartBloc->changeCustomerForCart(type, customer);
    }
    if (services->router)
        services->router->go(paths::terminalCustomer);
}

// Passes a record to the base class, so m_customer holds a value in this class and is read without
// a test.
EditCustomerScreen::EditCustomerScreen(StoreModel store, CustomerModel customer, const ScreenContext &services,
                                       QWidget *parent)
    : CustomerFormScreen(std::move(store), std::move(customer), QString(), services, parent)
{
    setObjectName(QStringLiteral("EditCustomerScreen"));
    AuthenticationProvider *session = m_services->session;
    m_blockTile = new BlackListUserSwitchTile(*m_customer, std::nullopt, session ? session->staff() : std::nullopt,
                                              session ? session->terminal() : std::nullopt, *m_services, this, this);
    // The tile belongs to the wide layout only. In the narrow one blockTile() returns null
    // although the tile still exists.
    page()->setWideOnly(m_blockTile);
}

BlackListUserSwitchTile *EditCustomerScreen::blockTile() const
{
    return page()->isNarrow() ? nullptr : m_blockTile;
}

QCoro::Task<void> EditCustomerScreen::save(CustomerFormValues values)
{
    QPointer<EditCustomerScreen> self(this);
    // What the form does not show comes from the record as it is now, never from the copy the screen opened.
    const ApiResponse read = co_await api::getCustomerByID(m_customer->id);
    if (!self)
        co_return;
    // Without the current record there is nothing to lay the typed values over, so the save ends
    // before anything is uploaded.
    if (!read.isSuccess()) {
        toast(read.message);
        co_return;
    }
    const CustomerModel fresh = CustomerModel::fromJson(read.data.get());
    const std::optional<QString> image = co_await uploadPhoto(m_customer->image);
    if (!self)
        co_return;
    // Built afresh each attempt: a retry never lists an address twice.
    const QStringList documents = co_await uploadDocuments(m_storedDocuments);
    if (!self)
        co_return;
    CustomerModel record = buildEditedCustomer(values, fresh, m_store.id, image, documents, now());
    // The id comes from the record the screen opened, so the update goes to that customer whatever
    // buildEditedCustomer() left in the field.
    record.id = m_customer->id;
    const ApiResponse reply = co_await api::putCustomer(record);
    // From the request to the success message no member is used, so the screen is tested only
    // before it is closed.
    if (!reply.isSuccess()) {
        toast(reply.message);
        co_return;
    }
    // Said even when the screen was closed meanwhile: the change went through.
    toast(QStringLiteral("Customer Updated Successfully"), 3, true);
    // The true passed on closing is what CustomerDashboardScreen::runEdit() checks before it reads
    // the record again. Closing without it counts as no change.
    if (self)
        Navigator::closeScreen(this, true);
}

} // namespace pos
