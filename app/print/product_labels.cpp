/*
 * Builds stock labels for sold, bought-back and reprinted units, keeping an ESC/POS and a ZPL
 * document side by side. Per unit, the ESC/POS side gets an info block followed by a price block,
 * and the ZPL side gets one encoded label. The generate functions collect all units and throw on
 * the first one that cannot be labelled, so the print functions send either the whole batch or
 * nothing. sendLabel then picks the format the terminal's label printer uses.
 */
#include "print/product_labels.h"

#include "model/condition_names.h"

#include "print/escpos.h"
#include "print/printer_transport.h"
#include "print/zpl_labels.h"
#include "util/money.h"
#include "util/person_name.h"
#include "util/string_extensions.h"
#include "util/toast.h"

#include <QDateTime>

#include <cmath>

namespace pos {

namespace {

using escpos::Align;
using escpos::Generator;
using escpos::Styles;

// A new generator for each block; an unknown profile therefore fails while the label is built,
// before anything is sent.
Generator labelGenerator(const TerminalModel &terminal)
{
    return Generator(getPaperSize(terminal.labelPaperSize),
                     escpos::CapabilityProfile::load(terminal.labelPrinterEscProfile));
}

QString serialTail(const QString &serial)
{
    return lastChars(serial, 3);
}

// The symbol and the space after it, or nothing when the label's code table cannot print the symbol.
QString symbolAndSpace(const QString &currencySymbol, const TerminalModel &terminal)
{
    if (currencySymbol.isEmpty())
        return {};
    try {
        // Called only to see whether it throws; the encoded bytes are dropped.
        escpos::encodeText(currencySymbol, terminal.labelPrinterEscCodePage);
    } catch (const PrintError &) {
        // An unknown code table fails the label's own text just after.
        return {};
    }
    return currencySymbol + QLatin1Char(' ');
}

} // namespace

QByteArray infoBlock(const TerminalModel &terminal, const QString &name, const QString &condition, const QString &date,
                     const QString &tail, const QString &currencySymbol, const QString &price, const QString &sku)
{
    Generator g = labelGenerator(terminal);
    QByteArray out = g.reset();
    out += g.text(trimLabel(name));
    out += g.text(trimLabel(condition));
    Styles priced;
    // Only this line carries a currency symbol and needs the code table. The name and condition
    // have been reduced to ASCII by trimLabel.
    priced.codeTable = terminal.labelPrinterEscCodePage;
    // An empty tail still leaves its two spaces. With the tail 567, a dollar sign and the price
    // 12.00, the part after the date reads "567 $ 12.00".
    out += g.text(date + QLatin1Char(' ') + tail + QLatin1Char(' ') + symbolAndSpace(currencySymbol, terminal) + price,
                  priced);
    // Without a stock code the block ends here; otherwise the barcode would hold nothing but its
    // two framing asterisks.
    if (sku.isEmpty())
        return out;
    escpos::Barcode39 bars;
    bars.data = QLatin1Char('*') + sku + QLatin1Char('*');
    bars.height = 60;
    bars.moduleWidth = 2;
    bars.align = Align::left;
    bars.textPosition = escpos::BarcodeText::below;
    out += g.barcode39Readable(bars);
    return out;
}

QByteArray priceBlock(const TerminalModel &terminal, const QString &name, const QString &condition,
                      const QString &currencySymbol, const QString &price)
{
    Generator g = labelGenerator(terminal);
    QByteArray out = g.reset();
    out += g.text(trimLabel(name));
    // The prefix is trimmed along with the condition: its 12 characters leave 18 for the
    // condition, and the colon turns into a space, so "Good" prints as "Condition Good".
    out += g.text(trimLabel(QStringLiteral("Condition : ") + condition));
    Styles large;
    large.width = 3;
    large.height = 3;
    large.align = Align::left;
    large.codeTable = terminal.labelPrinterEscCodePage;
    out += g.text(symbolAndSpace(currencySymbol, terminal) + price, large);
    out += g.text(QString());
    return out;
}

namespace {

// Used where the condition is optional in the record but a label cannot do without it; the message
// names the item so that the user can find the line.
QString requiredCondition(const PurchaseModel &line)
{
    if (!line.condition)
        throw PrintError(QStringLiteral("The item '%1' has no condition").arg(line.name));
    return conditionName(*line.condition);
}

QString requiredDate(const std::optional<qint64> &epochMs, const QString &name)
{
    if (!epochMs)
        throw PrintError(QStringLiteral("The item '%1' has no date").arg(name));
    return labelDate(*epochMs);
}

// The unit's serial: the j-th of the line's serials, none when the line has none.
QString unitSerial(const QStringList &serials, int j, const QString &name)
{
    if (serials.isEmpty())
        return {};
    // The number of units comes from the quantity, not from the list. Three units with two serials
    // fail at j = 2, which stops the whole batch; surplus serials are simply not used.
    if (j >= serials.size())
        throw PrintError(QStringLiteral("The item '%1' has fewer serial numbers than units").arg(name));
    return serials.at(j);
}

// A line without a batch has no stock code of the store's: the product's own code stands in, or none.
QString unitSku(const StoreModel &store, const PurchaseModel &line, const QString &batchId, bool serialNumbered, int j)
{
    // A batch id that holds the word "null", in any case, counts as missing, just like a blank
    // one.
    if (batchId.trimmed().isEmpty() || batchId.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return line.barcode.value_or(QString()).trimmed();
    // The store's `barcodeSuffix` goes in front. With "AB" and batch 17 the code is AB17, and for
    // serial-numbered goods AB17SN0 for the first unit, since j counts from zero.
    // generateReprintProductBatch composes the same form, so change both together.
    QString sku = store.barcodeSuffix + batchId;
    if (serialNumbered)
        sku += QStringLiteral("SN") + QString::number(j);
    return sku;
}

} // namespace

// Shared by the three print functions. Anything but the exact command "zpl" sends the ESC/POS
// bytes.
QCoro::Task<void> sendLabel(LabelDocuments documents, TerminalModel terminal)
{
    const bool zpl = terminal.labelPrinterDeviceCommand == QLatin1String("zpl");
    co_await printNetworkPrinter(zpl ? documents.zpl : documents.escPos, terminal,
                                 getPaperSize(terminal.labelPaperSize), PrinterPurpose::Label);
}

QString labelDate(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs).toString(QStringLiteral("dd/MM/yyyy"));
}

int unitLabelCount(double quantity, const QString &name, int &total)
{
    // Written as a negation so that a quantity that is not a number also gives no labels, as zero
    // and negative ones do.
    if (!(quantity > 0))
        return 0;
    // A part of a unit gets a label of its own: 2.5 makes 3.
    const double units = std::ceil(quantity);
    // Compares as double before the cast, so a huge or infinite quantity is refused rather than
    // overflowing int. `total` counts the labels of the earlier lines: with two places left under
    // the limit, a line of 2 passes and a line of 3 throws.
    if (!(units <= kMaxLabelsPerPrint - total))
        throw PrintError(QStringLiteral("The item '%1' has too many units to label (%2): at most %3 labels print at a "
                                        "time")
                             .arg(name, QString::number(quantity, 'g', 15))
                             .arg(kMaxLabelsPerPrint));
    total += int(units);
    return int(units);
}

LabelDocuments generateProductLabel(const SalesModelAPI &bundle, const StoreModel &store, const TerminalModel &terminal)
{
    LabelDocuments out;
    int labels = 0;
    for (const PurchaseModel &line : bundle.purchases) {
        // Read before the units are counted, so a line with no units to label still needs a date,
        // while its condition is asked for only inside the loop.
        const QString date = requiredDate(line.createdOn, line.name);
        const QString price = moneyText(line.price, store.decimal);
        const int units = unitLabelCount(line.quantitySold, line.name, labels);
        for (int j = 0; j < units; ++j) {
            const QString serial = unitSerial(line.serialNumberSold, j, line.name);
            const QString sku = unitSku(store, line, line.batchId, !line.serialNumberSold.isEmpty(), j);
            const QString condition = requiredCondition(line);
            out.escPos +=
                infoBlock(terminal, line.name, condition, date, serialTail(serial), store.currencySymbol, price, sku);
            // Filled by position, with the price given twice; keep the order, as most of the
            // values are strings and a swap would compile.
            ProductBatchLabelInput zpl{condition, store.currencySymbol, date, price, line.name, price, serial, sku};
            out.zpl += encodeZpl(printProductBatchZPLLabel(zpl, terminal));
            out.escPos += priceBlock(terminal, line.name, condition, store.currencySymbol, price);
        }
    }
    return out;
}

LabelDocuments generateBuyBackLabel(const SalesModelAPI &bundle, const StoreModel &store, const TerminalModel &terminal)
{
    // Checked up front because the ZPL label shows the customer's phone and name. It is required
    // even if the terminal prints ESC/POS.
    if (!bundle.customer)
        throw PrintError(QStringLiteral("The buyback has no customer"));
    const CustomerModel &customer = *bundle.customer;
    LabelDocuments out;
    // Both ESC/POS blocks show this in place of the line's price.
    const QString zero = QStringLiteral("0");
    int labels = 0;
    for (const PurchaseModel &line : bundle.purchases) {
        const QString date = requiredDate(line.createdOn, line.name);
        // Quantity and serials come from the buyback fields of the line, not from the sold ones
        // used by generateProductLabel.
        const int units = unitLabelCount(line.buyBackQuantitySold, line.name, labels);
        for (int j = 0; j < units; ++j) {
            const QString serial = unitSerial(line.buyBackSerialNumberSold, j, line.name);
            const QString sku = unitSku(store, line, line.batchId, !line.buyBackSerialNumberSold.isEmpty(), j);
            const QString condition = requiredCondition(line);
            out.escPos +=
                infoBlock(terminal, line.name, condition, date, serialTail(serial), store.currencySymbol, zero, sku);
            // The expiry date is needed for each unit, and a missing one stops the batch with the
            // same "has no date" message as a missing creation date.
            BuyBackLabelInput zpl{QString::number(bundle.invoice.number),
                                  customer.phone,
                                  personName(customer.name, customer.firstName, customer.lastName),
                                  requiredDate(line.buyBackExpireOn, line.name),
                                  line.name,
                                  serial,
                                  sku};
            out.zpl += encodeZpl(printBuyBackZPLLabel(zpl, terminal));
            out.escPos += priceBlock(terminal, line.name, condition, store.currencySymbol, zero);
        }
    }
    return out;
}

LabelDocuments generateReprintProductBatch(const ProductBatchModel &batch, int unitIndex, const StoreModel &store,
                                           const TerminalModel &terminal, const QString &imeiOrSn)
{
    const QString batchId = QString::number(batch.batchId);
    // With a serial, that very unit must be in the batch's available list, or in the remaining
    // list when the available one is empty. Without a serial, the stock figure must be above zero;
    // a text that is no number converts to 0 and is refused too.
    if (!imeiOrSn.isEmpty()) {
        const QStringList &available =
            !batch.serialNumberAvailable.isEmpty() ? batch.serialNumberAvailable : batch.serialNumberRemaining;
        if (!available.contains(imeiOrSn))
            throw PrintError(store.barcodeSuffix.toUpper() + batchId + QStringLiteral("SN") +
                             QString::number(batch.serialNumberIndexes.indexOf(imeiOrSn)) +
                             QStringLiteral(" label reprint is disabled before the item is out of stock !"));
    } else if (batch.availableStock.toDouble() <= 0) {
        throw PrintError(store.barcodeSuffix.toUpper() + batchId +
                         QStringLiteral(" label reprint is disabled before the item is out of stock !"));
    }
    if (!batch.condition)
        throw PrintError(QStringLiteral("The item '%1' has no condition").arg(batch.name));
    const QString date = requiredDate(batch.createdOn, batch.name);
    const QString price = moneyText(batch.price, store.decimal);
    QString sku = store.barcodeSuffix + batchId;
    // `unitIndex` is taken as given and not checked against the serial, so the caller must pass
    // the unit's original index to get the same code as on its first label.
    if (!imeiOrSn.isEmpty())
        sku += QStringLiteral("SN") + QString::number(unitIndex);
    // A serial of up to three characters is shown whole; a longer one shows its last three.
    const QString tail = imeiOrSn.size() < 4 ? imeiOrSn : lastChars(imeiOrSn, 3);

    LabelDocuments out;
    const QString condition = conditionName(*batch.condition);
    out.escPos = infoBlock(terminal, batch.name, condition, date, tail, store.currencySymbol, price, sku);
    out.escPos += priceBlock(terminal, batch.name, condition, store.currencySymbol, price);
    ProductBatchLabelInput zpl{condition, store.currencySymbol, date, price, batch.name, price, imeiOrSn, sku};
    out.zpl = encodeZpl(printProductBatchZPLLabel(zpl, terminal));
    return out;
}

QCoro::Task<void> printProductLabel(SalesModelAPI bundle, StoreModel store, TerminalModel terminal)
{
    LabelDocuments documents;
    try {
        // Only the build sits in the try, because the transport shows its own failures. The
        // arguments are the coroutine's own copies, so the documents and the terminal can be moved
        // on afterwards.
        documents = generateProductLabel(bundle, store, terminal);
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
        co_return;
    }
    co_await sendLabel(std::move(documents), std::move(terminal));
}

QCoro::Task<void> printBuyBackLabel(SalesModelAPI bundle, StoreModel store, TerminalModel terminal)
{
    LabelDocuments documents;
    try {
        // An exception leaves `documents` empty and ends the coroutine below, so a half-built
        // batch is never sent.
        documents = generateBuyBackLabel(bundle, store, terminal);
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
        co_return;
    }
    co_await sendLabel(std::move(documents), std::move(terminal));
}

QCoro::Task<void> reprintProductBatch(ProductBatchModel batch, int unitIndex, StoreModel store, TerminalModel terminal,
                                      QString imeiOrSn)
{
    LabelDocuments documents;
    try {
        // A refused reprint, such as a unit no longer in stock, arrives here as an exception, and
        // its message is what the user reads in the toast.
        documents = generateReprintProductBatch(batch, unitIndex, store, terminal, imeiOrSn);
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
        co_return;
    }
    co_await sendLabel(std::move(documents), std::move(terminal));
}

} // namespace pos
