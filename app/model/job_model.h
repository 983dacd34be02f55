#pragma once

// A repair job: a device a customer leaves at the store, what is to be done, the promised date, the estimated cost,
// the advance paid, and who works on it. Read from API JSON and from the data of "Job" documents (which carry
// "_id" themselves); written for the job creation call.

#include "model/customer.h"
#include "model/staff.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pos {

class JsonElement;

class JobModel
{
public:
    std::optional<bool> deleted = false;
    std::optional<bool> blocked = false;
    std::optional<bool> archive = false;
    std::optional<bool> draft = false;
    std::optional<bool> synced = false;
    // Empty until the job is created.
    QString id;
    // What is to be done, as typed (printed on the job label).
    QString job;
    std::optional<QString> serialNumber;
    qint64 estimatedDateOfCompletion = 0;
    double estimatedCostForService = 0;
    double advance = 0;
    // "inStore", "inHouse" or "serviceCenter".
    std::optional<QString> location;
    std::optional<QString> type;
    // "onHold", "inProgress", "partOrdered", "jobCompleted", "notServiceable", "completed", "collected" or
    // "cancelled".
    std::optional<QString> status;
    std::optional<QString> image;
    std::optional<QString> jobCreatedBy;
    std::optional<QString> terminal;
    std::optional<QString> customer;
    std::optional<qint64> serverTimestamp;
    qint64 createdOn = 0;
    std::optional<qint64> updatedOn;
    std::optional<QString> createdBy;
    std::optional<qint64> syncedOn;
    std::optional<QString> env;
    std::optional<QString> cartPath;
    std::optional<QString> store;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    // The job's number, shown and printed as its ID.
    std::optional<int> jobId;
    std::optional<QString> invoice;
    std::optional<QStringList> jobAssignedTo;
    std::optional<QString> advancePaymentMethod;
    std::optional<StaffModel> jobCreatedByData;
    // Read only: never written.
    std::optional<CustomerModel> customerData;

    static JobModel fromJson(const Json &json);
    static JobModel fromElement(const JsonElement &json);
    // The creator is embedded without their PIN-password.
    Json toJson() const;

    bool operator==(const JobModel &) const = default;
};

// One page of a job listing.
class JobsModel
{
public:
    int itemsPerPage = 0;
    int page = 0;
    QList<JobModel> jobs;

    static JobsModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const JobsModel &) const = default;
};

} // namespace pos
