#pragma once

// Customers and suppliers: listing, search, one record, create, change, delete, block, timeline comments, the
// post-code address lookup and the wallet ledger. Customers and suppliers are twin resources of the same shape.

#include "util/api/api_response.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace pos {
class CustomerModel;
class StaffModel;
class StoreModel;
class SupplierModel;
class TerminalModel;
} // namespace pos

namespace pos::api {

// The ledger reads' default end of range: far beyond any real instant (and beyond 64 bits), so the whole ledger.
inline constexpr const char *kLedgerOpenEnd = "99999999999999999999999";

// Customers. Data on success: a page (CustomersModel), suggestion entries, one CustomerModel, the created customer.
QCoro::Task<ApiResponse> getCustomer(const QString &orderBy, int page, const QString &query, const QString &sortBy,
                                     const QString &storeId, bool disableFuzzy = true);
QCoro::Task<ApiResponse> getCustomerAutocomplete(const QString &query, const StoreModel &store);
QCoro::Task<ApiResponse> getCustomerByID(const QString &customerId);
QCoro::Task<ApiResponse> postCustomer(const CustomerModel &customer);
QCoro::Task<ApiResponse> putCustomer(const CustomerModel &customer);
QCoro::Task<ApiResponse> deleteCustomer(const QString &customerId);
// The same request blocks and unblocks; the backend toggles. A missing staff or terminal id is sent as null.
QCoro::Task<ApiResponse> putCustomerBlackList(const QString &comment, const QString &customerId,
                                              const std::optional<QString> &staffId,
                                              const std::optional<QString> &terminalId);
// A missing staff or terminal record is sent as an empty id; a missing picture as null.
QCoro::Task<ApiResponse> postCustomerTimeline(const QString &comment, const std::optional<QString> &image,
                                              const QString &customerId, const std::optional<StaffModel> &staff,
                                              const std::optional<TerminalModel> &terminal);

// Suppliers, the twins of the customer operations.
QCoro::Task<ApiResponse> getSupplier(const QString &orderBy, int page, const QString &query, const QString &sortBy,
                                     const QString &storeId, bool disableFuzzy = true);
QCoro::Task<ApiResponse> getSupplierAutoComplete(const QString &query, const StoreModel &store);
QCoro::Task<ApiResponse> getSupplierByID(const QString &supplierId);
QCoro::Task<ApiResponse> postSupplier(const SupplierModel &supplier);
QCoro::Task<ApiResponse> putSupplier(const SupplierModel &supplier);
QCoro::Task<ApiResponse> deleteSupplier(const QString &supplierId);
QCoro::Task<ApiResponse> putSupplierBlackList(const QString &comment, const QString &supplierId,
                                              const std::optional<QString> &staffId,
                                              const std::optional<QString> &terminalId);
QCoro::Task<ApiResponse> postSupplierTimeline(const QString &comment, const std::optional<QString> &image,
                                              const QString &supplierId, const std::optional<StaffModel> &staff,
                                              const std::optional<TerminalModel> &terminal);

// Post-code address lookup, for customer and supplier screens alike. The typed text goes into the path.
QCoro::Task<ApiResponse> getPostalCodeAddressAutocomplete(const QString &addressText, const StoreModel &store);
QCoro::Task<ApiResponse> getPostalCodeAddressById(const QString &suggestionId, const StoreModel &store);

// Ledger pages (LedgersModel). Without a range the whole ledger is asked for (from 0 to kLedgerOpenEnd); a range
// the caller passes is sent as it is.
QCoro::Task<ApiResponse> getCustomerLedger(const QString &customerId, int page, const StoreModel &store,
                                           std::optional<qint64> from = std::nullopt,
                                           std::optional<qint64> to = std::nullopt);
QCoro::Task<ApiResponse> getSupplierLedger(const QString &supplierId, int page, const StoreModel &store,
                                           std::optional<qint64> from = std::nullopt,
                                           std::optional<qint64> to = std::nullopt);
// A manual wallet entry: "Manual Credit" when `credit`, else "Manual Debit".
QCoro::Task<ApiResponse> postCustomerLedger(const QString &customerId, bool credit, const QString &notes,
                                            const QString &staffId, const QString &terminalId, double cash,
                                            double card);
QCoro::Task<ApiResponse> postSupplierLedger(const QString &supplierId, bool credit, const QString &notes,
                                            const QString &staffId, const QString &terminalId, double cash,
                                            double card);

} // namespace pos::api
