#pragma once

// A notification to a store's administrators about an event that needs attention (a buyback pledge expiring or
// expired, ...). Read from the "StoreNotification" documents and from the notification detail; the backend makes
// them, so there is no writer.

#include "model/json_fwd.h"

#include <QString>

#include <optional>

namespace pos {

class DocumentSnapshot;

class StoreNotificationModel
{
public:
    // The detail call takes it.
    QString id;
    // The message: the entry's second line and the detail's title.
    QString comment;
    // The kind, shown as the entry's first line.
    QString type;
    // The parties concerned; the detail shows a card for each that is present.
    std::optional<QString> customerId;
    std::optional<QString> supplierId;
    std::optional<QString> staffId;
    std::optional<QString> terminalId;

    // "Expired BuyBack" and "Expiring BuyBack" have an icon of their own in the list.
    bool isBuyBackExpiry() const;

    // Every key is checked for its type, also those not kept.
    static StoreNotificationModel fromJson(const Json &json);
    // Reads the document's data, which carries "_id" itself.
    static StoreNotificationModel fromDocumentSnapshot(const DocumentSnapshot &snapshot);

    bool operator==(const StoreNotificationModel &) const = default;
};

} // namespace pos
