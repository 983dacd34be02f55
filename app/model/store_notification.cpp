/*
 * Reads store notifications, from API JSON or from a stored document. Both ways end in the same
 * JSON reader, so they follow the same rules. The reader copies the fields the program shows and
 * only checks the type of the others.
 */
#include "model/store_notification.h"

#include "model/document_snapshot.h"
#include "model/json_read.h"

namespace pos {

bool StoreNotificationModel::isBuyBackExpiry() const
{
    // Exact, case-sensitive match: "expired buyback" would not count.
    return type == QLatin1String("Expired BuyBack") || type == QLatin1String("Expiring BuyBack");
}

StoreNotificationModel StoreNotificationModel::fromJson(const Json &json)
{
    read::requireObject(json, "StoreNotificationModel");
    StoreNotificationModel n;
    // Checked but not stored, so two notifications that differ only in isRead compare equal.
    read::check<bool>(json, "isRead");
    read::check<bool>(json, "deleted");
    read::check<bool>(json, "blocked");
    n.id = read::required<QString>(json, "_id");
    n.comment = read::required<QString>(json, "comment");
    n.type = read::required<QString>(json, "type");
    read::check<QString>(json, "storeId");
    read::check<QString>(json, "businessId");
    n.customerId = read::optional<QString>(json, "customerId");
    n.supplierId = read::optional<QString>(json, "supplierId");
    n.staffId = read::optional<QString>(json, "staffId");
    n.terminalId = read::optional<QString>(json, "terminalId");
    (void)read::optional<QString>(json, "invoiceId");
    (void)read::optional<qint64>(json, "invoiceNumber");
    read::check<qint64>(json, "createdOn");
    read::check<qint64>(json, "updatedOn");
    read::check<QString>(json, "createdAt");
    read::check<QString>(json, "updatedAt");
    return n;
}

StoreNotificationModel StoreNotificationModel::fromDocumentSnapshot(const DocumentSnapshot &snapshot)
{
    // Must come before data() is read, as a snapshot can stand for a document that does not exist.
    snapshot.requireExists();
    return fromJson(snapshot.data());
}

} // namespace pos
