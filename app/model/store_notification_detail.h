#pragma once

// A store notification with the records it concerns, as the notification detail call delivers it. Read only.

#include "model/invoice.h"
#include "model/store_notification.h"

#include "model/json_fwd.h"

#include <optional>

namespace pos {

class StoreNotificationDetailModel
{
public:
    StoreNotificationModel storeNotification;
    // When present the detail offers to view it.
    std::optional<InvoiceModel> invoice;

    // The other linked records (supplier, customer, staff, terminal, return, ledger entry, job) are checked with
    // their own readers and dropped.
    static StoreNotificationDetailModel fromJson(const Json &json);

    bool operator==(const StoreNotificationDetailModel &) const = default;
};

} // namespace pos
