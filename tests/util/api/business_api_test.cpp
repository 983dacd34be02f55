// The business, store, staff and notification operations against the loopback backend: the wire form of every
// request, creates without their id and changes with it, the staff list's defaults, and the one DELETE with a body.

#include "util/api/business_api.h"

#include "model/business.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/store_notification.h"
#include "model/user.h"
#include "util/api/endpoint_fixture.h"

#include "model/json.h"

using namespace pos;
using namespace pos::api;
using namespace pos::test;

namespace {

// Takes its argument by value, so the erase edits a copy and the caller's serialisation keeps its
// id for the matching PUT row. Erasing an absent key does nothing and reports no error, so a
// caller that needs proof the id was there has to check it separately.
Json withoutId(Json json)
{
    json.erase("_id");
    return json;
}

// The slash in the id is deliberate: left unescaped, biz/1 would add a path segment, so the rows
// expect biz%2F1.
BusinessModel sampleBusiness()
{
    BusinessModel business;
    business.id = QStringLiteral("biz/1");
    business.name = QStringLiteral("Corner Trade");
    business.currencyCode = QStringLiteral("GBP");
    business.access = {QStringLiteral("u1")};
    return business;
}

// The ampersand matters in both places this id travels: as a path segment it must become
// store%261, and as a query value a bare & would end it early. The business field repeats the id
// from sampleBusiness, which the getStoresByBusiness row relies on.
StoreModel sampleStore()
{
    StoreModel store;
    store.id = QStringLiteral("store&1");
    store.name = QStringLiteral("High Street");
    store.business = QStringLiteral("biz/1");
    store.barcodeSuffix = QStringLiteral("HS");
    return store;
}

// The space in the id has to reach the path as %20, so staff 7 is expected as staff%207.
StaffModel sampleStaff()
{
    StaffModel staff;
    staff.id = QStringLiteral("staff 7");
    staff.name = QStringLiteral("SAM DOE");
    staff.password = QStringLiteral("4321");
    staff.store = QStringLiteral("store&1");
    staff.email = QStringLiteral("SAM@EXAMPLE.COM");
    return staff;
}

// Adds nothing to EndpointTest; the empty subclass gives these tests their own suite name.
class BusinessApiTest : public EndpointTest
{
};

// Create and change bodies are expected to equal the model's own toJson, so these rows check what
// the operation does with that JSON, not how each field is spelled. Bodies the operation builds
// itself, such as the userId object, are written out as text.
TEST_F(BusinessApiTest, EveryOperationSendsItsWireForm)
{
    const BusinessModel business = sampleBusiness();
    const StoreModel store = sampleStore();
    const StaffModel staff = sampleStaff();
    // Only the id is filled in, because adding or removing a business user sends nothing else of
    // the user.
    UserModel user;
    user.id = QStringLiteral("user=9");
    // An unescaped # would begin a URL fragment and cut the path short, hence note%235 in the row.
    StoreNotificationModel notification;
    notification.id = QStringLiteral("note#5");
    ASSERT_TRUE(store.toJson().contains("_id"));
    // The staff rows take their expected body from toJson, so a password dropped there would
    // vanish from both sides and still match. This assertion is what pins the field.
    ASSERT_TRUE(staff.toJson().contains("password")) << "a staff create or change carries the PIN-password";

    // The lambdas capture by reference, so the samples above must stay alive until the table has
    // run.
    expectWireTable({
        {"postBusiness",
         [&] { return postBusiness(business); },
         "POST",
         Server::api,
         "business",
         {},
         ExpectedBody::exactJson(withoutId(business.toJson()))},
        {"putBusiness",
         [&] { return putBusiness(business); },
         "PUT",
         Server::api,
         "business/biz%2F1",
         {},
         ExpectedBody::exactJson(business.toJson())},
        {"postBusinessUser",
         [&] { return postBusinessUser(business, user); },
         "POST",
         Server::api,
         "business/user/biz%2F1",
         {},
         ExpectedBody::exact(R"({"userId":"user=9"})")},
        {"deleteBusinessUser",
         [&] { return deleteBusinessUser(business, user); },
         "DELETE",
         Server::api,
         "business/user/biz%2F1",
         {},
         ExpectedBody::exact(R"({"userId":"user=9"})")},
        {"getStoresByBusiness",
         [&] { return getStoresByBusiness(store.business); },
         "GET",
         Server::api,
         "business/stores/biz%2F1",
         {},
         ExpectedBody::none()},
        {"postStore",
         [&] { return postStore(store); },
         "POST",
         Server::api,
         "stores",
         {},
         ExpectedBody::exactJson(withoutId(store.toJson()))},
        // A change sends the id in its body as well as in the path.
        {"putStore",
         [&] { return putStore(store); },
         "PUT",
         Server::api,
         "stores/store%261",
         {},
         ExpectedBody::exactJson(store.toJson())},
        {"getStaff, defaults",
         [&] { return getStaff(0, QStringLiteral("store&1")); },
         "GET",
         Server::api,
         "staffs",
         {{"query", ""}, {"page", "0"}, {"store", "store&1"}, {"orderBy", "name"}, {"sortBy", "asc"}},
         ExpectedBody::none()},
        {"getStaff, every argument",
         [&] { return getStaff(2, QStringLiteral("store&1"), kSearch, "createdOn", "desc"); },
         "GET",
         Server::api,
         "staffs",
         {{"query", kSearch}, {"page", "2"}, {"store", "store&1"}, {"orderBy", "createdOn"}, {"sortBy", "desc"}},
         ExpectedBody::none()},
        {"getStaffByID",
         [&] { return getStaffByID(staff.id); },
         "GET",
         Server::api,
         "staffs/detail/staff%207",
         {},
         ExpectedBody::none()},
        {"postStaff",
         [&] { return postStaff(staff); },
         "POST",
         Server::api,
         "staffs",
         {},
         ExpectedBody::exactJson(withoutId(staff.toJson()))},
        {"putStaff",
         [&] { return putStaff(staff); },
         "PUT",
         Server::api,
         "staffs/staff%207",
         {},
         ExpectedBody::exactJson(staff.toJson())},
        {"deleteStaff",
         [&] { return deleteStaff(staff.id); },
         "DELETE",
         Server::api,
         "staffs/staff%207",
         {},
         ExpectedBody::exact("{}")},
        {"getStoreNotificationDetail",
         [&] { return getStoreNotificationDetail(notification); },
         "GET",
         Server::api,
         "store-notifications/detail/note%235",
         {},
         ExpectedBody::none()},
    });
}

TEST_F(BusinessApiTest, TheStaffSearchTextArrivesAsOneValue)
{
    // Compares the raw query string, which also fixes the item order and the escaping. The search
    // text is a&b=c#d/e f: a bare & or = would split it into further items and a bare # would end
    // the query. Spaces are expected as %20, not as a plus sign.
    const RecordedCall call = callAndRecord([&] { return getStaff(0, QStringLiteral("s 1"), kSearch); });
    EXPECT_EQ(call.request.query.toStdString(),
              "query=a%26b%3Dc%23d%2Fe%20f&page=0&store=s%201&orderBy=name&sortBy=asc");
}

} // namespace
