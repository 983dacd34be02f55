/*
 * Reads the rows of the transaction log into records; nothing here writes them. Keys that the
 * record has no field for are still read with their expected type and the result is cast to void,
 * so those lines act as checks on the input. The page reader handles the list and leaves each row
 * to TransactionModel.
 */
#include "model/transaction_model.h"

#include "model/json_read.h"
#include "model/ledger_model.h"

namespace pos {

TransactionModel TransactionModel::fromJson(const Json &json)
{
    read::requireObject(json, "TransactionModel");
    TransactionModel t;
    // Each populated document is optional by itself, so a row can carry several of them or none,
    // and code that uses a row has to test each one.
    t.invoiceData = read::optionalRecord<InvoiceModel>(json, "invoiceData");
    t.invoiceReturnData = read::optionalRecord<InvoiceReturnModel>(json, "invoiceReturnData");
    (void)read::optionalRecord<LedgerModel>(json, "ledgerData");
    t.jobData = read::optionalRecord<JobModel>(json, "jobData");
    t.customerData = read::optionalRecord<CustomerModel>(json, "customerData");
    t.supplierData = read::optionalRecord<SupplierModel>(json, "supplierData");
    // Populated members may come without their PIN-password.
    t.staffData = read::optionalRecordWith(json, "staffData", &StaffModel::fromEmbeddedJson);
    // Read with the same lenient reader as staffData, because this member is populated into the
    // row in the same way.
    t.initialStaffData = read::optionalRecordWith(json, "initialStaffData", &StaffModel::fromEmbeddedJson);
    t.terminalData = read::optionalRecord<TerminalModel>(json, "terminalData");
    (void)read::optional<bool>(json, "deleted");
    (void)read::optional<bool>(json, "blocked");
    (void)read::optional<bool>(json, "synced");
    // The id must be there, whereas the type below may be missing and then stays unset.
    t.id = read::required<QString>(json, "_id");
    (void)read::optional<QString>(json, "store");
    (void)read::optional<QString>(json, "customer");
    (void)read::optional<QString>(json, "ledger");
    (void)read::optional<QString>(json, "job");
    t.type = read::optional<QString>(json, "type");
    (void)read::optional<QString>(json, "staff");
    (void)read::optional<QString>(json, "terminal");
    t.totalPaid = read::parsed(json, "totalPaid");
    t.totalBalance = read::parsed(json, "totalBalance");
    t.createdOn = read::required<qint64>(json, "createdOn");
    (void)read::optional<qint64>(json, "updatedOn");
    (void)read::optional<QString>(json, "createdBy");
    (void)read::optional<qint64>(json, "syncedOn");
    (void)read::optional<QString>(json, "env");
    (void)read::optional<QString>(json, "createdAt");
    (void)read::optional<QString>(json, "updatedAt");
    // With no payment methods the field is an empty map, the same as its default, so it can be
    // walked without a test for presence.
    t.paymentMethods = read::mapOrEmpty(json, "paymentMethods");
    (void)read::optional<QString>(json, "supplier");
    return t;
}

TransactionsModel TransactionsModel::fromJson(const Json &json)
{
    read::requireObject(json, "TransactionsModel");
    TransactionsModel page;
    // Null rows are dropped instead of failing the page. Unlike the till history, no memo is used
    // here, so each row holds its own copies of the staff and terminal records.
    page.transactions = read::recordListSkippingNulls<TransactionModel>(json, "transactions");
    page.page = read::optional<int>(json, "page");
    return page;
}

} // namespace pos
