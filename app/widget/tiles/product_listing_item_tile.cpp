/*
 * Fills a TileCard with a row for one product: picture, text column and cart button. The
 * constructor builds it all once from its own copy of the product. The text and the colour of the
 * stock line both switch on the result of stockOf, so they cannot disagree.
 */
#include "widget/tiles/product_listing_item_tile.h"

#include "platform/platform_helpers.h"
#include "util/string_extensions.h"
#include "widget/tiles/elided_label.h"
#include "widget/tiles/tile_colors.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pos {

// `onTap` is copied into the base rather than moved, because the cart button at the end needs it
// too. `product` is moved from, so the body reads m_product.
ProductListingItemTile::ProductListingItemTile(ProductModel product, std::function<void()> onTap, QWidget *parent)
    : TileCard(onTap, parent)
    , m_product(std::move(product))
{
    setObjectName(QStringLiteral("productListingItemTile"));
    auto *row = new QHBoxLayout(content());
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);

    auto *image = new TileImage(m_product.image, TileImageFit::cover, TileImageFailure::placeholder, content());
    image->setObjectName(QStringLiteral("productImage"));
    row->addWidget(image, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addStretch(1);
    auto *name = new ElidedLabel(m_product.name, 2, content());
    name->setObjectName(QStringLiteral("productName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    column->addWidget(name);
    // Without a barcode the line is left out, and the stretches at both ends of the column keep
    // the remaining lines centred.
    if (!m_product.barcode.isEmpty()) {
        auto *barcode = new ElidedLabel(m_product.barcode, 1, content());
        barcode->setObjectName(QStringLiteral("productBarcode"));
        column->addWidget(barcode);
    }
    auto *stock = new ElidedLabel(stockText(m_product), 1, content());
    stock->setObjectName(QStringLiteral("productStock"));
    stock->setFont(bold);
    stock->setTextColor(stockColor(m_product));
    column->addWidget(stock);
    column->addStretch(1);
    row->addLayout(column, 1);

    row->addWidget(makeAddToCartButton(onTap, content()), 0, Qt::AlignVCenter);
}

ProductListingItemTile::Stock ProductListingItemTile::stockOf(const ProductModel &product)
{
    // The type is tested first, so a service stays a service whatever its stock says. A type of
    // "Product" with 2.5 left is inStock; with 0 or a negative stock it is outOfStock.
    if (!product.type.toLower().contains(QLatin1String("product")))
        return Stock::service;
    // A stock that is not a number counts as none.
    return product.remainingStock > 0 ? Stock::inStock : Stock::outOfStock;
}

QString ProductListingItemTile::stockText(const ProductModel &product)
{
    switch (stockOf(product)) {
    case Stock::inStock:
        return QStringLiteral("In stock ") + toCleanString(product.remainingStock);
    case Stock::outOfStock:
        return QStringLiteral("Out of stock");
    // Breaks out to the return below the switch, which also gives the function a result on every
    // path.
    case Stock::service:
        break;
    }
    return QStringLiteral("Service");
}

QColor ProductListingItemTile::stockColor(const ProductModel &product)
{
    switch (stockOf(product)) {
    case Stock::inStock:
        return tileColors::green;
    case Stock::outOfStock:
        return tileColors::red;
    case Stock::service:
        break;
    }
    return getPrimaryColor();
}

} // namespace pos
