#pragma once

// The batch edit screen without widgets: its checks in their order and the batch it sends. The sent batch is the
// stored one with the form's values over it, so every key the form does not show (stock, lost and transfer
// counters, sold items, custom fields, serial lists, the old barcode, creation data) goes back as stored.

#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/staff.h"
#include "model/store.h"

#include <QString>

#include <optional>
#include <variant>

namespace pos {

struct EditProductBatchForm
{
    QString name;
    QString description;
    QString costPriceText;
    QString salePriceText;
    // The VAT field, or the GST field for an "inr" store.
    QString taxText;
    // Untouched, the stored rates go back as they are (not rounded to the text's decimals).
    bool taxEdited = false;
    std::optional<qint64> expireOn;
    // A ProductCondition id, or the stored value.
    std::optional<QString> condition;
    bool enablePartialQuantity = false;
};

struct EditProductBatchFigures
{
    double costPrice = 0;
    double price = 0;
    // Set only when the tax field was edited.
    std::optional<double> rate;
};

// "Value Added Tax (VAT)", or "Goods and Services Tax (GST)" when the store's currency code holds "inr".
QString batchTaxLabel(const StoreModel &store);
// A price as the form first shows it: 12.0, 12.5 (as many digits as it takes).
QString plainNumberText(double value);
// The rate as the form first shows it, with the store's decimals.
QString rateText(double rate, const StoreModel &store);

// The checks before the picture is uploaded, in order: name, categories, type, then each number (an unreadable one
// is named). The first refusal's message, or the numbers read.
std::variant<QString, EditProductBatchFigures> checkProductBatchEdit(const EditProductBatchForm &form,
                                                                     const ProductModel &product,
                                                                     const ProductBatchModel &batch,
                                                                     const StoreModel &store);
// After the upload: a sale price of 0 or less is refused.
std::optional<QString> salePriceRefusal(const EditProductBatchFigures &figures);

// The batch sent: the stored batch with the form's values; an edited rate goes to vat and gst, half of it to cgst
// and sgst.
ProductBatchModel editedProductBatch(const ProductBatchModel &stored, const EditProductBatchForm &form,
                                     const EditProductBatchFigures &figures, const QString &image,
                                     const ProductModel &product, const StoreModel &store,
                                     const std::optional<StaffModel> &staff);

} // namespace pos
