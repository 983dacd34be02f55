#pragma once

// Stock control: stock-takes (reconciliations) with their tasks, items and scans, the moves between lost and found,
// cancelling, completing and repairing a stock-take, its lost-items report and the report download; and stock
// transfers between the stores of a business. Each request sends one call through the request core and hands its
// result on unread; the report download is a browser link.

#include "util/api/api_response.h"

#include <QDateTime>
#include <QString>

#include "model/json_fwd.h"
#include <QCoroTask>

namespace pos {
class ReconciliationItemModel;
class ReconciliationModel;
class StaffModel;
class StoreModel;
class TerminalModel;
} // namespace pos

namespace pos::api {

// Stock-take reads. from and to go out as milliseconds. Data: "reconciliations" (ReconciliationModel each) and
// "page".
QCoro::Task<ApiResponse> getReconciliations(const QDateTime &from, int page, const QString &query,
                                            const QString &searchField, const StoreModel &store, const QDateTime &to,
                                            const QString &type);
// Data: "reconciliationTasks" (ReconciliationTaskModel each) and "page".
QCoro::Task<ApiResponse> getReconciliationTasks(const QDateTime &from, int page, const QString &query,
                                                const QString &searchField, const StoreModel &store,
                                                const QDateTime &to, const QString &type);
// The items of one stock-take, narrowed by the screen's filters (none by default). Data: "reconciliationItems"
// (ReconciliationItemModel each) and "page".
QCoro::Task<ApiResponse> getReconciliationItems(int page, const ReconciliationModel &reconciliation,
                                                const QString &type = {}, const QString &searchField = {},
                                                const QString &query = {});
// Data: "reconciliationScanHistories" (ReconciliationScanHistoryModel each) and "page".
QCoro::Task<ApiResponse> getReconciliationScanHistory(int page, const ReconciliationItemModel &item);
// A batch code's counts: "totalQuantityScanned" and "totalQuantityAvailableInStore".
QCoro::Task<ApiResponse> getReconciliationItemStatus(const QString &reconciliationId, const QString &sku);
// A serial unit's code: success means scanned, failure not scanned (an answer, not an error).
QCoro::Task<ApiResponse> getReconciliationItemStatusInfo(const QString &reconciliationId, const QString &sku);

// Stock-take writes. `pin` is the chosen staff member's PIN as typed.
QCoro::Task<ApiResponse> scanSkuForReconciliation(const ReconciliationModel &reconciliation, const QString &sku,
                                                  double quantity);
QCoro::Task<ApiResponse> undoScanSkuForReconciliation(const ReconciliationItemModel &item);
QCoro::Task<ApiResponse> cancelReconciliation(const QString &reason, const QString &staffId,
                                              const ReconciliationModel &reconciliation, const QString &pin);
QCoro::Task<ApiResponse> completeReconciliation(const QString &staffId, const QString &note,
                                                const ReconciliationModel &reconciliation, const QString &pin);
// The troubleshoot note travels as the completion note.
QCoro::Task<ApiResponse> troubleshootReconciliation(const QString &staffId, const QString &note,
                                                    const ReconciliationModel &reconciliation, const QString &pin);
QCoro::Task<ApiResponse> markReconciliationItemPermanentlyLost(const ReconciliationItemModel &item,
                                                               const QString &staffId, const QString &pin);
QCoro::Task<ApiResponse> moveReconciliationItemFromLostToFound(int quantity, const ReconciliationItemModel &item,
                                                               const QString &staffId, const QString &pin);
// Data: the changed item (ReconciliationItemModel).
QCoro::Task<ApiResponse> moveReconciliationItemToFound(int quantity, const ReconciliationItemModel &item,
                                                       const QString &staffId, const QString &pin);

// Reports on the dedicated server. The download opens in the browser and never fails towards the caller: a
// credential that can't be had is shown as an error toast.
QCoro::Task<ApiResponse> generateLostReconciliationReport(const ReconciliationModel &reconciliation);
QCoro::Task<void> downloadReconciliationReport(const ReconciliationModel &reconciliation, const QString &timezone);

// Stock transfers. The item lists are the screens' maps, sent as they are:
// send {sku, productBatchId, quantityToTransfer, serialNumber}, accept {stockTransferItemId, quantityToAccept},
// cancel {stockTransferId, quantityToCancel}.
QCoro::Task<ApiResponse> postStockTransfer(const StoreModel &toStore, const Json &items, const StoreModel &fromStore,
                                           const StaffModel &staff);
// Data: the posted document of the acceptance (SalesModelAPI).
QCoro::Task<ApiResponse> putAcceptStockTransfer(const Json &items, const StaffModel &staff,
                                                const TerminalModel &terminal);
QCoro::Task<ApiResponse> putcancelStockTransfer(const QString &cancelReason, const Json &items,
                                                const StaffModel &staff);
// Data: a list of suggestions, each with a "name".
QCoro::Task<ApiResponse> getStockTransferAutocomplete(const QString &query, const QString &storeId);
// Transfers sent from or received by the store, newest first; the typed text is a transfer number. Data:
// "stockTransfers" (StockTransferModel each) and "page".
QCoro::Task<ApiResponse> getSendStockTransferSearch(const StoreModel &store, int page, const QString &query);
QCoro::Task<ApiResponse> getReceivedStockTransferSearch(const StoreModel &store, int page, const QString &query);
// The items of one transfer. Data: "stockTransferItems" (StockTransferItemModel each) and "page".
QCoro::Task<ApiResponse> getSendStockTransferItemSearch(const StoreModel &store, const QString &orderBy, int page,
                                                        const QString &query, const QString &sortBy, int transferId);
QCoro::Task<ApiResponse> getReceivedStockTransferItemSearch(const StoreModel &store, const QString &orderBy, int page,
                                                            const QString &query, const QString &sortBy,
                                                            int transferId);

} // namespace pos::api
