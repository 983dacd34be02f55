#pragma once

// The header of a return document (a sales return, a supplier purchase return or a customer purchase return) as
// the API returns it, and one page of them.

#include "model/customer.h"
#include "model/fee_or_discount.h"
#include "model/json_value.h"
#include "model/staff.h"
#include "model/supplier.h"
#include "model/terminal.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

class JsonElement;

class InvoiceReturnModel
{
public:
    std::optional<bool> reverseTax;
    std::optional<bool> returned;
    QString returnReason;
    std::optional<bool> deleted;
    std::optional<bool> blocked;
    std::optional<bool> synced;
    QString id;
    std::optional<QString> store;
    std::optional<QString> customer;
    // The name of the document's InvoiceType, kept as text.
    std::optional<QString> type;
    std::optional<QString> staff;
    std::optional<QString> terminal;
    std::optional<QString> notes;
    std::optional<QString> reference;
    double totalPaid = 0;
    // Negative when change was given.
    double totalBalance = 0;
    double totalCostPrice = 0;
    double totalBasePrice = 0;
    double totalPrice = 0;
    double totalVat = 0;
    double totalGst = 0;
    double totalSgst = 0;
    double totalCgst = 0;
    double totalIgst = 0;
    double totalUtgst = 0;
    qint64 createdOn = 0;
    std::optional<qint64> updatedOn;
    std::optional<QString> createdBy;
    std::optional<qint64> syncedOn;
    // Settlement figures of a sales return with exchanges, as held.
    std::optional<JsonValue> metaData;
    std::optional<QString> env;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    int returnNumber = 0;
    // Payment method name to amount, as held.
    JsonValue paymentMethods = JsonValue::emptyObject();
    QList<FeeOrDiscountModel> feeOrDiscount;
    double totalPriceBeforeAdjustments = 0;
    // Id of the original invoice.
    QString invoice;
    // Read only from here on: never written.
    std::optional<int> invoiceNumber;
    std::optional<QString> supplier;
    std::optional<CustomerModel> customerData;
    std::optional<SupplierModel> supplierData;
    std::optional<StaffModel> staffData;
    std::optional<TerminalModel> terminalData;

    static InvoiceReturnModel fromJson(const Json &json);
    static InvoiceReturnModel fromElement(const JsonElement &json);
    // Writes `invoice` too, so a written return reads back.
    Json toJson() const;

    bool operator==(const InvoiceReturnModel &) const = default;
};

// One page of return documents. No writer.
class InvoiceReturnsModel
{
public:
    QList<InvoiceReturnModel> invoiceReturns;

    static InvoiceReturnsModel fromJson(const Json &json);

    bool operator==(const InvoiceReturnsModel &) const = default;
};

} // namespace pos
