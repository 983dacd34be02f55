/*
 * Turns store, terminal and document data into the ESC/POS bytes of a till receipt. A
 * ReceiptBuilder starts its buffer with the printer reset and the code table, and its methods then
 * append to that buffer in call order, so the caller's sequence of calls is the layout on paper.
 * Text passes through printable() before it reaches the generator, which fits it to the chosen
 * code table. close() ends the document and hands the bytes over, and sendReceipt() passes them to
 * the network printer. The free functions format values, build stock codes and fetch required
 * parts of a bundle, throwing PrintError when one is absent.
 */
#include "print/receipt_frame.h"

#include "model/currency_symbol.h"
#include "print/escpos_code_pages.h"
#include "print/printer_transport.h"
#include "print/purchase_quotes.h"
#include "util/helper.h"
#include "util/money.h"
#include "util/string_extensions.h"

#include <QDateTime>
#include <QLocale>

#include "model/json.h"
#include "model/json_read.h"
#include "util/person_name.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pos::receipt {

namespace {

using escpos::Align;
using escpos::Column;
using escpos::style;
using escpos::Styles;

const Styles kPlain = style(false);
const Styles kTitle = style(true, Align::center, 2);
const Styles kBoldCentre = style(true, Align::center);
const Styles kBoldLeft = style(true);
const Styles kBoldRight = style(true, Align::right);

// ASCII passes with any table. Without a known table the limit is 0xff; with one, the character
// must be listed in its upper half.
bool encodable(char32_t u, const escpos::CodePageTable *table)
{
    if (u < 0x80)
        return true;
    if (!table)
        return u <= 0xff;
    // The 0xffff test must come before the cast: char16_t would cut a larger code point down to 16
    // bits, and it could then match an unrelated character.
    return u <= 0xffff && std::find(table->upper.begin(), table->upper.end(), char16_t(u)) != table->upper.end();
}

// Gives null for an unknown name, which encodable() takes as the plain range up to 0xff.
const escpos::CodePageTable *findTable(const QString &name)
{
    for (const escpos::CodePageTable &table : escpos::codePageTables())
        if (table.name == name)
            return &table;
    return nullptr;
}

// A JSON string is read directly, so its text carries no quotes, and null becomes the empty text
// instead of a word.
QString textOf(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    return read::textForm(value);
}

} // namespace

// Uses the store's symbol as it stands. ReceiptBuilder::money() differs: it uses the currency text
// already fitted to the printer's code table.
QString moneyValue(const StoreModel &store, double amount)
{
    return store.currencySymbol + moneyText(amount, store.decimal);
}

QString quantityText(double quantity, int decimals)
{
    return quoteQuantityText(quantity, decimals);
}

QString dateValue(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs).toString(QStringLiteral("dd MMMM yyyy"));
}

QString timeValue(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs).toString(QStringLiteral("hh:mm AP"));
}

// The replacement runs first because it can itself create runs of spaces, which the second step
// then joins: "A - B" becomes "A   B" and then "A B".
QString itemName(const QString &name)
{
    return replaceMorethan1WhiteSpacesWithWhiteSpace(replaceSpecialCharactersWithWhiteSpace(name)).trimmed();
}

QString rateText(double rate)
{
    // The shortest text that reads back as the rate has no trailing zeros to remove.
    return QString::number(rate, 'g', QLocale::FloatingPointShortest);
}

// The object and key checks come first because at() throws on a missing key; here a missing figure
// counts as 0.
double jsonNumber(const JsonValue &value, const char *key)
{
    const Json &json = value.get();
    if (!json.is_object() || !json.contains(key))
        return 0;
    const Json &entry = json.at(key);
    if (entry.is_number())
        return entry.get<double>();
    if (entry.is_string())
        return convertToDouble(QString::fromStdString(entry.get<std::string>()));
    return 0;
}

std::optional<QString> stockCodes(const StoreModel &store, const QString &batchId, const QStringList &serials,
                                  const std::optional<QString> &productBatch, const QList<ProductBatchModel> &batches)
{
    // The test looks for "null" anywhere in the id, so an id that merely contains it is refused as
    // well.
    if (batchId.isEmpty() || batchId.contains(QLatin1String("null"), Qt::CaseInsensitive))
        return std::nullopt;
    if (serials.isEmpty())
        return store.barcodeSuffix + batchId;
    return serialStockCodes(store, serials, productBatch, batches);
}

