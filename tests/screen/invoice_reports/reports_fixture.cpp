/*
 * Builds the JSON documents and page replies that the report tests script the backend with, finds
 * windows and buttons among the open widgets, and stages the session the tests run in. SetUp works
 * in dependency order: time zone, terminal settings, session, carts, router, then the context,
 * which borrows raw pointers to what the fixture owns. It ends by clearing the requests and toasts
 * of its own start-up, so a test counts from zero. TearDown removes dialogs, router and carts
 * before the base class ends the session, and puts back the process-wide TZ variable.
 */
#include "screen/invoice_reports/reports_fixture.h"

#include "route/navigator.h"
#include "route/route_paths.h"

#include <QCoreApplication>
#include <QDialog>

#include <ctime>

namespace pos::test::reports {

// The prices are fixed so that the adjustment is always 110 - 120 = -10, while the caller's paid
// and balance figures decide the payment status.
Json invoiceJson(const QString &id, int number, const QString &type, double paid, double balance)
{
    Json invoice = loadModelJson("invoice.json");
    invoice["_id"] = id.toStdString();
    invoice["number"] = number;
    invoice["type"] = type.toStdString();
    invoice["totalPaid"] = paid;
    invoice["totalBalance"] = balance;
    invoice["totalPriceBeforeAdjustments"] = 120;
    invoice["totalPrice"] = 110;
    invoice["totalCostPrice"] = 70;
    // The same moment as ReportsTest::kNow, which is protected and out of reach of this free
    // function, so the two must change together.
    invoice["createdOn"] = 1709651250000;
    invoice.erase("customerData");
    invoice.erase("supplierData");
    invoice["staffData"] = loadModelJson("staff.json");
    invoice["staffData"]["name"] = "Ann Till";
    invoice["terminalData"] = loadModelJson("terminal.json");
    invoice["terminalData"]["name"] = "Front till";
    return invoice;
}

// An invoice number of 12 gives the reference "inv-12" and the field 12. Without one the reference
// is "inv-0" and the field is erased, so the fixture's own number cannot show through.
Json returnJson(const QString &id, int returnNumber, const QString &type, std::optional<int> invoiceNumber)
{
    Json document = loadModelJson("invoice_return.json");
    document["_id"] = id.toStdString();
    document["returnNumber"] = returnNumber;
    document["type"] = type.toStdString();
    document["invoice"] = "inv-" + std::to_string(invoiceNumber.value_or(0));
    if (invoiceNumber)
        document["invoiceNumber"] = *invoiceNumber;
    else
        document.erase("invoiceNumber");
    document["createdOn"] = 1709651250000;
    document["totalCostPrice"] = 30;
    document["totalPriceBeforeAdjustments"] = 50;
    document["totalPrice"] = 45;
    return document;
}

Json bundleJson(int number, const QString &type, bool supplier, bool customer)
{
    Json bundle = loadModelJson("posted_bundle.json");
    bundle["invoice"]["number"] = number;
    bundle["invoice"]["type"] = type.toStdString();
    if (!supplier)
        bundle.erase("supplier");
    if (!customer)
        bundle.erase("customer");
    return bundle;
}

QByteArray pageReply(const char *listKey, const QList<Json> &records, int next)
{
    // Starting from an array keeps an empty page as [] and not null.
    Json list = Json::array();
    for (const Json &record : records)
        list.push_back(record);
    return resultReply(Json{{listKey, list}, {"page", next}, {"itemsPerPage", 100}});
}

// Hidden windows are passed over, because a closed dialog can still exist under the same name.
QWidget *visibleWindow(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// The text must match exactly. A given parent is searched even when hidden; without one, hidden
// windows are skipped.
QPushButton *buttonReading(QWidget *parent, const QString &text)
{
    const auto find = [&text](QWidget *within) -> QPushButton * {
        for (QPushButton *button : within->findChildren<QPushButton *>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    };
    if (parent)
        return find(parent);
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        if (QPushButton *found = find(widget))
            return found;
    }
    return nullptr;
}

void ReportsTest::SetUp()
{
    SessionFixture::SetUp();
    // A fatal assertion leaves only the function it is in, so a failed base set-up has to be
    // caught here.
    if (HasFatalFailure())
        return;
    // qgetenv gives an empty value both for an unset and for an empty variable; the flag lets
    // TearDown tell them apart.
    m_hadZone = qEnvironmentVariableIsSet("TZ");
    m_zone = qgetenv("TZ");
    qputenv("TZ", "Europe/London");
    tzset();
    writeBoundTerminal({{"receiptThermalPrinterIP", "127.0.0.1"},
                        {"receiptThermalPrinterPort", printer.port()},
                        {"labelThermalPrinterIP", "127.0.0.1"},
                        {"labelThermalPrinterPort", printer.port()},
                        {"receiptPrinterType", "network"}},
                       {{"decimal", 2}, {"currencyCode", "GBP"}, {"createdOn", kStoreCreated}});
    startBoundSession();
    // The store, staff and terminal are dereferenced below, so a session lacking one stops here.
    ASSERT_TRUE(session->store() && session->staff() && session->terminal());
    store = *session->store();
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/products/offer/available/s1"),
                 ScriptedReply::json(200, resultReply(Json::array())));
    cartBloc = std::make_unique<CartBloc>();
    runTask(cartBloc->initAllCarts(session->staff()->id, store.id, session->terminal()->id));
    QList<RouteEntry> routes;
    for (const QString &path :
         {paths::reportsInvoicesTransactions, paths::supplierPurchaseReturn, paths::customerSalesReturn,
          paths::customerPurchaseReturn, paths::customerSaleback, paths::customerGuestReturn}) {
        // The path is captured by value because the router calls this after the loop variable is
        // gone. The page carries its path as object name, so a test can tell which route opened.
        routes.append({path, [path](const RouteMatch &) {
                           auto *page = new QWidget;
                           page->setObjectName(path);
                           return page;
                       }});
    }
    router = std::make_unique<AppRouter>(routes, [](const QString &) { return std::optional<QString>(); });
    router->view()->resize(1400, 800);
    context.session = session.get();
    context.cartBloc = cartBloc.get();
    context.router = router.get();
    context.nowMs = [] { return kNow; };
    // The condition never holds, so this waits the full 50 ms for start-up work before the records
    // are cleared.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    apiServer.clearRequests();
    toasts.clear();
}

void ReportsTest::TearDown()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(widget))
            delete widget;
    }
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    router.reset();
    cartBloc.reset();
    if (m_hadZone)
        qputenv("TZ", m_zone);
    else
        qunsetenv("TZ");
    tzset();
    SessionFixture::TearDown();
}

QList<RecordedRequest> ReportsTest::requestsTo(const QString &path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : apiServer.requests()) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

// The marker separates a parameter that was left out from one sent empty. Of a repeated name, the
// first value is returned.
QString ReportsTest::queryValue(const RecordedRequest &request, const QString &key)
{
    for (const auto &[name, value] : request.queryItems()) {
        if (name == key)
            return value;
    }
    return QStringLiteral("<absent>");
}

QStringList ReportsTest::queryKeys(const RecordedRequest &request)
{
    QStringList keys;
    for (const auto &item : request.queryItems())
        keys.append(item.first);
    return keys;
}

} // namespace pos::test::reports
