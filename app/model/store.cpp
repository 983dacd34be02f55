/*
 * Reads a store from API JSON or from its document through one shared routine, and writes it back
 * as JSON. StoreSource carries the data and, for documents, the document itself; its pointer
 * decides how required fields are read, where the id comes from and how the barcode suffixes are
 * found. Fields with defaults are read from the data in the same way for both sources. Two values
 * are worked out last from fields already read, the creator's uid and the currency symbol, and
 * neither is written.
 */
#include "model/store.h"

#include "model/currency_symbol.h"
#include "model/document_read.h"
#include "model/document_snapshot.h"
#include "model/json_read.h"

namespace pos {

namespace {

// The fields of a store as JSON or as a document's data. A document must hold every required field; JSON needs the
// key with a value of its type.
class StoreSource
{
public:
    // In each initialiser the outer name is the member and the inner one the parameter. A null
    // document means plain JSON.
    StoreSource(const Json &data, const DocumentSnapshot *document)
        : data(data)
        , document(document)
    {
    }

    // The type cannot be deduced from the key, so each call has to name it, as in
    // required<int>("decimal").
    template<typename T>
    T required(std::string_view key) const
    {
        if (document != nullptr)
            return read::documentRequired<T>(*document, key);
        return read::required<T>(data, key);
    }

