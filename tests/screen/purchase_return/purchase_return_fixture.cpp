/*
 * Builds purchased lines as JSON and starts a return from them. The lines go into an invoice
 * bundle, which is parsed by the model's own reader and loaded into the flow's cart together with
 * its party; tests then read the quantities back by line key.
 */
#include "screen/purchase_return/purchase_return_fixture.h"

#include "model/sales_model_api.h"

namespace pos::test::returns {

// Overrides chosen fields of a standard purchase. For 5 sold at 12 the total cost is 60 and the
// sell price 18; `vat` is only recorded and changes neither.
Json boughtJson(const QString &id, double sold, double returned, double cost, double vat, const QStringList &serials)
{
    Json json = purchaseJson(id);
    json["name"] = ("Handset " + id).toStdString();
    json["productUnitType"] = "unit";
    json["quantitySold"] = sold;
    json["quantityReturned"] = returned;
    json["costPrice"] = cost;
    json["totalCostPrice"] = cost * sold;
    json["price"] = cost * 1.5;
    json["vat"] = vat;
    Json list = Json::array();
    for (const QString &serial : serials)
        list.push_back(serial.toStdString());
    json["serialNumberSold"] = list;
    // `returned` does not shorten this list: all serials count as remaining.
    json["serialNumberRemaining"] = list;
    return json;
}

void PurchaseReturnsTest::startPurchaseReturn(CartType cartType, QList<Json> lines, double balance)
{
    // Any type other than `purchase_return` is treated as the customer's flow.
    const bool supplier = cartType == CartType::purchase_return;
    const SalesModelAPI bundle = SalesModelAPI::fromJson(bundleJson({.number = 2001,
                                                                     .type = supplier ? "Purchase" : "PurchaseCustomer",
                                                                     .customer = !supplier,
                                                                     .supplier = supplier,
                                                                     .purchases = std::move(lines),
                                                                     .totalBalance = balance}));
    if (supplier) {
        cartBloc->changePurchaseListForPurchaseReturnCart(bundle);
        cartBloc->changeSupplierForCart(cartType, *bundle.supplier);
    } else {
        cartBloc->changePurchaseListForCustomerPurchaseReturnCart(bundle);
        cartBloc->changeCustomerForCart(cartType, *bundle.customer);
    }
}

double PurchaseReturnsTest::quantityOf(CartType cartType, const QString &key) const
{
    const CartItemModel *line = cart(cartType).items.find(key);
    // A line missing from the cart reads as 0.
    return line ? line->quantity.toDouble() : 0;
}

} // namespace pos::test::returns
