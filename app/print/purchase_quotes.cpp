/*
 * Lays out the quote for a seller as one ESC/POS byte array and hands it to the printer transport.
 * The supplier and customer entry points differ only in the party label, name and phone they give
 * the shared builder, and the buyback one forwards to the customer one. The builder walks the cart
 * once, printing rows and adding up the total as it goes, so the total row has to follow the loop.
 * An exception inside one cart line is logged and costs only the rest of that line; one raised
 * elsewhere in the build leaves the function before anything is sent.
 */
#include "print/purchase_quotes.h"

#include "model/condition_names.h"

#include "print/escpos.h"
#include "print/printer_transport.h"
#include "util/clock.h"
#include "util/money.h"
#include "util/string_extensions.h"

#include <QDateTime>
#include <QLoggingCategory>

#include "model/json.h"
#include "util/logging.h"
#include "util/person_name.h"

namespace pos {

Q_LOGGING_CATEGORY(lcQuote, "pos.print.quote")

namespace {

using escpos::Align;
using escpos::Column;
using escpos::style;
using escpos::Styles;

// The order matters: replacing characters can put spaces side by side or at the ends, which the
// collapse and the trim then remove.
QString quoteItemName(const QString &name)
{
    return replaceMorethan1WhiteSpacesWithWhiteSpace(replaceSpecialCharactersWithWhiteSpace(name)).trimmed();
}

QString jsonText(const Json &value)
{
    // dump() would put a string in quotes and escape it, so a string is taken as it is.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Numbers, booleans, null and nested values print as their JSON text, such as true or [1,2].
    return QString::fromStdString(value.dump());
}

} // namespace

// Works on the text that moneyText returns: "1.000" becomes "1", while "1.500" stays whole, and so
// does "2.0", whose fraction is a single zero. Text without a point comes back unchanged.
QString quoteQuantityText(double quantity, int decimals)
{
    QString text = moneyText(quantity, decimals);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        const QString fraction = text.mid(point + 1);
        if ((fraction == QLatin1String("00") || fraction == QLatin1String("000")))
            text.truncate(point);
    }
    return text;
}

