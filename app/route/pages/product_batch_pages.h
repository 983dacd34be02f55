#pragma once

// The pages the product batch module gives to others.

#include "route/pages/page_signatures.h"

class QDialog;

namespace pos {

class ProductBatchModel;

// A dialog about one batch, made over `parent` and not yet shown.
using BatchDialogFactory = std::function<QDialog *(const ProductBatchModel &batch, QWidget *parent)>;

namespace pages {
// The administration home's lost stock (the batch viewer opens it too) of a store.
inline constexpr PageKey<StorePageFactory> lostStockScreen{"product_batch/lostStockScreen"};
// The batch viewer's "Mark as Found": a quantity of a batch without serial numbers, or a choice of its lost serial
// numbers.
inline constexpr PageKey<BatchDialogFactory> markAsFoundQuantityDialog{"product_batch/markAsFoundQuantityDialog"};
inline constexpr PageKey<BatchDialogFactory> markAsFoundSerialsDialog{"product_batch/markAsFoundSerialsDialog"};
inline constexpr PageKeyName productBatchPageKeys[] = {lostStockScreen, markAsFoundQuantityDialog,
                                                       markAsFoundSerialsDialog};
} // namespace pages

} // namespace pos
