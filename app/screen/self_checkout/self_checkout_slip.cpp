/*
 * Turns a cart into the ESC/POS bytes of a paper slip, from the store heading down to the cut. The
 * builder appends to one byte array, so the order of its statements is the order on paper. Every
 * table row shares out twelve units of width, and the money columns are sized first by measuring
 * the same texts that the rows print later. The sums come from the cart code through one helper
 * rather than from adding up the printed lines. Nothing is kept between calls.
 */
#include "screen/self_checkout/self_checkout_slip.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_controllers/guest_sales_cart_bloc_controller.h"
#include "model/cart.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "model/whole_number.h"
#include "print/escpos.h"
#include "util/money.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace pos {

namespace {

using escpos::Align;
using escpos::Column;
using escpos::style;

QString amount(double value, const StoreModel &store)
{
    return store.currencySymbol + moneyText(value, moneyDecimals(store.decimal));
}

// A batch's own price wins over the product's. A line with neither counts as 0, so it still
// prints, with a zero value.
double unitPrice(const CartItemModel &line)
{
    if (line.productBatch)
        return line.productBatch->price;
    if (line.product)
        return line.product->price;
    return 0;
}

// The order is the reverse of the price lookup: the product's name comes first, and the batch's
// name is used only when the product is absent or has an empty name.
QString itemName(const CartItemModel &line)
{
    if (line.product && !line.product->name.isEmpty())
        return line.product->name.trimmed();
    if (line.productBatch)
        return line.productBatch->name.trimmed();
    return {};
}

// How many characters a column of `units` twelfths holds on the paper, as the generator lays rows out: its share of
// the printable dots less the 5-dot gap, in characters of normal size.
int charactersInUnits(PaperSize paper, int units)
{
    // The cast drops a partly fitting character, so the result never promises too much. On a paper
    // of 576 dots and 48 characters a character is 12 dots wide, and 2 units hold (96 - 5) / 12 =
    // 7.58, hence 7 characters.
    const double dots = paperWidthDots(paper);
    const double charWidth = dots / paperCharactersPerLine(paper);
    return int((units * dots / 12.0 - 5) / charWidth);
}

// The fewest twelfths, from `least` up to `most`, that hold every text on one line (as the printer gets its bytes).
int unitsHolding(PaperSize paper, const QStringList &texts, const std::optional<QString> &codeTable, int least,
                 int most)
{
    qsizetype longest = 0;
    for (const QString &text : texts) {
        // Starts as the plain length and keeps that value when encoding throws, because the
        // assignment below is then never reached.
        qsizetype size = text.size();
        try {
            size = escpos::encodeText(text, codeTable).size();
        } catch (const std::exception &) {
            // A character the table lacks is refused when the row is built; measure the text as it stands.
        }
        longest = std::max(longest, size);
    }
    // Stops at `most` even if the longest text still does not fit, so the caller's other columns
    // keep their room. With the 576-dot paper above and a longest text of 9 characters, 2 units
    // hold 7 and 3 units hold 11, so 3 is returned.
    int units = least;
    while (units < most && charactersInUnits(paper, units) < longest)
        ++units;
    return units;
}

} // namespace

SlipTotals selfCheckoutTotals(const CartModel &cart)
{
    SlipTotals totals;
    totals.subtotal = CartBloc::getCartSubTotal(cart, CartType::guest_sales);
    totals.discounts = GuestSalesCartBlocController::getCartTotalDiscount(cart);
    totals.fees = GuestSalesCartBlocController::getCartTotalFee(cart);
    return totals;
}

QString slipQuantity(double quantity, int decimals)
{
    // Infinity equals its own floor, so the finite check is what keeps it away from the
    // whole-number conversion. A quantity of 3.0 gives "3", while 1.5 with two decimals gives
    // "1.50"; a negative decimals setting counts as none.
    if (std::isfinite(quantity) && quantity == std::floor(quantity))
        return QString::number(wholeOf(quantity));
    return QString::number(quantity, 'f', std::max(0, decimals));
}

