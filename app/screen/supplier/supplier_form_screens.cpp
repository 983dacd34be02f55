/*
 * Builds the supplier form's field card and runs the two kinds of save: posting a new record and
 * putting a changed one. A press on the save button enters at _validateUserAndCreate, which checks
 * the input, keeps a snapshot in m_sending and starts the base's run; submit then passes that
 * snapshot to the subclass's save. The saves are coroutines that can outlive their screen, so they
 * hold a QPointer to it and test it before they touch members after a wait. Fields are found by
 * text key, so a key given to addField must match the one used to fill or read it.
 */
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
                                       const ScreenContext &services, QWidget *parent)
    : PartyFormScreen(std::move(store), services, supplier.has_value(),
                      supplier ? QStringLiteral("Update Supplier Information") : QStringLiteral("Create Supplier"),
                      parent)
    , m_supplier(std::move(supplier))
{
    // The card comes first because fillFields and field() look up fields that it creates; placing
    // the cards waits until the values are in.
    QWidget *basic = _buildBasicInfoCard();
    if (m_supplier) {
        // Filled once; the bank switch stays off even with stored details, so no bank rule applies unasked.
        const SupplierFormValues fill = SupplierFormValues::of(*m_supplier);
        // This fills what PartyFormValues holds in common; the name is the supplier's own
        // addition, so the next line sets it separately.
        fillFields(fill);
        field(QStringLiteral("name"))->setText(fill.name);
        const QString picture = m_supplier->image.value_or(QString());
        // An absent and an empty picture are treated alike: both show the store's. This affects
        // the display only, since an edit hands the record's own picture to uploadPhoto.
        photoCard()->setStoredAddress(picture.isEmpty() ? m_store.image : picture);
    } else {
        field(QStringLiteral("name"))->setText(name);
    }
    placeCards(basic);
}

// Gives the base form the stored bank details. The result is empty both for a new supplier and for
// a stored one without an account.
std::optional<BankAccountModel> SupplierFormScreen::storedBankAccount() const
{
    return m_supplier ? m_supplier->bankAccount : std::nullopt;
}

// Fields appear in the order they are added to the column. The column pointer starts null because
// basicCard sets it by reference, so nothing can be added before that call.
QWidget *SupplierFormScreen::_buildBasicInfoCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *card = basicCard(column);
    FormTextField *company =
        addField("company", QStringLiteral("Company Name"), SupplierInputValidator::companyNameValidator, card);
    company->setLimit(30, false);
    FormTextField *vat = addField("vat", QStringLiteral("VAT"), SupplierInputValidator::vatValidator, card);
    vat->setLimit(30, false);
    addPair(column, company, vat);
    addAddressLookup(column, card);
    column->addWidget(
        addField("address", QStringLiteral("Address Line 1"), SupplierInputValidator::address1Validator, card));
    column->addWidget(addField("addressLineTwo", QStringLiteral("Address Line 2"), {}, card));
    column->addWidget(
        addField("townOrCity", QStringLiteral("Town/City"), SupplierInputValidator::townCityValidator, card));
    FormTextField *postCode = addField("postalCode", QStringLiteral("Post Code"), {}, card);
    // Disabling stops typing only: a QLineEdit still takes setText from code, so a post code can
    // be shown here.
    postCode->edit()->setEnabled(false);
    column->addWidget(postCode);
    FormTextField *name = addField("name", QStringLiteral("Name"), SupplierInputValidator::nameValidator, card);
    name->setLimit(30, true);
    FormTextField *phone =
        addField("phone", QStringLiteral("Phone Number"), SupplierInputValidator::phoneNumberValidator, card);
    phone->setLimit(20, false);
    phone->setFormatters({std::make_shared<MobileNumberFormatter>()});
    addPair(column, name, phone);
    column->addWidget(addField("email", QStringLiteral("Email"), SupplierInputValidator::emailValidator, card));
    addSaveButton(column, card, QStringLiteral("saveSupplier"));
    return card;
}

// Mirrors the fill in the constructor: the shared fields through the base, then the name by its
// key. A field added to only one of the two sides would be lost on an edit.
SupplierFormValues SupplierFormScreen::values() const
{
    SupplierFormValues values;
    readFields(values);
    values.name = field(QStringLiteral("name"))->text();
    return values;
}

