/*
 * Builds fixed JSON documents in memory; each call returns a fresh value, so a test may change its
 * copy without touching another test's input.
 */
#pragma once

// Small documents the ledger, notification and batch history tests embed: an invoice header, a sold and a
// purchased line, a signed-in user.

#include "model_fixture.h"

#include "model/json.h"

namespace pos::test {

inline Json smallInvoice()
{
    // totalBalance is text while the other amounts are numbers, so a reader of this header meets
    // both forms.
    return Json{{"_id", "inv-1"},       {"type", "Sales"},
                {"totalPaid", 100},     {"totalBalance", "12.5"},
                {"totalCostPrice", 60}, {"totalBasePrice", 90},
                {"totalPrice", 112.5},  {"totalVat", 18.75},
                {"totalGst", 0},        {"totalSgst", 0},
                {"totalCgst", 0},       {"totalIgst", 0},
                {"totalUtgst", 0},      {"createdOn", 1711000000000},
                {"number", 1001}};
}

inline Json smallLine(const char *id)
{
    // The braces round "cat-1" make a one-element list, not a text.
    return Json{{"_id", id},
                {"categories", {"cat-1"}},
                {"name", "Handset X2 128GB"},
                {"batchId", "42"},
                {"costPrice", 180},
                {"totalCostPrice", 180},
                {"price", 279.5},
                {"vat", 20},
                {"gst", 0},
                {"sgst", 0},
                {"cgst", 0},
                {"igst", 0},
                {"utgst", 0},
                {"quantitySold", 2},
                {"createdOn", 1711000000000}};
}

inline Json signedInUser()
{
    // The doubled braces make location an object with one key, while the pair of plain numbers
    // inside it stays a JSON array.
    return Json{
        {"location", {{"coordinates", {-0.12, 51.5}}}}, {"verified", true}, {"_id", "user-1"}, {"username", "owner"}};
}

} // namespace pos::test
