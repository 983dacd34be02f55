/*
 * Builds invoice documents by loading stored JSON records and overwriting the fields a test cares
 * about, then puts a till session to work on them. A test makes lines, wraps them in a bundle, and
 * either has the scripted API answer a lookup with it or hands it to the cart owner to begin a
 * return. Set-up runs from the base session outwards and tear-down runs back the other way, with
 * open dialogs closed first.
 */
#include "screen/sales_return/returns_fixture.h"

#include "model/model_fixture.h"
#include "model/sales_model_api.h"
#include "support/run_task.h"

namespace pos::test::returns {

// `soldValue` fills both price fields, so the line has no gap between its price and what was paid.
// What is left to return follows from the two quantities: 5 sold and 2 returned leave 3.
Json saleJson(const QString &id, double sold, double returned, double soldValue, const QStringList &serials)
{
    Json json = loadModelJson("sale.json");
    json["_id"] = id.toStdString();
    json["name"] = ("Phone " + id).toStdString();
    json["quantitySold"] = sold;
    json["quantityReturned"] = returned;
    json["price"] = soldValue;
    json["soldValue"] = soldValue;
    json["productUnitType"] = "unit";
    json["batchId"] = 42;
    Json list = Json::array();
    for (const QString &serial : serials)
        list.push_back(serial.toStdString());
    // The serials start out as both sold and remaining with none returned, whatever `returned`
    // says, so give serials only to lines with a `returned` of 0.
    json["serialNumberSold"] = list;
    json["serialNumberRemaining"] = list;
    json["serialNumberReturned"] = Json::array();
    return json;
}

Json purchaseJson(const QString &id, std::optional<qint64> buyBackExpireOn)
{
    Json json = loadModelJson("purchase.json");
    json["_id"] = id.toStdString();
    // Without an expiry the key is erased, so that a value in the stored record cannot reach the
    // test.
    if (buyBackExpireOn)
        json["buyBackExpireOn"] = *buyBackExpireOn;
    else
        json.erase("buyBackExpireOn");
    return json;
}

Json bundleJson(const BundleShape &wanted)
{
    Json bundle = loadModelJson("posted_bundle.json");
    if (wanted.customer)
        bundle["customer"]["_id"] = "c1";
    else
        bundle.erase("customer");
    if (wanted.supplier)
        bundle["supplier"]["_id"] = "sup1";
    else
        bundle.erase("supplier");
    Json &invoice = bundle["invoice"];
    invoice["number"] = wanted.number;
    invoice["type"] = wanted.type.toStdString();
    invoice["totalPriceBeforeAdjustments"] = wanted.totalPriceBeforeAdjustments;
    invoice["totalBalance"] = wanted.totalBalance;
    invoice["feeOrDiscount"] = wanted.feeOrDiscount;
    bundle["sales"] = Json::array();
    for (const Json &line : wanted.sales)
        bundle["sales"].push_back(line);
    // Emptied so that return lines in the stored record cannot pass for an earlier return of this
    // invoice.
    bundle["salesReturn"] = Json::array();
    bundle["purchases"] = Json::array();
    for (const Json &line : wanted.purchases)
        bundle["purchases"].push_back(line);
    return bundle;
}

Json feeOrDiscountJson(const char *discountType, const char *amountType, double amount, bool original)
{
    return {{"reason", ""},
            {"discountType", discountType},
            {"amount", amount},
            {"amountType", amountType},
            {"original", original},
            {"returned", false},
            {"rewardDiscount", false},
            {"rewardPoints", 0}};
}

void ReturnsTest::SetUp()
{
    TillSessionTest::SetUp();
    context.nowMs = [] { return kNow; };
}

void ReturnsTest::TearDown()
{
    closeDialogs();
    TillSessionTest::TearDown();
}

void ReturnsPageTest::SetUp()
{
    ReturnsTest::SetUp();
    navigator = std::make_unique<Navigator>();
    navigator->resize(1280, 720);
    navigator->show();
}

void ReturnsPageTest::TearDown()
{
    closeDialogs();
    // Pages are built on the store, cart and context of the session, so they must be gone before
    // the base tears that down.
    navigator.reset();
    ReturnsTest::TearDown();
}

void ReturnsTest::serveInvoice(const Json &bundle, int number)
{
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/detail/%1").arg(number),
                 ScriptedReply::json(200, resultReply(bundle)));
}

void ReturnsTest::chooseCustomer(const QString &id)
{
    Json customer = loadModelJson("customer.json");
    customer["_id"] = id.toStdString();
    customer["name"] = "Cal Reed";
    runTask(session->setupCustomer(CustomerModel::fromJson(customer)));
}

void ReturnsTest::chooseSupplier(const QString &id)
{
    Json supplier = loadModelJson("supplier.json");
    supplier["_id"] = id.toStdString();
    runTask(session->setupSupplier(SupplierModel::fromJson(supplier)));
}

void ReturnsTest::startReturn(CartType cartType, const Json &bundle)
{
    const SalesModelAPI invoice = SalesModelAPI::fromJson(bundle);
    // Any cart type other than the guest return takes the customer path.
    if (cartType == CartType::guest_sales_return)
        runTask(cartBloc->changeSalesListForGuestSalesReturnCart(invoice));
    else
        runTask(cartBloc->changeSalesListForCustomerSalesReturnCart(invoice));
}

} // namespace pos::test::returns
