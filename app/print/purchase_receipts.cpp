/*
 * Builds and prints the papers for stock the store buys: supplier and customer invoices, their
 * returns, and the buyback purchase. Each paper has a build function that drives a ReceiptBuilder
 * from the store header to close() and returns the bytes, and a print function that finishes the
 * build before it sends. The two invoices share one body and the two returns another, with Party
 * choosing the wording and the source of the name; the buyback paper has its own layout but shares
 * the condition check and the signature block. A PrintError during a build means nothing is sent:
 * the customer invoice shows it as a toast, the other print functions pass it to their caller.
 */
#include "print/purchase_receipts.h"

#include "model/condition_names.h"

#include "print/purchase_vat.h"
#include "print/sales_receipts.h"
#include "util/clock.h"
#include "util/money.h"
#include "util/person_name.h"
#include "util/toast.h"

#include <algorithm>
#include <cmath>

namespace pos {

namespace {

using receipt::bundleCustomer;
using receipt::bundleStaff;
using receipt::bundleTerminal;
using receipt::ItemColumns;
using receipt::ReceiptBuilder;
using receipt::TotalsWidths;

// Nothing in the builders catches this per line, so a single line without a condition stops the
// whole paper, unlike the purchase quote, which drops only the rest of that line.
QString condition(const PurchaseModel &line)
{
    if (!line.condition)
        throw PrintError(QStringLiteral("The item '%1' has no condition").arg(line.name));
    return conditionName(*line.condition);
}

// Every purchase line has its stock codes, whatever its batch id reads.
QString purchaseStockCodes(const StoreModel &store, const SalesModelAPI &bundle, const PurchaseModel &line,
                           const QStringList &serials)
{
    // Without serials the whole line has one code, the store's barcodeSuffix placed in front of
    // the batch id: "X" and "12" give "X12".
    if (serials.isEmpty())
        return store.barcodeSuffix + line.batchId;
    return receipt::serialStockCodes(store, serials, line.productBatch, bundle.productBatches);
}

// A whole rate without decimals, any other with the store's. Written from the double itself: a rate from the
// backend may be beyond any integer type.
QString purchaseRateText(double rate, int decimals)
{
    // A rate of 5.0 equals its truncation and prints as "5"; 5.5 does not and keeps the store's
    // decimals. The caller lets only finite rates above zero through.
    if (rate == std::trunc(rate))
        return QString::number(rate, 'f', 0);
    return moneyText(rate, decimals);
}

// The flag and the list have to match: invoices pass the purchases with returned false, returns
// pass the purchaseReturn lines with returned true. The same line type carries both sets of
// quantities and serials, so a wrong flag would print the other set without an error.
void purchaseItems(ReceiptBuilder &r, const SalesModelAPI &bundle, const QList<PurchaseModel> &lines, bool returned,
                   bool withVat)
{
    const StoreModel &store = r.store();
    r.itemHeader(ItemColumns::buyback);
    int number = 0;
    for (const PurchaseModel &line : lines) {
        // Both choices are members of the line, so this refers to the list in place and stays
        // valid for the whole pass of the loop.
        const QStringList &serials = returned ? line.serialNumberReturned : line.serialNumberSold;
        r.itemRow(ItemColumns::buyback, ++number, line.name, line.costPrice,
                  returned ? line.quantityReturned : line.quantitySold);
        r.detailRow(QStringLiteral("SKU"), purchaseStockCodes(store, bundle, line, serials));
        if (!serials.isEmpty())
            r.detailRow(QStringLiteral("IMEI / SN"), serials.join(QStringLiteral(", ")));
        r.detailRow(QStringLiteral("Condition"), condition(line));
        if (withVat && store.enableVATReceipt) {
            const double vat = calculatePurchaseVatForLine(line);
            // The rate is tested apart from the amount because it is printed as well, for instance
            // 5% in brackets after the VAT. The comparisons with zero already reject NaN, and
            // isfinite keeps out an infinite rate.
            if (vat > 0 && line.vat > 0 && std::isfinite(line.vat))
                r.detailRow(QStringLiteral("VAT"), r.money(vat) + QStringLiteral(" (") +
                                                       purchaseRateText(line.vat, store.decimal) +
                                                       QStringLiteral("%)"));
        }
    }
    r.rule();
}

// Each figure falls back on its own: the sum over the lines is used when it is above zero,
// otherwise the total stored on the invoice. If the lines give 0 for all three and the invoice
// holds a base price of 100 and VAT of 5, the rows show 100 and 5.
void vatSummary(ReceiptBuilder &r, const SalesModelAPI &bundle)
{
    const InvoiceModel &invoice = bundle.invoice;
    const PurchaseVatTotals totals = calculatePurchaseVatTotals(bundle.purchases);
    // Caps each figure at a trillion either way, which also turns an infinite one into a finite
    // number before it is formatted.
    const auto limited = [](double value) { return std::clamp(value, -1e12, 1e12); };
    const double vat = limited(totals.vat > 0 ? totals.vat : invoice.totalVat);
    const double total = limited(totals.total > 0 ? totals.total : invoice.totalCostPrice);
    double net = limited(totals.net > 0 ? totals.net : invoice.totalBasePrice);
    // Infinite values were capped above, so this is for a base price that is NaN; the net is then
    // worked out from the other two, as 105 - 5 = 100.
    if (!std::isfinite(net))
        net = total - vat;
    // A negative net or VAT is shown as zero.
    r.totalsRow(QStringLiteral("SUB TOTAL"), std::max(net, 0.0));
    r.totalsRow(QStringLiteral("VAT"), std::max(vat, 0.0));
}

// The side that sold the goods to the store. It picks the title, the labels and whose name and
// phone are printed in the shared bodies below.
enum class Party { supplier, customer };

// Steps shared by the supplier and the customer invoice, up to the "Keep this invoice" line.
void purchaseInvoiceBody(ReceiptBuilder &r, const SalesModelAPI &bundle, Party party, bool settleBill)
{
    const StoreModel &store = r.store();
    const InvoiceModel &invoice = bundle.invoice;
    const QString posName = bundleTerminal(bundle).name;
    const QString staffName = bundleStaff(bundle).firstName;
    const bool customer = party == Party::customer;
    // Stays null for a supplier invoice; the party block further down tests this pointer to choose
    // between customer and supplier.
    const CustomerModel *seller = customer ? &bundleCustomer(bundle) : nullptr;
    // Checked before any row is laid out, and it is what makes the dereferences of updatedOn in
    // the settle rows valid.
    if (settleBill && !invoice.updatedOn)
        throw PrintError(QStringLiteral("The invoice has no settle date"));

    r.storeHeader();
    if (customer)
        r.title(QStringLiteral("PURCHASE INVOICE"));
    else
        r.title(roundMoney(invoice.totalBalance, store.decimal) > 0 ? QStringLiteral("PENDING PURCHASE INVOICE")
                                                                    : QStringLiteral("PURCHASE INVOICE"),
                invoice.transaction);
    r.labelRow(QStringLiteral("Invoice No."), QString::number(invoice.number));
    r.labelRow(QStringLiteral("POS"), posName);
    r.labelRow(QStringLiteral("Staff"), staffName);
    r.labelRow(QStringLiteral("Date"), receipt::dateValue(invoice.createdOn));
    r.labelRow(QStringLiteral("Time"), receipt::timeValue(invoice.createdOn));
    // Settle rows appear on the supplier paper only; the customer copy passes settleBill as false.
    if (settleBill && !customer) {
        r.labelRow(QStringLiteral("Settle Date"), receipt::dateValue(*invoice.updatedOn));
        r.labelRow(QStringLiteral("Settle Time"), receipt::timeValue(*invoice.updatedOn));
    }
    r.referenceAndNotes(invoice.reference, invoice.notes);
    // A customer is required here, but a supplier is optional: without one the invoice still
    // prints, just with no party block.
    if (seller)
        r.partyBlock(QStringLiteral("Customer"), personName(seller->name, seller->firstName, seller->lastName),
                     seller->phone);
    else if (bundle.supplier)
        r.partyBlock(QStringLiteral("Supplier"), bundle.supplier->name, bundle.supplier->phone);

    // Sold quantities and serials, with a VAT row per line; those rows and the summary after them
    // both depend on the store's enableVATReceipt.
    purchaseItems(r, bundle, bundle.purchases, false, true);
    if (store.enableVATReceipt)
        vatSummary(r, bundle);
    r.settlementRows(QStringLiteral("Total"), invoice.totalCostPrice,
                     customer ? QStringLiteral("Paid to Customer") : QStringLiteral("Paid to Supplier"),
                     invoice.totalPaid, QStringLiteral("Balance"), invoice.totalBalance);
    r.paymentsAndNumber(invoice.paymentMethods, false, invoice.number, bundle.job.has_value());
}

// Has to come after the terms, since its sentence refers to the conditions "mentioned above"; both
// callers print their terms text first.
void signatureBlock(ReceiptBuilder &r, const CustomerModel &customer)
{
    r.boldLeft(QStringLiteral("I, ") + personName(customer.name, customer.firstName, customer.lastName).toUpper() +
               QStringLiteral(" understand and agree to the terms and conditions mentioned above."));
    // Leaves blank paper above the rule for the signature itself.
    r.emptyLines(2);
    r.rule();
    r.boldCentre(QStringLiteral("Customer Signature"));
    r.emptyLines(2);
}

// Gathers everything it needs from the bundle before the ReceiptBuilder is made, so a missing
// return or supplier ends the call before any layout starts.
QByteArray purchaseReturn(const SalesModelAPI &bundle, Party party, const StoreModel &store,
                          const TerminalModel &terminal, PrintOccasion occasion)
{
    if (!bundle.invoiceReturn)
        throw PrintError(QStringLiteral("The document has no return"));
    const InvoiceReturnModel &ret = *bundle.invoiceReturn;
    const QString posName = bundleTerminal(bundle).name;
    const QString staffName = bundleStaff(bundle).firstName;
    QString name;
    QString phone;
    if (party == Party::customer) {
        const CustomerModel &customer = bundleCustomer(bundle);
        name = personName(customer.name, customer.firstName, customer.lastName);
        phone = customer.phone;
    } else {
        // Stricter than the supplier invoice, which leaves the block out: a supplier return
        // without a supplier is refused.
        if (!bundle.supplier)
            throw PrintError(QStringLiteral("The document has no supplier"));
        name = bundle.supplier->name;
        phone = bundle.supplier->phone;
    }

    ReceiptBuilder r(store, terminal);
    r.storeHeader();
    r.title(QStringLiteral("INVOICE RETURN"));
    r.labelRow(QStringLiteral("Invoice"), QString::number(bundle.invoice.number));
    r.labelRow(QStringLiteral("Invoice Return"), QString::number(ret.returnNumber));
    r.labelRow(QStringLiteral("POS"), posName);
    r.labelRow(QStringLiteral("Staff"), staffName);
    // These two rows carry the date of the original invoice; the date of the return itself follows
    // in its own rows.
    r.labelRow(QStringLiteral("Date"), receipt::dateValue(bundle.invoice.createdOn));
    r.labelRow(QStringLiteral("Time"), receipt::timeValue(bundle.invoice.createdOn));
    r.labelRow(QStringLiteral("Return Date"), receipt::dateValue(ret.createdOn));
    r.labelRow(QStringLiteral("Return Time"), receipt::timeValue(ret.createdOn));
    r.referenceAndNotes(ret.reference, ret.notes);
    r.partyBlock(party == Party::customer ? QStringLiteral("Customer") : QStringLiteral("Supplier"), name, phone);
    // Takes the lines of the return, not those of the purchase, with the returned quantities and
    // without VAT rows. The settlement below likewise reads the totals of the return, not the
    // invoice's.
    purchaseItems(r, bundle, bundle.purchaseReturn, true, false);
    r.settlementRows(QStringLiteral("TOTAL"), ret.totalCostPrice, QStringLiteral("RECEIVED"), ret.totalPaid,
                     QStringLiteral("BALANCE"), ret.totalBalance);
    r.paymentsAndNumber(ret.paymentMethods, true, ret.returnNumber, bundle.job.has_value());
    return r.close(occasion);
}

// The coroutine owns its copies of the models. The build reads the terminal by reference, so the
// terminal is moved only afterwards, into the send.
QCoro::Task<void> printPurchaseReturn(SalesModelAPI bundle, Party party, StoreModel store, TerminalModel terminal,
                                      PrintOccasion occasion)
{
    QByteArray document = purchaseReturn(bundle, party, store, terminal, occasion);
    co_await receipt::sendReceipt(std::move(document), std::move(terminal));
}

} // namespace

// With settleBill set, the invoice needs an updatedOn value for its settle rows; without one this
// throws PrintError.
QByteArray buildPurchaseInvoice(const SalesModelAPI &bundle, const StoreModel &store, const TerminalModel &terminal,
                                PrintOccasion occasion, bool settleBill)
{
    ReceiptBuilder r(store, terminal);
    purchaseInvoiceBody(r, bundle, Party::supplier, settleBill);
    return r.close(occasion);
}

QCoro::Task<void> printPurchaseInvoice(SalesModelAPI bundle, StoreModel store, TerminalModel terminal,
                                       PrintOccasion occasion, bool settleBill)
{
    QByteArray document = buildPurchaseInvoice(bundle, store, terminal, occasion, settleBill);
    co_await receipt::sendReceipt(std::move(document), std::move(terminal));
}

// One copy, with or without the signature part. The customer body never asks for settle rows, so
// the invoice needs no updatedOn here.
QByteArray buildPurchaseInvoiceCustomerCopy(const SalesModelAPI &bundle, bool withSignature, const StoreModel &store,
                                            const TerminalModel &terminal, PrintOccasion occasion)
{
    ReceiptBuilder r(store, terminal);
    purchaseInvoiceBody(r, bundle, Party::customer, false);
    // Printed on both kinds of copy, and ahead of the signature block that refers back to it.
    r.boldLeft(store.purchaseFromCustomerTermsAndConditions);
    r.emptyLines(1);
    if (withSignature)
        signatureBlock(r, bundleCustomer(bundle));
    r.qrAndThanks(false);
    return r.close(occasion);
}

// The try block covers the build alone; an exception coming out of the send is not caught here.
QCoro::Task<void> printPurchaseInvoiceCustomer(SalesModelAPI bundle, StoreModel store, TerminalModel terminal,
                                               PrintOccasion occasion)
{
    QByteArray document;
    try {
        // The customer signs the first copy at checkout; a reprint is the copy the customer keeps.
        if (occasion == PrintOccasion::checkout)
            document = buildPurchaseInvoiceCustomerCopy(bundle, true, store, terminal, occasion);
        // Appended rather than assigned: at checkout the signed copy and this one leave in a
        // single send, in that order. On other occasions the array is still empty and ends up
        // holding this copy only.
        document += buildPurchaseInvoiceCustomerCopy(bundle, false, store, terminal, occasion);
    } catch (const std::exception &error) {
        toast(QString::fromStdString(error.what()));
        // Leaves before the send, so a failure in the second copy also drops a first one that was
        // already built.
        co_return;
    }
    co_await receipt::sendReceipt(std::move(document), std::move(terminal));
}

QByteArray buildPurchaseReturnInvoice(const SalesModelAPI &bundle, const StoreModel &store,
                                      const TerminalModel &terminal, PrintOccasion occasion)
{
    return purchaseReturn(bundle, Party::supplier, store, terminal, occasion);
}

QCoro::Task<void> printPurchaseReturnInvoice(SalesModelAPI bundle, StoreModel store, TerminalModel terminal,
                                             PrintOccasion occasion)
{
    // This wrapper is a plain function that returns the inner task. That works because the models
    // are moved into the inner coroutine's own parameters, so nothing refers to this function's
    // arguments once it returns.
    return printPurchaseReturn(std::move(bundle), Party::supplier, std::move(store), std::move(terminal), occasion);
}

QByteArray buildCustomerPurchaseReturnInvoice(const SalesModelAPI &bundle, const StoreModel &store,
                                              const TerminalModel &terminal, PrintOccasion occasion)
{
    return purchaseReturn(bundle, Party::customer, store, terminal, occasion);
}

QCoro::Task<void> printCustomerPurchaseReturnInvoice(SalesModelAPI bundle, StoreModel store, TerminalModel terminal,
                                                     PrintOccasion occasion)
{
    return printPurchaseReturn(std::move(bundle), Party::customer, std::move(store), std::move(terminal), occasion);
}

// The current time comes in as a parameter, so the expiry row depends only on the arguments; the
// print function passes the clock's reading.
QByteArray buildBuyBackPurchaseInvoice(const SalesModelAPI &bundle, bool withSignature, const StoreModel &store,
                                       const TerminalModel &terminal, PrintOccasion occasion, qint64 nowMs)
{
    const InvoiceModel &invoice = bundle.invoice;
    const CustomerModel &customer = bundleCustomer(bundle);
    const QString posName = bundleTerminal(bundle).name;
    const QString staffName = bundleStaff(bundle).firstName;
    // Checked before the layout starts, because the fee further down dereferences the rate.
    if (!invoice.buyBackCommissionRate)
        throw PrintError(QStringLiteral("The buyback has no commission rate"));

    ReceiptBuilder r(store, terminal);
    r.storeHeader();
    r.title(QStringLiteral("BuyBack Purchase").toUpper());
    r.labelRow(QStringLiteral("BuyBack Receipt"), QString::number(invoice.number));
    r.labelRow(QStringLiteral("POS"), posName);
    r.labelRow(QStringLiteral("Staff"), staffName);
    r.labelRow(QStringLiteral("BuyBack Date"), receipt::dateValue(invoice.createdOn));
    r.labelRow(QStringLiteral("BuyBack Time"), receipt::timeValue(invoice.createdOn));
    // The expiry row needs both durations and a date from buyBackCollectDate; if one of them is
    // absent the row is left out and the receipt still prints.
    if (invoice.buyBackDuration && invoice.extensionDuration) {
        const std::optional<qint64> expiry =
            buyBackCollectDate(invoice.createdOn, *invoice.buyBackDuration, *invoice.extensionDuration, nowMs);
        if (expiry)
            r.labelRow(QStringLiteral("BuyBack Expire"), receipt::dateValue(*expiry));
    }
    r.referenceAndNotes(invoice.reference, invoice.notes);
    r.partyBlock(QStringLiteral("Customer"), personName(customer.name, customer.firstName, customer.lastName),
                 customer.phone);

    r.itemHeader(ItemColumns::buyback);
    int number = 0;
    for (const PurchaseModel &line : bundle.purchases) {
        // Pledged goods have their own quantity and serial fields on the line, apart from the sold
        // and returned ones that purchaseItems reads.
        r.itemRow(ItemColumns::buyback, ++number, line.name, line.costPrice, line.buyBackQuantitySold);
        if (!line.buyBackSerialNumberSold.isEmpty())
            r.detailRow(QStringLiteral("IMEI / SN"), line.buyBackSerialNumberSold.join(QStringLiteral(", ")));
        r.detailRow(QStringLiteral("Condition"), condition(line));
        // The code comes from the batch id even when the line has serials, where the purchase
        // invoice would use serialStockCodes.
        r.detailRow(QStringLiteral("SKU"), store.barcodeSuffix + line.batchId);
    }
    r.rule();

    const double price = invoice.totalCostPrice;
    // The rate is a percentage of the price paid: at 10 on a price of 200 the fee is 20 and the
    // repurchase row shows 220.
    const double fee = *invoice.buyBackCommissionRate / 100 * price;
    r.totalsRow(QStringLiteral("BuyBack Sale"), price, TotalsWidths::wide);
    r.totalsRow(QStringLiteral("BuyBack Fee"), fee, TotalsWidths::wide);
    r.totalsRow(QStringLiteral("BuyBack Repurchase"), price + fee, TotalsWidths::wide);
    r.rule();
    r.totalsRow(QStringLiteral("Paid to Customer"), invoice.totalPaid);
    r.rule();
    r.paymentRows(invoice.paymentMethods, false);
    r.rule();

    r.numberBarcode(invoice.number);
    r.keepLine(QStringLiteral("repurchase"));
    r.boldLeft(store.buyBackTermsAndConditions);
    r.emptyLines(1);
    // The terms are on the paper by now, as the signature sentence needs; the copy without a
    // signature goes straight to the closing part.
    if (withSignature)
        signatureBlock(r, customer);
    r.qrAndThanks(false);
    return r.close(occasion);
}

QCoro::Task<void> printBuyBackPurchaseInvoice(SalesModelAPI bundle, bool withSignature, StoreModel store,
                                              TerminalModel terminal, PrintOccasion occasion)
{
    // The document is complete before the first suspension, and a PrintError from the build
    // reaches the caller with nothing sent.
    QByteArray document = buildBuyBackPurchaseInvoice(bundle, withSignature, store, terminal, occasion, Clock::nowMs());
    co_await receipt::sendReceipt(std::move(document), std::move(terminal));
}

} // namespace pos
