#include "screen/supplier/supplier_form_screens.h"

#include "bloc/cart_bloc.h"
#include "model/json.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "util/api/customer_api.h"
#include "util/email_address.h"
#include "util/input_validators/supplier_input_validator.h"
#include "util/toast.h"
#include "widget/black_list_user_switchtile/black_list_user_switchtile.h"
#include "widget/controls/image_picking.h"
#include "widget/controls/page_top_bar.h"
#include "widget/party_form/party_form.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QLineEdit>
#include <QPointer>

namespace pos {

SupplierFormScreen::SupplierFormScreen(StoreModel store, std::optional<SupplierModel> supplier, const QString &name,
                                       ScreenContext services, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_supplier(std::move(supplier))
    , m_services(std::move(services))
    , m_editing(m_supplier.has_value())
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("SupplierFormScreen { background: #F5F5F5; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new PageTopBar(
        m_editing ? QStringLiteral("Update Supplier Information") : QStringLiteral("Create Supplier"), this));

    m_photoCard = new PhotoCard(m_editing, this);
    connect(m_photoCard, &PhotoCard::pickRequested, this, [this] { pickPhoto(); });
    m_bank = new BankDetailsCard(
        [this]() -> std::optional<BankAccountModel> { return m_supplier ? m_supplier->bankAccount : std::nullopt; },
        this);
    QWidget *basic = _buildBasicInfoCard();
    if (m_supplier) {
        // Filled once; the bank switch stays off even with stored details, so no bank rule applies unasked.
        const SupplierFormValues fill = SupplierFormValues::of(*m_supplier);
        field(QStringLiteral("name"))->setText(fill.name);
        field(QStringLiteral("phone"))->setText(fill.phone);
        field(QStringLiteral("email"))->setText(fill.email);
        field(QStringLiteral("address"))->setText(fill.address);
        field(QStringLiteral("addressLineTwo"))->setText(fill.addressLineTwo);
        field(QStringLiteral("townOrCity"))->setText(fill.townOrCity);
        field(QStringLiteral("postalCode"))->setText(fill.postalCode);
        field(QStringLiteral("company"))->setText(fill.company);
        field(QStringLiteral("vat"))->setText(fill.taxRegistrationNumber);
        m_bank->fill(fill.nameOnCard, fill.accountNumber, fill.sortCode);
        const QString picture = m_supplier->image.value_or(QString());
        m_photoCard->setStoredAddress(picture.isEmpty() ? m_store.image : picture);
    } else {
        field(QStringLiteral("name"))->setText(name);
    }
    m_page = new PartyFormPage(m_photoCard, m_bank, basic, nullptr, this);
    layout->addWidget(m_page, 1);
}

FormTextField *SupplierFormScreen::field(const QString &name) const
{
    for (FormTextField *field : m_fields) {
        if (field->objectName() == name)
            return field;
    }
    return nullptr;
}

qint64 SupplierFormScreen::now() const
{
    return m_services.nowMs ? m_services.nowMs() : QDateTime::currentMSecsSinceEpoch();
}