    // A reference and a plain pointer, neither owned: a StoreSource must not outlive the JSON or
    // the document. Both callers build it as a temporary that lives until readStore returns.
    const Json &data;
    const DocumentSnapshot *document;
};

StoreModel readStore(const StoreSource &in)
{
    const Json &data = in.data;
    StoreModel s;
    // For a document its own id is used, and an "_id" inside the data is not looked at.
    s.id = in.document != nullptr ? in.document->id() : in.required<QString>("_id");
    s.image = in.required<QString>("image");
    s.type = in.required<QString>("type");
    s.createdBy = in.required<QString>("createdBy");
    s.decimal = in.required<int>("decimal");
    s.address = in.required<QString>("address");
    s.currencyName = in.required<QString>("currencyName");
    s.phone = in.required<QString>("phone");
    // A store without the key gets 300 seconds, five minutes. The same number is the member's
    // default in the class, so change both together, or stores read without the key will differ
    // from newly built ones.
    s.terminalSessionTimeoutDuration = read::orDefault<Number>(data, "terminalSessionTimeoutDuration", 300);
    // Counted down in whole seconds.
    read::whole(s.terminalSessionTimeoutDuration, "terminalSessionTimeoutDuration");
    // Also repeats the default in the class, 20. Only the timeout above has to pass read::whole.
    s.terminalSessionShowInActivityDialogDuration =
        read::orDefault<Number>(data, "terminalSessionShowInActivityDialogDuration", 20);
    // Fields with a default bypass in.required, since a store may lack them whichever source it
    // comes from.
    s.business = read::orDefault<QString>(data, "business", QString());
    s.rewardPointConfiguration = read::optionalRecord<RewardPointConfigurationModel>(data, "rewardPointConfiguration");
    s.enableVATReceipt = read::orDefault<bool>(data, "enableVATReceipt", false);
    s.forceReturnWithOriginalPaymentMethodOnly =
        read::orDefault<bool>(data, "forceReturnWithOriginalPaymentMethodOnly", false);
    s.disableCustomDiscountAndFee = read::orDefault<bool>(data, "disableCustomDiscountAndFee", false);
    s.urlForQRCode = read::orDefault<QString>(data, "urlForQRCode", QString());
    s.thanksNote = read::orDefault<QString>(data, "thanksNote", QString());
    s.salesTermsAndConditions = read::orDefault<QString>(data, "salesTermsAndConditions", QString());
    s.salesReserveTermsAndConditions = read::orDefault<QString>(data, "salesReserveTermsAndConditions", QString());
    s.purchaseFromCustomerTermsAndConditions =
        read::orDefault<QString>(data, "purchaseFromCustomerTermsAndConditions", QString());
    // This spelling of the key is shared with toJson; changing it on one side only would make a
    // written text read back as empty.
    s.serviceTermsAndCondtions = read::orDefault<QString>(data, "serviceTermsAndCondtions", QString());
    s.buyBackTermsAndConditions = read::orDefault<QString>(data, "buyBackTermsAndConditions", QString());
    s.staff = in.required<QStringList>("staff");
    s.isoCode = in.required<QString>("isoCode");
    s.serverTimestamp = in.required<qint64>("serverTimestamp");
    s.name = in.required<QString>("name");
    // Kept optional so that a store without the value stays distinct from one holding an empty
    // text or zero.
    s.updatedBy = read::optional<QString>(data, "updatedBy");
    s.updatedOn = read::optional<qint64>(data, "updatedOn");
    s.blocked = in.required<bool>("blocked");
    s.iso3Code = in.required<QString>("iso3Code");
    s.country = in.required<QString>("country");
    s.phoneCode = in.required<QString>("phoneCode");
    s.email = in.required<QString>("email");
    s.trn = in.required<QString>("trn");
    s.currencyCode = in.required<QString>("currencyCode");
    s.synced = in.required<bool>("synced");
    s.createdOn = in.required<qint64>("createdOn");
    s.serverId = in.required<QString>("serverId");
    // Replaces the class default, which is a present but empty text: a store read without this key
    // has no referral at all and so does not equal a default-built one in this field.
    s.referral = read::optional<QString>(data, "referral");
    // Has to be read before creatorUid is worked out below, which takes this list as input.
    s.admin = in.required<QStringList>("admin");
    s.deleted = in.required<bool>("deleted");
    s.reverseTax = in.required<bool>("reverseTax");
    s.referredBy = read::optional<QString>(data, "referredBy");
    // The document helpers get the whole data, not one key, and settle for themselves where the
    // suffix comes from. JSON must hold "barcodeSuffix" under its own name, while the old suffix
    // may be absent.
    if (in.document != nullptr) {
        s.barcodeSuffix = read::documentBarcodeSuffix(data);
        s.oldBarcodeSuffix = read::documentOldBarcodeSuffix(data);
    } else {
        s.barcodeSuffix = in.required<QString>("barcodeSuffix");
        s.oldBarcodeSuffix = read::optional<QString>(data, "oldBarcodeSuffix");
    }
    // These four rates and durations use read::lenient for both sources, so the stricter rule for
    // required document fields does not apply to them.
    s.buyBackCommissionRate = read::lenient(data, "buyBackCommissionRate");
    s.buyBackDuration = read::lenient(data, "buyBackDuration");
    s.extensionCommissionRate = read::lenient(data, "extensionCommissionRate");
    s.extensionDuration = read::lenient(data, "extensionDuration");
    // Both derived values come last because they depend on admin and currencyCode; moved above
    // those reads, they would be worked out from empty values.
    s.creatorUid = read::creatorUid(data, s.admin);
    s.currencySymbol = currencySymbolOrCode(s.currencyCode);
    return s;
}

} // namespace

StoreModel StoreModel::fromJson(const Json &json)
{
    read::requireObject(json, "StoreModel");
    // The null document selects the JSON rules throughout readStore.
    return readStore(StoreSource(json, nullptr));
}

StoreModel StoreModel::fromDocumentSnapshot(const DocumentSnapshot &document)
{
    // Checked before the id and data are used, as readStore does not test for existence itself.
    document.requireExists();
    return readStore(StoreSource(document.data(), &document));
}

// Writes one form whatever the source was. A store read from a document puts its document id under
// "_id" and the suffix found for it under "barcodeSuffix", the keys that fromJson requires, so the
// result can be read back as plain JSON.
Json StoreModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "_id", id);
    write::always(json, "image", image);
    write::always(json, "type", type);
    write::always(json, "createdBy", createdBy);
    write::always(json, "decimal", decimal);
    write::always(json, "address", address);
    write::always(json, "currencyName", currencyName);
    write::always(json, "phone", phone);
    // Defaults are written like sent values: a store read without the two session keys goes out
    // with 300 and 20, and the output no longer shows that they were missing.
    write::always(json, "terminalSessionTimeoutDuration", terminalSessionTimeoutDuration);
    write::always(json, "terminalSessionShowInActivityDialogDuration", terminalSessionShowInActivityDialogDuration);
    write::always(json, "business", business);
    write::always(json, "rewardPointConfiguration", rewardPointConfiguration);
    write::always(json, "enableVATReceipt", enableVATReceipt);
    write::always(json, "forceReturnWithOriginalPaymentMethodOnly", forceReturnWithOriginalPaymentMethodOnly);
    write::always(json, "disableCustomDiscountAndFee", disableCustomDiscountAndFee);
    write::always(json, "urlForQRCode", urlForQRCode);
    write::always(json, "thanksNote", thanksNote);
    write::always(json, "salesTermsAndConditions", salesTermsAndConditions);
    write::always(json, "salesReserveTermsAndConditions", salesReserveTermsAndConditions);
    write::always(json, "purchaseFromCustomerTermsAndConditions", purchaseFromCustomerTermsAndConditions);
    write::always(json, "serviceTermsAndCondtions", serviceTermsAndCondtions);
    write::always(json, "buyBackTermsAndConditions", buyBackTermsAndConditions);
    write::always(json, "staff", staff);
    write::always(json, "isoCode", isoCode);
    write::always(json, "serverTimestamp", serverTimestamp);
    write::always(json, "name", name);
    write::always(json, "updatedBy", updatedBy);
    write::always(json, "updatedOn", updatedOn);
    write::always(json, "blocked", blocked);
    write::always(json, "iso3Code", iso3Code);
    write::always(json, "country", country);
    write::always(json, "phoneCode", phoneCode);
    write::always(json, "email", email);
    write::always(json, "trn", trn);
    write::always(json, "currencyCode", currencyCode);
    write::always(json, "synced", synced);
    write::always(json, "createdOn", createdOn);
    write::always(json, "serverId", serverId);
    write::always(json, "referral", referral);
    write::always(json, "admin", admin);
    write::always(json, "deleted", deleted);
    write::always(json, "reverseTax", reverseTax);
    write::always(json, "referredBy", referredBy);
    write::always(json, "barcodeSuffix", barcodeSuffix);
    write::always(json, "oldBarcodeSuffix", oldBarcodeSuffix);
    write::always(json, "buyBackCommissionRate", buyBackCommissionRate);
    write::always(json, "buyBackDuration", buyBackDuration);
    write::always(json, "extensionCommissionRate", extensionCommissionRate);
    write::always(json, "extensionDuration", extensionDuration);
    // currencySymbol needs no key, since reading derives it again from currencyCode. A creatorUid
    // set by hand is not carried over; the next read works it out from the data and admin.
    return json;
}

} // namespace pos