// The batch is looked up by its id, but the code is written with its batchId number. With the
// prefix "B", batchId 41 and a serial in second place of serialNumberIndexes, the code is
// "B41SN1", as places count from 0. Several codes are joined with commas.
QString serialStockCodes(const StoreModel &store, const QStringList &serials,
                         const std::optional<QString> &productBatch, const QList<ProductBatchModel> &batches)
{
    const auto batch = std::find_if(batches.begin(), batches.end(), [&](const ProductBatchModel &candidate) {
        // The optional is tested before it is dereferenced, so a line without a product batch
        // matches nothing and ends with the empty text.
        return productBatch && candidate.id == *productBatch;
    });
    if (batch == batches.end())
        return QString();
    QStringList codes;
    for (const QString &serial : serials) {
        const qsizetype index = batch->serialNumberIndexes.indexOf(serial);
        if (index < 0)
            continue;
        codes.append(store.barcodeSuffix + QString::number(batch->batchId) + QStringLiteral("SN") +
                     QString::number(index));
    }
    return codes.join(QStringLiteral(", "));
}

// m_codePage has to be set before the body runs, since printable() reads it while m_currency is
// being worked out. The reset goes out ahead of the code table because a reset after it would put
// the printer back to its default table.
ReceiptBuilder::ReceiptBuilder(const StoreModel &store, const TerminalModel &terminal)
    : m_store(store)
    , m_codePage(terminal.receiptPrinterEscCodePage)
    , m_generator(getPaperSize(terminal.receiptPaperSize),
                  escpos::CapabilityProfile::load(terminal.receiptPrinterEscProfile))
{
    m_bytes = m_generator.reset();
    m_bytes += m_generator.setGlobalCodeTable(m_codePage);
    // A symbol the printer cannot print is written as the currency's code rather than failing the receipt.
    const escpos::CodePageTable *table = findTable(m_codePage);
    const bool symbolPrints =
        std::ranges::all_of(store.currencySymbol.toUcs4(), [table](char32_t u) { return encodable(u, table); });
    // When the symbol does not print and the store has no currency code either, printable() still
    // gets the symbol and substitutes a code it knows, or "?".
    m_currency = symbolPrints || store.currencyCode.trimmed().isEmpty() ? printable(store.currencySymbol)
                                                                        : printable(store.currencyCode.trimmed());
}

QString ReceiptBuilder::money(double amount) const
{
    return m_currency + moneyText(amount, m_store.decimal);
}

// Works on whole code points, so a character stored as a surrogate pair gives one "?" and not two.
// The order matters: characters are first mapped to their printed form, control characters are
// then dropped without a substitute, and what remains is tested against the code table.
QString ReceiptBuilder::printable(const QString &text) const
{
    const escpos::CodePageTable *table = findTable(m_codePage);
    QString out;
    out.reserve(text.size());
    for (char32_t u : text.toUcs4()) {
        u = escpos::printedCharacter(u);
        // Receipts also print a no-break space as a plain one.
        if (u == 0x00A0)
            u = ' ';
        if (escpos::isControlCharacter(u))
            continue;
        if (encodable(u, table)) {
            // The cast loses nothing, because encodable() refuses code points above 0xffff.
            out.append(QChar(char16_t(u)));
            continue;
        }
        // Stays empty for anything but a currency symbol, and for a symbol without a known code;
        // both then print as "?".
        QString code;
        if (QChar::category(u) == QChar::Symbol_Currency)
            code = currencyCodeForSymbol(QString::fromUcs4(&u, 1));
        out += code.isEmpty() ? QStringLiteral("?") : code;
    }
    return out;
}

// Cells are fitted to the code table here, so callers pass raw text. The widths are shares of the
// line, and those of each row built in this class add up to 12; keep that sum when changing a
// column.
Column ReceiptBuilder::column(const QString &text, int width, const Styles &styles) const
{
    return Column{printable(text), width, styles};
}

void ReceiptBuilder::plain(const QString &text)
{
    m_bytes += m_generator.text(printable(text), kPlain);
}

