#pragma once

// The header of a posted document of any invoice type (a sale, a purchase from a supplier or a customer, a buyback
// purchase or sale, a job checkout, a reserve), and one page of them. An invoice carries its lines and a line may
// carry its invoice, so this header and model/invoice_line.h include each other: including either gives both.

#include "model/customer.h"
#include "model/fee_or_discount.h"
#include "model/job_model.h"
#include "model/json_value.h"
#include "model/shared_record.h"
#include "model/staff.h"
#include "model/supplier.h"
#include "model/terminal.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

class JsonElement;

class InvoiceReturnModel;
class SaleModel;
class PurchaseModel;

class InvoiceModel
{
public:
    std::optional<bool> reverseTax;
    std::optional<bool> returned;
    std::optional<bool> deleted;
    std::optional<bool> blocked;
    std::optional<bool> synced;
    QString id;
    std::optional<QString> store;
    std::optional<QString> customer;
    // The name of the document's InvoiceType ("Sales", "BuyBackPurchase", ...), kept as text.
    std::optional<QString> type;
    // Carts start with "inStore"; views show a missing value as "In store".
    std::optional<QString> location;
    // Carts start with "direct"; views show a missing value as "Direct".
    std::optional<QString> channel;
    std::optional<QString> reference;
    std::optional<QString> notes;
    std::optional<QString> staff;
    std::optional<QString> terminal;
    double totalPaid = 0;
    // Negative when change was given.
    double totalBalance = 0;
    double totalCostPrice = 0;
    double totalBasePrice = 0;
    // After fees and discounts.
    double totalPrice = 0;
    double totalVat = 0;
    double totalGst = 0;
    double totalSgst = 0;
    double totalCgst = 0;
    double totalIgst = 0;
    double totalUtgst = 0;
    // Buyback terms run from here.
    qint64 createdOn = 0;
    std::optional<qint64> updatedOn;
    std::optional<QString> createdBy;
    std::optional<qint64> syncedOn;
    std::optional<QString> env;
    // Kept only when it came as a map; written only when held.
    std::optional<JsonValue> metadata;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    // Printed as "Invoice No." and used to look the invoice up.
    int number = 0;
    // Payment method name to amount, as held.
    JsonValue paymentMethods = JsonValue::emptyObject();
    // The base of a percentage fee or discount.
    double totalPriceBeforeAdjustments = 0;
    QList<FeeOrDiscountModel> feeOrDiscount;
    QList<JsonValue> feeOrDiscountReturnHistory;
    // On a buyback sale: the pledge it belongs to.
    std::optional<QString> buyBackPurchaseInvoice;
    std::optional<qint64> buyBackPurchaseCreatedOn;
    // The buyback terms: absent when the key was missing, 0 when it was present but no number.
    std::optional<double> buyBackDuration;         // days
    std::optional<double> buyBackCommissionRate;   // percent of what the store paid
    std::optional<double> extensionDuration;       // days of one extension period
    std::optional<double> extensionCommissionRate; // percent of the lines' cost per started period
    std::optional<double> buyBackCommissionPaidTillNow;
    double totalFeeAppliedSoFar = 0;
    double totalDiscountAppliedSoFar = 0;
    // Read only from here on: never written.
    // The payment transaction that produced the document ("Transaction ID : ").
    std::optional<QString> transaction;
    std::optional<QString> supplier;
    SharedRecord<JobModel> jobData;
    SharedRecord<CustomerModel> customerData;
    SharedRecord<SupplierModel> supplierData;
    SharedRecord<StaffModel> staffData;
    SharedRecord<TerminalModel> terminalData;
    QList<PurchaseModel> purchases;
    QList<SaleModel> sales;
    // On a buyback sale: the pledge's invoice, unread (read it with fromJson for its dates).
    std::optional<JsonValue> buyBackPurchaseInvoiceData;

    static InvoiceModel fromJson(const Json &json);
    // The same read from parsed reply text in place (model/json_element.h).
    static InvoiceModel fromElement(const JsonElement &json);
    // A reply's value read as this record: in place when it holds parsed reply text (util/api's replies do), as
    // fromJson(value.get()) otherwise.
    static InvoiceModel fromValue(const JsonValue &value);
    // A return document shown with the invoice views: its return number is the number shown and its settlement
    // figures (metaData) are the metadata.
    static InvoiceModel fromInvoiceReturn(const InvoiceReturnModel &invoiceReturn);
    Json toJson() const;

    // A buyback sale shows its buyback block only when one of the first four terms came.
    bool hasBuyBackTerms() const;

    // Defined with the records, since an invoice and its lines compare through each other.
    bool operator==(const InvoiceModel &) const;
};

// One page of invoice headers. No writer.
class InvoicesModel
{
public:
    QList<InvoiceModel> invoices;

    static InvoicesModel fromJson(const Json &json);

    bool operator==(const InvoicesModel &) const = default;
};

} // namespace pos

// The line records, so that code holding an invoice can copy and compare it.
#include "model/invoice_line.h"
