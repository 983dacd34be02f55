#pragma once

// One entry of a customer's or supplier's wallet ledger: a credit or a debit with the payment methods that carried
// it, and one page of them.

#include "model/invoice.h"
#include "model/invoice_return.h"
#include "model/json_value.h"
#include "model/staff.h"
#include "model/terminal.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

class LedgerModel
{
public:
    bool deleted = false;
    bool blocked = false;
    bool synced = false;
    // Shown as the transaction id.
    QString id;
    std::optional<QString> invoice;
    std::optional<QString> store;
    std::optional<QString> customer;
    double credit = 0;
    double debit = 0;
    // Payment method name to amount, as held.
    std::optional<JsonValue> paymentMethods;
    // "Manual Credit" and "Manual Debit" for manual wallet entries; other kinds as the backend names them.
    std::optional<QString> type;
    std::optional<QString> notes;
    std::optional<QString> staffInCharge;
    std::optional<QString> terminal;
    std::optional<qint64> createdOn;
    std::optional<qint64> updatedOn;
    std::optional<QString> createdBy;
    std::optional<qint64> syncedOn;
    std::optional<QString> env;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    // The second id text the backend sends under "id".
    std::optional<QString> secondId;
    // Read only from here on: never written.
    std::optional<InvoiceModel> invoiceData;
    std::optional<InvoiceReturnModel> invoiceReturnData;
    std::optional<StaffModel> staffInChargeData;
    std::optional<TerminalModel> terminalData;

    // The populated supplier and customer are checked and dropped.
    static LedgerModel fromJson(const Json &json);
    // The keys from "deleted" to "id"; never the populated records.
    Json toJson() const;

    bool operator==(const LedgerModel &) const = default;
};

// One page of ledger entries. No writer.
class LedgersModel
{
public:
    QList<LedgerModel> ledgers;

    static LedgersModel fromJson(const Json &json);

    bool operator==(const LedgersModel &) const = default;
};

} // namespace pos
