/*
 * Builds the settings of the two buying screens, each once at its first call, and hands them out
 * by reference. They live until the program ends, and must, because the screens and the listing
 * keep the reference and copy nothing.
 */
#include "widget/purchase/purchase_flow.h"

#include "bloc/cart_flow.h"

namespace pos {

bool PurchaseFlow::isSupplier() const
{
    return cartFlow(cartType).party == CartFlow::Party::supplier;
}

const PurchaseFlow &PurchaseFlow::supplier()
{
    // Fields not named here keep the header's defaults, such as the scanner being on.
    static const PurchaseFlow flow{.cartType = CartType::purchase,
                                   .visibilityKey = QStringLiteral("purchase-visible-detector-key"),
                                   .partyTab = QStringLiteral("Supplier"),
                                   .addToCatalogue = true,
                                   .sharedEmptyCart = true,
                                   .lightDividers = false};
    return flow;
}

const PurchaseFlow &PurchaseFlow::customer()
{
    static const PurchaseFlow flow{.cartType = CartType::customer_purchase,
                                   .visibilityKey = QStringLiteral("customer-purchase-visible-detector-key"),
                                   .partyTab = QStringLiteral("Customer"),
                                   .addToCatalogue = false,
                                   .sharedEmptyCart = false,
                                   .lightDividers = true};
    return flow;
}

} // namespace pos
