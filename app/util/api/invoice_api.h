#pragma once

// Invoices, returns and reserves, one posted document by number or id, a customer's active buybacks, the
// item-level transaction logs and the payment history; and the browser links of report downloads and document
// PDFs, which carry the caller's credential in their query (the backend serves the file to the browser).

#include "model/customer.h"
#include "model/staff.h"
#include "model/supplier.h"
#include "model/terminal.h"
#include "util/api/api_response.h"
#include "util/enum/enums.h"

#include <QDateTime>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace pos {
class StoreModel;
} // namespace pos

namespace pos::api {

// Invoice lists (a day range whose ends are equal is widened to the whole day).
QCoro::Task<ApiResponse> getInvoice(qint64 from, InvoiceType type, int page, const QString &query,
                                    const QString &searchField, bool showOnlyGuest, const QString &storeId, qint64 to,
                                    const QString &customer = {}, const QString &supplier = {});
QCoro::Task<ApiResponse> getInvoiceReturn(qint64 from, InvoiceType type, int page, const QString &query,
                                          const QString &searchField, const QString &storeId, qint64 to);
QCoro::Task<ApiResponse> getReserve(qint64 from, InvoiceType type, bool loadAll, int page, const QString &query,
                                    const QString &searchField, const QString &storeId, qint64 to);

// One posted document (SalesModelAPI).
QCoro::Task<ApiResponse> getInvoiceByNumber(qint64 number, const QString &storeId);
QCoro::Task<ApiResponse> getInvoiceDetailById(const QString &invoiceId);
QCoro::Task<ApiResponse> getReturnInvoiceByNumber(qint64 number, const QString &storeId);
QCoro::Task<ApiResponse> getInvoiceReturnDetailById(const QString &returnId);
// A list of InvoiceModel.
QCoro::Task<ApiResponse> getActiveBuybackByCustomerId(const QString &customerId, const StoreModel &store);

// The party filters of the item-level logs: each is sent as its record's id, or empty when absent.
struct LogParties
{
    std::optional<CustomerModel> customer;
    std::optional<SupplierModel> supplier;
    std::optional<StaffModel> staff;
    std::optional<TerminalModel> terminal;
};

struct SalesLogFlags
{
    bool buyBack = false;
    bool job = false;
};

struct PurchaseLogFlags
{
    bool buyBackActive = false;
    bool buyBackCancelled = false;
    bool buyBackExpired = false;
    bool buyBackExpiring = false;
    std::optional<int> buyBackExpiringIn = std::nullopt; // days; empty value when absent
};

// Item-level logs; from and to go out as milliseconds, unwidened. A location or channel of exactly "All" is sent
// empty.
QCoro::Task<ApiResponse> getSalesTransactionLogs(const QString &channel, const QString &location,
                                                 const LogParties &parties, const QDateTime &from, const QDateTime &to,
                                                 int page, const QString &query, const QString &searchField,
                                                 const StoreModel &store, SalesLogFlags flags = {});
QCoro::Task<ApiResponse> getSalesReturnTransactionLogs(const QString &channel, const QString &location,
                                                       const LogParties &parties, const QDateTime &from,
                                                       const QDateTime &to, int page, const QString &query,
                                                       const QString &searchField, const StoreModel &store);
QCoro::Task<ApiResponse> getPurchaseTransactionLogs(bool buyBack, const LogParties &parties, const QDateTime &from,
                                                    const QDateTime &to, int page, const QString &query,
                                                    const QString &searchField, const StoreModel &store,
                                                    PurchaseLogFlags flags = {});
QCoro::Task<ApiResponse> getPurchaseReturnTransactionLogs(const LogParties &parties, const QDateTime &from,
                                                          const QDateTime &to, int page, const QString &query,
                                                          const QString &searchField, const StoreModel &store);
// Payment transactions (TransactionModel); the party filters are ids, sent as given.
QCoro::Task<ApiResponse> getTransactionLogs(const StoreModel &store, int page, const QString &type,
                                            const QString &searchField, const QDateTime &from, const QDateTime &to,
                                            const QString &query, const QString &customer, const QString &staff,
                                            const QString &terminal, const QString &supplierId = {});

// Report downloads on the dedicated server, opened in the browser. They never fail towards the caller: a
// credential that can't be had is shown as an error toast.
QCoro::Task<void> downloadTransactionHistory(const StoreModel &store, const QString &timezone, qint64 from, qint64 to);
QCoro::Task<void> downloadDetailedReports(const StoreModel &store, const QString &timezone, qint64 from, qint64 to);
QCoro::Task<void> downloadInventoryInfo(const StoreModel &store, const QString &timezone);
QCoro::Task<void> downloadLostStockByStore(const QString &query, const QString &searchField, const StoreModel &store,
                                           const QString &timezone);

struct TokenPair;

// "authorization=<token>&authorizationMode=<mode>", both values encoded: the credential of a browser link.
QString credentialQuery(const TokenPair &pair);
// The download procedure shared by every report: fetch the credential, build the dedicated-server path with it
// (`pathFor`), open it in the browser; any failure becomes an error toast.
QCoro::Task<void> openReportDownload(std::function<QString(const TokenPair &)> pathFor);

// Document PDFs on the API host, opened in the browser. A credential that can't be had passes to the caller; an
// address the browser won't take is dropped by openUrl.
QCoro::Task<void> openInvoicePDFLink(const QString &invoiceId);
QCoro::Task<void> openInvoiceReturnPDFLink(const QString &returnId);
QCoro::Task<void> openBuyBackExtensionPDFLink(const QString &transactionId);
QCoro::Task<void> openJobQuotePDFLink(const QString &jobId);

} // namespace pos::api
