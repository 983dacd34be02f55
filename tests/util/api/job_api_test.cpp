// The repair-job operations against the loopback backend: the wire form of every call, the technician before the
// job in assignment paths with the acting staff member in the body, the timeline's fixed "comment" type, and the
// staff filter of the per-staff job list.

#include "util/api/job_api.h"

#include "model/job_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "util/api/endpoint_fixture.h"

#include "model/json.h"

using namespace pos;
using namespace pos::api;
using namespace pos::test;

namespace {

// Slash, space and hash each carry meaning in a URL: left raw, the slash would split the id into
// two path segments and the hash would start a fragment. A row that passes with this id therefore
// shows that the operation encoded it.
const QString kJobId = QStringLiteral("job/7 #");
// Spelled out by hand, not computed, so the expectation does not depend on the encoder being
// tested: "/" becomes %2F, the space %20 and "#" %23.
const QString kEncodedJobId = QStringLiteral("job%2F7%20%23");

// The rows take two things from this record: the whole of its JSON for postJob, and its id for the
// path of the two assignment calls.
JobModel sampleJob()
{
    JobModel job;
    job.id = kJobId;
    job.job = QStringLiteral("Replace screen");
    job.store = kStoreId;
    job.status = QStringLiteral("pending");
    job.estimatedCostForService = 49.99;
    // Too large for 32 bits, so a writer that narrowed the value would change it.
    job.createdOn = 1700000000000;
    return job;
}

// The name is the same for everyone, so two staff members built here differ only in their id. A
// call that mixes up its two staff arguments can then be told apart by the ids on the wire.
StaffModel staffNamed(const QString &id)
{
    StaffModel staff;
    staff.id = id;
    staff.name = QStringLiteral("Someone");
    return staff;
}

// Adds nothing to the base fixture; the subclass gives these tests a suite name of their own in
// the gtest output and filters.
class JobApiTest : public EndpointTest
{
};

TEST_F(JobApiTest, EveryOperationSendsItsWireForm)
{
    StoreModel store;
    store.id = kStoreId;
    const JobModel job = sampleJob();
    // The acting id belongs in the body, where its space stays as it is.
    const StaffModel acting = staffNamed(QStringLiteral("acting 1"));
    // The technician's id goes into the path when assigning, where it must arrive as tech%2F2, but
    // into the query of getJobsByStaff, where the row lists the plain tech/2.
    const StaffModel technician = staffNamed(QStringLiteral("tech/2"));
    TerminalModel terminal;
    terminal.id = QStringLiteral("till=1");
    Json created = job.toJson();
    // Erasing a missing key does nothing, so without this check the postJob row would still pass
    // if the record stopped writing "_id", and would no longer show that the operation removes it.
    ASSERT_TRUE(created.contains("_id"));
    created.erase("_id");

    // Each row holds a label, the call, the HTTP method, the server, the path, the query items and
    // the body. Paths are written already encoded, query values as plain text. Bodies given as
    // exact text also fix details such as number format: a cost of 80 is expected as 80.0.
    expectWireTable({
        {"getJob",
         [&] { return getJob(4, kSearch, true, "job", "pending", kStoreId); },
         "GET",
         Server::api,
         "jobs/" + kEncodedStoreId,
         {{"status", "pending"},
          {"page", "4"},
          {"query", kSearch},
          {"searchField", "job"},
          {"removePagination", "true"}},
         ExpectedBody::none()},
        {"getJob with pagination",
         [&] { return getJob(0, "", false, "", "", kStoreId); },
         "GET",
         Server::api,
         "jobs/" + kEncodedStoreId,
         {{"status", ""}, {"page", "0"}, {"query", ""}, {"searchField", ""}, {"removePagination", "false"}},
         ExpectedBody::none()},
        {"getJobsByStaff for every staff member by default",
         [&] { return getJobsByStaff(1700000000000, 1700086399999, "over_due", store); },
         "GET",
         Server::api,
         "jobs/staff/" + kEncodedStoreId,
         {{"from", "1700000000000"}, {"to", "1700086399999"}, {"staff", ""}, {"status", "over_due"}},
         ExpectedBody::none()},
        {"getJobsByStaff for the caller's staff member",
         [&] { return getJobsByStaff(1, 2, "hold", store, technician.id); },
         "GET",
         Server::api,
         "jobs/staff/" + kEncodedStoreId,
         {{"from", "1"}, {"to", "2"}, {"staff", "tech/2"}, {"status", "hold"}},
         ExpectedBody::none()},
        {"postJob", [&] { return postJob(job); }, "POST", Server::api, "jobs", {}, ExpectedBody::exactJson(created)},
        {"putUpdateJobStatus",
         [&] { return putUpdateJobStatus(kJobId, acting.id, "completed", terminal.id); },
         "PUT",
         Server::api,
         "jobs/status/" + kEncodedJobId,
         {},
         ExpectedBody::exact(R"({"status":"completed","staff":"acting 1","terminal":"till=1"})")},
        {"putCancelJob",
         [&] { return putCancelJob(kJobId, "Customer \"changed\" mind", acting.id, terminal.id); },
         "PUT",
         Server::api,
         "jobs/cancel/" + kEncodedJobId,
         {},
         ExpectedBody::exact(
             R"({"cancelReason":"Customer \"changed\" mind","cancelledBy":"acting 1","terminal":"till=1"})")},
        {"putEstimatedJobCost",
         [&] { return putEstimatedJobCost(kJobId, acting.id, terminal.id, 80); },
         "PUT",
         Server::api,
         "jobs/estimated-cost/" + kEncodedJobId,
         {},
         ExpectedBody::exact(R"({"estimatedCostForService":80.0,"staff":"acting 1","terminal":"till=1"})")},
        {"putJobStaffAssign: technician first, acting staff in the body",
         [&] { return putJobStaffAssign(job, acting, technician, terminal); },
         "PUT",
         Server::api,
         "jobs/assign/tech%2F2/" + kEncodedJobId,
         {},
         ExpectedBody::exact(R"({"staff":"acting 1","terminal":"till=1"})")},
        {"putRemoveJobStaffAssign",
         [&] { return putRemoveJobStaffAssign(job, acting, technician, terminal); },
         "PUT",
         Server::api,
         "jobs/assign/remove/tech%2F2/" + kEncodedJobId,
         {},
         ExpectedBody::exact(R"({"staff":"acting 1","terminal":"till=1"})")},
        {"postJobsTimeLine with a picture",
         [&] {
             // The caller passes no type, so "type":"comment" has to come from the operation
             // itself. The picture is optional: the next row passes std::nullopt and expects the
             // "image" key to stay, with null as its value.
             return postJobsTimeLine("Back cover off", "https://img.example/j.png", kJobId, acting.id, terminal.id);
         },
         "POST",
         Server::api,
         "jobs/timeline/" + kEncodedJobId,
         {},
         ExpectedBody::exact(
             R"({"type":"comment","comment":"Back cover off","image":"https://img.example/j.png","staff":"acting 1","terminal":"till=1"})")},
        {"postJobsTimeLine without a picture",
         [&] { return postJobsTimeLine("Waiting for part", std::nullopt, kJobId, acting.id, terminal.id); },
         "POST",
         Server::api,
         "jobs/timeline/" + kEncodedJobId,
         {},
         ExpectedBody::exact(
             R"({"type":"comment","comment":"Waiting for part","image":null,"staff":"acting 1","terminal":"till=1"})")},
        {"postRecordOpenJob",
         [&] { return postRecordOpenJob(kJobId, acting.id); },
         "POST",
         Server::api,
         "jobs/record_open_job/" + kEncodedJobId,
         {},
         ExpectedBody::exact(R"({"staff":"acting 1"})")},
    });
}

// Checks the raw query text, where the table lists plain values. Unencoded, the "&" in the search
// text would end the value early and turn "b=c" into an item of its own, and the "#" would cut off
// the rest.
TEST_F(JobApiTest, AJobSearchArrivesAsOneValue)
{
    const RecordedCall call = callAndRecord([&] { return getJob(0, kSearch, false, "job", "pending", kStoreId); });
    // Comparing the whole string also fixes the order of the items and the spelling of the flag as
    // the word false.
    EXPECT_EQ(call.request.query.toStdString(),
              "status=pending&page=0&query=a%26b%3Dc%23d%2Fe%20f&searchField=job&removePagination=false");
}

} // namespace
