#pragma once

// One row of a store's transaction log: any money-moving event (a sale, a purchase, a return, a buyback step, a
// reserve, a settlement of dues, a manual wallet entry, a repair job step) with the documents and people involved.
// Read only.

#include "model/customer.h"
#include "model/invoice.h"
#include "model/invoice_return.h"
#include "model/job_model.h"
#include "model/json_value.h"
#include "model/staff.h"
#include "model/supplier.h"
#include "model/terminal.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

class TransactionModel
{
public:
    QString id;
    // The kind as sent ("Sales", "Sales Due Settle", "Manual Credit", "Service Created", ...); never checked.
    std::optional<QString> type;
    double totalPaid = 0;
    double totalBalance = 0;
    qint64 createdOn = 0;
    // Payment method name to amount, as held.
    JsonValue paymentMethods = JsonValue::emptyObject();
    std::optional<InvoiceModel> invoiceData;
    std::optional<InvoiceReturnModel> invoiceReturnData;
    std::optional<JobModel> jobData;
    std::optional<CustomerModel> customerData;
    std::optional<SupplierModel> supplierData;
    std::optional<StaffModel> staffData;
    // Shown beside staffData.
    std::optional<StaffModel> initialStaffData;
    std::optional<TerminalModel> terminalData;

    // Every key is checked for its type, also those not kept (the populated ledger entry among them).
    static TransactionModel fromJson(const Json &json);

    bool operator==(const TransactionModel &) const = default;
};

// The transaction log's list. No writer.
class TransactionsModel
{
public:
    QList<TransactionModel> transactions;
    std::optional<int> page;

    static TransactionsModel fromJson(const Json &json);

    bool operator==(const TransactionsModel &) const = default;
};

} // namespace pos
