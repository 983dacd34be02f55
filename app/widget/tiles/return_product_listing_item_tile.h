#pragma once

// The tile of an invoice line in a return listing: the sold line in the sales-return listing, the purchased line in
// the purchase-return listings, and the purchased line with the cart type `saleback` in the buy-back-sale listing
// (which shows no quantities).

#include "model/invoice_line.h"
#include "util/enum/enums.h"
#include "widget/tiles/tile_card.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pos {

class ReturnProductListingItemTile : public TileCard
{
    Q_OBJECT

public:
    ReturnProductListingItemTile(std::optional<PurchaseModel> purchaseModel, std::optional<SaleModel> saleModel,
                                 std::optional<CartType> cartType, std::function<void()> onTap,
                                 QWidget *parent = nullptr);

    // The image of the line: the purchased line's when it has one, else the sold line's; empty for none.
    static QString imageOf(const std::optional<PurchaseModel> &purchaseModel,
                           const std::optional<SaleModel> &saleModel);
    // The quantity lines shown under the name, in order; none for the buy-back-sale listing.
    static QStringList quantityLines(const std::optional<PurchaseModel> &purchaseModel,
                                     const std::optional<SaleModel> &saleModel,
                                     const std::optional<CartType> &cartType);

private:
    std::optional<PurchaseModel> m_purchaseModel;
    std::optional<SaleModel> m_saleModel;
    std::optional<CartType> m_cartType;
};

} // namespace pos
