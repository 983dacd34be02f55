#pragma once

// One corrective action taken on a stock-take line (marked lost, moved to found), with the quantities before and
// after and the staff member who took it. The key "quantityTransferred" is spelt so here, unlike the line's.

#include "model/number.h"
#include "model/staff.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

class ReconciliationTaskModel
{
public:
    // Stock and lost quantities, integer or real as sent.
    Number quantityInStock;
    Number quantityScanned;
    Number quantityInReserve;
    Number quantityInTransfer;
    Number quantityTransferred;
    Number quantityInBuyback;
    Number lostStock;
    Number lostReserve;
    Number lostBuyBack;
    Number lostStockMoved;
    Number lostReserveMoved;
    Number lostBuyBackMoved;
    int quantityBeforeAction = 0;
    int quantityAffectedDuringAction = 0;
    int quantityAfterAction = 0;
    bool enableSerialNumber = false;
    bool deleted = false;
    bool blocked = false;
    QString id;
    QString name;
    QString image;
    QString sku;
    std::optional<QString> newSku;
    std::optional<QString> serialNumber;
    // Lower-case: "mark as lost", "moved to found".
    QString action;
    QString productStatusBeforeAction;
    QString reconciliation;
    int reconciliationId = 0;
    QString reconciliationItem;
    QString staff;
    QString store;
    QString productBatch;
    qint64 createdOn = 0;
    qint64 updatedOn = 0;
    QString createdBy;
    QString updatedBy;
    QString productStatusAfterAction;
    QString createdAt;
    QString updatedAt;
    // Read only: never written.
    StaffModel staffData;

    static ReconciliationTaskModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const ReconciliationTaskModel &) const = default;
};

// One page of stock-take tasks. No writer.
class ReconciliationTasksModel
{
public:
    QList<ReconciliationTaskModel> reconciliationTasks;
    std::optional<int> page;

    static ReconciliationTasksModel fromJson(const Json &json);

    bool operator==(const ReconciliationTasksModel &) const = default;
};

} // namespace pos
