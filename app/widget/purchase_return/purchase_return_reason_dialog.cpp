/*
 * Builds the reason dialog for one purchased line by filling a ReturnReasonContent that the base
 * dialog is constructed from. content() gathers the fact texts, the prompt, the cart stream and
 * two callbacks: one opens the serial selector, the other adds a single unit to the cart. The
 * callbacks hold copies of the purchase and the cart type but a reference to the cart owner, which
 * must therefore outlive the dialog.
 */
#include "widget/purchase_return/purchase_return_reason_dialog.h"

#include "bloc/cart_bloc.h"
#include "model/whole_number.h"
#include "util/clock.h"
#include "util/string_extensions.h"
#include "widget/returns/purchase_return_lines.h"
#include "widget/returns/return_serial_selector.h"

#include <QLabel>

namespace pos {

QString PurchaseReturnReasonDialog::quantityText(double quantity, ProductUnitType unitType)
{
    // Whole-unit lines count whole units: a stray fraction is cut, never shown.
    if (unitType == ProductUnitType::unit)
        return QString::number(wholeOf(quantity));
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as "0.3", not as
    // 0.30000000000000004.
    QString text = QString::number(quantity, 'g', 15);
    // A whole value gets a decimal part, so 3.0, printed as "3", becomes "3.0", while 2.5 stays as
    // it is. Exponent text such as "1e+20" is left alone, since a suffix would spoil the number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// content() runs before the base is constructed, so it is static and takes all it needs as
// arguments.
PurchaseReturnReasonDialog::PurchaseReturnReasonDialog(const PurchaseReturnFlow &flow, bool closeAfterSaving,
                                                       PurchaseModel purchase, StoreModel store, CartBloc &cartBloc,
                                                       QWidget *parent)
    : ReturnReasonDialog(content(flow, purchase, store, cartBloc), closeAfterSaving, parent)
{
}

ReturnReasonContent PurchaseReturnReasonDialog::content(const PurchaseReturnFlow &flow, const PurchaseModel &purchase,
                                                        const StoreModel &store, CartBloc &cartBloc)
{
    ReturnReasonContent content;
    content.objectName = flow.cartType == CartType::customer_purchase_return
                             ? QStringLiteral("customerPurchaseReturnReasonAlertDialog")
                             : QStringLiteral("purchaseReturnReasonAlertDialog");
    const QString fact = QStringLiteral("fact");
    content.facts = {
        {fact, QStringLiteral("Product : ") + purchase.name, QStringLiteral("font-weight: 600;")},
        {fact,
         QStringLiteral("Sell Price : ") + CartBloc::getPriceWithCurrencySymbolAndFloatDigit(purchase.price, store),
         QString()},
        {fact, QStringLiteral("Quantity Purchased : ") + quantityText(purchase.quantitySold, purchase.productUnitType),
         QString()},
        {fact,
         QStringLiteral("Quantity Returned : ") + quantityText(purchase.quantityReturned, purchase.productUnitType),
         QString()},
    };
    content.prompt = QStringLiteral("Please provide the reason of the return");
    content.reasonIcon = true;
    content.stream = flow.stream(cartBloc);
    // A purchase without an id gives an empty line id, the same fallback purchaseReturnLineFor()
    // uses for the cart line.
    content.lineId = purchase.id.value_or(QString());
    content.serialNumbered = !purchase.serialNumberSold.isEmpty();
    // Copied out so that the callbacks below need not hold on to the flow.
    const CartType cartType = flow.cartType;
    content.openSelector = [purchase, cartType, &cartBloc](const QList<int> &selected, const QString &reason,
                                                           QWidget *parent) {
        return purchaseReturnSerialSelector(cartType, purchase, selected, reason, cartBloc, parent);
    };
    // The cart owner refuses a line it cannot take with its own toast; the dialog closes all the same.
    content.addLine = [purchase, cartType, &cartBloc](const QString &reason) {
        // The clock is read when the line is added, not when the dialog opens, and counts only if
        // the purchase has no creation time.
        cartBloc.addToCart(purchaseReturnLineFor(purchase, reason, Clock::nowMs()), cartType);
    };
    content.size = QSize(480, 440);
    return content;
}

QStringList PurchaseReturnReasonDialog::factTexts() const
{
    QStringList texts;
    // Relies on the object name that content() gives to its facts; the two must stay the same.
    for (const QLabel *label : findChildren<QLabel *>(QStringLiteral("fact")))
        texts.append(label->text());
    return texts;
}

PurchaseReturnReasonDialog *openPurchaseReturnReasonDialog(const PurchaseReturnFlow &flow, QWidget *context,
                                                           bool closeAfterSaving, PurchaseModel purchase,
                                                           StoreModel store, CartBloc &cartBloc)
{
    auto *dialog = new PurchaseReturnReasonDialog(flow, closeAfterSaving, std::move(purchase), std::move(store),
                                                  cartBloc, context ? context->window() : nullptr);
    dialog->show();
    return dialog;
}

} // namespace pos
