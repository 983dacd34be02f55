/*
 * Fills a TileCard with a row for one invoice line, taken from an optional purchase, an optional
 * sale and an optional cart type. The constructor stores these, then asks imageOf for the picture
 * and quantityLines for the texts, and leaves out whatever comes back empty. The small helpers at
 * the top decide how a quantity is written, which depends on whether the line is sold by unit. The
 * same callback serves the card and its cart button.
 */
#include "widget/tiles/return_product_listing_item_tile.h"

#include "util/string_extensions.h"
#include "widget/tiles/elided_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace pos {

namespace {

// A quantity as a decimal number that always shows a digit after the point: 3.0, 2.5.
QString withDecimal(double value)
{
    // Infinity and NaN have no decimal point, so without this they would get ".0" appended.
    if (!std::isfinite(value))
        return toCleanString(value);
    // The shortest form keeps just the digits needed to read back the same value, so 2.5 stays
    // "2.5" and 3.0 becomes "3", which then gets its ".0". The 'f' format rules out an exponent,
    // after which ".0" would make no sense.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// A quantity with its fraction dropped.
QString wholeNumber(double value)
{
    if (!std::isfinite(value))
        return toCleanString(value);
    // Formatting with no decimals would round, so the fraction is cut first: 2.7 gives "2", not
    // "3". Staying in double avoids overflowing an integer type.
    return QString::number(std::trunc(value), 'f', 0);
}

bool soldByUnit(ProductUnitType type)
{
    return type == ProductUnitType::unit;
}

} // namespace

// The models are moved into the members, so the body must read the members and not the parameters.
// `onTap` is copied into the base because the button needs it as well.
ReturnProductListingItemTile::ReturnProductListingItemTile(std::optional<PurchaseModel> purchaseModel,
                                                           std::optional<SaleModel> saleModel,
                                                           std::optional<CartType> cartType,
                                                           std::function<void()> onTap, QWidget *parent)
    : TileCard(onTap, parent)
    , m_purchaseModel(std::move(purchaseModel))
    , m_saleModel(std::move(saleModel))
    , m_cartType(cartType)
{
    setObjectName(QStringLiteral("returnProductListingItemTile"));
    auto *row = new QHBoxLayout(content());
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);

    const QString image = imageOf(m_purchaseModel, m_saleModel);
    if (!image.isEmpty()) {
        auto *picture = new TileImage(image, TileImageFit::fill, TileImageFailure::errorIcon, content());
        picture->setObjectName(QStringLiteral("lineImage"));
        row->addWidget(picture, 0, Qt::AlignVCenter);
    } else {
        // Keeps the layout of the tiles that have a picture.
        auto *space = new QWidget(content());
        space->setObjectName(QStringLiteral("lineImageSpace"));
        // The same size as TileImage, so the names line up down a listing.
        space->setFixedSize(100, 100);
        row->addWidget(space, 0, Qt::AlignVCenter);
    }

    QString name;
    std::optional<QString> barcode;
    // The purchase wins for name and barcode when both models are given, whereas quantityLines
    // looks at the sale first. With neither, the name stays empty and the tile is still built.
    if (m_purchaseModel) {
        name = m_purchaseModel->name;
        barcode = m_purchaseModel->barcode;
    } else if (m_saleModel) {
        name = m_saleModel->name;
        barcode = m_saleModel->barcode;
    }

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addStretch(1);
    auto *nameLabel = new ElidedLabel(name, 2, content());
    nameLabel->setObjectName(QStringLiteral("lineName"));
    QFont bold = nameLabel->font();
    bold.setBold(true);
    nameLabel->setFont(bold);
    column->addWidget(nameLabel);
    if (barcode && !barcode->isEmpty()) {
        auto *barcodeLabel = new ElidedLabel(*barcode, 1, content());
        barcodeLabel->setObjectName(QStringLiteral("lineBarcode"));
        column->addWidget(barcodeLabel);
    }
    const QStringList quantities = quantityLines(m_purchaseModel, m_saleModel, m_cartType);
    if (!quantities.isEmpty()) {
        column->addSpacing(10);
        // Pairs object names with the quantity lines by position. The choice hangs on m_saleModel
        // because quantityLines tests the sale first too; keep the two in step.
        const QStringList names =
            m_saleModel ? QStringList{QStringLiteral("quantitySold"), QStringLiteral("quantityReturned")}
                        : QStringList{QStringLiteral("quantityPurchased"), QStringLiteral("quantityReturned")};
        for (qsizetype i = 0; i < quantities.size(); ++i) {
            auto *line = new ElidedLabel(quantities[i], 1, content());
            // value() gives an empty name past the end of the list, where operator[] would be out
            // of range.
            line->setObjectName(names.value(i));
            line->setFont(bold);
            column->addWidget(line);
        }
    }
    column->addStretch(1);
    row->addLayout(column, 1);

    row->addWidget(makeAddToCartButton(onTap, content()), 0, Qt::AlignVCenter);
}

QString ReturnProductListingItemTile::imageOf(const std::optional<PurchaseModel> &purchaseModel,
                                              const std::optional<SaleModel> &saleModel)
{
    // An empty address counts as no image, so a purchase with one still falls through to the sale.
    if (purchaseModel && purchaseModel->image && !purchaseModel->image->isEmpty())
        return *purchaseModel->image;
    if (saleModel && saleModel->image && !saleModel->image->isEmpty())
        return *saleModel->image;
    return QString();
}

QStringList ReturnProductListingItemTile::quantityLines(const std::optional<PurchaseModel> &purchaseModel,
                                                        const std::optional<SaleModel> &saleModel,
                                                        const std::optional<CartType> &cartType)
{
    // A sale decides the lines alone, whatever the purchase or the cart type holds.
    if (saleModel) {
        const SaleModel &sale = *saleModel;
        // A line sold by weight or volume goes back whole.
        const QString returned =
            soldByUnit(sale.productUnitType) ? toCleanString(sale.quantityReturned) : toCleanString(sale.quantitySold);
        return {QStringLiteral("Quantity Sold : ") + toCleanString(sale.quantitySold),
                QStringLiteral("Quantity Returned : ") + returned};
    }
    // A cart type of any value suppresses the purchase lines; the empty list then makes the
    // constructor skip the gap and the labels.
    if (purchaseModel && !cartType) {
        const PurchaseModel &purchase = *purchaseModel;
        const bool byUnit = soldByUnit(purchase.productUnitType);
        // By unit, 3 purchased reads "3" and the returned line shows the stored returned quantity.
        // Otherwise the line goes back whole, so 3 purchased reads "3.0" on both lines.
        const QString purchased = byUnit ? wholeNumber(purchase.quantitySold) : withDecimal(purchase.quantitySold);
        const QString returned = byUnit ? toCleanString(purchase.quantityReturned) : withDecimal(purchase.quantitySold);
        return {QStringLiteral("Quantity Purchased : ") + purchased, QStringLiteral("Quantity Returned : ") + returned};
    }
    return {};
}

} // namespace pos
