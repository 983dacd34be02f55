/*
 * Reads and writes the activity entries of a customer or supplier. A document is first checked for
 * existence and its data then takes the same path as plain JSON, so both sources follow one set of
 * rules. The ids and the optional fields may be missing, while the text, the flags and the times
 * are read as required. Writing uses the same keys as reading.
 */
#include "model/business_user_timeline.h"

#include "model/document_snapshot.h"
#include "model/json_read.h"

namespace pos {

// Matches "comment" anywhere in the type and minds the case: "invoice-comment" counts, "Comment"
// does not, nor does an empty type. Test the held type, not the upper-cased text shown on screen,
// which would never match.
bool BusinessUserTimeline::isComment() const
{
    return type.contains(QLatin1String("comment"));
}

BusinessUserTimeline BusinessUserTimeline::fromJson(const Json &json)
{
    read::requireObject(json, "BusinessUserTimeline");
    BusinessUserTimeline t;
    // Reading the ids as JsonValue avoids tying them to one type, so code that needs text or a
    // number has to check what an id holds. The null default keeps an entry readable when it
    // concerns, say, a customer and has no supplier or job.
    t.customer = read::orDefault<JsonValue>(json, "customer", JsonValue());
    t.supplier = read::orDefault<JsonValue>(json, "supplier", JsonValue());
    t.staff = read::orDefault<JsonValue>(json, "staff", JsonValue());
    t.terminal = read::orDefault<JsonValue>(json, "terminal", JsonValue());
    t.store = read::orDefault<JsonValue>(json, "store", JsonValue());
    t.business = read::orDefault<JsonValue>(json, "business", JsonValue());
    t.job = read::orDefault<JsonValue>(json, "job", JsonValue());
    t.invoice = read::orDefault<JsonValue>(json, "invoice", JsonValue());
    t.invoiceReturn = read::orDefault<JsonValue>(json, "invoiceReturn", JsonValue());
    t.createdBy = read::orDefault<JsonValue>(json, "createdBy", JsonValue());
    t.updatedBy = read::orDefault<JsonValue>(json, "updatedBy", JsonValue());
    // The numbers are separate from the ids above: jobId does not replace job, and either may be
    // present without the other.
    t.jobId = read::optional<qint64>(json, "jobId");
    t.invoiceNumber = read::optional<qint64>(json, "invoiceNumber");
    t.invoiceReturnNumber = read::optional<qint64>(json, "invoiceReturnNumber");
    t.image = read::optional<QString>(json, "image");
    // From here on no default is given, so an entry has to carry each of these keys, even
    // updatedOn and syncedOn.
    t.comment = read::required<QString>(json, "comment");
    t.type = read::required<QString>(json, "type");
    t.deleted = read::required<bool>(json, "deleted");
    t.blocked = read::required<bool>(json, "blocked");
    t.archive = read::required<bool>(json, "archive");
    t.draft = read::required<bool>(json, "draft");
    t.synced = read::required<bool>(json, "synced");
    t.serverTimestamp = read::required<qint64>(json, "serverTimestamp");
    t.createdOn = read::required<qint64>(json, "createdOn");
    t.updatedOn = read::required<qint64>(json, "updatedOn");
    t.syncedOn = read::required<qint64>(json, "syncedOn");
    return t;
}

BusinessUserTimeline BusinessUserTimeline::fromDocumentSnapshot(const DocumentSnapshot &snapshot)
{
    // Has to run before data() is read, so a missing document is reported as such and not as a
    // missing field.
    snapshot.requireExists();
    return fromJson(snapshot.data());
}

// The document's id is not part of the result, since the model does not hold it; a caller that
// needs it has to keep it separately.
Json BusinessUserTimeline::toJson() const
{
    Json json = Json::object();
    write::always(json, "customer", customer);
    write::always(json, "supplier", supplier);
    write::always(json, "staff", staff);
    write::always(json, "terminal", terminal);
    write::always(json, "store", store);
    write::always(json, "business", business);
    write::always(json, "job", job);
    write::always(json, "invoice", invoice);
    write::always(json, "invoiceReturn", invoiceReturn);
    write::always(json, "createdBy", createdBy);
    write::always(json, "updatedBy", updatedBy);
    write::always(json, "jobId", jobId);
    write::always(json, "invoiceNumber", invoiceNumber);
    write::always(json, "invoiceReturnNumber", invoiceReturnNumber);
    write::always(json, "image", image);
    write::always(json, "comment", comment);
    write::always(json, "type", type);
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "archive", archive);
    write::always(json, "draft", draft);
    write::always(json, "synced", synced);
    write::always(json, "serverTimestamp", serverTimestamp);
    write::always(json, "createdOn", createdOn);
    write::always(json, "updatedOn", updatedOn);
    write::always(json, "syncedOn", syncedOn);
    return json;
}

} // namespace pos
