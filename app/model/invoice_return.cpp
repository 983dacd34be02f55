/*
 * Turns a return document between API JSON and its record, and reads a page of such documents.
 * Both single-record entry points hand their input to one reader template, so a built tree and
 * text parsed in place follow the same field rules. Writing goes key by key and leaves out the
 * fields that are only read, such as the populated customer and staff. A page can be read but not
 * written.
 */
#include "model/invoice_return.h"

#include "model/json_read.h"

namespace pos {

namespace {

// A field added here reaches fromJson and fromElement together, but toJson is a separate list: a
// field that has to survive a write must be added there under the same key. The record is filled
// in a local, so a read that throws leaves the caller with no half-filled return.
template<read::JsonSource V>
InvoiceReturnModel readInvoiceReturn(const V &json)
{
    read::requireObject(json, "InvoiceReturnModel");
    InvoiceReturnModel r;
    r.reverseTax = read::optional<bool>(json, "reverseTax");
    r.returned = read::optional<bool>(json, "returned");
    r.returnReason = read::orDefault<QString>(json, "returnReason", QString());
    r.deleted = read::optional<bool>(json, "deleted");
    r.blocked = read::optional<bool>(json, "blocked");
    r.synced = read::optional<bool>(json, "synced");
    // One of four keys read as required, with createdOn, returnNumber and invoice. They land in
    // plain members, which, unlike the std::optional ones, cannot show that a value was absent.
    r.id = read::required<QString>(json, "_id");
    r.store = read::optional<QString>(json, "store");
    r.customer = read::optional<QString>(json, "customer");
    r.type = read::optional<QString>(json, "type");
    r.staff = read::optional<QString>(json, "staff");
    r.terminal = read::optional<QString>(json, "terminal");
    r.notes = read::optional<QString>(json, "notes");
    r.reference = read::optional<QString>(json, "reference");
    r.totalPaid = read::parsed(json, "totalPaid");
    r.totalBalance = read::parsed(json, "totalBalance");
    r.totalCostPrice = read::parsed(json, "totalCostPrice");
    r.totalBasePrice = read::parsed(json, "totalBasePrice");
    r.totalPrice = read::parsed(json, "totalPrice");
    r.totalVat = read::parsed(json, "totalVat");
    r.totalGst = read::parsed(json, "totalGst");
    r.totalSgst = read::parsed(json, "totalSgst");
    r.totalCgst = read::parsed(json, "totalCgst");
    r.totalIgst = read::parsed(json, "totalIgst");
    r.totalUtgst = read::parsed(json, "totalUtgst");
    r.createdOn = read::required<qint64>(json, "createdOn");
    r.updatedOn = read::optional<qint64>(json, "updatedOn");
    r.createdBy = read::optional<QString>(json, "createdBy");
    r.syncedOn = read::optional<qint64>(json, "syncedOn");
    r.metaData = read::optionalMap(json, "metaData");
    r.env = read::optional<QString>(json, "env");
    r.createdAt = read::optional<QString>(json, "createdAt");
    r.updatedAt = read::optional<QString>(json, "updatedAt");
    r.returnNumber = read::required<int>(json, "returnNumber");
    r.paymentMethods = read::mapOrEmpty(json, "paymentMethods");
    r.feeOrDiscount = read::optionalRecordList<FeeOrDiscountModel>(json, "feeOrDiscount");
    // Alone among the amounts this one passes a fallback, 0.0, so a 0 in the record can stand for
    // a key that was not sent as well as for a real zero. toJson writes 0 in both cases.
    r.totalPriceBeforeAdjustments = read::parsed(json, "totalPriceBeforeAdjustments", 0.0);
    r.invoice = read::required<QString>(json, "invoice");
    r.invoiceNumber = read::optional<int>(json, "invoiceNumber");
    r.supplier = read::optional<QString>(json, "supplier");
    r.customerData = read::optionalRecord<CustomerModel>(json, "customerData");
    r.supplierData = read::optionalRecord<SupplierModel>(json, "supplierData");
    // A populated member may come without their PIN-password.
    r.staffData = read::optionalRecordWith(json, "staffData", readEmbeddedStaff);
    r.terminalData = read::optionalRecord<TerminalModel>(json, "terminalData");
    return r;
}

} // namespace

InvoiceReturnModel InvoiceReturnModel::fromJson(const Json &json)
{
    return readInvoiceReturn(json);
}

InvoiceReturnModel InvoiceReturnModel::fromElement(const JsonElement &json)
{
    return readInvoiceReturn(json);
}

// invoiceNumber, supplier and the four populated records are not put back. The defaulted
// operator== compares them too, so a return holding customerData, once written and read back,
// differs from the one it started as.
Json InvoiceReturnModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "reverseTax", reverseTax);
    write::always(json, "returned", returned);
    write::always(json, "returnReason", returnReason);
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "synced", synced);
    write::always(json, "_id", id);
    write::always(json, "store", store);
    write::always(json, "customer", customer);
    write::always(json, "type", type);
    write::always(json, "staff", staff);
    write::always(json, "terminal", terminal);
    write::always(json, "notes", notes);
    write::always(json, "reference", reference);
    write::always(json, "totalPaid", totalPaid);
    write::always(json, "totalBalance", totalBalance);
    write::always(json, "totalCostPrice", totalCostPrice);
    write::always(json, "totalBasePrice", totalBasePrice);
    write::always(json, "totalPrice", totalPrice);
    write::always(json, "totalVat", totalVat);
    write::always(json, "totalGst", totalGst);
    write::always(json, "totalSgst", totalSgst);
    write::always(json, "totalCgst", totalCgst);
    write::always(json, "totalIgst", totalIgst);
    write::always(json, "totalUtgst", totalUtgst);
    write::always(json, "createdOn", createdOn);
    write::always(json, "updatedOn", updatedOn);
    write::always(json, "createdBy", createdBy);
    write::always(json, "syncedOn", syncedOn);
    write::always(json, "metaData", metaData);
    write::always(json, "env", env);
    write::always(json, "createdAt", createdAt);
    write::always(json, "updatedAt", updatedAt);
    write::always(json, "returnNumber", returnNumber);
    write::always(json, "paymentMethods", paymentMethods);
    write::always(json, "feeOrDiscount", feeOrDiscount);
    write::always(json, "totalPriceBeforeAdjustments", totalPriceBeforeAdjustments);
    // Required by the reader, so it is written too.
    write::always(json, "invoice", invoice);
    return json;
}

InvoiceReturnsModel InvoiceReturnsModel::fromJson(const Json &json)
{
    read::requireObject(json, "InvoiceReturnsModel");
    InvoiceReturnsModel page;
    // Null entries are dropped, so positions may not match the list that was sent: three entries
    // with one null give two records.
    page.invoiceReturns = read::recordListSkippingNulls<InvoiceReturnModel>(json, "invoiceReturns");
    // Both paging numbers are checked as qint64 and then let go, since the record has no members
    // for them; a caller that needs the page number has to keep it itself.
    read::check<qint64>(json, "page");
    read::check<qint64>(json, "itemsPerPage");
    return page;
}

} // namespace pos