// The column widths of each row built here add up to 12; keep that sum when a column is resized or
// added.
QByteArray buildPurchaseQuote(const CartModel &cart, const StaffModel &staff, const StoreModel &store,
                              const TerminalModel &terminal, const QString &partyLabel, const QString &partyName,
                              const QString &partyPhone)
{
    escpos::Generator g(getPaperSize(terminal.receiptPaperSize),
                        escpos::CapabilityProfile::load(terminal.receiptPrinterEscProfile));
    const Styles big = style(true, Align::center, 2);
    const Styles heading = style(true, Align::center);
    const Styles boldLeft = style(true);
    const Styles boldRight = style(true, Align::right);
    const Styles plain;

    // The reset has to come first, since it would undo a code table chosen before it, and the
    // table has to be set before the first text that relies on it.
    QByteArray out = g.reset();
    out += g.setGlobalCodeTable(terminal.receiptPrinterEscCodePage);
    out += g.text(store.name, big);
    out += g.text(store.address, heading);
    out += g.text(QStringLiteral("Phone : ") + store.phone, heading);
    out += g.text(QStringLiteral("Email : ") + store.email, heading);
    out += g.text(QStringLiteral("VAT : ") + store.trn, heading);
    out += g.hr();
    out += g.text(QStringLiteral("THIS IS JUST A QUOTE"), big);
    out += g.hr();

    const auto info = [&](const QString &label, const QString &value) {
        return g.row({Column{label, 5, boldLeft}, Column{QStringLiteral(" : "), 1, plain}, Column{value, 6, boldLeft}});
    };
    // Read once, so that the date and the time row describe the same instant even when the build
    // runs across midnight.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::nowMs());
    out += info(QStringLiteral("POS"), terminal.name);
    out += info(QStringLiteral("Staff"), staff.firstName);
    out += info(QStringLiteral("Date"), now.toString(QStringLiteral("dd MMMM yyyy")));
    // With AP in the format, hh counts in twelve hours: 14:05 prints as 02:05 PM.
    out += info(QStringLiteral("Time"), now.toString(QStringLiteral("hh:mm AP")));
    out += g.hr();
    out += info(partyLabel, partyName);
    out += info(partyLabel + QStringLiteral(" Phone"), partyPhone);
    out += g.hr();
    out += g.row({Column{QStringLiteral("#"), 1, boldLeft}, Column{QStringLiteral("Item"), 6, boldLeft},
                  Column{QStringLiteral("Rate"), 2, boldRight}, Column{QStringLiteral("Qty"), 1, heading},
                  Column{QStringLiteral("Value"), 2, boldRight}});
    out += g.hr();

    // Adds up unrounded line values and is formatted only at the end: two lines worth 0.375 each
    // make 0.75, whatever their own rows show.
    double total = 0;
    int number = 1;
    const auto detail = [&](const QString &label, const QString &value) {
        return g.row({Column{QStringLiteral(" "), 1, boldLeft}, Column{label, 3, boldLeft},
                      Column{QStringLiteral(" : "), 1, boldLeft}, Column{value, 7, boldLeft}});
    };
    for (const auto &[key, line] : cart.items) {
        // The name, price and condition all come from the batch, so a line without one gets no row
        // and uses up no number.
        if (!line.productBatch)
            continue;
        const ProductBatchModel &batch = *line.productBatch;
        try {
            const double quantity = line.quantity.toDouble();
            const double value = batch.costPrice * quantity;
            out += g.row({Column{QString::number(number), 1, boldLeft}, Column{quoteItemName(batch.name), 6, boldLeft},
                          Column{moneyText(batch.costPrice, store.decimal), 2, boldRight},
                          Column{quoteQuantityText(quantity, store.decimal), 1, heading},
                          Column{moneyText(value, store.decimal), 2, boldRight}});
            // Added only after the row is built, so the total covers the rows on the paper. A line
            // that fails later, on its condition, still counts because its value is already
            // printed.
            total += value;
            if (!line.sn.isEmpty())
                out += detail(QStringLiteral("IMEI / SN"), line.sn.join(QStringLiteral(", ")));
            // Thrown to reach the handler below: the item row and serials already appended stay,
            // while the condition, notes and custom fields of this line are skipped.
            if (!batch.condition)
                throw PrintError(QStringLiteral("The item '%1' has no condition").arg(batch.name));
            out += detail(QStringLiteral("Condition"), conditionName(*batch.condition));
            out += detail(QStringLiteral("Notes"), line.notes);
            const Json &fields = batch.customFields.get();
            // Only a JSON object has keys to print as labels; null, an array or a plain value adds
            // no rows.
            if (fields.is_object()) {
                for (auto it = fields.begin(); it != fields.end(); ++it)
                    out +=
                        g.row({Column{QStringLiteral(" "), 1, boldLeft},
                               Column{QString::fromStdString(it.key()) + QStringLiteral(" : ") + jsonText(it.value()),
                                      11, boldLeft}});
            }
            ++number;
        } catch (const std::exception &error) {
            // The rest of this line is left out; the quote still prints.
            posDebug(lcQuote).noquote() << error.what();
        }
    }

    out += g.hr();
    out += g.row({Column{QStringLiteral("Total"), 5, boldLeft},
                  Column{store.currencySymbol + moneyText(total, store.decimal), 7, boldRight}});
    out += g.hr();
    out += g.text(QStringLiteral("Keep this invoice for your supplies*"), heading);
    out += g.hr();
    out += g.cut();
    return out;
}

// The models are taken by value so that the coroutine owns them while it is suspended in the
// transport; a reference could outlive the caller's object.
QCoro::Task<void> printPurchaseQuote(CartModel cart, StaffModel staff, StoreModel store, SupplierModel supplier,
                                     TerminalModel terminal)
{
    const QByteArray document =
        buildPurchaseQuote(cart, staff, store, terminal, QStringLiteral("Supplier"), supplier.name, supplier.phone);
    co_await printNetworkPrinter(document, terminal, getPaperSize(terminal.receiptPaperSize), PrinterPurpose::Reciept);
}

QCoro::Task<void> printCustomerPurchaseQuote(CartModel cart, CustomerModel customer, StaffModel staff, StoreModel store,
                                             TerminalModel terminal)
{
    const QByteArray document =
        buildPurchaseQuote(cart, staff, store, terminal, QStringLiteral("Customer"),
                           personName(customer.name, customer.firstName, customer.lastName), customer.phone);
    co_await printNetworkPrinter(document, terminal, getPaperSize(terminal.receiptPaperSize), PrinterPurpose::Reciept);
}

QCoro::Task<void> printBuybackPurchaseQuote(CartModel cart, CustomerModel customer, StaffModel staff, StoreModel store,
                                            TerminalModel terminal)
{
    // The inner coroutine takes its parameters by value too, so moving hands the models over
    // without a second copy.
    co_await printCustomerPurchaseQuote(std::move(cart), std::move(customer), std::move(staff), std::move(store),
                                        std::move(terminal));
}

} // namespace pos
