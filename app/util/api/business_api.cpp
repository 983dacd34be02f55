/*
 * Builds the backend calls for businesses, their users, stores, staff and store notifications.
 * Each operation only puts together a path and perhaps a body, then returns the task of
 * _makeRequest; replies are left to the caller. Creates post a record without its id, while
 * updates put the whole record under the id in the path. The operations are plain functions, so
 * the ApiPathValueError that segment throws for an empty id leaves the call itself, before there
 * is a task to await.
 */
#include "util/api/business_api.h"

#include "model/business.h"
#include "model/json_read.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/store_notification.h"
#include "model/user.h"
#include "util/api/api_core.h"

#include "model/json.h"

namespace pos::api {

namespace {

// A create carries no id: the backend gives one.
template<typename Record>
Json recordJsonWithoutId(const Record &record)
{
    // Works on a copy, so the caller's record keeps its id. Erasing a key that isn't there does
    // nothing.
    Json body = record.toJson();
    body.erase("_id");
    return body;
}

Json userBody(const UserModel &user)
{
    Json body = Json::object();
    write::always(body, "userId", user.id);
    return body;
}

} // namespace

QCoro::Task<ApiResponse> postBusiness(const BusinessModel &business)
{
    return _makeRequest(Request::post, QStringLiteral("business"), recordJsonWithoutId(business));
}

QCoro::Task<ApiResponse> putBusiness(const BusinessModel &business)
{
    // segment keeps an id in one piece: a/b is sent as a%2Fb and can't reach a deeper path.
    return _makeRequest(Request::put, QStringLiteral("business/") + segment(business.id), business.toJson());
}

QCoro::Task<ApiResponse> postBusinessUser(const BusinessModel &business, const UserModel &user)
{
    return _makeRequest(Request::post, QStringLiteral("business/user/") + segment(business.id), userBody(user));
}

QCoro::Task<ApiResponse> deleteBusinessUser(const BusinessModel &business, const UserModel &user)
{
    // The path names the business and the body the user, so this delete depends on its body.
    return _makeRequest(Request::delete_, QStringLiteral("business/user/") + segment(business.id), userBody(user));
}

QCoro::Task<ApiResponse> getStoresByBusiness(const QString &businessId)
{
    return _makeRequest(Request::get, QStringLiteral("business/stores/") + segment(businessId));
}

QCoro::Task<ApiResponse> postStore(const StoreModel &store)
{
    return _makeRequest(Request::post, QStringLiteral("stores"), recordJsonWithoutId(store));
}

QCoro::Task<ApiResponse> putStore(const StoreModel &store)
{
    return _makeRequest(Request::put, QStringLiteral("stores/") + segment(store.id), store.toJson());
}

QCoro::Task<ApiResponse> getStaff(int page, const QString &storeId, const QString &query, const QString &orderBy,
                                  const QString &sortBy)
{
    // The store id is a query value here, so an empty one is sent as "store=" instead of throwing.
    // Page 2 of "ann lee" in store s1 starts staffs?query=ann%20lee&page=2&store=s1.
    const QString path = QueryBuilder()
                             .add(QStringLiteral("query"), query)
                             .add(QStringLiteral("page"), page)
                             .add(QStringLiteral("store"), storeId)
                             .add(QStringLiteral("orderBy"), orderBy)
                             .add(QStringLiteral("sortBy"), sortBy)
                             .appendTo(QStringLiteral("staffs"));
    return _makeRequest(Request::get, path);
}

QCoro::Task<ApiResponse> getStaffByID(const QString &staffId)
{
    return _makeRequest(Request::get, QStringLiteral("staffs/detail/") + segment(staffId));
}

QCoro::Task<ApiResponse> postStaff(const StaffModel &staff)
{
    return _makeRequest(Request::post, QStringLiteral("staffs"), recordJsonWithoutId(staff));
}

QCoro::Task<ApiResponse> putStaff(const StaffModel &staff)
{
    return _makeRequest(Request::put, QStringLiteral("staffs/") + segment(staff.id), staff.toJson());
}

QCoro::Task<ApiResponse> deleteStaff(const QString &staffId)
{
    // With no body given, _makeRequest sends "{}".
    return _makeRequest(Request::delete_, QStringLiteral("staffs/") + segment(staffId));
}

QCoro::Task<ApiResponse> getStoreNotificationDetail(const StoreNotificationModel &notification)
{
    // Only the notification's id is used; its other fields may be unset.
    return _makeRequest(Request::get, QStringLiteral("store-notifications/detail/") + segment(notification.id));
}

} // namespace pos::api