QByteArray buildSelfCheckoutSlip(const CartModel &cart, const StoreModel &store, const TerminalModel &terminal,
                                 const StaffModel &staff, const QDateTime &now)
{
    escpos::Generator g(getPaperSize(terminal.receiptPaperSize),
                        escpos::CapabilityProfile::load(terminal.receiptPrinterEscProfile));
    const escpos::Styles centred = style(false, Align::center);
    const escpos::Styles bold = style(true);
    const escpos::Styles boldRight = style(true, Align::right);

    QByteArray bytes;
    // The reset has to precede the code table, since initialising a printer also drops the
    // settings chosen before it.
    bytes += g.reset();
    bytes += g.setGlobalCodeTable(terminal.receiptPrinterEscCodePage);
    bytes += g.text(store.name, style(true, Align::center, 2));
    // Store details that are empty or only blanks leave no line at all, not even their prefix.
    const auto optionalLine = [&](const QString &prefix, const QString &value) {
        if (!value.trimmed().isEmpty())
            bytes += g.text(prefix + value, centred);
    };
    optionalLine(QString(), store.address);
    optionalLine(QStringLiteral("Phone: "), store.phone);
    optionalLine(QStringLiteral("Email: "), store.email);
    optionalLine(QStringLiteral("VAT: "), store.trn);
    bytes += g.hr();
    bytes += g.text(QStringLiteral("SELF CHECKOUT SLIP"), style(true, Align::center, 2));
    bytes += g.hr();
    // The units 5 + 1 + 6 fill the row's twelve.
    const auto detail = [&](const QString &label, const QString &value) {
        bytes += g.row({Column(label, 5, bold), Column(QStringLiteral(":"), 1), Column(value, 6)});
    };
    detail(QStringLiteral("Staff"), staff.firstName);
    detail(QStringLiteral("POS"), terminal.name);
    detail(QStringLiteral("Date"), now.toString(QStringLiteral("dd/MM/yyyy")));
    detail(QStringLiteral("Time"), now.toString(QStringLiteral("HH:mm")));
    bytes += g.hr();
    // Amounts are never broken over two lines: the Value column (2 twelfths where they fit) and the totals' amount
    // column (4) widen, taking from the item name, until the longest amount fits the paper.
    const PaperSize paper = getPaperSize(terminal.receiptPaperSize);
    const std::optional<QString> codeTable = terminal.receiptPrinterEscCodePage;
    // The heading is measured along with the amounts, so the column cannot be sized for short
    // prices and then break its own title.
    QStringList values{QStringLiteral("Value")};
    // This must stay the same expression as in the row loop below; otherwise the width is measured
    // for texts other than those printed.
    for (const auto &[key, line] : cart.items)
        values.append(amount(unitPrice(line) * line.quantity.toDouble(), store));
    const int valueUnits = unitsHolding(paper, values, codeTable, 2, 5);
    // The number and quantity columns take 1 + 2 units, leaving 9 for name and value. A value
    // column of 2 leaves the name 7, and the widest, 5, leaves it 4.
    const int itemUnits = 9 - valueUnits;
    bytes += g.row({Column(QStringLiteral("#"), 1, bold), Column(QStringLiteral("Item"), itemUnits, bold),
                    Column(QStringLiteral("Qty"), 2, bold), Column(QStringLiteral("Value"), valueUnits, boldRight)});
    bytes += g.hr();
    int number = 0;
    // The number is raised before use, so lines count from 1 in the cart's own iteration order;
    // the map key is not printed.
    for (const auto &[key, line] : cart.items) {
        const double quantity = line.quantity.toDouble();
        bytes += g.row({Column(QString::number(++number), 1), Column(itemName(line), itemUnits),
                        Column(slipQuantity(quantity, store.decimal), 2, centred),
                        Column(amount(unitPrice(line) * quantity, store), valueUnits, style(false, Align::right))});
    }
    bytes += g.hr();
    const SlipTotals totals = selfCheckoutTotals(cart);
    // One width serves all the sum rows, which keeps their amounts aligned. The discount is
    // measured with its minus sign because it is printed that way.
    const int sumUnits =
        unitsHolding(paper,
                     {amount(totals.subtotal, store), QStringLiteral("-") + amount(totals.discounts, store),
                      amount(totals.fees, store), amount(totals.total(), store)},
                     codeTable, 4, 7);
    const auto sum = [&](const QString &label, const QString &value) {
        bytes += g.row({Column(label, 12 - sumUnits, bold), Column(value, sumUnits, boldRight)});
    };
    sum(QStringLiteral("Subtotal"), amount(totals.subtotal, store));
    // Only a discount or fee above zero gets a row, so a cart with neither shows just Subtotal and
    // Total.
    if (totals.discounts > 0)
        sum(QStringLiteral("Discounts"), QStringLiteral("-") + amount(totals.discounts, store));
    if (totals.fees > 0)
        sum(QStringLiteral("Fees"), amount(totals.fees, store));
    sum(QStringLiteral("Total"), amount(totals.total(), store));
    bytes += g.hr();
    bytes +=
        g.text(QStringLiteral("Please present this slip at the nearest terminal to complete your purchase."), centred);
    bytes += g.emptyLines(1);
    bytes += g.text(store.thanksNote, style(true, Align::center));
    bytes += g.cut();
    return bytes;
}

} // namespace pos
