/*
 * Converts terminals between the model, API JSON and stored documents. The two JSON entry points
 * share one template reader, while documents have a reader of their own, because they differ in
 * which fields must be there and in what replaces a missing one. Printer settings and paper sizes
 * are read by helpers common to both. Writing goes through a single function that can leave out
 * the till PIN. A new field therefore usually needs a line in both readers and in the writer.
 */
#include "model/terminal.h"

#include "model/document_snapshot.h"
#include "model/json_read.h"

namespace pos {

namespace {

// These fallbacks repeat the member initialisers in the class. Change both together, or a
// default-built terminal will differ from one read without these keys.
const QString kDefaultPrinterIp = QStringLiteral("192.168.1.13");
constexpr int kDefaultPrinterPort = 9100;
constexpr int kDefaultCashDrawerPin = 2;
constexpr int kDefaultPaperSize = 72;

// The printer settings read the same from JSON and from a document.
template<read::JsonSource V>
void readPrinterSettings(TerminalModel &t, const V &json)
{
    // Receipt and label settings fall back one by one, not as a group: a record that gives only a
    // receipt port of 9200 still gets the default receipt IP, and its label port stays 9100.
    t.receiptThermalPrinterIP = read::orDefault<QString>(json, "receiptThermalPrinterIP", kDefaultPrinterIp);
    t.receiptThermalPrinterPort = read::orDefault<int>(json, "receiptThermalPrinterPort", kDefaultPrinterPort);
    t.receiptCashDrawerPin = read::orDefault<int>(json, "receiptCashDrawerPin", kDefaultCashDrawerPin);
    t.labelThermalPrinterIP = read::orDefault<QString>(json, "labelThermalPrinterIP", kDefaultPrinterIp);
    t.labelThermalPrinterPort = read::orDefault<int>(json, "labelThermalPrinterPort", kDefaultPrinterPort);
    // No fallback for the type, so a printer that was never set up stays distinguishable from a
    // configured one, even though its port and command have values.
    t.receiptPrinterType = read::optional<QString>(json, "receiptPrinterType");
    t.labelPrinterType = read::optional<QString>(json, "labelPrinterType");
    t.receiptPrinterDeviceCommand =
        read::orDefault<QString>(json, "receiptPrinterDeviceCommand", QStringLiteral("esc"));
    t.labelPrinterDeviceCommand = read::orDefault<QString>(json, "labelPrinterDeviceCommand", QStringLiteral("esc"));
    t.receiptPrinterEscProfile = read::orDefault<QString>(json, "receiptPrinterEscProfile", QStringLiteral("TP806L"));
    t.labelPrinterEscProfile = read::orDefault<QString>(json, "labelPrinterEscProfile", QStringLiteral("TP806L"));
    t.receiptPrinterEscCodePage =
        read::orDefault<QString>(json, "receiptPrinterEscCodePage", QStringLiteral("WPC1252"));
    t.labelPrinterEscCodePage = read::orDefault<QString>(json, "labelPrinterEscCodePage", QStringLiteral("WPC1252"));
    // These describe one particular device, so there is no sensible default and a missing value
    // stays unset.
    t.receiptPrinterDeviceName = read::optional<QString>(json, "receiptPrinterDeviceName");
    t.receiptPrinterDeviceProductId = read::optional<QString>(json, "receiptPrinterDeviceProductId");
    t.receiptPrinterDeviceVendorId = read::optional<QString>(json, "receiptPrinterDeviceVendorId");
    t.receiptPrinterDeviceAddress = read::optional<QString>(json, "receiptPrinterDeviceAddress");
    t.receiptPrinterDeviceOperatingSystem = read::optional<QString>(json, "receiptPrinterDeviceOperatingSystem");
    t.labelPrinterDeviceName = read::optional<QString>(json, "labelPrinterDeviceName");
    t.labelPrinterDeviceProductId = read::optional<QString>(json, "labelPrinterDeviceProductId");
    t.labelPrinterDeviceVendorId = read::optional<QString>(json, "labelPrinterDeviceVendorId");
    t.labelPrinterDeviceAddress = read::optional<QString>(json, "labelPrinterDeviceAddress");
    t.labelPrinterDeviceOperatingSystem = read::optional<QString>(json, "labelPrinterDeviceOperatingSystem");
    t.labelSize = read::orDefault<QString>(json, "labelSize", QStringLiteral("60x30mm"));
    // Held as text, like the label size, so the fallback is the string "203" and not a number.
    t.labelPrinterDPI = read::orDefault<QString>(json, "labelPrinterDPI", QStringLiteral("203"));
    // Read whatever labelSize says; a custom label can thus be present while a standard size is
    // selected.
    t.customZPLLabel = read::optionalRecord<CustomZPLLabelModel>(json, "customZPLLabel");
}

// Each width falls back separately: a record with only a receiptPaperSize of 48 gives 48 for
// receipts and 72 for labels.
template<read::JsonSource V>
void readPaperSizes(TerminalModel &t, const V &json)
{
    t.receiptPaperSize = read::orDefault<int>(json, "receiptPaperSize", kDefaultPaperSize);
    t.labelPaperSize = read::orDefault<int>(json, "labelPaperSize", kDefaultPaperSize);
}

// The one place where a terminal's keys are listed for output. Every key except the PIN is written
// on each call, unset optionals included, so a receiver gets the same shape each time. startTime
// and closeTime are read by both readers but are not among the keys.
Json writeTerminal(const TerminalModel &t, bool withPin)
{
    Json json = Json::object();
    write::always(json, "receiptThermalPrinterIP", t.receiptThermalPrinterIP);
    write::always(json, "receiptThermalPrinterPort", t.receiptThermalPrinterPort);
    write::always(json, "receiptCashDrawerPin", t.receiptCashDrawerPin);
    write::always(json, "labelThermalPrinterIP", t.labelThermalPrinterIP);
    write::always(json, "labelThermalPrinterPort", t.labelThermalPrinterPort);
    write::always(json, "receiptPrinterType", t.receiptPrinterType);
    write::always(json, "labelPrinterType", t.labelPrinterType);
    write::always(json, "receiptPrinterDeviceCommand", t.receiptPrinterDeviceCommand);
    write::always(json, "labelPrinterDeviceCommand", t.labelPrinterDeviceCommand);
    write::always(json, "receiptPrinterEscProfile", t.receiptPrinterEscProfile);
    write::always(json, "labelPrinterEscProfile", t.labelPrinterEscProfile);
    write::always(json, "receiptPrinterEscCodePage", t.receiptPrinterEscCodePage);
    write::always(json, "labelPrinterEscCodePage", t.labelPrinterEscCodePage);
    write::always(json, "receiptPrinterDeviceName", t.receiptPrinterDeviceName);
    write::always(json, "receiptPrinterDeviceProductId", t.receiptPrinterDeviceProductId);
    write::always(json, "receiptPrinterDeviceVendorId", t.receiptPrinterDeviceVendorId);
    write::always(json, "receiptPrinterDeviceAddress", t.receiptPrinterDeviceAddress);
    write::always(json, "receiptPrinterDeviceOperatingSystem", t.receiptPrinterDeviceOperatingSystem);
    write::always(json, "labelPrinterDeviceName", t.labelPrinterDeviceName);
    write::always(json, "labelPrinterDeviceProductId", t.labelPrinterDeviceProductId);
    write::always(json, "labelPrinterDeviceVendorId", t.labelPrinterDeviceVendorId);
    write::always(json, "labelPrinterDeviceAddress", t.labelPrinterDeviceAddress);
    write::always(json, "labelPrinterDeviceOperatingSystem", t.labelPrinterDeviceOperatingSystem);
    write::always(json, "labelSize", t.labelSize);
    write::always(json, "labelPrinterDPI", t.labelPrinterDPI);
    write::always(json, "customZPLLabel", t.customZPLLabel);
    write::always(json, "employee", t.employee);
    write::always(json, "startingBalance", t.startingBalance);
    write::always(json, "closingBalance", t.closingBalance);
    write::always(json, "inUseBy", t.inUseBy);
    write::always(json, "inUse", t.inUse);
    write::always(json, "lock", t.lock);
    write::always(json, "cashInTill", t.cashInTill);
    write::always(json, "timeout", t.timeout);
    write::always(json, "setup", t.setup);
    write::always(json, "setupBy", t.setupBy);
    write::always(json, "deleted", t.deleted);
    write::always(json, "blocked", t.blocked);
    write::always(json, "synced", t.synced);
    write::always(json, "_id", t.id);
    write::always(json, "name", t.name);
    // The key is left out altogether, not written empty: the result has 57 keys in place of 58,
    // and nothing in it hints at a PIN.
    if (withPin)
        write::always(json, "pin", t.pin);
    write::always(json, "store", t.store);
    write::always(json, "shiftStartTime", t.shiftStartTime);
    write::always(json, "shiftEndTime", t.shiftEndTime);
    write::always(json, "inUseStartTime", t.inUseStartTime);
    write::always(json, "inUseEndTime", t.inUseEndTime);
    write::always(json, "serverTimestamp", t.serverTimestamp);
    write::always(json, "createdOn", t.createdOn);
    write::always(json, "updatedOn", t.updatedOn);
    write::always(json, "createdBy", t.createdBy);
    write::always(json, "syncedOn", t.syncedOn);
    write::always(json, "serverId", t.serverId);
    write::always(json, "deviceId", t.deviceId);
    write::always(json, "setupTime", t.setupTime);
    write::always(json, "deviceInfo", t.deviceInfo);
    write::always(json, "receiptPaperSize", t.receiptPaperSize);
    write::always(json, "labelPaperSize", t.labelPaperSize);
    return json;
}

} // namespace

namespace {

// Reads a terminal from either JSON form. Identity, state flags and createdOn are required; most
// other fields are optional or have a fallback. It differs from the document reader in several
// fields, so a change to one should be checked against the other.
template<read::JsonSource V>
TerminalModel readTerminal(const V &json)
{
    read::requireObject(json, "TerminalModel");
    TerminalModel t;
    readPrinterSettings(t, json);
    t.employee = read::optional<QList<JsonValue>>(json, "employee");
    // The two balances are read without an explicit fallback, while cashInTill below names 0 as
    // its own.
    t.startingBalance = read::parsed(json, "startingBalance");
    t.closingBalance = read::parsed(json, "closingBalance");
    // A missing user becomes an empty string, which the model takes to mean that nobody is logged
    // in.
    t.inUseBy = read::orDefault<QString>(json, "inUseBy", QString());
    // Required here, as are lock and setup, whereas the document reader accepts a document without
    // inUse or setup and takes false.
    t.inUse = read::required<bool>(json, "inUse");
    t.lock = read::required<bool>(json, "lock");
    t.cashInTill = read::parsed(json, "cashInTill", 0.0);
    t.timeout = read::orDefault<bool>(json, "timeout", false);
    t.setup = read::required<bool>(json, "setup");
    t.setupBy = read::optional<QString>(json, "setupBy");
    t.deleted = read::required<bool>(json, "deleted");
    t.blocked = read::required<bool>(json, "blocked");
    t.synced = read::required<bool>(json, "synced");
    t.id = read::required<QString>(json, "_id");
    t.name = read::required<QString>(json, "name");
    // Must stay tolerant: a terminal embedded in another record is written without its PIN, and
    // requiring the key would make such a record unreadable. An empty pin here can mean "not
    // sent", not only "none set".
    t.pin = read::orDefault<QString>(json, "pin", QString());
    t.store = read::required<QString>(json, "store");
    t.shiftStartTime = read::optional<qint64>(json, "shiftStartTime");
    t.shiftEndTime = read::optional<qint64>(json, "shiftEndTime");
    t.inUseStartTime = read::optional<qint64>(json, "inUseStartTime");
    t.inUseEndTime = read::optional<qint64>(json, "inUseEndTime");
    t.serverTimestamp = read::optional<qint64>(json, "serverTimestamp");
    t.createdOn = read::required<qint64>(json, "createdOn");
    t.updatedOn = read::optional<qint64>(json, "updatedOn");
    t.createdBy = read::optional<QString>(json, "createdBy");
    t.syncedOn = read::optional<qint64>(json, "syncedOn");
    t.serverId = read::optional<QString>(json, "serverId");
    t.deviceId = read::optional<QString>(json, "deviceId");
    t.setupTime = read::optional<qint64>(json, "setupTime");
    // Stays unset when missing; the document reader gives an empty map in that case.
    t.deviceInfo = read::optionalMap(json, "deviceInfo");
    readPaperSizes(t, json);
    t.startTime = read::optional<qint64>(json, "startTime");
    t.closeTime = read::optional<qint64>(json, "closeTime");
    return t;
}

} // namespace

TerminalModel TerminalModel::fromJson(const Json &json)
{
    return readTerminal(json);
}

// Same reader as fromJson, for a caller that holds an element and not a Json value.
TerminalModel TerminalModel::fromElement(const JsonElement &json)
{
    return readTerminal(json);
}

// Reads a stored document. Many fields are checked twice: first that the key is there at all, then
// its value. The value readers alone would let a missing key pass wherever they have a fallback,
// and an incomplete document would look like a valid terminal.
TerminalModel TerminalModel::fromDocumentSnapshot(const DocumentSnapshot &snapshot)
{
    // Has to precede any use of the data, as the snapshot may stand for a document that does not
    // exist.
    snapshot.requireExists();
    const Json &data = snapshot.data();
    // Fields the document must contain (null allowed where the term allows it).
    auto present = [&snapshot](std::string_view field) { snapshot.requirePresent(field); };

    TerminalModel t;
    t.id = snapshot.id();
    readPrinterSettings(t, data);
    // The pair in action: an employee key holding null passes and leaves the list unset, while a
    // document with no employee key is rejected here.
    present("employee");
    t.employee = read::optional<QList<JsonValue>>(data, "employee");
    present("startingBalance");
    t.startingBalance = read::parsed(data, "startingBalance");
    present("closingBalance");
    t.closingBalance = read::parsed(data, "closingBalance");
    present("inUseBy");
    // With the presence check above, the fallback to an empty string serves a key that is there
    // but holds null.
    t.inUseBy = read::orDefault<QString>(data, "inUseBy", QString());
    // No presence check for this one, so an older or partial document without it counts as not in
    // use.
    t.inUse = read::orDefault<bool>(data, "inUse", false);
    present("lock");
    t.lock = read::required<bool>(data, "lock");
    t.cashInTill = read::parsed(data, "cashInTill", 0.0);
    t.timeout = read::orDefault<bool>(data, "timeout", false);
    t.setup = read::orDefault<bool>(data, "setup", false);
    // Gives an empty string when missing, where the JSON reader leaves the optional unset. Code
    // that asks who set up the terminal has to treat both as nobody; the same goes for deviceId
    // below.
    t.setupBy = read::orDefault<QString>(data, "setupBy", QString());
    present("deleted");
    t.deleted = read::required<bool>(data, "deleted");
    present("blocked");
    t.blocked = read::required<bool>(data, "blocked");
    present("synced");
    t.synced = read::required<bool>(data, "synced");
    present("name");
    t.name = read::required<QString>(data, "name");
    present("pin");
    // The key must be present in a document, unlike in JSON, since a document is the terminal
    // itself and not an embedded copy.
    t.pin = read::orDefault<QString>(data, "pin", QString());
    present("store");
    t.store = read::required<QString>(data, "store");
    present("shiftStartTime");
    t.shiftStartTime = read::optional<qint64>(data, "shiftStartTime");
    present("shiftEndTime");
    t.shiftEndTime = read::optional<qint64>(data, "shiftEndTime");
    // The in-use times are not left unset when missing, as they are in the JSON reader, but go
    // through orNow. A value here is therefore no proof that the document held one; setupTime,
    // startTime and closeTime work the same way.
    t.inUseStartTime = read::orNow(data, "inUseStartTime");
    t.inUseEndTime = read::orNow(data, "inUseEndTime");
    present("serverTimestamp");
    t.serverTimestamp = read::optional<qint64>(data, "serverTimestamp");
    present("createdOn");
    t.createdOn = read::required<qint64>(data, "createdOn");
    present("updatedOn");
    t.updatedOn = read::optional<qint64>(data, "updatedOn");
    present("createdBy");
    t.createdBy = read::optional<QString>(data, "createdBy");
    present("syncedOn");
    t.syncedOn = read::optional<qint64>(data, "syncedOn");
    present("serverId");
    t.serverId = read::optional<QString>(data, "serverId");
    t.deviceId = read::orDefault<QString>(data, "deviceId", QString());
    t.setupTime = read::orNow(data, "setupTime");
    // An empty map stands for missing device details, so the optional is filled after this read.
    t.deviceInfo = read::mapOrEmpty(data, "deviceInfo");
    readPaperSizes(t, data);
    t.startTime = read::orNow(data, "startTime");
    t.closeTime = read::orNow(data, "closeTime");
    return t;
}

// Includes the PIN, so use it only for calls about the terminal itself and use toEmbeddedJson when
// the terminal travels inside another record.
Json TerminalModel::toJson() const
{
    return writeTerminal(*this, true);
}

// Reading the result back gives an empty pin, so the copy does not compare equal to a terminal
// that has one, and writing that copy with toJson would send the PIN as empty.
Json TerminalModel::toEmbeddedJson() const
{
    return writeTerminal(*this, false);
}

TerminalsModel TerminalsModel::fromJson(const Json &json)
{
    read::requireObject(json, "TerminalsModel");
    TerminalsModel page;
    page.itemsPerPage = read::required<int>(json, "itemsPerPage");
    page.page = read::required<int>(json, "page");
    // Null entries are skipped, so the list may hold fewer terminals than the reply had entries;
    // itemsPerPage is kept as received and not adjusted to match.
    page.terminals = read::recordListSkippingNulls<TerminalModel>(json, "terminals");
    return page;
}

Json TerminalsModel::toJson() const
{
    Json json = Json::object();
    write::always(json, "itemsPerPage", itemsPerPage);
    write::always(json, "page", page);
    // The terminals are handed over as a list and each is turned into JSON by the write helper;
    // the page itself adds only its two numbers.
    write::always(json, "terminals", terminals);
    return json;
}

} // namespace pos
