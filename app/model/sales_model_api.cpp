/*
 * Builds a posted-document bundle from JSON in any of four forms and writes part of it back. The
 * parsed tree and the in-place element go straight through one shared template, so both follow the
 * same key rules, while the text and stored-value entries hand over to generic helpers.
 */
#include "model/sales_model_api.h"

#include "model/json_read.h"

namespace pos {

namespace {

template<read::JsonSource V>
SalesModelAPI readBundle(const V &json)
{
    read::requireObject(json, "SalesModelAPI");
    SalesModelAPI b;
    b.customer = read::optionalRecord<CustomerModel>(json, "customer");
    // Written without the PIN-password, so it may come without one.
    b.staff = read::optionalRecordWith(json, "staff", readEmbeddedStaff);
    b.terminal = read::optionalRecord<TerminalModel>(json, "terminal");
    b.supplier = read::optionalRecord<SupplierModel>(json, "supplier");
    b.job = read::optionalRecord<JobModel>(json, "job");
    // The invoice is the one embedded record that must be present; the other parties and documents
    // may be absent.
    b.invoice = read::record<InvoiceModel>(json, "invoice");
    b.invoiceReturn = read::optionalRecord<InvoiceReturnModel>(json, "invoiceReturn");
    // The lists go by presence: missing is empty, a present null fails.
    b.sales = read::recordListIfPresent<SaleModel>(json, "sales");
    b.salesReturn = read::recordListIfPresent<SaleModel>(json, "salesReturn");
    b.purchases = read::recordListIfPresent<PurchaseModel>(json, "purchases");
    b.purchaseReturn = read::recordListIfPresent<PurchaseModel>(json, "purchaseReturn");
    // Presence is tested first so that a missing key and a null end up different: no key gives an
    // empty map, a null gives none, and a map is kept.
    b.paymentMethods = read::find(json, "paymentMethods") == nullptr ? std::optional(JsonValue::emptyObject())
                                                                     : read::optionalMap(json, "paymentMethods");
    b.totalPaid = read::lenient(json, "totalPaid");
    b.totalBalance = read::lenient(json, "totalBalance");
    b.productBatches = read::recordListIfPresent<ProductBatchModel>(json, "productBatches");
    return b;
}

} // namespace

SalesModelAPI SalesModelAPI::fromJson(const Json &json)
{
    return readBundle(json);
}

SalesModelAPI SalesModelAPI::fromJsonText(std::string_view text, std::size_t readable)
{
    return readJsonText<SalesModelAPI>(text, readable);
}

SalesModelAPI SalesModelAPI::fromValue(const JsonValue &value)
{
    return readValue<SalesModelAPI>(value);
}

SalesModelAPI SalesModelAPI::fromElement(const JsonElement &json)
{
    return readBundle(json);
}

Json SalesModelAPI::toJson() const
{
    Json json = Json::object();
    write::always(json, "customer", customer);
    write::always(json, "supplier", supplier);
    // Set by hand so that toEmbeddedJson is used, the form without the PINs. An absent terminal or
    // staff member still gets its key, with null, whereas an absent invoiceReturn below drops its
    // key altogether.
    json["terminal"] = terminal ? terminal->toEmbeddedJson() : Json(nullptr);
    json["staff"] = staff ? staff->toEmbeddedJson() : Json(nullptr);
    write::always(json, "invoice", invoice);
    write::omittedWhenNull(json, "invoiceReturn", invoiceReturn);
    write::always(json, "sales", sales);
    write::always(json, "salesReturn", salesReturn);
    write::always(json, "purchases", purchases);
    write::always(json, "purchaseReturn", purchaseReturn);
    return json;
}

} // namespace pos
