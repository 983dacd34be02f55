#pragma once

// ZPL label programs of the three label kinds (product batch, buyback, job): fixed 60x30 mm and 80x40 mm programs,
// or the terminal's custom template with "{{key}}" placeholders. The builders only build; the label printers send.

#include "model/custom_zpl_label.h"
#include "model/terminal.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <utility>

namespace pos {

struct ProductBatchLabelInput
{
    QString condition;
    QString currencySymbol;
    // DD/MM/YYYY
    QString date;
    QString price;
    QString productName;
    QString rrp;
    QString serialNumber;
    QString sku;
};

struct BuyBackLabelInput
{
    QString buyBackId;
    QString customerMobileNumber;
    QString customerName;
    // DD/MM/YYYY
    QString expiryDate;
    QString productName;
    QString serialNumber;
    QString sku;
};

struct JobLabelInput
{
    QDateTime bookInDate;
    QDateTime expectedCompletionDate;
    QString customerContactNumber;
    QString customerName;
    QString bookedInText;
    QString expectedCompletionText;
    // Device and fault.
    QString jobText;
    QString repairId;
    QString serialNumber;
};

// By the terminal's label size; throws PrintError "Please provide custom zpl before trying to print label !" for a
// custom size without templates.
QString printProductBatchZPLLabel(const ProductBatchLabelInput &input, const TerminalModel &terminal);
QString printBuyBackZPLLabel(const BuyBackLabelInput &input, const TerminalModel &terminal);
QString printJobZPLLabel(const JobLabelInput &input, const TerminalModel &terminal);

QString generateProductBatchZPLLabel60x30mm(const ProductBatchLabelInput &input);
QString generateProductBatchZPLLabel80x40mm(const ProductBatchLabelInput &input);
QString generateBuyBackZPLLabel60x30mm(const BuyBackLabelInput &input);
QString generateBuyBackZPLLabel80x40mm(const BuyBackLabelInput &input);
QString generateJobZPLLabel60x30mm(const JobLabelInput &input);
QString generateJobZPLLabel80x40mm(const JobLabelInput &input);

// Key and value (or description) of each placeholder, in order.
using ZplPlaceholders = QList<std::pair<QString, QString>>;

// "productNamePart1" ... by the settings' ranges; only part 1, the whole name, without ranges.
ZplPlaceholders generateProductNameParts(const QString &name, const LabelSettings &settings);

// The placeholders a custom template of each kind may use, with what each stands for: the name parts by the
// settings' ranges, then the kind's own keys. The builders fill exactly these keys.
ZplPlaceholders productBatchPlaceholders(const LabelSettings &settings);
ZplPlaceholders jobPlaceholders(const LabelSettings &settings);
ZplPlaceholders buyBackPlaceholders(const LabelSettings &settings);

// A value as it goes into a ^FH field: "_", "^" and "~", every C0 control character and DEL as their hex escapes
// ("_1B"), so a value can't start a command, nor carry a byte that a printer acts on as it arrives (DLE EOT).
QString zplFieldValue(const QString &value);
// The program's bytes: text after ^CI28 in UTF-8, elsewhere code page 1252 ("?" for what it lacks).
QByteArray encodeZpl(const QString &program);

} // namespace pos
