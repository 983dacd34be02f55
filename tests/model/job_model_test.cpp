/*
 * Checks how a job and a page of jobs are read from JSON and written back. The tests take the job
 * fixture, change a key or a nested record, and either inspect the record from fromJson or compare
 * the key path that failedKey gives for a refused document. Written JSON is then checked for what
 * it omits, what it holds as null and whether it reads back as an equal record.
 */
#include "model/job_model.h"
#include "model/json_read.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

// Loads the document on each call and returns it by value, so a test may edit its copy freely.
json job()
{
    return loadModelJson("job.json");
}

} // namespace

TEST(JobModel, ReadRulesForCostAdvanceAndCancelReason)
{
    const JobModel j = JobModel::fromJson(job());
    EXPECT_EQ(j.estimatedCostForService, 89.99);
    EXPECT_EQ(j.advance, 20.0);
    EXPECT_EQ(j.jobId, 1042);
    EXPECT_EQ(j.jobAssignedTo, (QStringList{"staff-2", "staff-3"}));
    EXPECT_FALSE(j.image);
    EXPECT_FALSE(j.updatedOn);
    // A missing cost reads as 0, but a cost that is not a number, such as "about 90" below, fails.
    // A missing advance fails too.
    EXPECT_EQ(JobModel::fromJson(without(job(), "estimatedCostForService")).estimatedCostForService, 0.0);
    EXPECT_EQ(JobModel::fromJson(with(job(), "advance", 7.5)).advance, 7.5);
    EXPECT_FALSE(JobModel::fromJson(without(job(), "deleted")).deleted);
    // An unset cancelReason leaves no key, whereas an unset creator is written as null.
    EXPECT_FALSE(j.toJson().contains("cancelReason"));

    struct Case
    {
        const char *key;
        json value; // discarded: the key is absent
    };
    // The faults lie in the job's own keys, so the path reported is the key itself. For jobId,
    // 1042 is read and 1042.5 is refused rather than rounded.
    const std::vector<Case> cases = {
        {"advance", json(json::value_t::discarded)},
        {"advance", "twenty"},
        {"advance", nullptr},
        {"estimatedCostForService", "about 90"},
        {"_id", json(json::value_t::discarded)},
        {"job", 5},
        {"estimatedDateOfCompletion", "next week"},
        {"createdOn", json(json::value_t::discarded)},
        {"cancelReason", 3},
        {"deleted", "false"},
        {"jobId", 1042.5},
        {"jobAssignedTo", "staff-2"},
        {"customerData", "cust-1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.value.is_discarded() ? "absent" : c.value.dump()));
        const json input = c.value.is_discarded() ? without(job(), c.key) : with(job(), c.key, c.value);
        EXPECT_EQ(failedKey([&] { return JobModel::fromJson(input); }), c.key);
    }
}

TEST(JobModel, PopulatedRecordsAreReadAndTheCreatorIsWrittenWithoutPassword)
{
    json input = job();
    input["customerData"] = loadModelJson("customer.json");
    // The password is put in so that its absence from the written creator means something.
    input["jobCreatedByData"]["password"] = "1234";
    const JobModel j = JobModel::fromJson(input);
    ASSERT_TRUE(j.customerData);
    EXPECT_EQ(j.customerData->firstName, "ALICE");
    ASSERT_TRUE(j.jobCreatedByData);
    EXPECT_EQ(j.jobCreatedByData->name, "JANE DOE");

    const json written = j.toJson();
    EXPECT_FALSE(written.contains("customerData"));
    ASSERT_TRUE(written["jobCreatedByData"].is_object());
    EXPECT_FALSE(written["jobCreatedByData"].contains("password"));
    // The record holds the name in capitals and writes it in lower case, so the field and its JSON
    // text differ.
    EXPECT_EQ(written["jobCreatedByData"]["name"], "jane doe");

    // The creator as the backend may populate it, without a password, reads; a broken one fails the job.
    EXPECT_EQ(JobModel::fromJson(job()).jobCreatedByData->password, "");
    json broken = job();
    broken["jobCreatedByData"].erase("role");
    EXPECT_EQ(failedKey([&] { return JobModel::fromJson(broken); }), "jobCreatedByData.role");
    // The creator still lacks its role, so naming customerData.email shows that the customer is
    // read before the creator.
    broken["customerData"] = without(loadModelJson("customer.json"), "email");
    EXPECT_EQ(failedKey([&] { return JobModel::fromJson(broken); }), "customerData.email");

    EXPECT_TRUE(JobModel::fromJson(without(job(), "jobCreatedByData")).toJson()["jobCreatedByData"].is_null());
}

TEST(JobModel, NewJobForCreation)
{
    // Fields not set here keep their defaults, which must be enough for the written job to be read
    // again.
    JobModel fresh;
    fresh.job = QStringLiteral("Battery swap");
    fresh.estimatedDateOfCompletion = 1700600000000;
    fresh.advance = 10;
    fresh.status = QStringLiteral("onHold");
    fresh.createdOn = 1700000000000;
    const json written = fresh.toJson();
    // The empty id is written because a job without the _id key is refused on reading.
    EXPECT_EQ(written["_id"], "");
    for (const char *flag : {"deleted", "blocked", "archive", "draft", "synced"})
        EXPECT_EQ(written[flag], false) << flag;
    // The exact count makes a key added to or dropped from toJson fail here, even when the round
    // trip still matches.
    EXPECT_EQ(written.size(), 33u);
    EXPECT_EQ(JobModel::fromJson(written), fresh);
}

TEST(JobsModel, PageTravelsUnderJobsAndSkipsNullJobs)
{
    const JobsModel page =
        JobsModel::fromJson(json{{"itemsPerPage", 25}, {"page", 1}, {"jobs", json::array({job(), nullptr, job()})}});
    ASSERT_EQ(page.jobs.size(), 2);
    EXPECT_TRUE(page.toJson()["jobs"].is_array());
    // The null job was dropped on reading, so the page written again holds two jobs and reads back
    // equal.
    EXPECT_EQ(JobsModel::fromJson(page.toJson()), page);
    EXPECT_EQ(failedKey([] { return JobsModel::fromJson(json{{"itemsPerPage", 25}, {"page", 1}}); }), "jobs");
    EXPECT_EQ(failedKey([] {
                  return JobsModel::fromJson(json{{"itemsPerPage", 2.5}, {"page", 1}, {"jobs", json::array()}});
              }),
              "itemsPerPage");
}
