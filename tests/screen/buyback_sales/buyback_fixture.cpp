/*
 * Builds pledges as JSON and sets up the surroundings in which the buyback screens are tested. The
 * builders start from the stored model files and overwrite what the tests rely on; lines go into
 * an invoice, and the invoice into the bundle that a lookup returns. The fixture fixes time zone
 * and clock before the base fixture starts, then adds a current customer and a router of blank
 * pages. Tearing down undoes this in reverse, so later tests find the process as it was.
 */
#include "screen/buyback_sales/buyback_fixture.h"

#include "bloc/cart_bloc.h"
#include "model/customer.h"
#include "model/model_fixture.h"
#include "provider/authentication.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "support/run_task.h"
#include "support/till_fixture.h"
#include "util/clock.h"

#include <QApplication>
#include <QDialog>

#include <ctime>

namespace pos::test::buyback {

namespace {

// No texts give an empty array and not null, so a line without serials still carries its lists.
Json textList(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(text.toStdString());
    return list;
}

// Kept beside `hadZone` because a TZ that is unset and one that is empty read the same here but
// must be restored differently.
QByteArray savedZone;
bool hadZone = false;

} // namespace

// A line from which nothing was returned or cancelled: `remaining` also serves as the quantity
// sold, and both serial lists are equal. With 0 it is a line with none left.
Json pledgedLineJson(const QString &id, double cost, double remaining, std::optional<qint64> expireOn,
                     const QStringList &serials)
{
    Json json = loadModelJson("purchase.json");
    json["_id"] = id.toStdString();
    json["name"] = ("Pledged " + id).toStdString();
    json["productUnitType"] = "unit";
    json["costPrice"] = cost;
    json["quantitySold"] = remaining;
    json["quantityReturned"] = 0;
    json["buyBackQuantitySold"] = remaining;
    json["buyBackQuantityReturned"] = 0;
    json["buyBackQuantityCancelled"] = 0;
    json["buyBackQuantityRemaining"] = remaining;
    json["buyBackSerialNumberSold"] = textList(serials);
    json["buyBackSerialNumberRemaining"] = textList(serials);
    json["buyBackSerialNumberCancelled"] = Json::array();
    json["createdOn"] = kNow - 10 * kDay;
    if (expireOn)
        json["buyBackExpireOn"] = *expireOn;
    else
        json.erase("buyBackExpireOn");
    return json;
}

Json pledgeInvoiceJson(int number, qint64 createdOn, std::optional<double> duration, std::optional<double> rate,
                       const QList<Json> &lines)
{
    Json invoice = loadModelJson("invoice.json");
    // Number 900 gives "inv-900", the id by which the tests script the lookup.
    invoice["_id"] = ("inv-" + std::to_string(number));
    invoice["number"] = number;
    invoice["type"] = "BuyBackPurchase";
    invoice["customer"] = "c1";
    invoice["createdOn"] = createdOn;
    invoice.erase("buyBackPurchaseInvoiceData");
    if (duration)
        invoice["buyBackDuration"] = *duration;
    else
        invoice.erase("buyBackDuration");
    if (rate)
        invoice["buyBackCommissionRate"] = *rate;
    else
        invoice.erase("buyBackCommissionRate");
    invoice["extensionDuration"] = 30;
    invoice["extensionCommissionRate"] = 10;
    invoice["staffData"] = loadModelJson("staff.json");
    invoice["staffData"]["name"] = "Ann Till";
    invoice["terminalData"] = loadModelJson("terminal.json");
    invoice["terminalData"]["name"] = "Front till";
    Json list = Json::array();
    for (const Json &line : lines)
        list.push_back(line);
    invoice["purchases"] = list;
    return invoice;
}

Json pledgeBundleJson(const Json &invoice)
{
    Json bundle = loadModelJson("posted_bundle.json");
    // The same id as the invoice's customer and the fixture's current one.
    bundle["customer"]["_id"] = "c1";
    bundle.erase("supplier");
    // The bundle keeps the lines beside the invoice, so they are taken out of this copy and put
    // back below from the untouched original.
    Json header = invoice;
    header.erase("purchases");
    header.erase("staffData");
    header.erase("terminalData");
    bundle["invoice"] = header;
    bundle["sales"] = Json::array();
    bundle["salesReturn"] = Json::array();
    bundle["purchases"] = invoice.contains("purchases") ? invoice["purchases"] : Json::array();
    return bundle;
}

// The zone is saved before it is replaced, and tzset makes the C library take up the change. Day
// texts and date ranges then don't depend on the machine.
void BuybackTest::SetUp()
{
    hadZone = qEnvironmentVariableIsSet("TZ");
    savedZone = qgetenv("TZ");
    qputenv("TZ", "Europe/London");
    tzset();
    Clock::setNowMsForTesting(kNow);
    PaymentTest::SetUp();
    // A fatal failure in the base only leaves that function, so without this check the set-up
    // would go on with a half-made session.
    if (HasFatalFailure())
        return;
    context.nowMs = [] { return kNow; };
    Json customer = loadModelJson("customer.json");
    customer["_id"] = "c1";
    customer["name"] = "Cal Reed";
    runTask(session->setupCustomer(CustomerModel::fromJson(customer)));
    QList<RouteEntry> routes;
    for (const QString &path :
         {paths::terminalCustomer, paths::customerDashboard, paths::customerBuybackList, paths::customerBuyback,
          paths::customerSaleback, paths::customerSalesReturn, paths::customerPurchaseReturn,
          paths::supplierPurchaseReturn, paths::customerGuestReturn, paths::supplierDashboard, paths::reportsBuyback}) {
        // A blank page named after its path is enough to tell where a button led.
        routes.append({path, [path](const RouteMatch &) {
                           auto *page = new QWidget;
                           page->setObjectName(path);
                           return page;
                       }});
    }
    router = std::make_unique<AppRouter>(routes, [](const QString &) { return std::optional<QString>(); });
    router->view()->resize(1280, 720);
    context.router = router.get();
    router->go(paths::customerBuybackList);
    QCoreApplication::processEvents();
    // Drops messages raised by the set-up, so that tests count their own.
    toasts.clear();
}

void BuybackTest::TearDown()
{
    // Dialogs and router go first, while the session they may use still exists.
    closeDialogs();
    router.reset();
    PaymentTest::TearDown();
    Clock::setNowMsForTesting(std::nullopt);
    if (hadZone)
        qputenv("TZ", savedZone);
    else
        qunsetenv("TZ");
    tzset();
}

void BuybackTest::serveInvoice(const Json &bundle, int number)
{
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/invoice/detail/%1").arg(number),
                 ScriptedReply::json(200, resultReply(bundle)));
}

// Needs no server: the bundle goes straight into the saleback cart.
void BuybackTest::startSaleback(const Json &bundle)
{
    cartBloc->changeBuybackListForSalebackCart(SalesModelAPI::fromJson(bundle));
    QCoreApplication::processEvents();
}

} // namespace pos::test::buyback
