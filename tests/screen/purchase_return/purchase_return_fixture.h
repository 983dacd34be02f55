#pragma once

// The purchase returns' set-up over the returns' fixture: purchased lines of the shape a test needs, and a return
// started as the "Return" control starts it (the invoice into the flow's cart, the invoice's party onto the cart).

#include "screen/sales_return/returns_fixture.h"

#include "widget/purchase_return/purchase_return_flow.h"

namespace pos::test::returns {

// A purchased line of the whole-unit type: `sold` bought, `returned` given back before, at `cost` each with VAT
// `vat` % included.
Json boughtJson(const QString &id, double sold, double returned, double cost, double vat = 0,
                const QStringList &serials = QStringList());

class PurchaseReturnsTest : public ReturnsTest
{
protected:
    // Loads the supplier's (customer's) purchase of `lines`, still owing `balance`, into the flow's cart.
    void startPurchaseReturn(CartType cartType, QList<Json> lines, double balance = 0);
    PurchaseModel purchased(CartType cartType, int index) const { return cart(cartType).invoice->purchases.at(index); }
    double quantityOf(CartType cartType, const QString &key) const;
};

} // namespace pos::test::returns
