#include "widget/purchase/purchase_flow.h"

#include "bloc/cart_bloc.h"

namespace pos {

const PurchaseFlow &PurchaseFlow::supplier()
{
    static const PurchaseFlow flow{Party::supplier,
                                   CartType::purchase,
                                   QStringLiteral("purchase-visible-detector-key"),
                                   QStringLiteral("Supplier"),
                                   true,
                                   true,
                                   false,
                                   &CartBloc::clearPurchaseCartWithoutSupplierDrop,
                                   &CartBloc::clearPurchaseCartWithSupplierDrop};
    return flow;
}

const PurchaseFlow &PurchaseFlow::customer()
{
    static const PurchaseFlow flow{Party::customer,
                                   CartType::customer_purchase,
                                   QStringLiteral("customer-purchase-visible-detector-key"),
                                   QStringLiteral("Customer"),
                                   false,
                                   false,
                                   true,
                                   &CartBloc::clearPurchaseCartWithoutCustomerDrop,
                                   &CartBloc::clearPurchaseCartWithCustomerDrop};
    return flow;
}

} // namespace pos
