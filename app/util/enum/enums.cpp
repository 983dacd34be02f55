/*
 * Converts enum values to and from the other forms the program needs: a cart flow's invoice type,
 * a printer setting's stored text, a chart reply's frequency, a coin or note's label and amount.
 * The cart and cash lookups index a table by the value's position, so row order must follow the
 * enum's declaration. The printer pairs work on the enumerator's name instead, cutting a prefix on
 * the way out and putting it back on the way in.
 */
#include "util/enum/enums.h"

#include <array>

namespace pos {

namespace {

// By CartType, in its order; the cart engine's flow rows read their invoice type here.
constexpr std::array<InvoiceType, enumCount<CartType>()> kInvoiceTypeOfCart = {
    InvoiceType::Sales,                  // guest_sales
    InvoiceType::SalesReturn,            // guest_sales_return
    InvoiceType::Sales,                  // sales
    InvoiceType::SalesReturn,            // sales_return
    InvoiceType::PurchaseCustomer,       // customer_purchase
    InvoiceType::PurchaseCustomerReturn, // customer_purchase_return
    InvoiceType::Purchase,               // purchase
    InvoiceType::PurchaseReturn,         // purchase_return
    InvoiceType::BuyBackPurchase,        // buyback
    InvoiceType::BuyBackSales,           // saleback
    InvoiceType::Service,                // job
};

} // namespace

InvoiceType invoiceTypeOfCart(CartType type)
{
    // The array's size follows the enum but its rows are filled by hand: a new cart type without a
    // row still compiles and reads a zero-initialised entry.
    return kInvoiceTypeOfCart.at(static_cast<std::size_t>(enumIndex(type)));
}

QString printerLabelSizeStored(PrinterLabelSize size)
{
    // label_80x40mm is stored as "80x40mm". Renaming an enumerator changes this text, and settings
    // stored earlier then read as the fallback.
    return enumName(size).mid(int(std::string_view("label_").size()));
}

PrinterLabelSize printerLabelSizeFromStored(const QString &text)
{
    // An empty text leaves just "label_", which names no size and so takes the fallback.
    return enumFromName<PrinterLabelSize>(QStringLiteral("label_") + text).value_or(PrinterLabelSize::label_60x30mm);
}

QString printerLabelDpiStored(PrinterLabelDPI dpi)
{
    return enumName(dpi).mid(int(std::string_view("dpi_").size()));
}

PrinterLabelDPI printerLabelDpiFromStored(const QString &text)
{
    return enumFromName<PrinterLabelDPI>(QStringLiteral("dpi_") + text).value_or(PrinterLabelDPI::dpi_203);
}

std::optional<DateFrequency> dateFrequencyFromReply(const QString &text)
{
    // Matches are exact and case-sensitive, so "Hourly" gives none; custom is never returned.
    if (text == QLatin1String("hourly"))
        return DateFrequency::day;
    if (text == QLatin1String("weekly"))
        return DateFrequency::week;
    if (text == QLatin1String("daily"))
        return DateFrequency::month;
    if (text == QLatin1String("monthly"))
        return DateFrequency::year;
    if (text == QLatin1String("yearly"))
        return DateFrequency::onlyYear;
    return std::nullopt;
}

namespace {

struct Denomination
{
    const char *label;
    double value;
};

constexpr Denomination kDenominations[] = {
    {"1p", 0.01}, {"2p", 0.02}, {"5p", 0.05}, {"10p", 0.1}, {"20p", 0.2}, {"50p", 0.5},
    {"1", 1},     {"2", 2},     {"5", 5},     {"10", 10},   {"20", 20},   {"50", 50},
};
// Catches a missing or extra row, but not two rows in the wrong order.
static_assert(std::size(kDenominations) == enumCount<Currency>());

} // namespace

QString currencyLabel(Currency denomination)
{
    return QString::fromLatin1(kDenominations[enumIndex(denomination)].label);
}

double currencyValue(Currency denomination)
{
    return kDenominations[enumIndex(denomination)].value;
}

} // namespace pos
