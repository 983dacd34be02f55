#pragma once

// The pages the product module gives to others.

#include "route/pages/page_signatures.h"

namespace pos {

class ProductModel;

// A page about one product of a store (the create-batch page opens the product's dashboard).
using ProductPageFactory = std::function<QWidget *(const ProductModel &product, const StoreModel &store)>;
// The catalogue's create page of a product for a store, pre-filled with a scanned code (empty: none) and a product
// (null: none), for the buying screens.
using AddProductScreenFactory =
    std::function<QWidget *(const StoreModel &store, const QString &barcode, const ProductModel *product)>;

namespace pages {
// The administration home's product list of a store.
inline constexpr PageKey<StorePageFactory> productListScreen{"product/productListScreen"};
// The dashboard of a product without its own buy-in action.
inline constexpr PageKey<ProductPageFactory> productDashboardScreen{"product/productDashboardScreen"};
// The buying screens' "Add to Catalogue" and scans of unknown codes.
inline constexpr PageKey<AddProductScreenFactory> addProductScreen{"product/addProductScreen"};
inline constexpr PageKeyName productPageKeys[] = {productListScreen, productDashboardScreen, addProductScreen};
} // namespace pages

} // namespace pos
