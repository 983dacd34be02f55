#pragma once

// One till of a store: its PIN, its till state and the settings of its receipt and label printers. Read from the
// "Terminal" documents and from API JSON; written for the terminal create and change calls.

#include "model/custom_zpl_label.h"
#include "model/json_value.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

class JsonElement;

class DocumentSnapshot;

class TerminalModel
{
public:
    QString id;
    QString name;
    // The till PIN asked before a till action.
    QString pin;
    QString store;
    // Ids of the users linked to the terminal, as held.
    std::optional<QList<JsonValue>> employee;
    double startingBalance = 0;
    double closingBalance = 0;
    // The staff member logged in; empty when nobody is.
    QString inUseBy;
    bool inUse = false;
    // True while the till is closed.
    bool lock = false;
    std::optional<QString> deviceId;
    std::optional<JsonValue> deviceInfo;
    double cashInTill = 0;
    bool timeout = false;
    bool setup = false;
    std::optional<QString> setupBy;
    std::optional<qint64> shiftStartTime;
    std::optional<qint64> shiftEndTime;
    std::optional<qint64> inUseStartTime;
    std::optional<qint64> inUseEndTime;
    std::optional<qint64> setupTime;
    std::optional<qint64> startTime;
    std::optional<qint64> closeTime;
    std::optional<qint64> serverTimestamp;
    bool deleted = false;
    bool blocked = false;
    bool synced = false;
    std::optional<QString> serverId;
    qint64 createdOn = 0;
    std::optional<QString> createdBy;
    std::optional<qint64> updatedOn;
    std::optional<qint64> syncedOn;

    // "network", "usb", "sunmi", "bluetooth" or "pdf"; none until configured.
    std::optional<QString> receiptPrinterType;
    std::optional<QString> labelPrinterType;
    // Names of PrinterDeviceCommand values.
    QString receiptPrinterDeviceCommand = QStringLiteral("esc");
    QString labelPrinterDeviceCommand = QStringLiteral("esc");
    QString receiptPrinterEscProfile = QStringLiteral("TP806L");
    QString labelPrinterEscProfile = QStringLiteral("TP806L");
    QString receiptPrinterEscCodePage = QStringLiteral("WPC1252");
    QString labelPrinterEscCodePage = QStringLiteral("WPC1252");
    std::optional<QString> receiptPrinterDeviceName;
    std::optional<QString> receiptPrinterDeviceProductId;
    std::optional<QString> receiptPrinterDeviceVendorId;
    std::optional<QString> receiptPrinterDeviceAddress;
    std::optional<QString> receiptPrinterDeviceOperatingSystem;
    std::optional<QString> labelPrinterDeviceName;
    std::optional<QString> labelPrinterDeviceProductId;
    std::optional<QString> labelPrinterDeviceVendorId;
    std::optional<QString> labelPrinterDeviceAddress;
    std::optional<QString> labelPrinterDeviceOperatingSystem;
    // Paper widths in millimetres.
    int receiptPaperSize = 72;
    QString receiptThermalPrinterIP = QStringLiteral("192.168.1.13");
    int receiptThermalPrinterPort = 9100;
    int receiptCashDrawerPin = 2;
    int labelPaperSize = 72;
    QString labelThermalPrinterIP = QStringLiteral("192.168.1.13");
    int labelThermalPrinterPort = 9100;
    // Stored forms: "60x30mm", "80x40mm", "custom"; "203", "300", "600".
    QString labelSize = QStringLiteral("60x30mm");
    QString labelPrinterDPI = QStringLiteral("203");
    // Set when labelSize is "custom".
    std::optional<CustomZPLLabelModel> customZPLLabel;

    static TerminalModel fromJson(const Json &json);
    static TerminalModel fromElement(const JsonElement &json);
    // The record id is the document id; "_id" is not read.
    static TerminalModel fromDocumentSnapshot(const DocumentSnapshot &snapshot);
    // All 58 keys, for creating or changing the terminal itself.
    Json toJson() const;
    // The same without the till PIN, for a terminal carried inside another record.
    Json toEmbeddedJson() const;

    bool operator==(const TerminalModel &) const = default;
};

// One page of a terminal list.
class TerminalsModel
{
public:
    int itemsPerPage = 0;
    int page = 0;
    QList<TerminalModel> terminals;

    static TerminalsModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const TerminalsModel &) const = default;
};

} // namespace pos
