#pragma once

// The tile of a product in a product listing: image, name, barcode, stock line and an "Add to cart" button. It
// shows the product it is given and hands taps to its caller (the listings add the product to their cart).

#include "model/product/product_model.h"
#include "widget/tiles/tile_card.h"

#include <QColor>
#include <QString>

#include <functional>

namespace pos {

class ElidedLabel;

class ProductListingItemTile : public TileCard
{
public:
    enum class Stock { inStock, outOfStock, service };

    ProductListingItemTile(ProductModel product, std::function<void()> onTap, QWidget *parent = nullptr);

    const ProductModel &product() const { return m_product; }

    // Stock goods are the products whose type, in lower case, contains "product"; the rest are services.
    static Stock stockOf(const ProductModel &product);
    // "In stock 2.5", "Out of stock" or "Service".
    static QString stockText(const ProductModel &product);
    static QColor stockColor(const ProductModel &product);

private:
    ProductModel m_product;
};

} // namespace pos