// Stops at once while a save runs, so a second press cannot overwrite m_sending under the first.
QCoro::Task<void> SupplierFormScreen::_validateUserAndCreate()
{
    if (isBusy())
        co_return;
    bool passed = validateFields();
    // validate() stands on the left of && so that the bank form is checked even when the fields
    // have already failed. With passed false and a good bank form the result stays false, but both
    // forms have been checked.
    if (bankCard()->isOn())
        passed = bankCard()->validate() && passed;
    if (!passed)
        co_return;
    // Kept for submit(): a closure with copies in an awaited call is destroyed twice by this compiler.
    m_sending = values();
    co_await runSave();
}

// Hands on the subclass's task directly. save takes its values by value, so the coroutine owns a
// copy and does not depend on m_sending afterwards.
QCoro::Task<void> SupplierFormScreen::submit()
{
    return save(m_sending);
}

CreateSupplierScreen::CreateSupplierScreen(StoreModel store, const QString &name, const ScreenContext &services,
                                           QWidget *parent)
    : SupplierFormScreen(std::move(store), std::nullopt, name, services, parent)
{
    setObjectName(QStringLiteral("CreateSupplierScreen"));
}

// Uploads the picture, posts the record, then updates the session, the carts and the route, in
// that order. An early return on a bad name, a bad e-mail or a refused post leaves the form open
// with its input for another try.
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
    const ScreenContext *services = m_services;
    // Without a picture the supplier shows the store's.
    const std::optional<QString> image = co_await uploadPhoto(m_store.image);
    // Closing the screen during the upload ends the save before anything is posted. The check is
    // also needed because the next call reads m_store.
    if (!self)
        co_return;
    const ApiResponse reply = co_await api::postSupplier(buildNewSupplier(values, m_store.id, image, now()));
    if (!reply.isSuccess()) {
        toast(reply.message);
        co_return;
    }
    // The session and carts get the record as the backend returned it, not the one built from the
    // form.
    const SupplierModel created = SupplierModel::fromJson(reply.data.get());
    // In the administration home there is no terminal: no session party, cart or route to change.
    AuthenticationProvider *session = services->session;
    if (session && session->terminal()) {
        // Awaited so that the session has the new supplier before the carts and the route change.
        // From here on only the local services pointer is used, as the screen may be gone.
        co_await session->setupSupplier(created);
        if (services->cartBloc) {
            services->cartBloc->changeSupplierForCart(CartType::purchase, created);
            services->cartBloc->changeSupplierForCart(CartType::purchase_return, created);
        }
        if (services->router)
            services->router->go(paths::terminalSupplier);
    }
    toast(QStringLiteral("Supplier Created Successfully"), 3, true);
    // Tested again because the waits above, or the route change itself, may have ended the screen.
    if (self)
        Navigator::closeScreen(this, true);
}

EditSupplierScreen::EditSupplierScreen(StoreModel store, SupplierModel supplier, const ScreenContext &services,
                                       QWidget *parent)
    : SupplierFormScreen(std::move(store), std::move(supplier), QString(), services, parent)
{
    setObjectName(QStringLiteral("EditSupplierScreen"));
    AuthenticationProvider *session = m_services->session;
    // This constructor always passes a supplier to the base, which is what makes the plain
    // dereferences of m_supplier in this class valid. Without a session the tile gets neither
    // staff member nor terminal.
    m_blockTile = new BlackListUserSwitchTile(std::nullopt, *m_supplier, session ? session->staff() : std::nullopt,
                                              session ? session->terminal() : std::nullopt, *m_services, this, this);
    page()->setWideOnly(m_blockTile);
}

// The tile exists at every width; a narrow page only makes this return null, so callers must check
// the result.
BlackListUserSwitchTile *EditSupplierScreen::blockTile() const
{
    return page()->isNarrow() ? nullptr : m_blockTile;
}

// Reads the record, uploads the picture, then puts the merged record. Reading first means that a
// failed read stops the save before any picture is uploaded.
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
    // The picture passed in is the one the record had when the screen opened, which may be none.
    const std::optional<QString> image = co_await uploadPhoto(m_supplier->image);
    if (!self)
        co_return;
    SupplierModel record = buildEditedSupplier(values, fresh, m_store.id, image, now());
    // Ties the put to the supplier the screen was opened for, whatever id the reply carried.
    record.id = m_supplier->id;
    const ApiResponse reply = co_await api::putSupplier(record);
    if (!reply.isSuccess()) {
        toast(reply.message);
        co_return;
    }
    // Said even when the screen was closed meanwhile: the change went through.
    toast(QStringLiteral("Supplier Updated Successfully"), 3, true);
    if (self)
        Navigator::closeScreen(this, true);
}

} // namespace pos
