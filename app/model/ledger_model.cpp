/*
 * Turns a wallet entry's JSON into a record and back, and reads a page of such entries. Reading
 * takes the entry's own keys first, then the records populated beside them; writing covers only
 * the former, so an entry that is read and written again loses its populated records. A page reads
 * each of its entries through LedgerModel, and there is no way back from a page to JSON.
 */
#include "model/ledger_model.h"

#include "model/customer.h"
#include "model/json_read.h"
#include "model/supplier.h"

namespace pos {

LedgerModel LedgerModel::fromJson(const Json &json)
{
    // Checked before any key is looked up, since the reads below take `json` to be a map. The name
    // passed along is the record's own.
    read::requireObject(json, "LedgerModel");
    LedgerModel l;
    l.deleted = read::required<bool>(json, "deleted");
    l.blocked = read::required<bool>(json, "blocked");
    l.synced = read::required<bool>(json, "synced");
    l.id = read::required<QString>(json, "_id");
    l.invoice = read::optional<QString>(json, "invoice");
    l.store = read::optional<QString>(json, "store");
    l.customer = read::optional<QString>(json, "customer");
    // The two amounts are plain doubles, not optionals, so the record cannot tell a missing amount
    // from a zero one.
    l.credit = read::lenient(json, "credit");
    l.debit = read::lenient(json, "debit");
    l.paymentMethods = read::optionalMap(json, "paymentMethods");
    l.type = read::optional<QString>(json, "type");
    l.notes = read::optional<QString>(json, "notes");
    l.staffInCharge = read::optional<QString>(json, "staffInCharge");
    l.terminal = read::optional<QString>(json, "terminal");
    l.createdOn = read::optional<qint64>(json, "createdOn");
    l.updatedOn = read::optional<qint64>(json, "updatedOn");
    l.createdBy = read::optional<QString>(json, "createdBy");
    l.syncedOn = read::optional<qint64>(json, "syncedOn");
    l.env = read::optional<QString>(json, "env");
    l.createdAt = read::optional<QString>(json, "createdAt");
    l.updatedAt = read::optional<QString>(json, "updatedAt");
    // Not the same as `id`, which comes from "_id": both keys may be present, and each is written
    // back under its own name.
    l.secondId = read::optional<QString>(json, "id");
    // From here on the keys hold whole records, while "invoice", "staffInCharge" and "terminal"
    // above hold texts. Neither is checked against the other.
    l.invoiceData = read::optionalRecord<InvoiceModel>(json, "invoiceData");
    l.invoiceReturnData = read::optionalRecord<InvoiceReturnModel>(json, "invoiceReturnData");
    (void)read::optionalRecord<SupplierModel>(json, "supplierData");
    (void)read::optionalRecord<CustomerModel>(json, "customerData");
    // A populated member may come without their PIN-password.
    l.staffInChargeData = read::optionalRecordWith(json, "staffInChargeData", &StaffModel::fromEmbeddedJson);
    l.terminalData = read::optionalRecord<TerminalModel>(json, "terminalData");
    return l;
}

// Goes through the same 22 keys that fromJson keeps outside the populated records. A field added
// to one of the two must be added to the other, or it is lost when an entry is written back.
Json LedgerModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "synced", synced);
    write::always(json, "_id", id);
    write::always(json, "invoice", invoice);
    write::always(json, "store", store);
    write::always(json, "customer", customer);
    write::always(json, "credit", credit);
    write::always(json, "debit", debit);
    write::always(json, "paymentMethods", paymentMethods);
    write::always(json, "type", type);
    write::always(json, "notes", notes);
    write::always(json, "staffInCharge", staffInCharge);
    write::always(json, "terminal", terminal);
    write::always(json, "createdOn", createdOn);
    write::always(json, "updatedOn", updatedOn);
    write::always(json, "createdBy", createdBy);
    write::always(json, "syncedOn", syncedOn);
    write::always(json, "env", env);
    write::always(json, "createdAt", createdAt);
    write::always(json, "updatedAt", updatedAt);
    write::always(json, "id", secondId);
    return json;
}

LedgersModel LedgersModel::fromJson(const Json &json)
{
    read::requireObject(json, "LedgersModel");
    LedgersModel page;
    page.ledgers = read::recordListSkippingNulls<LedgerModel>(json, "ledgers");
    // These two are checked for their kind but not kept, so a caller that needs the page number
    // must hold it itself.
    read::check<qint64>(json, "page");
    read::check<qint64>(json, "itemsPerPage");
    return page;
}

} // namespace pos