void ReceiptBuilder::titleText(const QString &text)
{
    m_bytes += m_generator.text(printable(text), kTitle);
}

void ReceiptBuilder::boldCentre(const QString &text)
{
    m_bytes += m_generator.text(printable(text), kBoldCentre);
}

void ReceiptBuilder::boldLeft(const QString &text)
{
    m_bytes += m_generator.text(printable(text), kBoldLeft);
}

void ReceiptBuilder::rule()
{
    m_bytes += m_generator.hr();
}

void ReceiptBuilder::emptyLines(int n)
{
    m_bytes += m_generator.emptyLines(n);
}

void ReceiptBuilder::storeHeader()
{
    titleText(m_store.name);
    boldCentre(m_store.address);
    boldCentre(QStringLiteral("Phone : ") + m_store.phone);
    boldCentre(QStringLiteral("Email : ") + m_store.email);
    boldCentre(QStringLiteral("VAT : ") + m_store.trn);
    rule();
}

void ReceiptBuilder::title(const QString &text, const std::optional<QString> &transactionId)
{
    titleText(text);
    rule();
    // Tests whether an id is present, not whether it has text: an empty id still prints the line
    // and its rule.
    if (transactionId) {
        boldCentre(QStringLiteral("Transaction ID : ") + *transactionId);
        rule();
    }
}

void ReceiptBuilder::labelRow(const QString &label, const QString &value)
{
    m_bytes += m_generator.row(
        {column(label, 5, kBoldLeft), column(QStringLiteral(" : "), 1, kPlain), column(value, 6, kBoldLeft)});
}

// With both texts empty, a single rule is printed. Otherwise the lines stand between two rules.
void ReceiptBuilder::referenceAndNotes(const std::optional<QString> &reference, const std::optional<QString> &notes)
{
    const QString ref = reference.value_or(QString());
    const QString note = notes.value_or(QString());
    if (!ref.isEmpty() || !note.isEmpty())
        rule();
    if (!ref.isEmpty())
        boldLeft(QStringLiteral("Reference : ") + ref);
    if (!note.isEmpty())
        boldLeft(QStringLiteral("Notes     : ") + note);
    rule();
}

// Without a customer there is just the "Guest" row and the rule. The phone row appears for a
// customer even when the phone is empty, while the company rows need text.
void ReceiptBuilder::customerBlock(const std::optional<CustomerModel> &customer)
{
    labelRow(QStringLiteral("Customer"),
             customer ? personName(customer->name, customer->firstName, customer->lastName) : QStringLiteral("Guest"));
    if (customer) {
        labelRow(QStringLiteral("Customer Phone"), customer->phone);
        if (!customer->company.isEmpty())
            labelRow(QStringLiteral("Company Name"), customer->company);
        if (customer->taxRegistrationNumber && !customer->taxRegistrationNumber->isEmpty())
            labelRow(QStringLiteral("Company VAT"), customer->taxRegistrationNumber->toUpper());
    }
    rule();
}

void ReceiptBuilder::partyBlock(const QString &label, const QString &name, const QString &phone)
{
    labelRow(label, name);
    labelRow(label + QStringLiteral(" Phone"), phone);
    rule();
}

// The widths here must match those in itemRow(), or the headings no longer stand above their
// figures.
void ReceiptBuilder::itemHeader(ItemColumns columns)
{
    const bool sales = columns == ItemColumns::sales;
    m_bytes += m_generator.row(
        {column(QStringLiteral("#"), 1, kBoldLeft), column(QStringLiteral("Item"), sales ? 5 : 6, kBoldLeft),
         column(QStringLiteral("Rate"), 2, kBoldRight), column(QStringLiteral("Qty"), sales ? 2 : 1, kBoldCentre),
         column(QStringLiteral("Value"), 2, kBoldRight)});
    rule();
}

// The value is computed from the unrounded rate, so it can differ from the printed rate times the
// quantity. The name is reduced by itemName() before it is fitted to the code table.
void ReceiptBuilder::itemRow(ItemColumns columns, int number, const QString &name, double rate, double quantity)
{
    const bool sales = columns == ItemColumns::sales;
    m_bytes += m_generator.row({column(QString::number(number), 1, kBoldLeft),
                                column(itemName(name), sales ? 5 : 6, kBoldLeft),
                                column(moneyText(rate, m_store.decimal), 2, kBoldRight),
                                column(quantityText(quantity, m_store.decimal), sales ? 2 : 1, kBoldCentre),
                                column(moneyText(rate * quantity, m_store.decimal), 2, kBoldRight)});
}

