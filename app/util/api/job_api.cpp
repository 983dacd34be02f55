/*
 * Turns each job operation into one HTTP request: reads put their filters in a query string behind
 * the path, writes put a JSON body behind it, and both hand over to _makeRequest. None of these
 * functions is a coroutine itself; path and body are built from the arguments before the task is
 * returned, and the response reaches the caller as _makeRequest gives it. Ids that go into a path
 * pass through segment one by one, while ids in a body go as plain text. No state is kept between
 * calls, and values are not checked here.
 */
#include "util/api/job_api.h"

#include "model/job_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "util/api/api_core.h"

#include "model/json.h"

namespace pos::api {

namespace {

// Json takes a std::string, so the text is converted to UTF-8 first. An empty QString becomes an
// empty JSON string, not null.
Json jobText(const QString &value)
{
    return value.toStdString();
}

// Body shared by assigning and removing a technician, so both name the acting person and terminal
// under the same keys.
Json actingStaff(const QString &staffId, const QString &terminalId)
{
    Json body = Json::object();
    body["staff"] = jobText(staffId);
    body["terminal"] = jobText(terminalId);
    return body;
}

} // namespace

QCoro::Task<ApiResponse> getJob(int page, const QString &query, bool removePagination, const QString &searchField,
                                const QString &status, const QString &storeId)
{
    // The page is sent even when removePagination is true; nothing here chooses between the two.
    const QString path = QueryBuilder()
                             .add(QStringLiteral("status"), status)
                             .add(QStringLiteral("page"), page)
                             .add(QStringLiteral("query"), query)
                             .add(QStringLiteral("searchField"), searchField)
                             .add(QStringLiteral("removePagination"), removePagination)
                             .appendTo(QStringLiteral("jobs/") + segment(storeId));
    return _makeRequest(Request::get, path);
}

QCoro::Task<ApiResponse> getJobsByStaff(qint64 from, qint64 to, const QString &status, const StoreModel &store,
                                        const QString &staffId)
{
    // The range ends go out as given, without widening or a check of their order.
    const QString path = QueryBuilder()
                             .add(QStringLiteral("from"), from)
                             .add(QStringLiteral("to"), to)
                             .add(QStringLiteral("staff"), staffId)
                             .add(QStringLiteral("status"), status)
                             .appendTo(QStringLiteral("jobs/staff/") + segment(store.id));
    return _makeRequest(Request::get, path);
}

QCoro::Task<ApiResponse> postJob(const JobModel &job)
{
    // The backend gives a new job its id.
    Json body = job.toJson();
    // Erasing by key does nothing when the job's JSON has no id, so a job never saved passes
    // through as well.
    body.erase("_id");
    return _makeRequest(Request::post, QStringLiteral("jobs"), body);
}

QCoro::Task<ApiResponse> putUpdateJobStatus(const QString &jobId, const QString &staffId, const QString &status,
                                            const QString &terminalId)
{
    Json body = Json::object();
    body["status"] = jobText(status);
    body["staff"] = jobText(staffId);
    body["terminal"] = jobText(terminalId);
    return _makeRequest(Request::put, QStringLiteral("jobs/status/") + segment(jobId), body);
}

QCoro::Task<ApiResponse> putCancelJob(const QString &jobId, const QString &cancelReason, const QString &cancelledBy,
                                      const QString &terminalId)
{
    Json body = Json::object();
    body["cancelReason"] = jobText(cancelReason);
    // The acting person goes under cancelledBy here, where the other bodies built by hand use
    // staff.
    body["cancelledBy"] = jobText(cancelledBy);
    body["terminal"] = jobText(terminalId);
    return _makeRequest(Request::put, QStringLiteral("jobs/cancel/") + segment(jobId), body);
}

QCoro::Task<ApiResponse> putEstimatedJobCost(const QString &jobId, const QString &staffId, const QString &terminalId,
                                             double estimatedCostForService)
{
    Json body = Json::object();
    // Stays a JSON number, unlike the text fields around it.
    body["estimatedCostForService"] = estimatedCostForService;
    body["staff"] = jobText(staffId);
    body["terminal"] = jobText(terminalId);
    return _makeRequest(Request::put, QStringLiteral("jobs/estimated-cost/") + segment(jobId), body);
}

QCoro::Task<ApiResponse> putJobStaffAssign(const JobModel &job, const StaffModel &staff, const StaffModel &technician,
                                           const TerminalModel &terminal)
{
    // Technician t1 and job j1 give jobs/assign/t1/j1. Both ids are strings, so swapping them
    // would still compile.
    return _makeRequest(Request::put,
                        QStringLiteral("jobs/assign/") + segment(technician.id) + QLatin1Char('/') + segment(job.id),
                        actingStaff(staff.id, terminal.id));
}

QCoro::Task<ApiResponse> putRemoveJobStaffAssign(const JobModel &job, const StaffModel &staff,
                                                 const StaffModel &technician, const TerminalModel &terminal)
{
    // The staff in the body is whoever removes the technician, not the technician removed.
    return _makeRequest(Request::put,
                        QStringLiteral("jobs/assign/remove/") + segment(technician.id) + QLatin1Char('/') +
                            segment(job.id),
                        actingStaff(staff.id, terminal.id));
}

QCoro::Task<ApiResponse> postJobsTimeLine(const QString &comment, const std::optional<QString> &image,
                                          const QString &jobId, const QString &staffId, const QString &terminalId)
{
    Json body = Json::object();
    body["type"] = "comment";
    body["comment"] = jobText(comment);
    // Without a picture the key is still sent, holding null; a present but empty string goes out
    // as an empty string.
    body["image"] = image ? jobText(*image) : Json();
    body["staff"] = jobText(staffId);
    body["terminal"] = jobText(terminalId);
    return _makeRequest(Request::post, QStringLiteral("jobs/timeline/") + segment(jobId), body);
}

QCoro::Task<ApiResponse> postRecordOpenJob(const QString &jobId, const QString &staffId)
{
    // Only the staff member is recorded; this body carries no terminal.
    Json body = Json::object();
    body["staff"] = jobText(staffId);
    return _makeRequest(Request::post, QStringLiteral("jobs/record_open_job/") + segment(jobId), body);
}

} // namespace pos::api
