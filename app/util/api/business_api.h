#pragma once

// Administration: businesses and the platform users who may manage them, the stores of a business, a store's
// staff, and the detail of one store notification. Each operation sends one call through the request core and
// hands its result on unread; the callers read `data` and show `message` on failure.

#include "util/api/api_response.h"

#include <QString>

#include <QCoroTask>

namespace pos {
class BusinessModel;
class StaffModel;
class StoreModel;
class StoreNotificationModel;
class UserModel;
} // namespace pos

namespace pos::api {

// Businesses. A create sends the record without its id; a change sends it whole.
QCoro::Task<ApiResponse> postBusiness(const BusinessModel &business);
QCoro::Task<ApiResponse> putBusiness(const BusinessModel &business);
QCoro::Task<ApiResponse> postBusinessUser(const BusinessModel &business, const UserModel &user);
// The user travels in the body of the DELETE.
QCoro::Task<ApiResponse> deleteBusinessUser(const BusinessModel &business, const UserModel &user);

// Stores. Data: a list of StoreModel (null means none); the created or changed store (StoreModel).
QCoro::Task<ApiResponse> getStoresByBusiness(const QString &businessId);
QCoro::Task<ApiResponse> postStore(const StoreModel &store);
QCoro::Task<ApiResponse> putStore(const StoreModel &store);

// Staff, PIN-password included in the create and the change. Data: StaffsModel; StaffModel.
QCoro::Task<ApiResponse> getStaff(int page, const QString &storeId, const QString &query = {},
                                  const QString &orderBy = QStringLiteral("name"),
                                  const QString &sortBy = QStringLiteral("asc"));
QCoro::Task<ApiResponse> getStaffByID(const QString &staffId);
QCoro::Task<ApiResponse> postStaff(const StaffModel &staff);
QCoro::Task<ApiResponse> putStaff(const StaffModel &staff);
QCoro::Task<ApiResponse> deleteStaff(const QString &staffId);

// Data: StoreNotificationDetailModel.
QCoro::Task<ApiResponse> getStoreNotificationDetail(const StoreNotificationModel &notification);

} // namespace pos::api
