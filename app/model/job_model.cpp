/*
 * Converts repair jobs, and pages of them, between JSON and records in both directions. A job is
 * read by one template, whether it comes from a built tree or from text parsed in place. The
 * creator is the one populated record that travels both ways, in its embedded staff form, while
 * the customer's record is only read. A page keeps its paging numbers beside its jobs, so it can
 * be written again.
 */
#include "model/job_model.h"

#include "model/json_read.h"

namespace pos {

namespace {

template<read::JsonSource V>
JobModel readJob(const V &json)
{
    read::requireObject(json, "JobModel");
    JobModel j;
    // The five flags start as false in the class, but each is assigned here, so whatever the
    // reader gives for an absent key replaces that false. Only a job built in code keeps the
    // defaults.
    j.deleted = read::optional<bool>(json, "deleted");
    j.blocked = read::optional<bool>(json, "blocked");
    j.archive = read::optional<bool>(json, "archive");
    j.draft = read::optional<bool>(json, "draft");
    j.synced = read::optional<bool>(json, "synced");
    j.id = read::required<QString>(json, "_id");
    j.job = read::required<QString>(json, "job");
    j.serialNumber = read::optional<QString>(json, "serialNumber");
    j.estimatedDateOfCompletion = read::required<qint64>(json, "estimatedDateOfCompletion");
    // The estimate has an explicit fallback of 0.0, so a 0 may mean that no estimate was sent; the
    // advance below is read without one.
    j.estimatedCostForService = read::parsed(json, "estimatedCostForService", 0.0);
    j.advance = read::parsed(json, "advance");
    j.advancePaymentMethod = read::optional<QString>(json, "advancePaymentMethod");
    j.location = read::optional<QString>(json, "location");
    j.type = read::optional<QString>(json, "type");
    j.status = read::optional<QString>(json, "status");
    // The cancellation call sends the reason; the record has no place for it.
    (void)read::optional<QString>(json, "cancelReason");
    j.image = read::optional<QString>(json, "image");
    j.jobCreatedBy = read::optional<QString>(json, "jobCreatedBy");
    j.terminal = read::optional<QString>(json, "terminal");
    j.customer = read::optional<QString>(json, "customer");
    // Not put back by toJson, which sends only the customer's id, so a job that is written and
    // read again comes back without this record.
    j.customerData = read::optionalRecord<CustomerModel>(json, "customerData");
    j.serverTimestamp = read::optional<qint64>(json, "serverTimestamp");
    j.createdOn = read::required<qint64>(json, "createdOn");
    j.updatedOn = read::optional<qint64>(json, "updatedOn");
    j.createdBy = read::optional<QString>(json, "createdBy");
    j.syncedOn = read::optional<qint64>(json, "syncedOn");
    j.env = read::optional<QString>(json, "env");
    j.cartPath = read::optional<QString>(json, "cartPath");
    j.store = read::optional<QString>(json, "store");
    j.createdAt = read::optional<QString>(json, "createdAt");
    j.updatedAt = read::optional<QString>(json, "updatedAt");
    j.invoice = read::optional<QString>(json, "invoice");
    j.jobId = read::optional<int>(json, "jobId");
    j.jobAssignedTo = read::optional<QStringList>(json, "jobAssignedTo");
    // Carried without the PIN-password (see toJson).
    j.jobCreatedByData = read::optionalRecordWith(json, "jobCreatedByData", readEmbeddedStaff);
    return j;
}

} // namespace

JobModel JobModel::fromJson(const Json &json)
{
    return readJob(json);
}

JobModel JobModel::fromElement(const JsonElement &json)
{
    return readJob(json);
}

Json JobModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "archive", archive);
    write::always(json, "draft", draft);
    write::always(json, "synced", synced);
    write::always(json, "_id", id);
    write::always(json, "job", job);
    write::always(json, "serialNumber", serialNumber);
    write::always(json, "estimatedDateOfCompletion", estimatedDateOfCompletion);
    write::always(json, "estimatedCostForService", estimatedCostForService);
    write::always(json, "advance", advance);
    write::always(json, "location", location);
    write::always(json, "type", type);
    write::always(json, "status", status);
    write::always(json, "image", image);
    write::always(json, "jobCreatedBy", jobCreatedBy);
    write::always(json, "terminal", terminal);
    write::always(json, "customer", customer);
    write::always(json, "serverTimestamp", serverTimestamp);
    write::always(json, "createdOn", createdOn);
    write::always(json, "updatedOn", updatedOn);
    write::always(json, "createdBy", createdBy);
    write::always(json, "syncedOn", syncedOn);
    write::always(json, "env", env);
    write::always(json, "cartPath", cartPath);
    write::always(json, "store", store);
    write::always(json, "createdAt", createdAt);
    write::always(json, "updatedAt", updatedAt);
    write::always(json, "jobId", jobId);
    write::always(json, "invoice", invoice);
    write::always(json, "jobAssignedTo", jobAssignedTo);
    write::always(json, "advancePaymentMethod", advancePaymentMethod);
    // Stays empty when the job holds no creator, and the key still goes through the same
    // write::always call. The conversion is done by hand so that toEmbeddedJson picks the form;
    // handing jobCreatedByData straight to the writer would give up that choice, and with it the
    // assurance that the PIN-password stays out.
    std::optional<JsonValue> creator;
    if (jobCreatedByData)
        creator = JsonValue(jobCreatedByData->toEmbeddedJson());
    write::always(json, "jobCreatedByData", creator);
    return json;
}

JobsModel JobsModel::fromJson(const Json &json)
{
    read::requireObject(json, "JobsModel");
    JobsModel page;
    page.itemsPerPage = read::required<int>(json, "itemsPerPage");
    page.page = read::required<int>(json, "page");
    // Null entries are skipped, so the size of the list does not tell whether the page was full:
    // with itemsPerPage at 20, twenty entries of which one is null leave 19 jobs.
    page.jobs = read::recordListSkippingNulls<JobModel>(json, "jobs");
    return page;
}

// Writes the page as it was kept: null entries dropped on reading do not return, and itemsPerPage
// is the number received, not a count of the jobs.
Json JobsModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "itemsPerPage", itemsPerPage);
    write::always(json, "page", page);
    write::always(json, "jobs", jobs);
    return json;
}

} // namespace pos
