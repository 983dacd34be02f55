/*
 * Checks how staff members, pages of staff and users are read from JSON or document snapshots, and
 * how staff are written back. Tests start from a record that reads cleanly, alter a key with with
 * or without, and compare the resulting fields or the key name that failedKey reports. Staff have
 * separate readers for plain JSON, snapshots and embedded records, plus a full and an embedded
 * writer, and much of the code pins down where these differ on names, phone and password. Neither
 * writer emits lastSeenOn, so round-trip comparisons have to level that field first.
 */
#include "model/document_snapshot.h"
#include "model/json_read.h"
#include "model/location.h"
#include "model/staff.h"
#include "model/user.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

// The id is dropped because a snapshot supplies it from its path: Staff/st-4 must yield st-4 with
// no _id in the data.
json staffDocument()
{
    json data = loadModelJson("staff.json");
    data.erase("_id");
    return data;
}

// Status, name and the visibility and invite flags are absent, so the reader's defaults can be
// checked on this record unchanged.
json user()
{
    return json{{"location", json{{"coordinates", json::array({-0.12, 51.5})}}},
                {"verified", true},
                {"_id", "user-1"},
                {"username", "owner"}};
}

} // namespace

TEST(StaffModel, NamesAreHeldUpperCasedAndSentLowerCased)
{
    const StaffModel s = StaffModel::fromJson(loadModelJson("staff.json"));
    EXPECT_EQ(s.firstName, "JANE");
    EXPECT_EQ(s.lastName, "DOE");
    EXPECT_EQ(s.email, "JANE.DOE@EXAMPLE.COM");
    EXPECT_EQ(s.name, "JANE DOE");
    // Texts that do not identify the member are kept as they came.
    EXPECT_EQ(s.role, "role-cashier");
    EXPECT_EQ(s.createdBy, "user-1");

    const json written = s.toJson();
    EXPECT_EQ(written["firstName"], "jane");
    EXPECT_EQ(written["email"], "jane.doe@example.com");
    EXPECT_EQ(written["name"], "jane doe");
    // The exact count catches a key that is added or dropped unnoticed. lastSeenOn is not among
    // the 19, although the reader did fill it.
    EXPECT_EQ(written.size(), 19u);
    EXPECT_FALSE(written.contains("lastSeenOn"));
    EXPECT_EQ(s.lastSeenOn, 1700000005000);

    // A number in an identifying key is taken by its text.
    EXPECT_EQ(StaffModel::fromJson(with(loadModelJson("staff.json"), "lastName", 7)).lastName, "7");
}

TEST(StaffModel, JsonReadFailsOnMissingOrMalformedRequiredKeys)
{
    const json staff = loadModelJson("staff.json");
    for (const char *key : {"deleted", "_id", "firstName", "lastName", "email", "role", "password", "store",
                            "serverTimestamp", "createdOn", "updatedOn", "createdBy", "name", "serverId"}) {
        // Puts the key into the failure message, since the loop's passes share the same source
        // line.
        SCOPED_TRACE(key);
        EXPECT_EQ(failedKey([&] { return StaffModel::fromJson(without(staff, key)); }), key);
    }
    EXPECT_EQ(failedKey([&] { return StaffModel::fromJson(with(staff, "createdOn", 1.5)); }), "createdOn");
    // Phone and password get no number-to-text conversion: 7700900123 and 1234 fail here, while
    // the number 7 is accepted as a lastName.
    EXPECT_EQ(failedKey([&] { return StaffModel::fromJson(with(staff, "phone", 7700900123)); }), "phone");
    EXPECT_EQ(failedKey([&] { return StaffModel::fromJson(with(staff, "password", 1234)); }), "password");
    EXPECT_EQ(failedKey([&] { return StaffModel::fromJson(with(staff, "lastSeenOn", "today")); }), "lastSeenOn");
}

