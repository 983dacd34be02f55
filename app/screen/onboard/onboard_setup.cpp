/*
 * Checks the onboarding entries and turns them into a store, a staff member and a terminal on the
 * backend, in that order, because the later two carry the id the backend gave the store. A run
 * asks its caller for the entries again at each step, so the records hold what the form says at
 * that moment. Progress lives in the set-up object between runs: the created store, a flag for the
 * staff member and the addresses of uploaded pictures. A refused or failed step leaves these in
 * place, and the next run skips what they cover; a complete run clears them.
 */
#include "screen/onboard/onboard_setup.h"

#include "platform/platform_helpers.h"
#include "util/api/business_api.h"
#include "util/api/terminal_api.h"
#include "util/helper.h"
#include "util/input_validators/staff_input_validator.h"
#include "util/toast.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>

#include "model/json.h"

#include "util/logging.h"
#include <algorithm>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcOnboard, "pos.onboard")

namespace pos {

namespace {

// One rule and the text shown when it is broken. The conditions of a list are all evaluated while
// the list is built, so none may rely on an earlier one having passed. The text is read as
// Latin-1.
struct Check
{
    bool failed;
    const char *message;
};

// The order of the list decides what the user sees: with the name and the phone both empty, only
// the message of the one listed first comes back.
std::optional<QString> firstFailure(std::initializer_list<Check> checks)
{
    for (const Check &check : checks) {
        if (check.failed)
            return QString::fromLatin1(check.message);
    }
    return std::nullopt;
}

// With `whole` false the barcode prefix and the business are let through, so "Next>" can pass a
// store that the final set-up still stops. The business needs both its id and its loaded record.
std::optional<QString> checkStore(const OnboardEntries &e, bool whole)
{
    return firstFailure({
        {!e.storeImage, "Please select an image of your store"},
        {e.storeName.isEmpty(), "Please enter your store name"},
        {e.trn.isEmpty(), "Please enter your store's Tax Registration Number"},
        {e.email.isEmpty(), "Please enter your store's email address"},
        {e.phone.isEmpty(), "Please enter your store's contact number"},
        {e.address.isEmpty(), "Please enter your store's address"},
        {whole && e.barcodePrefix.isEmpty(), "Please enter your store's custom barcode prefix"},
        {e.storeType.isEmpty(), "Please select your store type"},
        {whole && (e.businessId.isEmpty() || !e.business), "Please select a valid business !"},
    });
}

// Runs in three stages: missing entries, then the PIN's form, then the match and the role. With
// "12a4" typed first and "12a5" second, the message is about the PIN's form, not about the
// mismatch.
std::optional<QString> checkStaff(const OnboardEntries &e)
{
    if (auto failure = firstFailure({
            {!e.staffImage, "Please select an image for your staff"},
            {e.firstName.isEmpty(), "Please enter your staff's first name"},
            {e.lastName.isEmpty(), "Please enter your staff's last name"},
            {e.staffPhone.isEmpty(), "Please enter your staff's contact number"},
            {e.staffEmail.isEmpty(), "Please enter your staff's email address"},
            {e.password.isEmpty(), "Please provide a password"},
            {e.retypePassword.isEmpty(), "Please reconfirm the password"},
        }))
        return failure;
    // The staff member logs in at the till with this as a four-digit PIN.
    if (auto pin = StaffInputValidator::passwordPinValidator(e.password))
        return pin;
    // The shared rule counts characters (its fields take digits only); the till's PIN pad has digits only.
    if (!std::all_of(e.password.cbegin(), e.password.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return QStringLiteral("Password should be 4 digit");
    // Compared only once the password is known to be a proper PIN, so a malformed one is reported
    // as such first.
    return firstFailure({
        {e.password != e.retypePassword, "Password does not match"},
        {e.staffRole.isEmpty(), "Please select a role for your staff"},
    });
}

std::optional<QString> checkTerminal(const OnboardEntries &e)
{
    return firstFailure({
        {e.terminalName.isEmpty(), "Please provide a terminal name"},
        {e.terminalPin.isEmpty(), "Please provide PIN for terminal"},
    });
}

// The name is part of the key, so the same bytes under two names count as two pictures, while a
// changed picture under its old name gets a new key.
QString uploadKey(const ImageFile &file)
{
    return QString::fromLatin1(QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha256).toHex()) +
           QLatin1Char('/') + file.name;
}

} // namespace

// Should the table have no "US" entry, the country starts as an empty model instead of failing
// here.
OnboardEntries::OnboardEntries()
    : country(CountryTable::instance().byIsoCode(u"US").value_or(CountryModel{}))
{
}

std::optional<QString> checkOnboardStep(int step, const OnboardEntries &entries)
{
    switch (step) {
    case 0:
        return checkStore(entries, false);
    case 1:
        return checkStaff(entries);
    case 2:
        return checkTerminal(entries);
    // Steps past the terminal have no entries of their own to check, so they pass; the set-up runs
    // the complete check itself.
    default:
        return std::nullopt;
    }
}

// Goes through the steps in the wizard's order, so the message concerns the earliest step that
// still needs work.
std::optional<QString> checkOnboardSetup(const OnboardEntries &entries)
{
    if (auto failure = checkStore(entries, true))
        return failure;
    if (auto failure = checkStaff(entries))
        return failure;
    return checkTerminal(entries);
}

OnboardSetup::OnboardSetup(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // The steps call the clock without testing it, so it must be filled in here. The user id
    // function has no such default and is tested where it is used.
    if (!m_services.nowMs)
        m_services.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

OnboardSetup::~OnboardSetup() = default;

// Signals real changes only, so a listener gets one true and one false for each run.
void OnboardSetup::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged(running);
}

// Makes both the record that is sent and the copy kept after creation, which differ only in their
// times and the id added later. It reads no state of the set-up, so the same arguments give the
// same store.
StoreModel OnboardSetup::buildStore(const OnboardEntries &e, const QString &image, const QString &uid, qint64 now) const
{
    StoreModel store;
    store.name = e.storeName;
    store.trn = e.trn;
    store.email = e.email;
    store.phone = e.phone;
    store.address = e.address;
    // Both barcode texts are upper-cased here and not in the form: "ab1" typed is "AB1" in the
    // record.
    store.barcodeSuffix = e.barcodePrefix.toUpper();
    store.oldBarcodeSuffix = e.oldBarcodePrefix.toUpper();
    store.image = image;
    store.type = e.storeType;
    store.business = e.businessId;
    store.country = e.country.name;
    store.isoCode = e.country.isoCode;
    store.iso3Code = e.country.iso3Code;
    store.phoneCode = e.country.phoneCode;
    store.currencyCode = e.country.currencyCode;
    store.currencyName = e.country.currencyName;
    store.decimal = 2;
    store.buyBackCommissionRate = convertToDouble(e.buyBackCommissionRate);
    store.buyBackDuration = convertToDouble(e.buyBackDuration);
    store.extensionCommissionRate = convertToDouble(e.extensionCommissionRate);
    store.extensionDuration = convertToDouble(e.extensionDuration);
    store.terminalSessionTimeoutDuration = 300;
    store.terminalSessionShowInActivityDialogDuration = 20;
    store.enableVATReceipt = false;
    store.forceReturnWithOriginalPaymentMethodOnly = false;
    store.disableCustomDiscountAndFee = false;
    store.admin.clear();
    store.staff.clear();
    store.createdBy = uid;
    store.createdOn = now;
    store.serverTimestamp = now;
    store.referredBy = e.referredBy;
    store.reverseTax = true;
    store.deleted = false;
    store.blocked = false;
    store.synced = false;
    store.serverId = QString();
    store.referral = QString();
    store.updatedBy.reset();
    store.updatedOn.reset();
    store.rewardPointConfiguration.reset();
    return store;
}

// `storeId` has to be the id the backend returned, so this can be called only after the store
// exists. The full name is joined from its parts: "Ann" and "Lee" give "Ann Lee".
StaffModel OnboardSetup::buildStaff(const OnboardEntries &e, const QString &storeId, const QString &image,
                                    const QString &uid, qint64 now) const
{
    StaffModel staff;
    staff.firstName = e.firstName;
    staff.lastName = e.lastName;
    staff.name = e.firstName + QLatin1Char(' ') + e.lastName;
    staff.email = e.staffEmail;
    staff.phone = e.staffPhone;
    staff.password = e.password;
    staff.role = e.staffRole;
    staff.store = storeId;
    staff.image = image;
    staff.createdBy = uid;
    staff.createdOn = now;
    staff.serverTimestamp = now;
    staff.updatedOn = now;
    staff.serverId = QString();
    staff.updatedAt.reset();
    return staff;
}

// Only the name and PIN come from the entries; the rest is fixed starting values, the printer
// address of the services and the administrator's id.
TerminalModel OnboardSetup::buildTerminal(const OnboardEntries &e, const QString &storeId, const QString &uid,
                                          qint64 now) const
{
    TerminalModel terminal;
    terminal.name = e.terminalName;
    terminal.pin = e.terminalPin;
    terminal.store = storeId;
    // The list starts with the administrator who runs the set-up, not with the staff member just
    // created.
    terminal.employee = QList<JsonValue>{JsonValue(Json(uid.toStdString()))};
    terminal.startingBalance = 0;
    terminal.closingBalance = 0;
    terminal.cashInTill = 0;
    terminal.inUse = false;
    terminal.timeout = false;
    terminal.setup = false;
    // Locked, in use by nobody and bound to no device until a computer is set up with it.
    terminal.lock = true;
    terminal.inUseBy = QString();
    terminal.deviceId = QString();
    terminal.serverId = QString();
    terminal.deviceInfo = JsonValue::emptyObject();
    // An empty id becomes no value rather than an empty string, and `createdBy` follows it.
    terminal.setupBy = uid.isEmpty() ? std::nullopt : std::optional<QString>(uid);
    terminal.createdBy = terminal.setupBy;
    // Every one of these gets the same moment, the shift and use end times included, so a new
    // terminal starts with no empty time and no span between start and end.
    for (std::optional<qint64> *time :
         {&terminal.shiftStartTime, &terminal.shiftEndTime, &terminal.inUseStartTime, &terminal.inUseEndTime,
          &terminal.setupTime, &terminal.serverTimestamp, &terminal.updatedOn, &terminal.syncedOn})
        *time = now;
    terminal.createdOn = now;
    terminal.receiptThermalPrinterIP = m_services.printerAddress;
    terminal.labelThermalPrinterIP = m_services.printerAddress;
    terminal.receiptThermalPrinterPort = 9100;
    terminal.labelThermalPrinterPort = 9100;
    terminal.receiptCashDrawerPin = 2;
    terminal.receiptPaperSize = 72;
    terminal.labelPaperSize = 72;
    terminal.receiptPrinterDeviceCommand = QStringLiteral("esc");
    terminal.labelPrinterDeviceCommand = QStringLiteral("esc");
    terminal.receiptPrinterEscProfile = QStringLiteral("TP806L");
    terminal.labelPrinterEscProfile = QStringLiteral("TP806L");
    terminal.receiptPrinterEscCodePage = QStringLiteral("WPC1252");
    terminal.labelPrinterEscCodePage = QStringLiteral("WPC1252");
    terminal.labelSize = QStringLiteral("60x30mm");
    terminal.labelPrinterDPI = QStringLiteral("203");
    return terminal;
}

QCoro::Task<QString> OnboardSetup::upload(const ImageFile &file)
{
    const QString key = uploadKey(file);
    // A hit returns without any network call, which is how a retry after a refused store reuses
    // its picture.
    if (const auto found = m_uploaded.constFind(key); found != m_uploaded.cend())
        co_return *found;
    const QString address = co_await uploadImage(file, m_services.upload);
    // Reached only when the upload did not throw, so a failed upload leaves no entry and is tried
    // again by the next run.
    m_uploaded.insert(key, address);
    co_return address;
}

namespace {

// Whether the backend took the record; a refusal is shown and stops the set-up where it is.
bool accepted(const ApiResponse &reply, const QString &done)
{
    // The backend's own message is shown, and false tells the caller to leave its progress marks
    // unset.
    if (!reply.isSuccess()) {
        toast(reply.message);
        return false;
    }
    toast(done, 3, true);
    return true;
}

} // namespace

QCoro::Task<bool> OnboardSetup::run(std::function<OnboardEntries()> entries)
{
    if (m_running)
        co_return false;
    // Set before the first wait, so a second press during an upload finds the set-up running and
    // gets false.
    setRunning(true);
    QPointer<OnboardSetup> self(this);
    bool done = false;
    try {
        done = co_await runSteps(entries);
    } catch (const std::exception &error) {
        const QString text = errorMessage(error);
        posDebug(lcOnboard).noquote() << "The store set-up stopped:" << text;
        toast(text);
    }
    // The set-up may have been deleted during a wait, and its members must not be touched then.
    // This also runs after a caught error, so the wizard can be used again.
    if (self)
        setRunning(false);
    co_return done;
}

// `entries` is a reference to the function held by run(), which stays alive because run() waits
// for this to end.
QCoro::Task<bool> OnboardSetup::runSteps(const std::function<OnboardEntries()> &entries)
{
    QPointer<OnboardSetup> self(this);
    // A store was made but its id never came back: another POST would make a second one.
    if (m_storeIdLost)
        throw std::runtime_error("The store was created but its id could not be read; open it from the business's "
                                 "stores");
    const OnboardEntries first = entries();
    // The whole form is checked on a resumed run too, so a store field emptied after the store was
    // created still stops it.
    if (const auto failure = checkOnboardSetup(first)) {
        toast(*failure);
        co_return false;
    }
    const QString uid = m_services.currentUserId ? m_services.currentUserId() : QString();
    if (uid.isEmpty())
        throw std::runtime_error("No administrator is signed in");
    // Each record is built into a named value before it is awaited on.
    if (!m_store) {
        const QString image = co_await upload(*first.storeImage);
        if (!self)
            co_return false;
        // Read again because the form may have changed during the upload; an edit made meanwhile
        // reaches the record.
        const OnboardEntries now = entries();
        const StoreModel record = buildStore(now, image, uid, m_services.nowMs());
        const ApiResponse reply = co_await api::postStore(record);
        // The pointer is tested first, so a set-up that has gone away neither shows a message nor
        // touches its members.
        if (!self || !accepted(reply, QStringLiteral("Store Created Successfully")))
            co_return false;
        // The staff member and the terminal need only the created store's id.
        const Json &created = reply.data.get();
        const auto id = created.is_object() ? created.find("_id") : created.end();
        if (id == created.end() || !id->is_string() || id->get<std::string>().empty()) {
            // Set before the throw and not cleared by a later run, so this object refuses every
            // further run instead of posting a second store.
            m_storeIdLost = true;
            throw std::runtime_error("The created store came back without its id");
        }
        // The kept copy has zero times; the steps below read only its id.
        StoreModel store = buildStore(now, image, uid, 0);
        store.id = QString::fromStdString(id->get<std::string>());
        m_store = std::move(store);
    }
    // If the terminal was refused last time, the next run skips the store and this block and posts
    // just the terminal.
    if (!m_staffCreated) {
        const OnboardEntries now = entries();
        // The picture was checked before the store was made, but the entries have been read anew
        // since, and an empty optional must not be dereferenced.
        if (!now.staffImage)
            throw std::runtime_error("Please select an image for your staff");
        const QString image = co_await upload(*now.staffImage);
        if (!self)
            co_return false;
        const StaffModel record = buildStaff(entries(), m_store->id, image, uid, m_services.nowMs());
        const ApiResponse reply = co_await api::postStaff(record);
        if (!self || !accepted(reply, QStringLiteral("Staff Created Successfully")))
            co_return false;
        // Marked only after acceptance, so a refused staff member is posted again by the next run.
        m_staffCreated = true;
    }
    // Needs no mark of its own, since its success ends the set-up. After a refusal, a corrected
    // terminal name or PIN is used by the next run, whereas edits to an already created store are
    // not sent.
    const TerminalModel record = buildTerminal(entries(), m_store->id, uid, m_services.nowMs());
    const ApiResponse reply = co_await api::postTerminal(record);
    if (!self || !accepted(reply, QStringLiteral("Terminal Created Successfully")))
        co_return false;
    toast(QStringLiteral("Store Setup Completed Successfully"), 3, true);
    // A later set-up starts afresh.
    m_store.reset();
    m_staffCreated = false;
    // The next store uploads its pictures anew, even when they are the same files.
    m_uploaded.clear();
    co_return true;
}

} // namespace pos
