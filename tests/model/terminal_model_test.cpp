/*
 * Checks how terminal records are read from plain JSON and from document snapshots, and how they
 * are written back in full or embedded form. Helpers build a small valid input for each reader; a
 * test then drops or replaces one key and compares the key path that the failure names. The
 * readers fill gaps differently: JSON leaves missing moments unset, while the document reader
 * takes them from the clock. That clock is static state, so a test that pins it must release it
 * again. The label and page tests work the same way one level down, where paths gain prefixes and
 * indexes.
 */
#include "model/custom_zpl_label.h"
#include "model/document_snapshot.h"
#include "model/json_read.h"
#include "model/terminal.h"
#include "model_fixture.h"
#include "util/clock.h"

#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;
using json = Json;

namespace {

// The keys the terminal writer puts, in its order.
const std::vector<std::string> kTerminalKeys = {
    "receiptThermalPrinterIP",
    "receiptThermalPrinterPort",
    "receiptCashDrawerPin",
    "labelThermalPrinterIP",
    "labelThermalPrinterPort",
    "receiptPrinterType",
    "labelPrinterType",
    "receiptPrinterDeviceCommand",
    "labelPrinterDeviceCommand",
    "receiptPrinterEscProfile",
    "labelPrinterEscProfile",
    "receiptPrinterEscCodePage",
    "labelPrinterEscCodePage",
    "receiptPrinterDeviceName",
    "receiptPrinterDeviceProductId",
    "receiptPrinterDeviceVendorId",
    "receiptPrinterDeviceAddress",
    "receiptPrinterDeviceOperatingSystem",
    "labelPrinterDeviceName",
    "labelPrinterDeviceProductId",
    "labelPrinterDeviceVendorId",
    "labelPrinterDeviceAddress",
    "labelPrinterDeviceOperatingSystem",
    "labelSize",
    "labelPrinterDPI",
    "customZPLLabel",
    "employee",
    "startingBalance",
    "closingBalance",
    "inUseBy",
    "inUse",
    "lock",
    "cashInTill",
    "timeout",
    "setup",
    "setupBy",
    "deleted",
    "blocked",
    "synced",
    "_id",
    "name",
    "pin",
    "store",
    "shiftStartTime",
    "shiftEndTime",
    "inUseStartTime",
    "inUseEndTime",
    "serverTimestamp",
    "createdOn",
    "updatedOn",
    "createdBy",
    "syncedOn",
    "serverId",
    "deviceId",
    "setupTime",
    "deviceInfo",
    "receiptPaperSize",
    "labelPaperSize",
};

// Collects keys in iteration order, so comparing the result with kTerminalKeys checks the order of
// writing as well as the presence of each key.
std::vector<std::string> terminalKeys(const json &object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Input for the JSON reader with no printer settings, so their defaults show. closingBalance is
// text on purpose: a numeric string must read as a number.
json minimalTerminal()
{
    return json{{"_id", "term-9"}, {"name", "Till 9"},  {"store", "store-1"},   {"inUse", false},
                {"lock", true},    {"setup", false},    {"deleted", false},     {"blocked", false},
                {"synced", false}, {"createdOn", 1000}, {"startingBalance", 0}, {"closingBalance", "25.5"}};
}

// A terminal document with every field the document reader requires to be present.
json terminalDocument()
{
    // There is no _id here because the id comes from the document path, and no inUse or setup
    // because this reader defaults them. The null fields still have to be listed: the reader
    // accepts null for them but not a missing key.
    return json{{"name", "Till 9"},          {"store", "store-1"},      {"lock", true},
                {"deleted", false},          {"blocked", false},        {"synced", true},
                {"createdOn", 1000},         {"startingBalance", 10},   {"closingBalance", "20"},
                {"employee", nullptr},       {"inUseBy", nullptr},      {"pin", "0000"},
                {"shiftStartTime", nullptr}, {"shiftEndTime", nullptr}, {"serverTimestamp", nullptr},
                {"updatedOn", nullptr},      {"createdBy", nullptr},    {"syncedOn", nullptr},
                {"serverId", nullptr}};
}

DocumentSnapshot terminalSnapshot(const json &data)
{
    // The last part of the path, doc-7, is what the reader takes as the terminal's id.
    return DocumentSnapshot(QStringLiteral("Terminal/doc-7"), JsonValue(data));
}

// Pins the clock for the length of a scope. The destructor clears the pinned value even when an
// ASSERT leaves the test early; otherwise later tests in the same process would go on seeing the
// fixed time.
class TerminalClock
{
public:
    explicit TerminalClock(qint64 now) { Clock::setNowMsForTesting(now); }
    ~TerminalClock() { Clock::setNowMsForTesting(std::nullopt); }
};

} // namespace

// Reads a record without printer settings and writes it again, which pins both the defaults and
// the complete key list.
TEST(TerminalModel, MinimalJsonCarriesEveryDefaultAndWritesTheFiftyEightKeys)
{
    const TerminalModel t = TerminalModel::fromJson(minimalTerminal());

    EXPECT_EQ(t.id, "term-9");
    EXPECT_EQ(t.receiptThermalPrinterIP, "192.168.1.13");
    EXPECT_EQ(t.labelThermalPrinterIP, "192.168.1.13");
    EXPECT_EQ(t.receiptThermalPrinterPort, 9100);
    EXPECT_EQ(t.labelThermalPrinterPort, 9100);
    EXPECT_EQ(t.receiptCashDrawerPin, 2);
    EXPECT_EQ(t.receiptPrinterDeviceCommand, "esc");
    EXPECT_EQ(t.labelPrinterDeviceCommand, "esc");
    EXPECT_EQ(t.receiptPrinterEscProfile, "TP806L");
    EXPECT_EQ(t.labelPrinterEscProfile, "TP806L");
    EXPECT_EQ(t.receiptPrinterEscCodePage, "WPC1252");
    EXPECT_EQ(t.labelPrinterEscCodePage, "WPC1252");
    EXPECT_EQ(t.labelSize, "60x30mm");
    EXPECT_EQ(t.labelPrinterDPI, "203");
    EXPECT_EQ(t.receiptPaperSize, 72);
    EXPECT_EQ(t.labelPaperSize, 72);
    EXPECT_EQ(t.pin, "");
    EXPECT_EQ(t.inUseBy, "");
    EXPECT_EQ(t.cashInTill, 0.0);
    // The text "25.5" in the input has become the number 25.5.
    EXPECT_EQ(t.closingBalance, 25.5);
    EXPECT_FALSE(t.timeout);
    EXPECT_FALSE(t.customZPLLabel);
    EXPECT_FALSE(t.receiptPrinterType);
    EXPECT_FALSE(t.labelPrinterDeviceName);
    EXPECT_FALSE(t.deviceId);
    EXPECT_FALSE(t.setupBy);
    EXPECT_FALSE(t.deviceInfo);
    EXPECT_FALSE(t.employee);
    // Read from JSON, a missing moment stays unset. The document reader fills the same fields with
    // the current time.
    EXPECT_FALSE(t.inUseStartTime);
    EXPECT_FALSE(t.setupTime);
    EXPECT_FALSE(t.startTime);

    const json written = t.toJson();
    EXPECT_EQ(terminalKeys(written), kTerminalKeys);
    // An unset value is written as null rather than left out, which is what keeps the key list
    // fixed at 58.
    EXPECT_TRUE(written["customZPLLabel"].is_null());
    EXPECT_TRUE(written["receiptPrinterType"].is_null());
    EXPECT_TRUE(written["receiptThermalPrinterPort"].is_number_integer());
    // The balance came in as the integer 0 and goes out as a floating-point number. JSON equality
    // ignores that difference, so the kind is checked by itself.
    EXPECT_TRUE(written["startingBalance"].is_number_float());
    // startTime and closeTime exist in the record but are not part of the written form.
    EXPECT_FALSE(written.contains("startTime"));
    EXPECT_FALSE(written.contains("closeTime"));

    // A record made in code writes the same printer defaults.
    EXPECT_EQ(TerminalModel{}.toJson()["labelPrinterEscCodePage"], "WPC1252");
    EXPECT_EQ(TerminalModel{}.toJson()["receiptPrinterDeviceCommand"], "esc");
}

TEST(TerminalModel, JsonReadRulesAndFailures)
{
    // Absent where the document reader would default: in JSON inUse and setup are required, the rest absent.
    EXPECT_EQ(failedKey([] { return TerminalModel::fromJson(without(minimalTerminal(), "inUse")); }), "inUse");
    EXPECT_EQ(failedKey([] { return TerminalModel::fromJson(without(minimalTerminal(), "setup")); }), "setup");

    struct Case
    {
        const char *key;
        json value; // discarded: the key is removed
        // The full path the failure must name, with dots between levels when the bad key is
        // nested.
        const char *failsOn;
    };
    // Amounts accept numeric text, as closingBalance "25.5" shows, but ports and paper sizes do
    // not: "9100" fails for being text and 72.0 for being a floating-point number. In the last
    // case the empty productBatch is reported before the missing buyback and job.
    const std::vector<Case> cases = {
        {"startingBalance", json(json::value_t::discarded), "startingBalance"},
        {"closingBalance", "n/a", "closingBalance"},
        {"cashInTill", "lots", "cashInTill"},
        {"receiptThermalPrinterPort", "9100", "receiptThermalPrinterPort"},
        {"labelPaperSize", 72.0, "labelPaperSize"},
        {"name", nullptr, "name"},
        {"_id", 7, "_id"},
        {"createdOn", "yesterday", "createdOn"},
        {"lock", "false", "lock"},
        {"employee", "user-1", "employee"},
        {"deviceInfo", json::array(), "deviceInfo"},
        {"customZPLLabel", "custom", "customZPLLabel"},
        {"customZPLLabel", json{{"productBatch", json::object()}}, "customZPLLabel.productBatch.template"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // Null is itself a tested value, as with name, so removal needs a separate mark; the
        // discarded JSON value serves as that.
        json input =
            c.value.is_discarded() ? without(minimalTerminal(), c.key) : with(minimalTerminal(), c.key, c.value);
        EXPECT_EQ(failedKey([&] { return TerminalModel::fromJson(input); }), c.failsOn);
    }

    // cashInTill is parsed after its default; any label size or resolution text is carried unchanged.
    const TerminalModel t = TerminalModel::fromJson(
        with(with(with(minimalTerminal(), "cashInTill", "12.5"), "labelSize", "80x40mm"), "labelPrinterDPI", "300"));
    EXPECT_EQ(t.cashInTill, 12.5);
    EXPECT_EQ(t.toJson()["labelSize"], "80x40mm");
    EXPECT_EQ(t.toJson()["labelPrinterDPI"], "300");
    // No list of known sizes is applied on reading, so even a word without dimensions comes
    // through.
    EXPECT_EQ(TerminalModel::fromJson(with(minimalTerminal(), "labelSize", "giant")).labelSize, "giant");
}

TEST(TerminalModel, DocumentPresentFieldsAndDefaults)
{
    // Must exist before the snapshot is read, because the reader asks the clock for the moments
    // that are missing.
    const TerminalClock clock(1'234'567'890'123);
    json data = terminalDocument();
    // A conflicting _id inside the data must lose to the id in the document path.
    data["_id"] = "ignored";
    const TerminalModel t = TerminalModel::fromDocumentSnapshot(terminalSnapshot(data));

    EXPECT_EQ(t.id, "doc-7");
    EXPECT_EQ(t.pin, "0000");
    EXPECT_FALSE(t.inUse);
    EXPECT_FALSE(t.setup);
    // deviceId is an optional, so this comparison holds only if it was set to the empty text. Read
    // from JSON, the same missing key leaves it unset.
    EXPECT_EQ(t.deviceId, QString());
    EXPECT_EQ(t.setupBy, QString());
    EXPECT_EQ(t.deviceInfo, JsonValue::emptyObject());
    EXPECT_EQ(t.inUseBy, "");
    EXPECT_FALSE(t.employee);
    // These five keys are missing from the data, so they all take the pinned time.
    for (const std::optional<qint64> &moment :
         {t.inUseStartTime, t.inUseEndTime, t.setupTime, t.startTime, t.closeTime})
        EXPECT_EQ(moment, 1'234'567'890'123);
    EXPECT_EQ(t.closingBalance, 20.0);

    // A moment that is there is kept.
    EXPECT_EQ(TerminalModel::fromDocumentSnapshot(terminalSnapshot(with(data, "setupTime", 42))).setupTime, 42);

    // pin must be in the document; null reads as the empty text.
    EXPECT_EQ(failedKey([&] { return TerminalModel::fromDocumentSnapshot(terminalSnapshot(without(data, "pin"))); }),
              "pin");
    EXPECT_EQ(TerminalModel::fromDocumentSnapshot(terminalSnapshot(with(data, "pin", nullptr))).pin, "");

    // Every present field must be there; the required ones must also be non-null.
    for (const char *field : {"name", "store", "lock", "deleted", "blocked", "synced", "createdOn", "startingBalance",
                              "closingBalance", "employee", "inUseBy", "shiftStartTime", "shiftEndTime",
                              "serverTimestamp", "updatedOn", "createdBy", "syncedOn", "serverId"}) {
        // The list holds the nine fields that terminalDocument() gives as null and the nine that
        // need a value. pin is tested apart because null is allowed for it and reads as empty
        // text.
        SCOPED_TRACE(field);
        EXPECT_EQ(
            failedKey([&] { return TerminalModel::fromDocumentSnapshot(terminalSnapshot(without(data, field))); }),
            field);
    }
    for (const char *field :
         {"name", "store", "lock", "deleted", "blocked", "synced", "createdOn", "startingBalance", "closingBalance"}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(failedKey([&] {
                      return TerminalModel::fromDocumentSnapshot(terminalSnapshot(with(data, field, nullptr)));
                  }),
                  field);
    }
    // Numeric text such as "20" is accepted for an amount, but a word is not turned into zero; it
    // fails the read.
    EXPECT_EQ(failedKey([&] {
                  return TerminalModel::fromDocumentSnapshot(terminalSnapshot(with(data, "startingBalance", "ten")));
              }),
              "startingBalance");

    // A document that does not exist is an error and must not come back as a record full of
    // defaults.
    EXPECT_THROW(TerminalModel::fromDocumentSnapshot(DocumentSnapshot::missing(QStringLiteral("Terminal/gone"))),
                 RecordReadError);
}

TEST(TerminalModel, EmbeddedWriterLeavesOutThePin)
{
    const TerminalModel t = TerminalModel::fromJson(loadModelJson("terminal.json"));
    // Makes sure there is a PIN to leave out; with an empty one the checks below would prove
    // little.
    ASSERT_EQ(t.pin, "4321");
    const json full = t.toJson();
    const json embedded = t.toEmbeddedJson();
    EXPECT_EQ(full["pin"], "4321");
    EXPECT_FALSE(embedded.contains("pin"));
    // The 58 keys of the full form less the PIN.
    EXPECT_EQ(embedded.size(), 57u);
    EXPECT_EQ(without(full, "pin"), embedded);
    // A terminal carried without its PIN still reads (the PIN reads as empty).
    EXPECT_EQ(TerminalModel::fromJson(embedded).pin, "");
}

TEST(CustomZPLLabel, SettingsCutNumbersAndWriteTheSplit)
{
    const TerminalModel t = TerminalModel::fromJson(loadModelJson("terminal.json"));
    ASSERT_TRUE(t.customZPLLabel);
    const CustomZPLLabelModel &label = *t.customZPLLabel;
    EXPECT_EQ(label.buyback.settings.serialNumberLast, 3);
    ASSERT_TRUE(label.buyback.settings.productNameSplit.ranges);
    EXPECT_EQ(label.buyback.settings.productNameSplit.ranges->at(0), (ProductNameRange{0, 38}));
    // The split has ranges but no maximum, and the two are independent optionals.
    EXPECT_FALSE(label.buyback.settings.productNameSplit.maxSplits);
    EXPECT_EQ(label.job.settings.productNameSplit, ProductNameSplit::empty());

    // No split writes an empty map; ranges without a maximum write only the ranges.
    EXPECT_EQ(label.job.settings.toJson().dump(), R"({"serialNumberLast":6,"productNameSplit":{}})");
    EXPECT_EQ(label.buyback.settings.productNameSplit.toJson().dump(), R"({"ranges":[{"start":0,"end":38}]})");
    EXPECT_EQ(ProductNameSplit::fromJson(json("not a map")), ProductNameSplit::empty());
    // Numbers are cut towards zero, not rounded or floored: 2.7 gives 2, and -1.5 gives -1 where
    // flooring would give -2.
    EXPECT_EQ(ProductNameRange::fromJson(json{{"start", 2.7}, {"end", -1.5}}), (ProductNameRange{2, -1}));

    const json labelJson = loadModelJson("terminal.json")["customZPLLabel"];
    struct Case
    {
        json label;
        const char *failsOn;
    };
    // The nested keys are erased from copies, so labelJson stays whole for the other cases.
    json rangeWithoutEnd = labelJson;
    rangeWithoutEnd["productBatch"]["settings"]["productNameSplit"]["ranges"][1].erase("end");
    json noSerialLast = labelJson;
    noSerialLast["job"]["settings"].erase("serialNumberLast");
    json hugeSerialLast = labelJson;
    // 1e12 is far beyond the 32-bit limit of 2147483647. It must fail the read instead of being
    // cut to some other number.
    hugeSerialLast["job"]["settings"]["serialNumberLast"] = 1e12;
    const std::vector<Case> cases = {
        {without(labelJson, "job"), "job"},
        {with(labelJson, "buyback", json{{"settings", json{{"serialNumberLast", 1}}}}), "buyback.template"},
        {with(labelJson, "buyback", json{{"template", "^XA^XZ"}}), "buyback.settings"},
        {noSerialLast, "job.settings.serialNumberLast"},
        {hugeSerialLast, "job.settings.serialNumberLast"},
        {rangeWithoutEnd, "productBatch.settings.productNameSplit.ranges[1].end"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failsOn);
        EXPECT_EQ(failedKey([&] { return CustomZPLLabelModel::fromJson(c.label); }), c.failsOn);
        // The same label inside a terminal must fail at the same place, with customZPLLabel. put
        // in front of the path.
        EXPECT_EQ(
            failedKey([&] { return TerminalModel::fromJson(with(minimalTerminal(), "customZPLLabel", c.label)); }),
            QStringLiteral("customZPLLabel.") + QLatin1String(c.failsOn));
    }
}

TEST(TerminalsModel, PageReadsWritesAndSkipsNullTerminals)
{
    json page = loadModelJson("terminals_page.json");
    page["terminals"].push_back(nullptr);
    page["terminals"].push_back(minimalTerminal());
    const TerminalsModel read = TerminalsModel::fromJson(page);
    // The null entry is dropped and the list closes up, so term-9 follows term-2 directly.
    ASSERT_EQ(read.terminals.size(), 2);
    EXPECT_EQ(read.terminals[0].id, "term-2");
    EXPECT_EQ(read.terminals[1].id, "term-9");
    EXPECT_EQ(TerminalsModel::fromJson(read.toJson()), read);

    page["terminals"].push_back(without(minimalTerminal(), "name"));
    // The index counts the terminals read so far, not positions in the array. The null before the
    // bad entry is not counted, and the two good terminals take 0 and 1, which makes this one 2.
    EXPECT_EQ(failedKey([&] { return TerminalsModel::fromJson(page); }), "terminals[2].name");
    EXPECT_EQ(failedKey([] {
                  return TerminalsModel::fromJson(json{{"page", 1}, {"terminals", json::array()}});
              }),
              "itemsPerPage");
}
