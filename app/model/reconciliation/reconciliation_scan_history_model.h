#pragma once

// One scan made against a stock-take line. The key "quantityTranferred" is spelt so by the backend.

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

class ReconciliationScanHistoryModel
{
public:
    int quantityScanned = 0;
    int quantityInStock = 0;
    int quantityInReserve = 0;
    int quantityInTransfer = 0;
    int quantityTranferred = 0;
    int quantityInBuyback = 0;
    int found = 0;
    int lost = 0;
    int notFound = 0;
    // The scanned unit had been scanned before.
    bool alreadyScanned = false;
    bool enableSerialNumber = false;
    bool deleted = false;
    bool blocked = false;
    QString id;
    QString name;
    QString image;
    QString sku;
    QString serialNumber;
    QString reconciliation;
    int reconciliationId = 0;
    QString reconciliationItem;
    QString store;
    QString productBatch;
    qint64 createdOn = 0;
    qint64 updatedOn = 0;
    QString createdBy;
    QString createdAt;
    QString updatedAt;
    // A second id text as the backend sends it.
    QString secondId;

    static ReconciliationScanHistoryModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const ReconciliationScanHistoryModel &) const = default;
};

// One page of the scans of a line. No writer.
class ReconciliationScanHistoriesModel
{
public:
    QList<ReconciliationScanHistoryModel> reconciliationScanHistories;
    std::optional<int> page;

    static ReconciliationScanHistoriesModel fromJson(const Json &json);

    bool operator==(const ReconciliationScanHistoriesModel &) const = default;
};

} // namespace pos
