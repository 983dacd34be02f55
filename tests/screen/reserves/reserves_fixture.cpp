/*
 * Builds reserve invoices and list replies as JSON, and prepares what a reserve screen needs
 * around it: a bound session, a polling database listener and a navigator with a base page. Set-up
 * starts the session first, because the screen context holds plain pointers into it and the
 * listener works on its database. Tear-down releases the navigator and listener before the base
 * fixture. Requests and toasts from start-up are cleared, so a test sees just what its own screen
 * causes.
 */
#include "screen/reserves/reserves_fixture.h"

#include "model/model_fixture.h"
#include "support/run_task.h"

#include <QCoreApplication>

namespace pos::test::reserves {

Json reservedInvoiceJson(const QString &id, int number, double balance, const QString &type)
{
    Json json = loadModelJson("invoice.json");
    json["_id"] = id.toStdString();
    json["number"] = number;
    json["totalBalance"] = balance;
    json["type"] = type.toStdString();
    // The amounts must agree: the price is the open balance plus the 10 already paid in cash, so a
    // balance of 25 gives a price of 35.
    json["totalPrice"] = balance + 10;
    json["totalPaid"] = 10;
    json["paymentMethods"] = Json{{"Cash", 10}};
    json["customerData"] = loadModelJson("customer.json");
    json["supplierData"] = loadModelJson("supplier.json");
    json["sales"] = Json::array();
    return json;
}

InvoiceModel reservedInvoice(const QString &id, int number, double balance, const QString &type)
{
    return InvoiceModel::fromJson(reservedInvoiceJson(id, number, balance, type));
}

QByteArray reservePage(const QList<Json> &invoices, int page)
{
    Json list = Json::array();
    for (const Json &invoice : invoices)
        list.push_back(invoice);
    return resultReply(Json{{"invoices", list}, {"page", page}, {"itemsPerPage", 20}});
}

void ReservesTest::SetUp()
{
    SessionFixture::SetUp();
    // A fatal assertion in the base set-up ends just that function, so the failure has to be
    // checked before session members are used.
    if (HasFatalFailure())
        return;
    writeBoundTerminal({{"receiptThermalPrinterPort", printer.port()}, {"labelThermalPrinterPort", printer.port()}},
                       {{"decimal", 2}, {"currencyCode", "GBP"}, {"barcodeSuffix", "sku"}});
    startBoundSession();
    ASSERT_TRUE(session->store() && session->staff() && session->terminal());
    queryListener = std::make_shared<PollingQueryListener>(*database, kInterval);
    context.session = session.get();
    context.database = database.get();
    context.listener = listener.get();
    context.queryListener = queryListener.get();
    navigator = std::make_unique<Navigator>();
    navigator->resize(1500, 900);
    navigator->pushPage(new QWidget, QStringLiteral("/terminal/reports/reserves"));
    navigator->show();
    apiServer.clearRequests();
    toasts.clear();
}

void ReservesTest::TearDown()
{
    // The condition never holds, so this waits out the 50 ms and lets pending work run while the
    // navigator and listener still exist.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    navigator.reset();
    queryListener.reset();
    SessionFixture::TearDown();
}

QList<RecordedRequest> ReservesTest::requestsTo(const QString &path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : apiServer.requests()) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

void ReservesTest::writePaymentMethod(const QString &id, const QString &name)
{
    write(QStringLiteral("PaymentMethod/") + id, Json{{"name", name.toStdString()}, {"deleted", false}});
}

void ReservesTest::open(QWidget *screen)
{
    result.reset();
    // The coroutine takes its pointers as parameters, which are copied into its frame; captures
    // would be lost with this temporary lambda at the first suspension.
    [](QWidget *base, QWidget *opened, std::optional<QVariant> *out) -> QCoro::Task<void> {
        *out = co_await Navigator::openScreen(base, opened);
    }(navigator->pages().first().widget.data(), screen, &result);
    QCoreApplication::processEvents();
}

} // namespace pos::test::reserves
