#pragma once

// The sales screens' set-up: the till's (store "s1", terminal "t1", staff member "st1", every flow's cart and a
// session in memory), records for products and batches built from the record fixtures, and the sales screen itself
// on a navigator.

#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "route/navigator.h"
#include "support/till_fixture.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace pos {
class SalesHomeScreen;
}

namespace pos::test::sales {

using pos::test::buttonNamed;
using pos::test::resultReply;
using pos::test::visibleTopLevel;
// Without a session.
using SalesTest = TillTest;

// A stocked product "p1" (no serial numbers unless `serials`), with `remainingBatches` batch ids.
Json productJson(const QString &id, bool serials, const QStringList &remainingBatches, double remainingStock = 4);
// A batch of product `productId` with its stock, creation time, price and available serial numbers.
Json batchJson(const QString &id, const QString &productId, double availableStock, qint64 createdOn, double price = 10,
               const QStringList &serials = {});
// The sales screens with the session in memory: the store, the terminal and (when asked) a customer put into it the
// way the session's own operations do, the cart owner reading the session's active customer.
class SalesScreenTest : public TillSessionTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes `customer` the session's current customer (Json from the record fixture, `changes` replacing fields).
    void chooseCustomer(const Json &changes = Json());
    // A line of `quantity` units of a product at `price`, committed to the flow's cart.
    void putLine(CartType cartType, const QString &productId, const QString &batchId, double quantity, double price);
};

// The sales screen of a flow on a navigator, as the routes show it, with the listing's replies served: the
// category "Phones" and the products "p1" (one batch), "p2" (serial-numbered, one batch) and "p3" (two batches).
class SalesWidgetTest : public SalesScreenTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    SalesHomeScreen *openScreen(CartType cartType);
    void serveBatches(const QString &productId, const Json &batches);

    std::unique_ptr<Navigator> navigator;
};

} // namespace pos::test::sales