// The blank first cell has the width of the "#" column, so the label starts below the item name.
void ReceiptBuilder::detailRow(const QString &label, const QString &value)
{
    m_bytes += m_generator.row({column(QStringLiteral(" "), 1, kBoldLeft), column(label, 3, kBoldLeft),
                                column(QStringLiteral(" : "), 1, kBoldLeft), column(value, 7, kBoldLeft)});
}

void ReceiptBuilder::vatDetailRow(double price, double quantity, double rate)
{
    const double tax = calculateReverseTax(price, quantity, rate);
    if (!std::isfinite(tax))
        return;
    detailRow(QStringLiteral("VAT"), money(tax) + QStringLiteral(" (") + rateText(rate) + QStringLiteral(" %)"));
}

// Only the exact text "fixed" gives an amount in currency; any other type is shown as a
// percentage. With a value of "5", that is "£5 " against "5 %".
void ReceiptBuilder::discountDetailRow(const QString &type, const QString &valueText)
{
    detailRow(QStringLiteral("Discount"), type == QLatin1String("fixed") ? m_currency + valueText + QLatin1Char(' ')
                                                                         : valueText + QStringLiteral(" %"));
}

// The rows are independent up to a point: a missing or zero perUnitDiscount skips the "Offer" row
// and goes on to the titles, but one that is not a number ends the method before them. A discount
// of 0.5 on a quantity of 3 shows 1.5 in the store's money format.
void ReceiptBuilder::offerRows(const std::optional<JsonValue> &metadata, double quantity)
{
    if (!metadata || !metadata->get().is_object() || !metadata->get().contains("offer"))
        return;
    const Json &offer = metadata->get().at("offer");
    if (!offer.is_object())
        return;
    if (offer.contains("perUnitDiscount")) {
        const Json &perUnit = offer.at("perUnitDiscount");
        if (!perUnit.is_number())
            return;
        const double discount = perUnit.get<double>() * quantity;
        if (discount > 0)
            detailRow(QStringLiteral("Offer"), money(discount));
    }
    if (!offer.contains("applied"))
        return;
    const Json &applied = offer.at("applied");
    if (!applied.is_array())
        return;
    QStringList titles;
    for (const Json &element : applied) {
        // Leaves without a titles row, though an "Offer" row appended earlier stays on the
        // receipt.
        if (!element.is_object())
            return;
        // An element without a title keeps its place as an empty text, so the joined line can read
        // "A, , B".
        titles.append(element.contains("title") ? textOf(element.at("title")).trimmed() : QString());
    }
    m_bytes += m_generator.row({column(QString(), 1, kPlain), column(QStringLiteral("-"), 1, kPlain),
                                column(titles.join(QStringLiteral(", ")), 10, kBoldLeft)});
}

void ReceiptBuilder::totalsRow(const QString &label, double amount, TotalsWidths widths)
{
    const bool wide = widths == TotalsWidths::wide;
    m_bytes +=
        m_generator.row({column(label, wide ? 7 : 5, kBoldLeft), column(money(amount), wide ? 5 : 7, kBoldRight)});
}

void ReceiptBuilder::adjustmentRow(const QString &label, const QString &value)
{
    // Works on copies, because the shared styles are constant and the other rows use them without
    // this code table.
    Styles left = kBoldLeft;
    left.codeTable = m_codePage;
    Styles right = kBoldRight;
    right.codeTable = m_codePage;
    m_bytes += m_generator.row({column(label, 7, left), column(value, 5, right)});
}

// An entry that is neither a number nor a text still gets its row, with the amount 0. With
// absolute set, -25 is shown as 25, which lets refunds appear as positive amounts.
void ReceiptBuilder::paymentRows(const JsonValue &methods, bool upperCase, bool absolute)
{
    const Json &map = methods.get();
    if (!map.is_object())
        return;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString name = QString::fromStdString(it.key());
        double amount = 0;
        if (it.value().is_number())
            amount = it.value().get<double>();
        else if (it.value().is_string())
            amount = convertToDouble(QString::fromStdString(it.value().get<std::string>()));
        totalsRow(upperCase ? name.toUpper() : name, absolute ? std::abs(amount) : amount);
    }
}

