/*
 * Turns the JSON of a posted document into an InvoiceModel and back, and reads one page of such
 * documents. A single template does the reading for both JSON sources, so the entry points share
 * the same keys, order and defaults. Reading an invoice reads its lines too, and a line can carry
 * an invoice of its own, so the readers here and in model/invoice_line.h call each other. Writing
 * covers less than reading: the populated records, the lines and a few references have no key in
 * toJson, so a document that is read and written again comes out without them.
 */
#include "model/invoice.h"

#include "model/invoice_line.h"
#include "model/invoice_return.h"
#include "model/json_read.h"

namespace pos {

namespace {

// Used with Json from fromJson and with JsonElement from fromElement, so a key added here takes
// effect for both. The fields start from the defaults in the class.
template<read::JsonSource V>
InvoiceModel readInvoice(const V &json)
{
    read::requireObject(json, "InvoiceModel");
    InvoiceModel i;
    // The populated records first, then the header, then the lines: the first failure ends the read.
    i.jobData = read::optionalRecord<JobModel>(json, "jobData");
    i.customerData = read::optionalRecord<CustomerModel>(json, "customerData");
    i.supplierData = read::optionalRecord<SupplierModel>(json, "supplierData");
    // A populated member may come without their PIN-password.
    i.staffData = read::optionalRecordWith(json, "staffData", readEmbeddedStaff);
    i.terminalData = read::optionalRecord<TerminalModel>(json, "terminalData");

    // The flags stay optional so that a missing one can be told from false. Code that tests them
    // has to choose what absent means.
    i.reverseTax = read::optional<bool>(json, "reverseTax");
    i.returned = read::optional<bool>(json, "returned");
    i.deleted = read::optional<bool>(json, "deleted");
    i.blocked = read::optional<bool>(json, "blocked");
    i.synced = read::optional<bool>(json, "synced");
    // The id and createdOn are the two keys read as required: their fields are plain values with
    // no way to say that nothing came.
    i.id = read::required<QString>(json, "_id");
    i.store = read::optional<QString>(json, "store");
    i.customer = read::optional<QString>(json, "customer");
    i.type = read::optional<QString>(json, "type");
    i.location = read::optional<QString>(json, "location");
    i.channel = read::optional<QString>(json, "channel");
    i.reference = read::optional<QString>(json, "reference");
    i.notes = read::optional<QString>(json, "notes");
    i.staff = read::optional<QString>(json, "staff");
    i.terminal = read::optional<QString>(json, "terminal");
    // These amounts name no fallback, while totalPriceBeforeAdjustments and the two applied-so-far
    // totals below pass 0.0. Choose the form for a new amount by whether documents may come
    // without it.
    i.totalPaid = read::parsed(json, "totalPaid");
    i.totalBalance = read::parsed(json, "totalBalance");
    i.totalCostPrice = read::parsed(json, "totalCostPrice");
    i.totalBasePrice = read::parsed(json, "totalBasePrice");
    i.totalPrice = read::parsed(json, "totalPrice");
    i.totalVat = read::parsed(json, "totalVat");
    i.totalGst = read::parsed(json, "totalGst");
    i.totalSgst = read::parsed(json, "totalSgst");
    i.totalCgst = read::parsed(json, "totalCgst");
    i.totalIgst = read::parsed(json, "totalIgst");
    i.totalUtgst = read::parsed(json, "totalUtgst");
    i.createdOn = read::required<qint64>(json, "createdOn");
    i.updatedOn = read::optional<qint64>(json, "updatedOn");
    i.createdBy = read::optional<QString>(json, "createdBy");
    i.syncedOn = read::optional<qint64>(json, "syncedOn");
    i.env = read::optional<QString>(json, "env");
    i.metadata = read::mapIfMap(json, "metadata");
    i.createdAt = read::optional<QString>(json, "createdAt");
    i.updatedAt = read::optional<QString>(json, "updatedAt");
    i.number = read::orDefault<int>(json, "number", 0);
    i.paymentMethods = read::mapOrEmpty(json, "paymentMethods");
    i.totalPriceBeforeAdjustments = read::parsed(json, "totalPriceBeforeAdjustments", 0.0);
    i.feeOrDiscount = read::optionalRecordList<FeeOrDiscountModel>(json, "feeOrDiscount");
    i.feeOrDiscountReturnHistory = read::orDefault<QList<JsonValue>>(json, "feeOrDiscountReturnHistory", {});
    i.buyBackPurchaseInvoice = read::optional<QString>(json, "buyBackPurchaseInvoice");
    i.buyBackPurchaseCreatedOn = read::optional<qint64>(json, "buyBackPurchaseCreatedOn");
    // The terms go by presence: a missing key stays absent, a present one is read leniently.
    i.buyBackDuration = read::lenientIfPresent(json, "buyBackDuration");
    i.buyBackCommissionRate = read::lenientIfPresent(json, "buyBackCommissionRate");
    i.extensionDuration = read::lenientIfPresent(json, "extensionDuration");
    i.extensionCommissionRate = read::lenientIfPresent(json, "extensionCommissionRate");
    i.buyBackCommissionPaidTillNow = read::lenientIfPresent(json, "buyBackCommissionPaidTillNow");
    i.totalFeeAppliedSoFar = read::parsed(json, "totalFeeAppliedSoFar", 0.0);
    i.totalDiscountAppliedSoFar = read::parsed(json, "totalDiscountAppliedSoFar", 0.0);
    i.transaction = read::optional<QString>(json, "transaction");
    i.supplier = read::optional<QString>(json, "supplier");

    // Each line may hold an invoice with lines of its own, so the read goes as deep as the JSON is
    // nested.
    i.purchases = read::optionalRecordList<PurchaseModel>(json, "purchases");
    i.sales = read::optionalRecordList<SaleModel>(json, "sales");
    // Held as a plain map and not read as an InvoiceModel, so a key missing inside the pledge's
    // invoice cannot fail the read of this one.
    i.buyBackPurchaseInvoiceData = read::optionalMap(json, "buyBackPurchaseInvoiceData");
    return i;
}

} // namespace

InvoiceModel InvoiceModel::fromJson(const Json &json)
{
    return readInvoice(json);
}

InvoiceModel InvoiceModel::fromValue(const JsonValue &value)
{
    return readValue<InvoiceModel>(value);
}

InvoiceModel InvoiceModel::fromElement(const JsonElement &json)
{
    return readInvoice(json);
}

// Converts by way of JSON: the return writes itself and the invoice reader picks up the keys both
// share. The return's output must therefore satisfy that reader, _id and createdOn included. The
// two assignments have to follow the read, which builds a whole new record. For a return numbered
// 12, the read leaves number at its default 0 and the assignment makes it 12.
InvoiceModel InvoiceModel::fromInvoiceReturn(const InvoiceReturnModel &invoiceReturn)
{
    InvoiceModel i = fromJson(invoiceReturn.toJson());
    // The return's writer has its own names for these two.
    i.number = invoiceReturn.returnNumber;
    i.metadata = invoiceReturn.metaData;
    return i;
}

// Only the document's own header goes out. A field added to the class needs a line in readInvoice
// and, if it is to be sent, one here.
Json InvoiceModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "reverseTax", reverseTax);
    write::always(json, "returned", returned);
    write::always(json, "deleted", deleted);
    write::always(json, "blocked", blocked);
    write::always(json, "synced", synced);
    write::always(json, "_id", id);
    write::always(json, "store", store);
    write::always(json, "customer", customer);
    write::always(json, "type", type);
    write::always(json, "location", location);
    write::always(json, "channel", channel);
    write::always(json, "reference", reference);
    write::always(json, "notes", notes);
    write::always(json, "staff", staff);
    write::always(json, "terminal", terminal);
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
    write::always(json, "env", env);
    // The one key that depends on its value: without metadata the key is left out altogether.
    write::omittedWhenNull(json, "metadata", metadata);
    write::always(json, "createdAt", createdAt);
    write::always(json, "updatedAt", updatedAt);
    write::always(json, "number", number);
    write::always(json, "paymentMethods", paymentMethods);
    write::always(json, "totalPriceBeforeAdjustments", totalPriceBeforeAdjustments);
    write::always(json, "feeOrDiscount", feeOrDiscount);
    write::always(json, "feeOrDiscountReturnHistory", feeOrDiscountReturnHistory);
    write::always(json, "buyBackPurchaseInvoice", buyBackPurchaseInvoice);
    write::always(json, "buyBackPurchaseCreatedOn", buyBackPurchaseCreatedOn);
    write::always(json, "buyBackDuration", buyBackDuration);
    write::always(json, "buyBackCommissionRate", buyBackCommissionRate);
    write::always(json, "extensionDuration", extensionDuration);
    write::always(json, "extensionCommissionRate", extensionCommissionRate);
    write::always(json, "buyBackCommissionPaidTillNow", buyBackCommissionPaidTillNow);
    write::always(json, "totalFeeAppliedSoFar", totalFeeAppliedSoFar);
    write::always(json, "totalDiscountAppliedSoFar", totalDiscountAppliedSoFar);
    return json;
}

// Compares every member, the lines included, so an invoice read with its lines differs from the
// same header read without them.
bool InvoiceModel::operator==(const InvoiceModel &) const = default;

// Asks whether a term came, not whether it is above zero. An extensionDuration of 0 alone gives
// true, while buyBackCommissionPaidTillNow alone gives false because it is not among the four.
bool InvoiceModel::hasBuyBackTerms() const
{
    return buyBackDuration || buyBackCommissionRate || extensionDuration || extensionCommissionRate;
}

// Null entries in the list are dropped, so a page may hold fewer invoices than the reply had
// entries.
InvoicesModel InvoicesModel::fromJson(const Json &json)
{
    read::requireObject(json, "InvoicesModel");
    InvoicesModel page;
    page.invoices = read::recordListSkippingNulls<InvoiceModel>(json, "invoices");
    // Both paging numbers are only checked for being integers. The model has no field for them, so
    // a caller has to keep track of its own position.
    read::check<qint64>(json, "page");
    read::check<qint64>(json, "itemsPerPage");
    return page;
}

} // namespace pos