QWidget *SupplierFormScreen::_buildBasicInfoCard()
{
    QFrame *card = elevatedContainer(this, QStringLiteral("basicInfoCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(10);
    const auto make = [&](const char *name, const QString &label, FormTextField::Rule rule) {
        auto *field = new FormTextField(QString::fromLatin1(name), label, card);
        field->setRule(std::move(rule));
        m_fields.append(field);
        return field;
    };
    const auto pair = [&](QWidget *left, QWidget *right) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(left, 1, Qt::AlignTop);
        row->addWidget(right, 1, Qt::AlignTop);
        column->addLayout(row);
    };
    FormTextField *company =
        make("company", QStringLiteral("Company Name"), SupplierInputValidator::companyNameValidator);
    company->setLimit(30, false);
    FormTextField *vat = make("vat", QStringLiteral("VAT"), SupplierInputValidator::vatValidator);
    vat->setLimit(30, false);
    pair(company, vat);
    m_lookup = new AddressLookupField(m_store, card);
    column->addWidget(m_lookup);
    connect(m_lookup, &AddressLookupField::addressFound, this, [this](const AddressLookupField::Fill &fill) {
        field(QStringLiteral("address"))->setText(fill.addressLine1);
        field(QStringLiteral("addressLineTwo"))->setText(fill.addressLine2);
        field(QStringLiteral("townOrCity"))->setText(fill.townOrCity);
        field(QStringLiteral("postalCode"))->setText(fill.postCode);
    });
    column->addWidget(make("address", QStringLiteral("Address Line 1"), SupplierInputValidator::address1Validator));
    column->addWidget(make("addressLineTwo", QStringLiteral("Address Line 2"), {}));
    column->addWidget(make("townOrCity", QStringLiteral("Town/City"), SupplierInputValidator::townCityValidator));
    FormTextField *postCode = make("postalCode", QStringLiteral("Post Code"), {});
    postCode->edit()->setEnabled(false);
    column->addWidget(postCode);
    FormTextField *name = make("name", QStringLiteral("Name"), SupplierInputValidator::nameValidator);
    name->setLimit(30, true);
    FormTextField *phone = make("phone", QStringLiteral("Phone Number"), SupplierInputValidator::phoneNumberValidator);
    phone->setLimit(20, false);
    phone->setFormatters({std::make_shared<MobileNumberFormatter>()});
    pair(name, phone);
    column->addWidget(make("email", QStringLiteral("Email"), SupplierInputValidator::emailValidator));
    m_save = new FormSaveButton(QStringLiteral("saveSupplier"),
                                m_editing ? QStringLiteral("Update User") : QStringLiteral("Create User"),
                                m_editing ? QStringLiteral("Updating...") : QStringLiteral("Creating..."), card);
    connect(m_save, &QPushButton::clicked, this, [this] { _validateUserAndCreate(); });
    column->addSpacing(8);
    column->addWidget(m_save);
    return card;
}

QCoro::Task<void> SupplierFormScreen::pickPhoto()
{
    QPointer<SupplierFormScreen> self(this);
    std::optional<std::optional<ImageFile>> outcome = co_await pickImageOver(m_services, this);
    if (!self || !outcome)
        co_return;
    // A cancelled pick drops a picture picked before.
    m_photo = std::move(*outcome);
    m_photoCard->setPicked(m_photo);
}

SupplierFormValues SupplierFormScreen::values() const
{
    SupplierFormValues values;
    values.name = field(QStringLiteral("name"))->text();
    values.phone = field(QStringLiteral("phone"))->text();
    values.email = field(QStringLiteral("email"))->text();
    values.address = field(QStringLiteral("address"))->text();
    values.addressLineTwo = field(QStringLiteral("addressLineTwo"))->text();
    values.townOrCity = field(QStringLiteral("townOrCity"))->text();
    values.postalCode = field(QStringLiteral("postalCode"))->text();
    values.company = field(QStringLiteral("company"))->text();
    values.taxRegistrationNumber = field(QStringLiteral("vat"))->text();
    values.nameOnCard = m_bank->nameOnCard()->text();
    values.accountNumber = m_bank->accountNumber()->text();
    values.sortCode = m_bank->sortCode()->text();
    return values;
}

void SupplierFormScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_save->setBusy(busy);
}

QCoro::Task<void> SupplierFormScreen::_validateUserAndCreate()
{
    if (m_busy)
        co_return;
    bool passed = true;
    for (FormTextField *field : m_fields)
        passed = field->validate() && passed;
    if (m_bank->isOn())
        passed = m_bank->validate() && passed;
    if (!passed)
        co_return;
    QPointer<SupplierFormScreen> self(this);
    setBusy(true);
    try {
        co_await save(values());
    } catch (const std::exception &error) {
        handleError(error);
    }
    if (self)
        setBusy(false);
}

