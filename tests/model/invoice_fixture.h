#pragma once

// Fixtures of the invoice, line and posted-bundle tests; their golden files are compared by golden_file.h.

#include "golden_file.h"
#include "model_fixture.h"

namespace pos::test {

inline Json invoiceJson()
{
    return loadModelJson("invoice.json");
}

inline Json saleJson()
{
    return loadModelJson("sale.json");
}

inline Json purchaseJson()
{
    return loadModelJson("purchase.json");
}

inline Json bundleJson()
{
    return loadModelJson("posted_bundle.json");
}

// The smallest invoice header that reads.
inline Json minimalInvoiceJson()
{
    Json json = {{"_id", "inv-min"}, {"createdOn", 1714000000000}};
    for (const char *total : {"totalPaid", "totalBalance", "totalCostPrice", "totalBasePrice", "totalPrice", "totalVat",
                              "totalGst", "totalSgst", "totalCgst", "totalIgst", "totalUtgst"})
        json[total] = 0;
    return json;
}

} // namespace pos::test
