/*
 * Builds the records, the session state and the screen that the sales tests start from. The record
 * functions load a JSON fixture and overwrite the fields the tests depend on, leaving the rest as
 * the fixture has them. The set-ups stack: the till session first, then the cart owner's link to
 * the active customer, then the listing's replies, which have to be served before `openScreen`
 * builds the screen that asks for them. Tear-down goes the other way, with dialogs and navigator
 * closed before the till beneath them.
 */
#include "screen/sales/sales_fixture.h"

#include "bloc/cart_unique_key_generator.h"
#include "model/model_fixture.h"
#include "screen/sales/sales_home_screen.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>

namespace pos::test::sales {

Json productJson(const QString &id, bool serials, const QStringList &remainingBatches, double remainingStock)
{
    // Starts from the first product of the fixture page. The defaults describe a plain stocked
    // unit without a discount, so prices in the tests come from the batch and the line alone.
    Json product = loadModelJson("products_page.json")["products"][0];
    product["_id"] = id.toStdString();
    product["name"] = ("Handset " + id).toStdString();
    product["type"] = "product";
    product["enableStock"] = true;
    product["enableSerialNumber"] = serials;
    product["remainingStock"] = remainingStock;
    product["discountActive"] = false;
    product["productUnitType"] = "unit";
    Json batches = Json::array();
    for (const QString &batch : remainingBatches)
        batches.push_back(batch.toStdString());
    product["remainingBatches"] = batches;
    return product;
}

Json batchJson(const QString &id, const QString &productId, double availableStock, qint64 createdOn, double price,
               const QStringList &serials)
{
    Json batch = loadModelJson("product_batch.json");
    batch["_id"] = id.toStdString();
    batch["product"] = productId.toStdString();
    batch["name"] = ("Batch " + id).toStdString();
    // Whole stock figures travel as integers, as the backend sends them.
    const Json stock =
        availableStock == double(qint64(availableStock)) ? Json(qint64(availableStock)) : Json(availableStock);
    // Available and remaining stock are set to the same figure; a test that needs them to differ
    // changes the returned record.
    batch["availableStock"] = stock;
    batch["remainingStock"] = stock;
    batch["createdOn"] = createdOn;
    batch["price"] = price;
    Json list = Json::array();
    for (const QString &serial : serials)
        list.push_back(serial.toStdString());
    // Both lists get the same numbers, so each serial given is in stock and free to sell. Stock
    // and list length are not tied together: a caller can ask for 3 units and name 2 numbers.
    batch["serialNumberAvailable"] = list;
    batch["serialNumberRemaining"] = list;
    return batch;
}

void SalesScreenTest::SetUp()
{
    TillSessionTest::SetUp();
    // The customer is looked up at each call, so a customer chosen later in a test is seen. The
    // result points into the active customer itself and is null when there is none.
    cartBloc->setActiveCustomerSource([] { return activeCustomer() ? &*activeCustomer() : nullptr; });
}

void SalesScreenTest::TearDown()
{
    TillSessionTest::TearDown();
    // The active customer is held outside the fixture, so it would carry over into the next test
    // if it stayed set.
    setActiveCustomer(std::nullopt);
}

void SalesScreenTest::chooseCustomer(const Json &changes)
{
    Json customer = loadModelJson("customer.json");
    customer["_id"] = "c1";
    customer["name"] = "Cal Reed";
    // The default argument is a null Json, which replaces nothing. Changes are applied last and
    // may replace even the `_id`, which is why the path below is built from the finished record.
    if (changes.is_object()) {
        for (auto it = changes.begin(); it != changes.end(); ++it)
            customer[it.key()] = it.value();
    }
    // The customer panel asks for the customer's counts; an answer keeps its failure toast out of the tests' toasts.
    apiServer.on("GET", "/customers/quick-insights/" + QString::fromStdString(customer["_id"].get<std::string>()),
                 ScriptedReply::json(200, R"({"result":{"totalSales":0,"totalSalesReturns":0,"totalPurchases":0,)"
                                          R"("totalBuyBacks":0,"totalSaleBacks":0,"totalPendingReserves":0,)"
                                          R"("totalServices":0}})"));
    runTask(session->setupCustomer(CustomerModel::fromJson(customer)));
}

void SalesScreenTest::putLine(CartType cartType, const QString &productId, const QString &batchId, double quantity,
                              double price)
{
    // Product and batch both have 10 units and no serial numbers, which leaves room to raise the
    // line in a test up to a quantity of 10.
    const ProductModel product = ProductModel::fromJson(productJson(productId, false, {batchId}, 10));
    const ProductBatchModel batch = ProductBatchModel::fromJson(batchJson(batchId, productId, 10, 1000, price));
    CartModel next = cart(cartType);
    CartItemModel line;
    // The generated key has the form "p1#b1", and the line is stored under the same key it carries
    // as its id; the tests find lines by that text.
    line.id = CartUniqueKeyGenerator::generate(product, batch);
    line.quantity = Number(quantity);
    line.product = product;
    line.productBatch = batch;
    line.lineType = CartItemType::sale;
    next.items.insert(line.id, line);
    // The whole cart is copied, extended and committed, so lines already in it stay.
    cartBloc->commitCartUpdate(next, cartType);
}

void SalesWidgetTest::SetUp()
{
    SalesScreenTest::SetUp();
    Json phones = loadModelJson("category.json");
    phones["_id"] = "cat1";
    phones["name"] = "Phones";
    phones["image"] = "";
    apiServer.on("GET", "/categories/trending",
                 ScriptedReply::json(
                     200, resultReply({{"categories", Json::array({phones})}, {"page", 0}, {"itemsPerPage", 20}})));
    apiServer.on("GET", "/products",
                 ScriptedReply::json(
                     200, resultReply({{"products",
                                        Json::array({productJson("p1", false, {"b1"}), productJson("p2", true, {"b2"}),
                                                     productJson("p3", false, {"b3", "b4"})})},
                                       {"page", 0},
                                       {"itemsPerPage", 20}})));
}

void SalesWidgetTest::TearDown()
{
    // Dialogs are top-level windows, so a test that stops early at a failed assertion would leave
    // them open for the next one.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(widget)) {
            widget->close();
            widget->deleteLater();
        }
    }
    // The screen reads the till's carts and session, so it has to go before the base class takes
    // those down.
    navigator.reset();
    QApplication::processEvents();
    SalesScreenTest::TearDown();
}

SalesHomeScreen *SalesWidgetTest::openScreen(CartType cartType)
{
    navigator = std::make_unique<Navigator>();
    navigator->resize(1280, 720);
    auto *screen =
        new SalesHomeScreen(store, staff, terminal,
                            cartType == CartType::job ? InvoiceType::Service : InvoiceType::Sales, cartType, context);
    navigator->pushPage(screen, QStringLiteral("/sales"));
    navigator->show();
    QApplication::processEvents();
    return screen;
}

void SalesWidgetTest::serveBatches(const QString &productId, const Json &batches)
{
    apiServer.on("GET", "/product/batch/in-stock/" + productId, ScriptedReply::json(200, resultReply(batches)));
}

} // namespace pos::test::sales
