#pragma once

// Everything that happened to one product batch: the purchase and sold lines, the returns, the stock-take tasks,
// the transfers and the batch's own edit log; and the rows the batch timeline view builds from them.

#include "model/customer.h"
#include "model/invoice.h"
#include "model/invoice_return.h"
#include "model/number.h"
#include "model/reconciliation/reconciliation_task_model.h"
#include "model/shared_record.h"
#include "model/staff.h"
#include "model/stock_transfer/stock_transfer_item_model.h"
#include "model/supplier.h"
#include "model/terminal.h"
#include "util/enum/enums.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace pos {

// One logged change of a batch: a price change, lost units marked as found, a note. Read only.
class ProductBatchUpdateLogModel
{
public:
    Number lostStockBeforeAction;
    Number lostReserveBeforeAction;
    Number lostBuyBackBeforeAction;
    Number lostStockAfterAction;
    Number lostReserveAfterAction;
    Number lostBuyBackAfterAction;
    QStringList serialNumberLostBeforeAction;
    QStringList serialNumberLostReserveBeforeAction;
    QStringList serialNumberLostBuyBackBeforeAction;
    QStringList serialNumberLostAfterAction;
    QStringList serialNumberLostReserveAfterAction;
    QStringList serialNumberLostBuyBackAfterAction;
    double priceBeforeAction = 0;
    // A price change shows when the two prices differ.
    double priceAfterAction = 0;
    QStringList serialNumbersAffected;
    // "mark as found" for lost units marked as found; shown in capitals as the entry's title.
    std::optional<QString> action;
    qint64 createdOn = 0;
    std::optional<StaffModel> staffData;
    std::optional<QString> notes;
    std::optional<QString> image;

    // The three quantities are required though not kept; the bookkeeping keys are checked and dropped.
    static ProductBatchUpdateLogModel fromJson(const Json &json);

    bool operator==(const ProductBatchUpdateLogModel &) const = default;
};

// The history of one batch. Read only.
class ProductBatchTimeLineHistoryModel
{
public:
    // Lines that brought units in: from suppliers, from customers and buybacks.
    QList<PurchaseModel> purchases;
    QList<PurchaseModel> purchaseReturns;
    // Sales and salebacks.
    QList<SaleModel> sales;
    QList<SaleModel> salesReturns;
    QList<ReconciliationTaskModel> reconciliationTasks;
    QList<StockTransferItemModel> stockTransferItemsSend;
    QList<StockTransferItemModel> stockTransferItemsReceived;
    QList<ProductBatchUpdateLogModel> productBatchUpdateLogs;

    // A missing list is empty, except the two transfer lists, which are required; a list key present with null
    // fails.
    static ProductBatchTimeLineHistoryModel fromJson(const Json &json);

    bool operator==(const ProductBatchTimeLineHistoryModel &) const = default;
};

// One row of the batch timeline view, built from a line, task, transfer item or log entry of the history. Fields
// that do not belong to the entry's kind are absent; the balance is then 0. The records are held where the history
// keeps them (a line and its documents run to tens of kilobytes).
class ProductBatchTimelineEntryModel
{
public:
    ProductBatchTimelineInvoice kind = ProductBatchTimelineInvoice::Sale;
    qint64 time = 0;
    // None for a walk-in customer.
    SharedRecord<CustomerModel> customer;
    SharedRecord<SupplierModel> supplier;
    SharedRecord<TerminalModel> terminal;
    SharedRecord<StaffModel> staff;
    std::optional<int> quantitySold;
    std::optional<int> quantityReturned;
    std::optional<int> quantityPurchased;
    std::optional<int> quantityPurchaseReturned;
    SharedRecord<PurchaseModel> purchase;
    SharedRecord<PurchaseModel> purchaseReturn;
    SharedRecord<SaleModel> sale;
    SharedRecord<SaleModel> saleReturn;
    // The entry belongs in the timeline of the one serial number the view was opened for.
    bool concernsSerial = false;
    std::optional<QString> returnReason;
    std::optional<QString> action;
    std::optional<int> reconciliationId;
    std::optional<QString> serialOrSku;
    SharedRecord<ProductBatchUpdateLogModel> updateLog;
    // Above 0 the invoice is not fully paid.
    double balance = 0;
    SharedRecord<InvoiceModel> invoice;
    SharedRecord<InvoiceReturnModel> invoiceReturn;
    std::optional<Number> transferId;
    SharedRecord<StockTransferItemModel> stockTransferItem;
    SharedRecord<ReconciliationTaskModel> reconciliationTask;

    bool operator==(const ProductBatchTimelineEntryModel &) const = default;
};

} // namespace pos
