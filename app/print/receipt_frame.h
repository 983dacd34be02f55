#pragma once

// The frame every till receipt is built on: the store header, the title block, label rows, the item table with
// its detail rows, totals and payment rows, the footer and the close. The documents of each flow say which parts
// they use and in which order; this says how each part looks.

#include "model/customer.h"
#include "model/json_value.h"
#include "model/product_batch_model.h"
#include "model/sales_model_api.h"
#include "model/store.h"
#include "model/terminal.h"
#include "print/escpos.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace pos {

// Whether a receipt is printed as its document is posted or again later. Only a checkout print opens the cash
// drawer: a reprint must not open the till without the till PIN.
enum class PrintOccasion { checkout, reprint };

namespace receipt {

// The store's currency symbol followed by the amount with exactly the store's decimals: "£12.50", "£-3.00".
QString moneyValue(const StoreModel &store, double amount);
// A quantity with the store's decimals, a fraction of exactly two or three zeros left out.
QString quantityText(double quantity, int decimals);
// Local date and time of epoch milliseconds: "05 March 2024" and "02:07 PM".
QString dateValue(qint64 epochMs);
QString timeValue(qint64 epochMs);
// Everything but ASCII letters and digits as a space, runs of white space as one, trimmed.
QString itemName(const QString &name);
// A VAT rate without a trailing ".0" or ".00": 20 gives "20", 12.5 gives "12.5".
QString rateText(double rate);
// A figure as it travels in a payment map or settlement figures: a number as it is, a text read as a number, 0
// for anything else.
double jsonNumber(const JsonValue &value, const char *key);

// The stock codes of a sold line: none when the line has no usable batch id ("null" in any case, or empty); one
// code of the barcode prefix and the batch id without serial numbers; else one per serial number found in the
// line's batch, "SN" and its place there. A serial the bundle's batch does not list gets no code (never another
// unit's), and a line whose batch is not in the bundle gets the empty text.
std::optional<QString> stockCodes(const StoreModel &store, const QString &batchId, const QStringList &serials,
                                  const std::optional<QString> &productBatch, const QList<ProductBatchModel> &batches);

// One code per serial number found in the line's batch of the bundle ("SN" and its place there); a serial the
// batch does not list gets none. The empty text when the batch is not in the bundle.
QString serialStockCodes(const StoreModel &store, const QStringList &serials,
                         const std::optional<QString> &productBatch, const QList<ProductBatchModel> &batches);

enum class ItemColumns {
    // "#" 1, "Item" 5, "Rate" 2, "Qty" 2, "Value" 2.
    sales,
    // "#" 1, "Item" 6, "Rate" 2, "Qty" 1, "Value" 2: buybacks and purchases.
    buyback,
};

enum class TotalsWidths {
    // Label 5, amount 7.
    narrow,
    // Label 7, amount 5.
    wide,
};

class ReceiptBuilder
{
public:
    // Begins the document: the receipt profile's generator, the reset and the receipt code table. Throws
    // PrintError for a profile or code table the generator does not know.
    ReceiptBuilder(const StoreModel &store, const TerminalModel &terminal);

    const StoreModel &store() const { return m_store; }
    QString money(double amount) const;
    // The currency as printed: the store's symbol, or its ISO code when the code table lacks the symbol.
    const QString &currency() const { return m_currency; }

    // Text in the frame's styles. Characters the code table cannot carry are replaced: a currency symbol by its
    // ISO code, anything else by "?".
    void plain(const QString &text);
    void titleText(const QString &text);
    void boldCentre(const QString &text);
    void boldLeft(const QString &text);
    void rule();
    void emptyLines(int n);

    void storeHeader();
    // The title, its rule, and the transaction line with its rule when there is an id.
    void title(const QString &text, const std::optional<QString> &transactionId = std::nullopt);
    void labelRow(const QString &label, const QString &value);
    // A rule when either is non-empty, each non-empty one as a line, then a rule.
    void referenceAndNotes(const std::optional<QString> &reference, const std::optional<QString> &notes);
    // "Customer" ("Guest" without one), its phone and company rows, then a rule.
    void customerBlock(const std::optional<CustomerModel> &customer);
    // Two label rows and a rule: "Customer"/"Customer Phone" or "Supplier"/"Supplier Phone".
    void partyBlock(const QString &label, const QString &name, const QString &phone);

    void itemHeader(ItemColumns columns);
    void itemRow(ItemColumns columns, int number, const QString &name, double rate, double quantity);
    void detailRow(const QString &label, const QString &value);
    // The "VAT" detail row of a tax-inclusive line; none when the tax is not a finite figure (a rate of -100).
    void vatDetailRow(double price, double quantity, double rate);
    void discountDetailRow(const QString &type, const QString &valueText);
    // The "Offer" and applied-titles rows of a sold line's metadata; a malformed entry ends them quietly.
    void offerRows(const std::optional<JsonValue> &metadata, double quantity);

    void totalsRow(const QString &label, double amount, TotalsWidths widths = TotalsWidths::narrow);
    // A label and value in widths 7 and 5, both in the receipt code table (the fee and discount rows).
    void adjustmentRow(const QString &label, const QString &value);
    // One totals row per entry of the map, in its order.
    void paymentRows(const JsonValue &methods, bool upperCase, bool absolute = false);

    // The total and a rule, then what was paid and the balance, and a rule.
    void settlementRows(const QString &totalLabel, double total, const QString &paidLabel, double paid,
                        const QString &balanceLabel, double balance);
    // The payment rows and their rule, then the document number's barcode and the "Keep this invoice" line.
    void paymentsAndNumber(const JsonValue &methods, bool upperCase, int number, bool hasJob, bool absolute = false);

    // CODE39 of "*number*" with its text below, then a rule.
    void numberBarcode(int number);
    // "Keep this invoice for your exchanges*" (or "services*" for a job), then a rule.
    void keepLine(bool hasJob);
    void keepLine(const QString &purpose);
    // Empty line (unless the caller printed its own), the QR code of the store's address, empty line, the thanks
    // note and a rule.
    void qrAndThanks(bool leadingEmptyLine = true);
    // The drawer pulses on pins 2 and 5 at checkout, then the cut. Returns the finished document.
    QByteArray close(PrintOccasion occasion);

private:
    QString printable(const QString &text) const;
    escpos::Column column(const QString &text, int width, const escpos::Styles &styles) const;

    StoreModel m_store;
    QString m_codePage;
    QString m_currency;
    escpos::Generator m_generator;
    QByteArray m_bytes;
};

// Hands a finished receipt to the terminal's receipt printer.
QCoro::Task<void> sendReceipt(QByteArray document, TerminalModel terminal);

// The posted bundle's parts a receipt cannot do without; PrintError when the bundle lacks one.
const TerminalModel &bundleTerminal(const SalesModelAPI &bundle);
const StaffModel &bundleStaff(const SalesModelAPI &bundle);
const CustomerModel &bundleCustomer(const SalesModelAPI &bundle);

} // namespace receipt
} // namespace pos
