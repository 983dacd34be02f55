/*
 * Fills the shared return-reason dialog for one sold line and opens it. content() gathers the
 * facts to show, the stream of the return cart and two callbacks, and the base dialog receives all
 * of it at construction, so the subclass adds no behaviour of its own. The callbacks keep copies
 * of the sold line but only a reference to the cart owner, which must outlive the dialog.
 */
#include "screen/sales_return/sales_return_reason_alert_dialog.h"

#include "bloc/cart_bloc.h"
#include "screen/sales_return/sales_return_lines.h"
#include "util/clock.h"
#include "util/string_extensions.h"
#include "widget/returns/imei_or_sn_number_selector_alert_dialog_for_sales_return.h"

namespace pos {

QString returnQuantityText(double quantity, ProductUnitType unitType)
{
    if (unitType == ProductUnitType::unit)
        return toCleanString(quantity);
    // Other units show the number as stored: a whole one with its ".0".
    QString text = QString::number(quantity, 'g', 15);
    // The 'g' format prints 3.0 as "3", which gets its ".0" back here; 2.5 already has a point,
    // and an exponent form such as 1e+20 would be garbled by a suffix.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

SalesReturnReasonDialog::SalesReturnReasonDialog(CartType cartType, bool closeAfterSaving, SaleModel sold,
                                                 StoreModel store, CartBloc &cartBloc, QWidget *parent)
    : ReturnReasonDialog(content(cartType, sold, store, cartBloc), closeAfterSaving, parent)
{
}

ReturnReasonContent SalesReturnReasonDialog::content(CartType cartType, const SaleModel &sold, const StoreModel &store,
                                                     CartBloc &cartBloc)
{
    ReturnReasonContent content;
    content.objectName = QStringLiteral("salesReturnReasonAlertDialog");
    content.facts = {
        {QStringLiteral("productName"), QStringLiteral("Product : ") + sold.name, QStringLiteral("font-weight: 600;")},
        {QStringLiteral("sellPrice"),
         QStringLiteral("Sell Price : ") + CartBloc::getPriceWithCurrencySymbolAndFloatDigit(sold.price, store),
         QString()},
        {QStringLiteral("quantitySold"),
         QStringLiteral("Quantity Sold: ") + returnQuantityText(sold.quantitySold, sold.productUnitType), QString()},
        {QStringLiteral("quantityReturned"),
         QStringLiteral("Quantity Returned : ") + returnQuantityText(sold.quantityReturned, sold.productUnitType),
         QString()},
    };
    content.prompt = QStringLiteral("Please provide the reason of the return  ");
    content.stream = salesReturnCartStream(cartBloc, cartType);
    content.lineId = sold.id.value_or(QString());
    content.serialNumbered = !sold.serialNumberSold.isEmpty();
    // Runs after content() has returned, so the sold line is captured by value rather than through
    // the parameter's reference.
    content.openSelector = [sold, cartType, &cartBloc](const QList<int> &selected, const QString &reason,
                                                       QWidget *parent) -> ReturnSerialSelectorDialog * {
        return new ImeiOrSnNumberSelectorAlertDialogForSalesReturn(sold, selected, reason, cartType, cartBloc, parent);
    };
    // The clock is read when the line is added, not when the dialog opens.
    content.addLine = [sold, cartType, &cartBloc](const QString &reason) {
        cartBloc.addToCart(returnLineFor(sold, reason, Clock::nowMs()), cartType);
    };
    content.size = QSize(480, 460);
    return content;
}

SalesReturnReasonDialog *salesReturnReasonAlertDialog(CartType cartType, QWidget *context, bool closeAfterSaving,
                                                      SaleModel sold, StoreModel store, CartBloc &cartBloc)
{
    // The parent is the whole window, so the dialog does not vanish with a smaller widget, such as
    // a tile, that is rebuilt beneath it.
    auto *dialog = new SalesReturnReasonDialog(cartType, closeAfterSaving, std::move(sold), std::move(store), cartBloc,
                                               context ? context->window() : nullptr);
    dialog->show();
    return dialog;
}

} // namespace pos
