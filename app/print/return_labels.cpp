/*
 * Builds the labels for units that came back in a sales return and sends them off. Each unit of a
 * return line adds an info block and a price block to the ESC/POS document and one label to the
 * ZPL document, so both forms cover the same units in the same order. A missing condition, date,
 * batch or serial place throws while the documents are still being built. The print operation
 * shows that error as a toast and sends nothing, so a faulty line holds back the labels of the
 * whole return.
 */
#include "print/return_labels.h"

#include "model/condition_names.h"

#include "print/escpos.h"
#include "print/printer_transport.h"
#include "print/zpl_labels.h"
#include "util/clock.h"
#include "util/money.h"
#include "util/string_extensions.h"
#include "util/toast.h"

#include <algorithm>

namespace pos {

namespace {

// The batch number is compared as text, so a line's "41" matches batch 41 but "041" does not. The
// result points into the bundle and is null when nothing matches.
const ProductBatchModel *lineBatch(const SaleModel &line, const SalesModelAPI &bundle)
{
    const auto found =
        std::find_if(bundle.productBatches.begin(), bundle.productBatches.end(),
                     [&](const ProductBatchModel &batch) { return QString::number(batch.batchId) == line.batchId; });
    return found == bundle.productBatches.end() ? nullptr : &*found;
}

// The condition is an optional and is checked before it is dereferenced; the error names the item.
QString returnLineCondition(const SaleModel &line)
{
    if (!line.condition)
        throw PrintError(QStringLiteral("The item '%1' has no condition").arg(line.name));
    return conditionName(*line.condition);
}

} // namespace

// With the prefix "B", batch "41" and a serial in second place of the batch's list, the code is
// "B41SN1"; places count from 0. Without a serial it is "B41", and the batch need not be in the
// bundle.
QString returnedUnitStockCode(const SaleModel &line, const StoreModel &store, const QString &serial,
                              const SalesModelAPI &bundle)
{
    if (line.batchId.isEmpty() || line.batchId.contains(QLatin1String("null"), Qt::CaseInsensitive))
        throw PrintError(QStringLiteral("The item '%1' has no batch").arg(line.name));
    QString code = store.barcodeSuffix + line.batchId;
    if (serial.isEmpty())
        return code;
    // A unit whose place cannot be found must not be labelled with another unit's code.
    const ProductBatchModel *batch = lineBatch(line, bundle);
    // A batch that is absent and a serial that is not listed both end as -1 and take the same
    // error.
    const qsizetype index = batch ? batch->serialNumberIndexes.indexOf(serial) : -1;
    if (index < 0)
        throw PrintError(QStringLiteral("The serial number %1 of '%2' is not in its batch").arg(serial, line.name));
    return code + QStringLiteral("SN") + QString::number(index);
}

QByteArray generatePurchasedProductInfo(const SaleModel &line, const StoreModel &store, const TerminalModel &terminal,
                                        const QString &serial, const SalesModelAPI &salesModelAPI)
{
    if (!line.createdOn)
        throw PrintError(QStringLiteral("The item '%1' has no date").arg(line.name));
    // Only the last three characters of the serial are shown as text, while the stock code is
    // looked up with the whole serial.
    return infoBlock(terminal, line.name, returnLineCondition(line), labelDate(*line.createdOn), lastChars(serial, 3),
                     store.currencySymbol, moneyText(line.price, store.decimal),
                     returnedUnitStockCode(line, store, serial, salesModelAPI));
}

QByteArray generatePurchasedProductLabel(const SaleModel &line, const StoreModel &store, const TerminalModel &terminal)
{
    return priceBlock(terminal, line.name, returnLineCondition(line), store.currencySymbol,
                      moneyText(line.price, store.decimal));
}

LabelDocuments generateSalesReturnProductLabel(const SalesModelAPI &bundle, const StoreModel &store,
                                               const TerminalModel &terminal)
{
    LabelDocuments out;
    int labels = 0;
    for (const SaleModel &line : bundle.salesReturn) {
        const QString price = moneyText(line.price, store.decimal);
        const ProductBatchModel *batch = lineBatch(line, bundle);
        // The ZPL label carries the batch's date, or the current time when the batch or its date
        // is absent. The info block uses the line's own createdOn instead.
        const qint64 batchDate = batch && batch->createdOn ? *batch->createdOn : Clock::nowMs();
        const int units = unitLabelCount(line.quantityReturned, line.name, labels);
        for (int j = 0; j < units; ++j) {
            QString serial;
            // A line without returned serials labels all its units with the same batch code. Once
            // serials are given, there must be one per unit: 3 units with 2 serials fail at j = 2.
            // Surplus serials get no label.
            if (!line.serialNumberReturned.isEmpty()) {
                if (j >= line.serialNumberReturned.size())
                    throw PrintError(
                        QStringLiteral("The item '%1' has fewer serial numbers than units").arg(line.name));
                serial = line.serialNumberReturned.at(j);
            }
            out.escPos += generatePurchasedProductInfo(line, store, terminal, serial, bundle);
            out.escPos += generatePurchasedProductLabel(line, store, terminal);
            // The values are matched to the fields by position, so their order must follow the
            // struct; the price fills two of them.
            ProductBatchLabelInput zpl{returnLineCondition(line),
                                       store.currencySymbol,
                                       labelDate(batchDate),
                                       price,
                                       line.name,
                                       price,
                                       serial,
                                       returnedUnitStockCode(line, store, serial, bundle)};
            out.zpl += encodeZpl(printProductBatchZPLLabel(zpl, terminal));
        }
    }
    return out;
}

QCoro::Task<void> printSalesReturnProductLabel(SalesModelAPI bundle, StoreModel store, TerminalModel terminal)
{
    // Declared outside the try so that the finished documents outlive it. Sending happens after
    // the try as well, so an exception from sendLabel() reaches the awaiting caller and is not
    // turned into a toast here.
    LabelDocuments documents;
    try {
        documents = generateSalesReturnProductLabel(bundle, store, terminal);
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
        co_return;
    }
    co_await sendLabel(std::move(documents), std::move(terminal));
}

} // namespace pos
