#pragma once

// One batch or serial line of a stock-take: the quantities the records hold, the quantity scanned and the line's
// status. The key "quantityTranferred" is spelt so by the backend.

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

class ReconciliationItemModel
{
public:
    QString name;
    QString image;
    int quantityInStock = 0;
    int quantityInReserve = 0;
    int quantityScanned = 0;
    int quantityInTransfer = 0;
    int quantityTranferred = 0;
    int quantityInBuyback = 0;
    bool markedAsLost = false;
    int lostStock = 0;
    int lostReserve = 0;
    int lostBuyBack = 0;
    // Lower-case: "not found", "lost", "moved to found", "already moved to found", "invalid" and others.
    QString status;
    // The batch's status; "lost" when the batch is lost.
    QString productStatus;
    // A serialised line is one unit.
    bool enableSerialNumber = false;
    // The line keeps its own found, lost and not-found counts.
    bool logItem = false;
    int found = 0;
    int lost = 0;
    int notFound = 0;
    bool deleted = false;
    bool blocked = false;
    bool synced = false;
    QString id;
    QString sku;
    // Given when the line was moved to found.
    std::optional<QString> newSku;
    std::optional<QString> serialNumber;
    QString reconciliation;
    QString store;
    qint64 createdOn = 0;
    qint64 updatedOn = 0;
    QString createdBy;
    QString updatedBy;
    QString createdAt;
    QString updatedAt;

    struct Counts
    {
        int found = 0;
        int lost = 0;
        int notFound = 0;

        bool operator==(const Counts &) const = default;
    };

    // The found, lost and not-found counts shown for the line: its own counts when it keeps them, else worked out
    // from the stock, reserve and scanned quantities. None for a serialised or "invalid" line, which shows its
    // status instead.
    std::optional<Counts> shownCounts() const;
    // The code a label prints: the new SKU once there is one.
    QString labelSku() const;

    static ReconciliationItemModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const ReconciliationItemModel &) const = default;
};

// One page of stock-take lines. No writer.
class ReconciliationItemsModel
{
public:
    QList<ReconciliationItemModel> reconciliationItems;
    std::optional<int> page;

    static ReconciliationItemsModel fromJson(const Json &json);

    bool operator==(const ReconciliationItemsModel &) const = default;
};

} // namespace pos