// The balance is printed as passed in; it is not worked out from the total and the amount paid.
void ReceiptBuilder::settlementRows(const QString &totalLabel, double total, const QString &paidLabel, double paid,
                                    const QString &balanceLabel, double balance)
{
    totalsRow(totalLabel, total);
    rule();
    totalsRow(paidLabel, paid);
    totalsRow(balanceLabel, balance);
    rule();
}

void ReceiptBuilder::paymentsAndNumber(const JsonValue &methods, bool upperCase, int number, bool hasJob, bool absolute)
{
    paymentRows(methods, upperCase, absolute);
    // This rule is printed even when the methods are not an object and no payment row came before
    // it.
    rule();
    numberBarcode(number);
    keepLine(hasJob);
}

void ReceiptBuilder::numberBarcode(int number)
{
    escpos::Barcode39 bars;
    // The asterisk is the start and stop character of Code 39, so number 1042 is sent as "*1042*".
    bars.data = QLatin1Char('*') + QString::number(number) + QLatin1Char('*');
    bars.height = 80;
    bars.align = Align::center;
    bars.textPosition = escpos::BarcodeText::below;
    m_bytes += m_generator.barcode39(bars);
    rule();
}

// Pass a QString to reach the other overload: a bare string literal converts to bool first and
// would end up here, printing "services".
void ReceiptBuilder::keepLine(bool hasJob)
{
    keepLine(hasJob ? QStringLiteral("services") : QStringLiteral("exchanges"));
}

void ReceiptBuilder::keepLine(const QString &purpose)
{
    boldCentre(QStringLiteral("Keep this invoice for your ") + purpose + QLatin1Char('*'));
    rule();
}

// The thanks note and its rule are printed with or without a QR code.
void ReceiptBuilder::qrAndThanks(bool leadingEmptyLine)
{
    if (leadingEmptyLine)
        emptyLines(1);
    // A store without an address for the code prints none rather than failing the receipt.
    if (!m_store.urlForQRCode.isEmpty()) {
        m_bytes += m_generator.qrcode(m_store.urlForQRCode, 8, Align::center);
        emptyLines(1);
    }
    boldCentre(m_store.thanksNote);
    rule();
}

// The drawer pulses go into the same byte stream, ahead of the cut. The exchange leaves the buffer
// empty, so anything appended afterwards would lack the reset and code table that the constructor
// wrote; use a new builder for the next document.
QByteArray ReceiptBuilder::close(PrintOccasion occasion)
{
    if (occasion == PrintOccasion::checkout) {
        m_bytes += m_generator.drawer(2);
        m_bytes += m_generator.drawer(5);
    }
    m_bytes += m_generator.cut();
    return std::exchange(m_bytes, QByteArray());
}

QCoro::Task<void> sendReceipt(QByteArray document, TerminalModel terminal)
{
    // The paper size is read before the terminal is moved into the call. Reading it within the
    // argument list could happen after the move, as the order of arguments is not fixed.
    const PaperSize paper = getPaperSize(terminal.receiptPaperSize);
    co_await printNetworkPrinter(std::move(document), std::move(terminal), paper, PrinterPurpose::Reciept);
}

// This and the two functions below return a reference into the bundle, so the bundle must outlive
// its use; do not pass a temporary and keep the result.
const TerminalModel &bundleTerminal(const SalesModelAPI &bundle)
{
    if (!bundle.terminal)
        throw PrintError(QStringLiteral("The document has no terminal"));
    return *bundle.terminal;
}

const StaffModel &bundleStaff(const SalesModelAPI &bundle)
{
    if (!bundle.staff)
        throw PrintError(QStringLiteral("The document has no staff member"));
    return *bundle.staff;
}

const CustomerModel &bundleCustomer(const SalesModelAPI &bundle)
{
    if (!bundle.customer)
        throw PrintError(QStringLiteral("The document has no customer"));
    return *bundle.customer;
}

} // namespace pos::receipt
