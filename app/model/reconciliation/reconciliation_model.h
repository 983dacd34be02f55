#pragma once

// A stock-take: a count of a store's stock against what staff scan, with its number, status and closing notes.

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

class ReconciliationModel
{
public:
    QString id;
    bool deleted = false;
    bool blocked = false;
    bool synced = false;
    QString notes;
    // "IN PROGRESS", "COMPLETED" or "CANCELLED", as the backend sets it.
    QString status;
    QString store;
    qint64 serverTimestamp = 0;
    qint64 createdOn = 0;
    std::optional<qint64> updatedOn;
    QString createdBy;
    std::optional<qint64> syncedOn;
    QString serverId;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    // Read only from here on: never written.
    std::optional<QString> cancelReason;
    std::optional<QString> completionNote;
    std::optional<qint64> completedOn;
    // The stock-take number shown to users.
    int reconciliationId = 0;

    static ReconciliationModel fromJson(const Json &json);
    // The id goes under "id"; neither the number nor the closing keys are written, so the output does not read
    // back.
    Json toJson() const;

    bool operator==(const ReconciliationModel &) const = default;
};

// One page of stock-takes. No writer.
class ReconciliationsModel
{
public:
    QList<ReconciliationModel> reconciliations;
    std::optional<int> page;

    static ReconciliationsModel fromJson(const Json &json);

    bool operator==(const ReconciliationsModel &) const = default;
};

} // namespace pos
