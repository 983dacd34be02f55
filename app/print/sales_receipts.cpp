/*
 * Lays out the receipts for sales, for returns with or without an exchange, and for buyback fees.
 * The build functions feed a local ReceiptBuilder from the store header down to close(), which
 * yields the bytes, so an exception on the way leaves no document behind. The matching print
 * coroutines build first and then pass the bytes to sendReceipt. Helpers in the unnamed namespace
 * hold the rules that sales and returns share, and both buyback receipts use one head and one
 * footer. Choices that hang on an amount being above or below zero are made after rounding to the
 * store's decimals.
 */
#include "print/sales_receipts.h"

#include "model/condition_names.h"

#include "util/clock.h"
#include "util/money.h"

#include <QLoggingCategory>

#include "model/json.h"
#include "util/person_name.h"

#include "util/logging.h"
#include <algorithm>
#include <cmath>

namespace pos {

Q_LOGGING_CATEGORY(lcSalesReceipt, "pos.print.receipt")

namespace {

using receipt::bundleCustomer;
using receipt::bundleStaff;
using receipt::bundleTerminal;
using receipt::ItemColumns;
using receipt::ReceiptBuilder;
using receipt::TotalsWidths;

// A day counts as exactly 24 hours (24 * 60 * 60 * 1000 ms), whatever the local clock does in
// between.
constexpr qint64 kDayMs = 86'400'000;
// The furthest a date can be from 1970 and still be written: 100 million days either way.
constexpr double kLatestMs = 8.64e15;

// A balance counts only once it is still there at the store's decimals: 0.004 is nothing at 2 decimals.
bool positive(double amount, const StoreModel &store)
{
    // Callers interested in either sign pass std::abs, and those looking for change pass the
    // negated balance: -5 gives false here, 5 gives true.
    return roundMoney(amount, store.decimal) > 0;
}

QString upper(const char *label)
{
    // Labels are read as Latin-1, one byte per character, so a non-ASCII character typed in a
    // UTF-8 source would come out garbled.
    return QString::fromLatin1(label).toUpper();
}

// "SUB TOTAL" before tax and "VAT" where the store prints VAT; else one "SUB TOTAL" of the whole.
void subtotalRows(ReceiptBuilder &r, double beforeAdjustments, double vat)
{
    if (r.store().enableVATReceipt) {
        // The price before adjustments is treated as including the VAT, which is taken out here so
        // that the two rows add up to it: 120 with 20 VAT prints 100 and 20.
        r.totalsRow(upper("Sub Total"), beforeAdjustments - vat);
        r.totalsRow(upper("VAT"), vat);
    } else {
        r.totalsRow(upper("Sub Total"), beforeAdjustments);
    }
}

// The "SKU", "IMEI / SN" and "Condition" rows of a line with stock codes; false for a line without them.
bool stockRows(ReceiptBuilder &r, const SalesModelAPI &bundle, const SaleModel &line, const QStringList &serials)
{
    const std::optional<QString> codes =
        receipt::stockCodes(r.store(), line.batchId, serials, line.productBatch, bundle.productBatches);
    // Without codes the line gets none of the three rows, not even its serials or condition. The
    // return receipt also uses the result to decide on the VAT row.
    if (!codes)
        return false;
    r.detailRow(QStringLiteral("SKU"), *codes);
    if (!serials.isEmpty())
        r.detailRow(QStringLiteral("IMEI / SN"), serials.join(QStringLiteral(", ")));
    r.detailRow(QStringLiteral("Condition"), conditionName(line.condition));
    return true;
}

void productDiscountRow(ReceiptBuilder &r, const SaleModel &line)
{
    // Prints the discount as stored, its type and value, without working out an amount.
    if (line.productDiscount)
        r.discountDetailRow(line.productDiscount->type, line.productDiscount->value.toString());
}

QString feeOrDiscountLabel(const FeeOrDiscountModel &entry, const StoreModel &store)
{
    const QString reason = entry.reason.value_or(QString());
    // This check ignores case and comes before the others, so such an entry reads DISCOUNT (OFFER)
    // even when it carries reward points or is typed as a fee.
    if (reason.toUpper() == QLatin1String("OFFER_WISE_DISCOUNT"))
        return QStringLiteral("DISCOUNT (OFFER)");
    QString qualifier;
    // The first match wins: points come before the reason, and the reason before the kind of
    // amount. A 10 percent discount with the reason PRODUCT_WISE_DISCOUNT therefore prints
    // DISCOUNT (PRODUCT), without its percentage.
    if (entry.rewardDiscount)
        qualifier = entry.rewardPoints.toString() + QStringLiteral(" Points");
    else if (reason == QLatin1String("PRODUCT_WISE_DISCOUNT"))
        qualifier = QStringLiteral("PRODUCT");
    else if (reason == QLatin1String("0FFER_WISE_DISCOUNT"))
        qualifier = QStringLiteral("OFFER");
    else if (entry.amountType == DiscountFeeAmountType::percentage)
        qualifier = moneyText(entry.amount, store.decimal) + QStringLiteral(" %");
    else
        qualifier = QStringLiteral("FIXED");
    const QString kind =
        entry.discountType == DiscountFeeType::fee ? QStringLiteral("FEE") : QStringLiteral("DISCOUNT");
    return kind + QStringLiteral(" (") + qualifier + QLatin1Char(')');
}

double adjustmentAmount(const FeeOrDiscountModel &entry, double base)
{
    // The result does not depend on fee or discount; the callers put the sign in front. Anything
    // not fixed is read as a percentage of the base: 10 on a base of 250 gives 25. It is left
    // unrounded, and the callers format it with the store's decimals.
    return entry.amountType == DiscountFeeAmountType::fixed ? entry.amount : base * entry.amount / 100;
}

bool hasEntries(const std::optional<JsonValue> &map)
{
    // An absent map, a value that is not an object and an empty object all count as no entries,
    // which sends the return receipt down its plain layout.
    return map && map->get().is_object() && !map->get().empty();
}

bool hasFigure(const JsonValue &map, const char *key)
{
    // The order matters: the key is looked up only in an object, and its value only once the key
    // is known to be there. A null counts as missing, so the caller falls back to another figure
    // instead of reading it as a number.
    return map.get().is_object() && map.get().contains(key) && !map.get().at(key).is_null();
}

// Up to the item table, the same on both buyback fee receipts.
void buyBackFeeHead(ReceiptBuilder &r, const SalesModelAPI &bundle, bool singleItem, const StaffModel &staff,
                    const TerminalModel &terminal)
{
    const CustomerModel &customer = bundleCustomer(bundle);
    const InvoiceModel &invoice = bundle.invoice;
    // An item without an expiry stops the whole receipt. The throw can come after rows were added;
    // they are then dropped with the caller's local builder.
    const auto expiry = [](const PurchaseModel &line) {
        if (!line.buyBackExpireOn)
            throw PrintError(QStringLiteral("The item '%1' has no buyback expiry").arg(line.name));
        return receipt::dateValue(*line.buyBackExpireOn);
    };
    r.storeHeader();
    r.title(QStringLiteral("BuyBack Fee"), invoice.transaction);
    r.labelRow(QStringLiteral("BuyBack Receipt"), QString::number(invoice.number));
    r.labelRow(QStringLiteral("POS"), terminal.name);
    r.labelRow(QStringLiteral("Staff"), staff.firstName);
    r.labelRow(QStringLiteral("BuyBack Date"), receipt::dateValue(invoice.createdOn));
    r.labelRow(QStringLiteral("BuyBack Time"), receipt::timeValue(invoice.createdOn));
    // With singleItem the expiry stands once among the labels and is the first item's, though the
    // table below still lists all purchases. The empty check must come first, since first() may
    // not be called on an empty list.
    if (singleItem) {
        if (bundle.purchases.isEmpty())
            throw PrintError(QStringLiteral("The buyback has no pledged items"));
        r.labelRow(QStringLiteral("BuyBack Expire"), expiry(bundle.purchases.first()));
    }
    r.rule();
    r.labelRow(QStringLiteral("Customer"), personName(customer.name, customer.firstName, customer.lastName));
    r.labelRow(QStringLiteral("Customer Phone"), customer.phone);
    r.rule();

    r.itemHeader(ItemColumns::buyback);
    int number = 0;
    for (const PurchaseModel &line : bundle.purchases) {
        // The price column shows the item's cost price, while quantity and serials are taken from
        // the buyback fields. The number is raised before use, so the first row is 1.
        r.itemRow(ItemColumns::buyback, ++number, line.name, line.costPrice, line.buyBackQuantitySold);
        if (!line.buyBackSerialNumberSold.isEmpty())
            r.detailRow(QStringLiteral("IMEI / SN"), line.buyBackSerialNumberSold.join(QStringLiteral(", ")));
        r.detailRow(QStringLiteral("Condition"), conditionName(line.condition));
        // Here each item needs an expiry of its own, and a missing one stops the receipt; with
        // singleItem only the first item needs one.
        if (!singleItem)
            r.detailRow(QStringLiteral("Expire On"), expiry(line));
    }
    r.rule();
}

void buyBackFeeFooter(ReceiptBuilder &r, const SalesModelAPI &bundle)
{
    r.numberBarcode(bundle.invoice.number);
    r.keepLine(bundle.job.has_value());
}

} // namespace

std::optional<qint64> buyBackCollectDate(qint64 createdOn, double buyBackDuration, double extensionDuration,
                                         qint64 nowMs)
{
    // In floating point: time stamps and terms from the backend may be anything, and an overflow or a conversion
    // out of range would be undefined.
    const double elapsedDays = (double(nowMs) - double(createdOn)) / kDayMs;
    // Take a term of 30 days and extension periods of 7. At exactly 30 days elapsed the term still
    // stands; at 40 the 10 days over make ceil(10 / 7) = 2 periods, so days becomes 44. A period
    // counts in full as soon as it is entered.
    double days = buyBackDuration;
    // Without extension periods the number of periods run into is undefined: the pledge ends with its term.
    if (elapsedDays > buyBackDuration && extensionDuration > 0)
        days += extensionDuration * std::ceil((elapsedDays - buyBackDuration) / extensionDuration);
    const double end = double(createdOn) + std::trunc(days) * kDayMs;
    // The limits are written as a negated <= because any comparison with NaN is false, so NaN is
    // refused together with figures that are too large.
    if (!std::isfinite(days) || !(std::abs(end) <= kLatestMs) || !(std::abs(double(createdOn)) <= kLatestMs))
        return std::nullopt;
    // With both ends within 8.64e15 of 1970, days is at most 200 million either way, so the
    // conversion and the integer product (about 1.7e16) fit a qint64. Part days are cut off: 44.5
    // ends after 44.
    return createdOn + qint64(std::trunc(days)) * kDayMs;
}

QByteArray buildSalesInvoice(const SalesModelAPI &bundle, const StoreModel &store, const TerminalModel &terminal,
                             PrintOccasion occasion, SalesInvoiceFlags flags)
{
    const InvoiceModel &invoice = bundle.invoice;
    // The POS and staff printed come from the bundle, whereas the terminal parameter sets up the
    // builder and receives the print, so the two may be different tills.
    const QString posName = bundleTerminal(bundle).name;
    const QString staffName = bundleStaff(bundle).firstName;
    // Checked up front because the settle rows dereference updatedOn further down, which is
    // undefined on an empty optional.
    if (flags.settleBill && !invoice.updatedOn)
        throw PrintError(QStringLiteral("The invoice has no settle date"));
    // A balance still open makes this a reserve, in title and terms alike, except that a saleback
    // keeps its own title and a job its own terms.
    const bool reserve = positive(invoice.totalBalance, store);

    ReceiptBuilder r(store, terminal);
    r.storeHeader();
    const QString title = flags.buyBack ? QStringLiteral("SALEBACK")
                          : reserve     ? QStringLiteral("SALES RESERVE")
                                        : QStringLiteral("SALES RECEIPT");
    r.title(title, invoice.transaction);
    r.labelRow(flags.buyBack ? QStringLiteral("Saleback No.") : QStringLiteral("Invoice No."),
               QString::number(invoice.number));
    r.labelRow(QStringLiteral("POS"), posName);
    r.labelRow(QStringLiteral("Staff"), staffName);
    r.labelRow(QStringLiteral("Date"), receipt::dateValue(invoice.createdOn));
    r.labelRow(QStringLiteral("Time"), receipt::timeValue(invoice.createdOn));
    if (flags.settleBill) {
        r.labelRow(QStringLiteral("Settle Date"), receipt::dateValue(*invoice.updatedOn));
        r.labelRow(QStringLiteral("Settle Time"), receipt::timeValue(*invoice.updatedOn));
    }
    r.referenceAndNotes(invoice.reference, invoice.notes);
    r.customerBlock(bundle.customer);

    r.itemHeader(ItemColumns::sales);
    int number = 0;
    for (const SaleModel &line : bundle.sales) {
        r.itemRow(ItemColumns::sales, ++number, line.name, line.price, line.quantitySold);
        stockRows(r, bundle, line, line.serialNumberSold);
        productDiscountRow(r, line);
        if (store.enableVATReceipt)
            r.vatDetailRow(line.price, line.quantitySold, line.vat);
        r.offerRows(line.metadata, line.quantitySold);
    }
    r.rule();

    subtotalRows(r, invoice.totalPriceBeforeAdjustments, invoice.totalVat);
    // Each percentage is taken of the price before adjustments, not of a running total: 10 % and 5
    // % on 200 give 20 and 10. The rows only show the effect; the Total below is the invoice's own
    // figure and is not summed up here.
    for (const FeeOrDiscountModel &entry : invoice.feeOrDiscount) {
        const double amount = adjustmentAmount(entry, invoice.totalPriceBeforeAdjustments);
        const QString sign =
            entry.discountType == DiscountFeeType::discount ? QStringLiteral("-") : QStringLiteral("+");
        r.adjustmentRow(feeOrDiscountLabel(entry, store), r.currency() + sign + moneyText(amount, store.decimal));
    }
    // A negative balance is change handed back: nothing is left open, and the change has a row of its own, so that
    // the balance row never prints below zero.
    const bool changeGiven = positive(-invoice.totalBalance, store);
    r.totalsRow(upper("Total"), invoice.totalPrice);
    r.rule();
    r.totalsRow(upper("Amount Received"), invoice.totalPaid);
    // A total of 95 paid with 100 has a balance of -5 and prints Balance 0 and Change 5; with 60
    // paid it prints Balance 35 and no change row.
    r.totalsRow(upper("Balance"), std::max(0.0, invoice.totalBalance));
    if (changeGiven)
        r.totalsRow(upper("Change"), -invoice.totalBalance);
    r.rule();
    r.paymentsAndNumber(invoice.paymentMethods, true, invoice.number, bundle.job.has_value());
    // The job is asked first, so a repair job with an open balance prints the service terms even
    // under a SALES RESERVE title.
    r.boldLeft(bundle.job ? store.serviceTermsAndCondtions
               : reserve  ? store.salesReserveTermsAndConditions
                          : store.salesTermsAndConditions);
    r.qrAndThanks();
    return r.close(occasion);
}

QCoro::Task<void> printSalesInvoice(SalesModelAPI bundle, StoreModel store, TerminalModel terminal,
                                    PrintOccasion occasion, SalesInvoiceFlags flags)
{
    // A throw here ends the coroutine before sendReceipt is reached. The parameters are taken by
    // value so that they live in the coroutine's frame across the suspension, where references
    // could be left dangling.
    QByteArray document = buildSalesInvoice(bundle, store, terminal, occasion, flags);
    co_await receipt::sendReceipt(std::move(document), std::move(terminal));
}

QByteArray buildSalesReturnInvoice(const SalesModelAPI &bundle, const StoreModel &store, const TerminalModel &terminal,
                                   PrintOccasion occasion)
{
    // The return is dereferenced right below, so its absence has to be refused first.
    if (!bundle.invoiceReturn)
        throw PrintError(QStringLiteral("The document has no return"));
    const InvoiceReturnModel &ret = *bundle.invoiceReturn;
    const InvoiceModel &invoice = bundle.invoice;
    const QString posName = bundleTerminal(bundle).name;
    const QString staffName = bundleStaff(bundle).firstName;

    ReceiptBuilder r(store, terminal);
    r.storeHeader();
    r.title(QStringLiteral("RETURN RECEIPT"));
    r.labelRow(QStringLiteral("Sales Receipt"), QString::number(invoice.number));
    r.labelRow(QStringLiteral("Return Receipt"), QString::number(ret.returnNumber));
    r.labelRow(QStringLiteral("POS"), posName);
    r.labelRow(QStringLiteral("Staff"), staffName);
    r.labelRow(QStringLiteral("Date"), receipt::dateValue(invoice.createdOn));
    r.labelRow(QStringLiteral("Time"), receipt::timeValue(invoice.createdOn));
    r.labelRow(QStringLiteral("Return Date"), receipt::dateValue(ret.createdOn));
    r.labelRow(QStringLiteral("Return Time"), receipt::timeValue(ret.createdOn));
    r.referenceAndNotes(ret.reference, ret.notes);
    r.customerBlock(bundle.customer);

    r.itemHeader(ItemColumns::sales);
    r.boldCentre(QStringLiteral("RETURN"));
    r.rule();
    int number = 0;
    for (const SaleModel &line : bundle.salesReturn) {
        r.itemRow(ItemColumns::sales, ++number, line.name, line.price, line.quantityReturned);
        // stockRows must stay on the left of the &&: it prints as well as answers, and behind the
        // VAT flag its rows would vanish in stores without VAT receipts. Unlike on a sale, a line
        // without stock codes gets no VAT row.
        if (stockRows(r, bundle, line, line.serialNumberReturned) && store.enableVATReceipt)
            r.vatDetailRow(line.price, line.quantityReturned, line.vat);
    }
    r.rule();

    // The metadata decides the layout. Without entries the receipt shows subtotal, adjustments and
    // total; with them it sets returns against exchanges and shows the net, and the return's fees
    // and discounts get no rows.
    if (!hasEntries(ret.metaData)) {
        subtotalRows(r, ret.totalPriceBeforeAdjustments, ret.totalVat);
        for (const FeeOrDiscountModel &entry : ret.feeOrDiscount) {
            const double amount = adjustmentAmount(entry, invoice.totalPriceBeforeAdjustments);
            const bool percentage = entry.amountType == DiscountFeeAmountType::percentage;
            const QString label =
                (entry.returned ? QStringLiteral("REVERSE ") : QString()) +
                (entry.discountType == DiscountFeeType::fee ? QStringLiteral("FEE") : QStringLiteral("DISCOUNT")) +
                QStringLiteral(" (") +
                (percentage ? moneyText(entry.amount, store.decimal) + QStringLiteral(" %") : r.currency()) +
                QLatin1Char(')');
            // A discount marked as returned reads REVERSE DISCOUNT and gets a plus; one not so
            // marked keeps its minus.
            const bool minus = entry.discountType == DiscountFeeType::discount && !entry.returned;
            r.adjustmentRow(label, r.currency() + (minus ? QStringLiteral("-") : QStringLiteral("+")) +
                                       moneyText(amount, store.decimal));
        }
        r.totalsRow(upper("Total"), ret.totalPrice);
        r.rule();
        r.totalsRow(upper("returned amount"), ret.totalPrice);
    } else {
        const JsonValue &figures = *ret.metaData;
        const double totalReturns = receipt::jsonNumber(figures, "totalReturns");
        // A missing or null before-tax figure falls back to the total, so the VAT row, worked out
        // as the difference, shows 0 instead of the whole total. With 120 returned and 100 before
        // tax it shows 20.
        const double totalReturnBeforeTax = hasFigure(figures, "totalReturnBeforeTax")
                                                ? receipt::jsonNumber(figures, "totalReturnBeforeTax")
                                                : totalReturns;
        const double totalExchanges = receipt::jsonNumber(figures, "totalExchanges");
        const double totalExchangeBeforeTax = hasFigure(figures, "totalExchangeBeforeTax")
                                                  ? receipt::jsonNumber(figures, "totalExchangeBeforeTax")
                                                  : totalExchanges;
        double net = 0;
        if (hasFigure(figures, "netSettlement")) {
            // An even exchange settles at 0: that is what was paid, not the return's total.
            net = receipt::jsonNumber(figures, "netSettlement");
        } else {
            // Returns of 80 against exchanges of 100 give -20. Only a difference that rounds to 0
            // gives way to the return's total price.
            net = totalReturns - totalExchanges;
            if (roundMoney(net, store.decimal) == 0)
                net = ret.totalPrice;
        }

        const bool anyExchange = std::any_of(bundle.sales.begin(), bundle.sales.end(),
                                             [](const SaleModel &line) { return line.exchangeItem; });
        if (anyExchange) {
            r.boldCentre(QStringLiteral("EXCHANGE"));
            r.rule();
            for (const SaleModel &line : bundle.sales) {
                // Ordinary sale lines and exchanges belonging to another return are passed over.
                // The numbering runs on from the returned items, so after two of them the first
                // exchange line is 3.
                if (!line.exchangeItem || line.invoiceReturn != ret.id)
                    continue;
                r.itemRow(ItemColumns::sales, ++number, line.name, line.price, line.quantitySold);
                stockRows(r, bundle, line, line.serialNumberSold);
                productDiscountRow(r, line);
                if (store.enableVATReceipt)
                    r.vatDetailRow(line.price, line.quantitySold, line.vat);
            }
            r.rule();
        }
        if (store.enableVATReceipt) {
            r.totalsRow(upper("Return Subtotal"), totalReturnBeforeTax);
            r.totalsRow(upper("Return VAT"), totalReturns - totalReturnBeforeTax);
            r.totalsRow(upper("Exchange Subtotal"), totalExchangeBeforeTax);
            r.totalsRow(upper("Exchange VAT"), totalExchanges - totalExchangeBeforeTax);
            r.totalsRow(upper("Return Total"), totalReturns);
            r.totalsRow(upper("Exchange Total"), totalExchanges);
        } else {
            r.totalsRow(upper("Total Return"), totalReturns);
            r.totalsRow(upper("Total Exchange"), totalExchanges);
        }
        // The word carries the direction, so the figures beside it are printed without a sign: -20
        // becomes COLLECTED 20. Rounding first keeps -0.004 at 2 decimals from reading COLLECTED;
        // a net of zero reads REFUNDED.
        const QString word =
            roundMoney(net, store.decimal) < 0 ? QStringLiteral("COLLECTED") : QStringLiteral("REFUNDED");
        r.totalsRow(word + QStringLiteral(" TOTAL"), std::abs(net));
        r.rule();
        r.totalsRow(word + QStringLiteral(" AMOUNT"), std::abs(net));
        if (positive(std::abs(ret.totalPaid), store))
            r.totalsRow(upper("Paid"), std::abs(ret.totalPaid));
        // The size decides whether there is a row and the sign picks its label: 5 prints as
        // Balance 5, -5 as Change 5.
        if (positive(std::abs(ret.totalBalance), store))
            r.totalsRow(ret.totalBalance >= 0 ? upper("Balance") : upper("Change"), std::abs(ret.totalBalance));
    }
    r.rule();
    r.paymentsAndNumber(ret.paymentMethods, true, ret.returnNumber, bundle.job.has_value(), true);
    r.boldLeft(bundle.job ? store.serviceTermsAndCondtions : store.salesTermsAndConditions);
    r.qrAndThanks();
    return r.close(occasion);
}

QCoro::Task<void> printSalesReturnInvoice(SalesModelAPI bundle, StoreModel store, TerminalModel terminal,
                                          PrintOccasion occasion)
{
    QByteArray document = buildSalesReturnInvoice(bundle, store, terminal, occasion);
    co_await receipt::sendReceipt(std::move(document), std::move(terminal));
}

QByteArray buildSaleBackExtensionCommissionInvoice(const SalesModelAPI &bundle, bool singleItem,
                                                   const StaffModel &staff, const StoreModel &store,
                                                   const TerminalModel &terminal, PrintOccasion occasion)
{
    ReceiptBuilder r(store, terminal);
    buyBackFeeHead(r, bundle, singleItem, staff, terminal);
    r.totalsRow(QStringLiteral("Received"), bundle.totalPaid);
    r.totalsRow(QStringLiteral("Balance"), bundle.totalBalance);
    r.rule();
    if (bundle.paymentMethods)
        r.paymentRows(*bundle.paymentMethods, false);
    r.rule();
    buyBackFeeFooter(r, bundle);

    const InvoiceModel &invoice = bundle.invoice;
    // The collect date goes to the log only, so the clock read here has no effect on the printed
    // document. A missing duration counts as 0; with both missing the date is the creation itself.
    const std::optional<qint64> collect = buyBackCollectDate(invoice.createdOn, invoice.buyBackDuration.value_or(0),
                                                             invoice.extensionDuration.value_or(0), Clock::nowMs());
    if (collect)
        posDebug(lcSalesReceipt).noquote() << "BuyBack Collect Date :" << receipt::dateValue(*collect);
    return r.close(occasion);
}

QCoro::Task<void> printSaleBackExtensionCommissionInvoice(SalesModelAPI bundle, bool singleItem, StaffModel staff,
                                                          StoreModel store, TerminalModel terminal,
                                                          PrintOccasion occasion)
{
    QByteArray document = buildSaleBackExtensionCommissionInvoice(bundle, singleItem, staff, store, terminal, occasion);
    co_await receipt::sendReceipt(std::move(document), std::move(terminal));
}

QByteArray buildBuyBackAdvanceCollectInvoice(const SalesModelAPI &bundle, bool singleItem, const StaffModel &staff,
                                             const StoreModel &store, const TerminalModel &terminal,
                                             PrintOccasion occasion)
{
    // Refused before any row is laid out, since the amount is dereferenced below.
    if (!bundle.invoice.buyBackCommissionPaidTillNow)
        throw PrintError(QStringLiteral("The buyback has no advance paid"));
    ReceiptBuilder r(store, terminal);
    buyBackFeeHead(r, bundle, singleItem, staff, terminal);
    r.totalsRow(QStringLiteral("Advance Paid (So Far)"), *bundle.invoice.buyBackCommissionPaidTillNow,
                TotalsWidths::wide);
    r.rule();
    buyBackFeeFooter(r, bundle);
    return r.close(occasion);
}

QCoro::Task<void> printBuyBackAdvanceCollectInvoice(SalesModelAPI bundle, bool singleItem, StaffModel staff,
                                                    StoreModel store, TerminalModel terminal, PrintOccasion occasion)
{
    // The build prints the terminal's name in the POS row, so the terminal may be moved away only
    // in the statement after it.
    QByteArray document = buildBuyBackAdvanceCollectInvoice(bundle, singleItem, staff, store, terminal, occasion);
    co_await receipt::sendReceipt(std::move(document), std::move(terminal));
}

} // namespace pos
