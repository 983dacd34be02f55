#pragma once

// Repair jobs: a store's jobs and the jobs per staff member, create, status changes, cancel, the estimated cost,
// technician assignment, timeline comments and the record that a staff member opened a job. The printable quote is
// a browser link beside the other document links (openJobQuotePDFLink).

#include "util/api/api_response.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace pos {
class JobModel;
class StaffModel;
class StoreModel;
class TerminalModel;
} // namespace pos

namespace pos::api {

// A page of jobs (JobsModel).
QCoro::Task<ApiResponse> getJob(int page, const QString &query, bool removePagination, const QString &searchField,
                                const QString &status, const QString &storeId);
// The jobs of a range and status; `staffId` narrows them to one staff member (empty: every staff member).
QCoro::Task<ApiResponse> getJobsByStaff(qint64 from, qint64 to, const QString &status, const StoreModel &store,
                                        const QString &staffId = {});
// The created job (JobModel).
QCoro::Task<ApiResponse> postJob(const JobModel &job);
QCoro::Task<ApiResponse> putUpdateJobStatus(const QString &jobId, const QString &staffId, const QString &status,
                                            const QString &terminalId);
QCoro::Task<ApiResponse> putCancelJob(const QString &jobId, const QString &cancelReason, const QString &cancelledBy,
                                      const QString &terminalId);
QCoro::Task<ApiResponse> putEstimatedJobCost(const QString &jobId, const QString &staffId, const QString &terminalId,
                                             double estimatedCostForService);
// `staff` is the acting staff member; the technician goes into the path, before the job.
QCoro::Task<ApiResponse> putJobStaffAssign(const JobModel &job, const StaffModel &staff, const StaffModel &technician,
                                           const TerminalModel &terminal);
QCoro::Task<ApiResponse> putRemoveJobStaffAssign(const JobModel &job, const StaffModel &staff,
                                                 const StaffModel &technician, const TerminalModel &terminal);
// A comment, with the address of a picture uploaded beforehand or none.
QCoro::Task<ApiResponse> postJobsTimeLine(const QString &comment, const std::optional<QString> &image,
                                          const QString &jobId, const QString &staffId, const QString &terminalId);
QCoro::Task<ApiResponse> postRecordOpenJob(const QString &jobId, const QString &staffId);

} // namespace pos::api