TEST(StaffModel, DocumentReaderFallsBackForNamesAndLeavesPhoneOut)
{
    json data = staffDocument();
    // With both name parts absent, firstName takes the full name, JANE DOE, and lastName is left
    // empty. A null email becomes an empty text. The plain JSON reader rejects a record that lacks
    // any of these keys.
    data.erase("firstName");
    data.erase("lastName");
    data["email"] = nullptr;
    const StaffModel s = StaffModel::fromDocumentSnapshot(DocumentSnapshot(QStringLiteral("Staff/st-4"), data));
    EXPECT_EQ(s.id, "st-4");
    EXPECT_EQ(s.firstName, "JANE DOE");
    EXPECT_EQ(s.lastName, "");
    EXPECT_EQ(s.email, "");
    EXPECT_EQ(s.password, "1234");
    EXPECT_FALSE(s.phone);
    EXPECT_FALSE(s.updatedAt);
    const json written = s.toJson();
    // An unset phone or updatedAt is still written, as a null, whereas lastSeenOn has no key at
    // all in the output.
    EXPECT_TRUE(written["phone"].is_null());
    EXPECT_TRUE(written["updatedAt"].is_null());

    for (const char *key : {"role", "password", "store", "deleted", "blocked", "synced", "serverId", "serverTimestamp",
                            "createdOn", "updatedOn", "createdBy", "name"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(failedKey([&] {
                      return StaffModel::fromDocumentSnapshot(
                          DocumentSnapshot(QStringLiteral("Staff/st-4"), without(staffDocument(), key)));
                  }),
                  key);
        // A null must fail just as an absent key does, because these fields have no fallback in a
        // snapshot.
        EXPECT_EQ(failedKey([&] {
                      return StaffModel::fromDocumentSnapshot(
                          DocumentSnapshot(QStringLiteral("Staff/st-4"), with(staffDocument(), key, nullptr)));
                  }),
                  key);
    }
    EXPECT_THROW(StaffModel::fromDocumentSnapshot(DocumentSnapshot::missing(QStringLiteral("Staff/none"))),
                 RecordReadError);
}

TEST(StaffModel, EmbeddedWriterLeavesOutThePassword)
{
    const StaffModel s = StaffModel::fromJson(loadModelJson("staff.json"));
    const json embedded = s.toEmbeddedJson();
    EXPECT_FALSE(embedded.contains("password"));
    EXPECT_EQ(embedded.size(), 18u);
    // Ties the two writers together: a key added to one has to be added to the other, or this
    // comparison fails.
    EXPECT_EQ(without(s.toJson(), "password"), embedded);

    // The member's own reader keeps requiring the password; the embedded reader reads it as empty.
    EXPECT_EQ(failedKey([&] { return StaffModel::fromJson(embedded); }), "password");
    // The expected record loses the two fields that the embedded form does not carry, so
    // everything else must survive the round trip exactly.
    StaffModel expected = s;
    expected.password.clear();
    expected.lastSeenOn.reset();
    EXPECT_EQ(StaffModel::fromEmbeddedJson(embedded), expected);
    // A populated member that does carry a password keeps it.
    EXPECT_EQ(StaffModel::fromEmbeddedJson(s.toJson()).password, "1234");
}

TEST(StaffsModel, PageTravelsUnderStaffsAndSkipsNullMembers)
{
    json page{{"itemsPerPage", 10}, {"page", 2}, {"staffs", json::array({loadModelJson("staff.json"), nullptr})}};
    const StaffsModel read = StaffsModel::fromJson(page);
    ASSERT_EQ(read.staffs.size(), 1);
    const json written = read.toJson();
    EXPECT_TRUE(written["staffs"].is_array());
    // A page uses the member's full writer. Without the password, reading the page back through
    // fromJson would fail.
    EXPECT_TRUE(written["staffs"][0].contains("password"));
    StaffsModel back = StaffsModel::fromJson(written);
    back.staffs[0].lastSeenOn = read.staffs[0].lastSeenOn; // never written
    EXPECT_EQ(back, read);

    // The array now holds a member, a null and the bad member. The error names staffs[1] rather
    // than staffs[2] because the index counts the members kept and passes over nulls.
    page["staffs"].push_back(with(loadModelJson("staff.json"), "role", nullptr));
    EXPECT_EQ(failedKey([&] { return StaffsModel::fromJson(page); }), "staffs[1].role");
}

TEST(UserModel, DefaultsAndCheckedKeysThatAreNotKept)
{
    const UserModel u = UserModel::fromJson(user());
    EXPECT_EQ(u.id, "user-1");
    EXPECT_EQ(u.username, "owner");
    EXPECT_EQ(u.status, "No Status");
    EXPECT_TRUE(u.usernameCreated);
    EXPECT_TRUE(u.profileCreated);
    EXPECT_TRUE(u.lowVisibility);
    EXPECT_TRUE(u.chatInvites);
    EXPECT_TRUE(u.meetupInvites);
    EXPECT_FALSE(u.name);

    json full = user();
    full["profileCreated"] = false;
    full["status"] = "Busy";
    full["gender"] = 2;
    // 631152000000 does not fit in 32 bits, so dob needs a 64-bit type to come back unchanged.
    full["dob"] = 631152000000;
    full["followers"] = json::array({"a"});
    const UserModel v = UserModel::fromJson(full);
    EXPECT_FALSE(v.profileCreated);
    EXPECT_EQ(v.status, "Busy");
    EXPECT_EQ(v.gender, 2);
    EXPECT_EQ(v.dob, 631152000000);

    struct Case
    {
        json input;
        const char *failsOn;
    };
    // Optional keys may be absent but not of the wrong type: a text for disabled or role, or a
    // number for followers, stops the read. Coordinates must be an array of at least two values,
    // so [1.0] fails while [1, 2, 3] passes.
    const std::vector<Case> cases = {
        {without(user(), "verified"), "verified"},
        {without(user(), "location"), "location"},
        {with(user(), "location", json{{"coordinates", json::array({1.0})}}), "location.coordinates"},
        {with(user(), "location", json{{"coordinates", "51.5,-0.12"}}), "location.coordinates"},
        {with(user(), "disabled", "no"), "disabled"},
        {with(user(), "role", "admin"), "role"},
        {with(user(), "followers", 3), "followers"},
        {with(user(), "fcmToken", 5), "fcmToken"},
        {without(user(), "username"), "username"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failsOn);
        EXPECT_EQ(failedKey([&] { return UserModel::fromJson(c.input); }), c.failsOn);
    }
    // An absent disabled flag is fine; coordinates longer than two are fine.
    EXPECT_NO_THROW(UserModel::fromJson(with(user(), "location", json{{"coordinates", json::array({1, 2, 3})}})));
}

TEST(UsersModel, ReadsABareListInOrder)
{
    json second = with(user(), "_id", "user-2");
    // The input is a bare array with no surrounding key, yet an error in its second element is
    // reported under users[1]. An object holding a users array is rejected.
    const UsersModel users = UsersModel::fromJson(json::array({user(), second}));
    ASSERT_EQ(users.users.size(), 2);
    EXPECT_EQ(users.users[1].id, "user-2");
    EXPECT_EQ(failedKey([&] {
                  return UsersModel::fromJson(json::array({user(), without(second, "verified")}));
              }),
              "users[1].verified");
    EXPECT_THROW(UsersModel::fromJson(json{{"users", json::array()}}), RecordReadError);
}
