#pragma once

// The application's enumerations. Each value travels by its name (enumName); the qualified form (enumQualified,
// "CartType.sales") is what shows in messages and log lines. Nothing stores or sends a position.

#include "util/enum/enum_traits.h"

namespace pos {

// The eleven cart flows, one live cart each.
POS_ENUM(CartType, guest_sales, guest_sales_return, sales, sales_return, customer_purchase, customer_purchase_return,
         purchase, purchase_return, buyback, saleback, job);

// The kind of document a cart flow posts and that reports and reprints dispatch on.
POS_ENUM(InvoiceType, Sales, Purchase, PurchaseCustomer, PurchaseCustomerReturn, SalesReturn, PurchaseReturn, Service,
         BuyBackPurchase, BuyBackSales, PurchaseReserve);

// Kind of a cart line: sold, returned, or given in exchange in a return.
POS_ENUM(CartItemType, sale, returnItem, exchange);

// Unit in which a line's quantity counts.
POS_ENUM(ProductUnitType, kilogram, unit, pound, litre);

POS_ENUM(DiscountFeeType, fee, discount);
POS_ENUM(DiscountFeeAmountType, fixed, percentage);
POS_ENUM(CustomerAccountType, BASIC, PREMIUM);

// What a scanned code resolved to.
POS_ENUM(ProductScanResultType, SKU, PRODUCT_BATCH, PRODUCT, GLOBAL_INVENTORY);

// State of a buyback pledge; computed, never read from JSON.
POS_ENUM(BuybackStatus, Active, Expired, Extended);

POS_ENUM(PrinterDeviceCommand, esc, zpl);
POS_ENUM(PrinterLabelSize, label_60x30mm, label_80x40mm, label_custom);
POS_ENUM(PrinterLabelDPI, dpi_203, dpi_300, dpi_600);
// Which of the terminal's printers a document goes to; never serialised.
POS_ENUM(PrinterPurpose, Reciept, Label);

// Kind of an entry in a batch's timeline; built by the timeline code.
POS_ENUM(ProductBatchTimelineInvoice, Sale, Sales_Return, Purchase, Purchase_Return, Customer_Purchase, Buyback,
         Saleback, Stock_Transfer, Reconciliation, ProductBatchUpdateLog);

// Axis granularity of the insight charts.
POS_ENUM(DateFrequency, day, week, month, year, onlyYear, custom);

// Cash denominations of the till count.
POS_ENUM(Currency, onePenny, twoPence, fivePence, tenPence, twentyPence, fiftyPence, one, two, five, ten, twenty,
         fifty);

POS_ENUM(TerminalStatus, close, open, setUp, unlink, moveCash);
POS_ENUM(ReserveType, purchase, sales);
POS_ENUM(SaleBackPaymentType, advance, extend, settleCommition, checkout);
POS_ENUM(InputTextType, amountPaying, fee, discount);
POS_ENUM(Screen, Sales, SalesReserve);
POS_ENUM(PasswordNumPadType, staffTillLogin, staffTillUnlock);
POS_ENUM(CustomToastType, success, error);
// Character classes of the camel-case word splitter.
POS_ENUM(CamelCaseType, upper, lower, digit, other);

// The invoice type each cart flow starts its cart with.
InvoiceType invoiceTypeOfCart(CartType type);

// The text a printer setting is stored under ("60x30mm", "203") and the value a stored text reads as: anything
// unknown reads as the first value.
QString printerLabelSizeStored(PrinterLabelSize size);
PrinterLabelSize printerLabelSizeFromStored(const QString &text);
QString printerLabelDpiStored(PrinterLabelDPI dpi);
PrinterLabelDPI printerLabelDpiFromStored(const QString &text);

// A chart reply's frequency text ("hourly", "weekly", "daily", "monthly", "yearly"); none for any other text.
std::optional<DateFrequency> dateFrequencyFromReply(const QString &text);

// Label and value of a cash denomination: "1p" 0.01 ... "50" 50.
QString currencyLabel(Currency denomination);
double currencyValue(Currency denomination);

} // namespace pos
