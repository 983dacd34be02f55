#pragma once

// A posted document as the API hands it back: the invoice header, the return document when there is one, the
// lines of every kind, the parties, the terminal, the repair job, the batches the lines touch and the payment of
// the operation that produced it. Every checkout answers with one, and a return or saleback cart keeps its source
// document's bundle.

#include "model/customer.h"
#include "model/invoice.h"
#include "model/invoice_line.h"
#include "model/invoice_return.h"
#include "model/job_model.h"
#include "model/json_value.h"
#include "model/product_batch_model.h"
#include "model/staff.h"
#include "model/supplier.h"
#include "model/terminal.h"

#include "model/json_fwd.h"

#include <QList>

#include <optional>
#include <string_view>

namespace pos {

class JsonElement;

class SalesModelAPI
{
public:
    std::optional<CustomerModel> customer;
    // A reprint of a purchase prints the supplier form when it is present.
    std::optional<SupplierModel> supplier;
    std::optional<TerminalModel> terminal;
    std::optional<StaffModel> staff;
    // For a return document, the invoice it returns against.
    InvoiceModel invoice;
    std::optional<InvoiceReturnModel> invoiceReturn;
    QList<SaleModel> sales;
    // Returned and exchanged lines.
    QList<SaleModel> salesReturn;
    QList<PurchaseModel> purchases;
    QList<PurchaseModel> purchaseReturn;
    // Read only from here on: never written.
    // The job a job checkout settled.
    std::optional<JobModel> job;
    // This operation's split over payment methods: the empty map when the key is missing, none when it is null.
    std::optional<JsonValue> paymentMethods = JsonValue::emptyObject();
    // What this operation received ("Received") and what remains open ("Balance").
    double totalPaid = 0;
    double totalBalance = 0;
    // Receipts look a line's batch up here by its id.
    QList<ProductBatchModel> productBatches;

    static SalesModelAPI fromJson(const Json &json);
    // The same read from parsed reply text in place (model/json_element.h).
    static SalesModelAPI fromElement(const JsonElement &json);
    // Reply text read as this record: as fromJson(parseJson(text)), without building the JSON tree first; `readable`:
    // the bytes of the buffer from text.data() (read where it lies when it has room past the text's end).
    static SalesModelAPI fromJsonText(std::string_view text, std::size_t readable = 0);
    // A reply's value read as this record: in place when it holds parsed reply text (util/api's replies do), as
    // fromJson(value.get()) otherwise.
    static SalesModelAPI fromValue(const JsonValue &value);
    // The staff member and the terminal are written without their PIN-password and till PIN.
    Json toJson() const;

    bool operator==(const SalesModelAPI &) const = default;
};

} // namespace pos
