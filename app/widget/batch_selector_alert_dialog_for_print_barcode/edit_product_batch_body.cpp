/*
 * Checks an edited batch and builds the record to send. checkProductBatchEdit turns the form's
 * texts into figures or stops at the first refusal. Those figures then pass through
 * salePriceRefusal and into editedProductBatch, which trusts them without checking again. The
 * functions share no state and work on their arguments alone.
 */
#include "widget/batch_selector_alert_dialog_for_print_barcode/edit_product_batch_body.h"

#include "util/helper.h"
#include "util/money.h"
#include "util/string_extensions.h"

#include <QLocale>

#include <cmath>

namespace pos {

// The match is on part of the code and ignores case, so "INR" and "inr" both give the GST label.
QString batchTaxLabel(const StoreModel &store)
{
    return store.currencyCode.toLower().contains(QStringLiteral("inr")) ? QStringLiteral("Goods and Services Tax (GST)")
                                                                        : QStringLiteral("Value Added Tax (VAT)");
}

QString plainNumberText(double value)
{
    return shortestDoubleText(value);
}

QString rateText(double rate, const StoreModel &store)
{
    return moneyText(rate, store.decimal);
}

std::variant<QString, EditProductBatchFigures> checkProductBatchEdit(const EditProductBatchForm &form,
                                                                     const ProductModel &product,
                                                                     const ProductBatchModel &batch,
                                                                     const StoreModel &store)
{
    if (form.name.isEmpty())
        return QStringLiteral("Please provide your product name !");
    if (product.categories.isEmpty())
        return QStringLiteral("Please select a category !");
    if (!batch.type || batch.type->isEmpty())
        return QStringLiteral("Please select a product type !");
    EditProductBatchFigures figures;
    // A blank text counts as 0 only where emptyIsZero is set, which is the tax field. A blank
    // price is refused as not a number.
    const auto read = [](const QString &text, bool emptyIsZero) -> std::optional<double> {
        if (emptyIsZero && text.trimmed().isEmpty())
            return 0.0;
        return tryParseDouble(text);
    };
    const std::optional<double> price = read(form.salePriceText, false);
    if (!price)
        return QStringLiteral("Sale Price (After Taxes) is not a number !");
    const std::optional<double> cost = read(form.costPriceText, false);
    if (!cost)
        return QStringLiteral("Cost Price (After Taxes) is not a number !");
    figures.price = *price;
    figures.costPrice = *cost;
    // An untouched tax field is not read at all, so its text cannot cause a refusal and the rate
    // stays unset.
    if (form.taxEdited) {
        const std::optional<double> rate = read(form.taxText, true);
        if (!rate)
            return batchTaxLabel(store) + QStringLiteral(" is not a number !");
        figures.rate = rate;
    }
    return figures;
}

std::optional<QString> salePriceRefusal(const EditProductBatchFigures &figures)
{
    // Written as a negation so that NaN, for which every comparison is false, is refused along
    // with 0 and negatives.
    if (!(figures.price > 0))
        return QStringLiteral("Product price needs to be greater than 0 !");
    return std::nullopt;
}

ProductBatchModel editedProductBatch(const ProductBatchModel &stored, const EditProductBatchForm &form,
                                     const EditProductBatchFigures &figures, const QString &image,
                                     const ProductModel &product, const StoreModel &store,
                                     const std::optional<StaffModel> &staff)
{
    // Starts from a full copy, so a field not assigned below keeps its stored value.
    ProductBatchModel batch = stored;
    batch.categories = product.categories;
    batch.enablePartialQuantity = form.enablePartialQuantity;
    batch.deleted = false;
    batch.blocked = false;
    batch.synced = false;
    batch.name = form.name;
    batch.description = form.description;
    // Without a chosen condition the stored one stays. The expiry date below is different: it is
    // assigned even when the form has none.
    if (form.condition)
        batch.condition = form.condition;
    batch.image = image;
    batch.staff = staff ? staff->id : QString();
    batch.costPrice = figures.costPrice;
    batch.price = figures.price;
    // A rate of 18 gives vat and gst 18, and cgst and sgst 9 each. An edited rate of 0 is still a
    // set value and overwrites all four.
    if (figures.rate) {
        batch.vat = *figures.rate;
        batch.gst = *figures.rate;
        batch.cgst = *figures.rate / 2;
        batch.sgst = *figures.rate / 2;
    }
    batch.store = store.id;
    batch.expireOn = form.expireOn;
    return batch;
}

} // namespace pos
