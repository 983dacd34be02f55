#pragma once

// Fixtures of the invoice, line and posted-bundle tests, and their golden files.
//
// POS_UPDATE_GOLDENS=1 rewrites the golden files from the writers instead of comparing; review the diff.

#include "model_fixture.h"

#include <QtGlobal>

#include <fstream>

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

// Compares a writer's output with its golden file, key order, nulls and integer-or-real included.
inline void expectGolden(const Json &written, const std::string &golden)
{
    SCOPED_TRACE(golden);
    if (qEnvironmentVariableIsSet("POS_UPDATE_GOLDENS")) {
        std::ofstream(modelDataPath(golden)) << written.dump(2) << '\n';
        return;
    }
    EXPECT_EQ(written.dump(2), loadModelJson(golden).dump(2));
}

} // namespace pos::test