QCoro::Task<std::optional<QString>> SupplierFormScreen::uploadPhoto(std::optional<QString> without)
{
    if (!m_photo)
        co_return without;
    co_return co_await uploadPickedPicture(m_services, *m_photo);
}

CreateSupplierScreen::CreateSupplierScreen(StoreModel store, const QString &name, ScreenContext services,
                                           QWidget *parent)
    : SupplierFormScreen(std::move(store), std::nullopt, name, std::move(services), parent)
{
    setObjectName(QStringLiteral("CreateSupplierScreen"));
}

QCoro::Task<void> CreateSupplierScreen::save(SupplierFormValues values)
{
    if (values.name.isEmpty()) {
        toast(QStringLiteral("Please provide your supplier name !"));
        co_return;
    }
    if (!isEmailAddress(values.email)) {
        toast(QStringLiteral("Please provide a valid email !"));
        co_return;
    }
    QPointer<CreateSupplierScreen> self(this);
    // Once the backend has the supplier the till must get it too, even when the screen was closed meanwhile.
    const ScreenContext services = m_services;
    // Without a picture the supplier shows the store's.
    const std::optional<QString> image = co_await uploadPhoto(m_store.image);
    if (!self)
        co_return;
    const ApiResponse reply = co_await api::postSupplier(buildNewSupplier(values, m_store.id, image, now()));
    if (!reply.isSuccess()) {
        toast(reply.message);
        co_return;
    }
    const SupplierModel created = SupplierModel::fromJson(reply.data.get());
    // In the administration home there is no terminal: no session party, cart or route to change.
    AuthenticationProvider *session = services.session;
    if (session && session->terminal()) {
        co_await session->setupSupplier(created);
        if (services.cartBloc) {
            services.cartBloc->changeSupplierForCart(CartType::purchase, created);
            services.cartBloc->changeSupplierForCart(CartType::purchase_return, created);
        }
        if (services.router)
            services.router->go(paths::terminalSupplier);
    }
    toast(QStringLiteral("Supplier Created Successfully"), 3, true);
    if (!self)
        co_return;
    setBusy(false);
    Navigator::closeScreen(this, true);
}

EditSupplierScreen::EditSupplierScreen(StoreModel store, SupplierModel supplier, ScreenContext services,
                                       QWidget *parent)
    : SupplierFormScreen(std::move(store), std::move(supplier), QString(), std::move(services), parent)
{
    setObjectName(QStringLiteral("EditSupplierScreen"));
    AuthenticationProvider *session = m_services.session;
    m_blockTile = new BlackListUserSwitchTile(std::nullopt, *m_supplier, session ? session->staff() : std::nullopt,
                                              session ? session->terminal() : std::nullopt, m_services, this, this);
    page()->setWideOnly(m_blockTile);
}

BlackListUserSwitchTile *EditSupplierScreen::blockTile() const
{
    return page()->isNarrow() ? nullptr : m_blockTile;
}

QCoro::Task<void> EditSupplierScreen::save(SupplierFormValues values)
{
    QPointer<EditSupplierScreen> self(this);
    // What the form does not show comes from the record as it is now.
    const ApiResponse read = co_await api::getSupplierByID(m_supplier->id);
    if (!self)
        co_return;
    if (!read.isSuccess()) {
        toast(read.message);
        co_return;
    }
    const SupplierModel fresh = SupplierModel::fromJson(read.data.get());
    const std::optional<QString> image = co_await uploadPhoto(m_supplier->image);
    if (!self)
        co_return;
    SupplierModel record = buildEditedSupplier(values, fresh, m_store.id, image, now());
    record.id = m_supplier->id;
    const ApiResponse reply = co_await api::putSupplier(record);
    if (!reply.isSuccess()) {
        toast(reply.message);
        co_return;
    }
    // Said even when the screen was closed meanwhile: the change went through.
    toast(QStringLiteral("Supplier Updated Successfully"), 3, true);
    if (!self)
        co_return;
    setBusy(false);
    Navigator::closeScreen(this, true);
}

} // namespace pos
