/*
 * Builds a business from its stored document and turns one into the JSON body that is sent out.
 * Reading takes the id from the document itself and the rest from its data, then fills two fields
 * that depend on others already read. Writing mirrors the reading key by key, apart from the id,
 * which goes out as "_id", and those two fields, which stay out of the body. A new stored field
 * therefore needs a line in both methods as well as its member.
 */
#include "model/business.h"

#include "model/currency_symbol.h"
#include "model/document_read.h"
#include "model/document_snapshot.h"
#include "model/json_read.h"

namespace pos {

BusinessModel BusinessModel::fromDocumentSnapshot(const DocumentSnapshot &document)
{
    // Comes before any use of the data, so the reads below can count on a document that exists.
    document.requireExists();
    const Json &data = document.data();
    // These shorthands fix the value type for each key and take no default. Fields that may be
    // missing are read from `data` below with a default or into an optional instead.
    auto text = [&](std::string_view key) { return read::documentRequired<QString>(document, key); };
    auto flag = [&](std::string_view key) { return read::documentRequired<bool>(document, key); };
    auto moment = [&](std::string_view key) { return read::documentRequired<qint64>(document, key); };
    auto texts = [&](std::string_view key) { return read::documentRequired<QStringList>(document, key); };

    BusinessModel b;
    b.id = document.id();
    b.image = text("image");
    b.type = text("type");
    b.createdBy = text("createdBy");
    b.decimal = read::documentRequired<int>(document, "decimal");
    b.address = text("address");
    b.currencyName = text("currencyName");
    b.phone = text("phone");
    b.urlForQRCode = read::orDefault<QString>(data, "urlForQRCode", QString());
    b.thanksNote = read::orDefault<QString>(data, "thanksNote", QString());
    b.salesTermsAndConditions = read::orDefault<QString>(data, "salesTermsAndConditions", QString());
    // The key is spelled this way in toJson too. It is part of the stored data's format, so
    // correcting it on one side alone would lose the text on a round trip.
    b.serviceTermsAndCondtions = read::orDefault<QString>(data, "serviceTermsAndCondtions", QString());
    b.buyBackTermsAndConditions = read::orDefault<QString>(data, "buyBackTermsAndConditions", QString());
    b.staff = texts("staff");
    b.access = texts("access");
    b.isoCode = text("isoCode");
    b.serverTimestamp = moment("serverTimestamp");
    b.name = text("name");
    // Kept as an optional, so a business that carries no such value stays distinct from one with
    // an empty text or a zero time.
    b.updatedBy = read::optional<QString>(data, "updatedBy");
    b.updatedOn = read::optional<qint64>(data, "updatedOn");
    b.blocked = flag("blocked");
    b.iso3Code = text("iso3Code");
    b.country = text("country");
    b.phoneCode = text("phoneCode");
    b.email = text("email");
    b.trn = text("trn");
    b.currencyCode = text("currencyCode");
    b.synced = flag("synced");
    b.createdOn = moment("createdOn");
    b.serverId = text("serverId");
    b.referral = read::optional<QString>(data, "referral");
    b.admin = texts("admin");
    b.deleted = flag("deleted");
    b.reverseTax = flag("reverseTax");
    b.referredBy = read::optional<QString>(data, "referredBy");
    // Both suffixes replace the member defaults ("SKU" and a present but empty old suffix), which
    // therefore matter only for a business built field by field.
    b.barcodeSuffix = read::documentBarcodeSuffix(data);
    b.oldBarcodeSuffix = read::documentOldBarcodeSuffix(data);
    // The four rates and durations are plain doubles with no empty state: once read, a value that
    // was missing cannot be told from a real number.
    b.buyBackCommissionRate = read::lenient(data, "buyBackCommissionRate");
    b.buyBackDuration = read::lenient(data, "buyBackDuration");
    b.extensionCommissionRate = read::lenient(data, "extensionCommissionRate");
    b.extensionDuration = read::lenient(data, "extensionDuration");
    // Needs b.admin, so it has to stay after the line that reads the admin list; moved above it,
    // the helper would be given an empty list.
    b.creatorUid = read::creatorUid(data, b.admin);
    // Needs b.currencyCode to be read already. The symbol is not recomputed later, so code that
    // changes currencyCode on a model has to set currencySymbol as well.
    b.currencySymbol = currencySymbolOrCode(b.currencyCode);
    return b;
}

// Leaves out creatorUid and currencySymbol, yet operator== compares them: two businesses with the
// same body can still be unequal when one was built by hand and the other read from a document.
Json BusinessModel::toJson() const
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
    write::always(json, "urlForQRCode", urlForQRCode);
    write::always(json, "thanksNote", thanksNote);
    write::always(json, "salesTermsAndConditions", salesTermsAndConditions);
    write::always(json, "serviceTermsAndCondtions", serviceTermsAndCondtions);
    write::always(json, "buyBackTermsAndConditions", buyBackTermsAndConditions);
    write::always(json, "staff", staff);
    write::always(json, "access", access);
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
    return json;
}

} // namespace pos
