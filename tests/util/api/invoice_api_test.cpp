// The invoice, report and transaction-log operations against the loopback backend: the wire form of every request,
// with the day widening of the invoice lists, the "All" filters and the party records of the item-level logs; and
// the browser links of report downloads and document PDFs: their host, path and query order with the credential in
// its place, a credential that never reaches the log, and a download whose credential can't be had.

#include "util/api/invoice_api.h"

#include "emulators/auth_emulator.h"
#include "model/store.h"
#include "platform/cloud_auth.h"
#include "platform/url_opener.h"
#include "support/log_capture.h"
#include "support/recording_toast_sink.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"
#include "util/api/api_core.h"
#include "util/api/endpoint_fixture.h"

#include <QLoggingCategory>

using namespace pos;
using namespace pos::api;
using namespace pos::test;

namespace {

// Not a midnight but 22:13:20 UTC on 14 November 2023. That makes the widening visible: the end
// becomes this value plus 86,399,999 ms, so the range covers a day less one millisecond counted
// from the start, not the calendar day around it.
const qint64 kDay = 1700000000000;

QDateTime invoiceUtc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Of the two fields, the id is what the expected requests and links contain. The name is set but
// must not turn up in any of them, since they are compared whole.
StoreModel sampleInvoiceStore()
{
    StoreModel store;
    store.id = kStoreId;
    store.name = QStringLiteral("High Street");
    return store;
}

// The records are assigned before their ids are written, because a default LogParties holds none
// to write into. Three of the ids contain "&", "=" or "/", so an id joined to the query without
// encoding would come back cut or split.
LogParties everyParty()
{
    LogParties parties;
    parties.customer = CustomerModel();
    parties.customer->id = QStringLiteral("cus 1");
    parties.supplier = SupplierModel();
    parties.supplier->id = QStringLiteral("sup&2");
    parties.staff = StaffModel();
    parties.staff->id = QStringLiteral("staff=3");
    parties.terminal = TerminalModel();
    parties.terminal->id = QStringLiteral("till/4");
    return parties;
}

using ApiLogCapture = pos::test::LogCapture;

// A sign-in service whose kept session can't be restored, so no credential can be had.
class UnrestorableCloudAuth : public CloudAuth
{
public:
    std::optional<CloudUser> currentUser() const override { return std::nullopt; }
    // Together with the empty current user, this tells callers that the session is still to be
    // restored, which leads them to the wait below, where the failure happens.
    bool isRestored() const override { return false; }
    QCoro::Task<void> waitUntilRestored() override
    {
        // The co_return after the throw is never reached, but it makes the function a coroutine.
        // The error is then kept in the task and thrown at whoever awaits it; without it the call
        // itself would throw, before there was a task.
        throw CloudAuthError(QStringLiteral("internal-error"), QStringLiteral("The session could not be restored"));
        co_return;
    }
    // refuse() throws before there is a value to return. Its CloudUser return type is there so
    // that it can stand in a co_return expression of the operations that give a user.
    QCoro::Task<CloudUser> signInWithEmailAndPassword(QString, QString) override { co_return refuse(); }
    QCoro::Task<CloudUser> createUserWithEmailAndPassword(QString, QString) override { co_return refuse(); }
    QCoro::Task<void> sendPasswordResetEmail(QString) override
    {
        refuse();
        co_return;
    }
    QCoro::Task<void> sendEmailVerification() override
    {
        refuse();
        co_return;
    }
    QCoro::Task<CloudUser> reload() override { co_return refuse(); }
    // Here refuse() can't be the returned expression, as its type is CloudUser, so it is called as
    // a statement and the co_return after it gives the coroutine its QString form.
    QCoro::Task<QString> idToken(bool) override
    {
        refuse();
        co_return QString();
    }
    QCoro::Task<void> signOut() override { co_return; }

private:
    // Uses another code and message than the failed restore, so a test that checks the text can
    // tell a failed wait from an operation that was called although nobody is signed in.
    static CloudUser refuse() { throw CloudAuthError(QStringLiteral("no-current-user"), QStringLiteral("No user")); }
};

class InvoiceApiTest : public EndpointTest
{
protected:
    // The base address ends in "/", as the expected links append their path to it directly.
    QString api() const { return apiServer.baseUrl(); }
    QString dedicated() const { return dedicatedServer.baseUrl(); }
    // Covers the time since the servers' records were last emptied, which callAndRecord does. A
    // test that never uses callAndRecord therefore checks everything sent since the servers
    // started.
    bool nothingSent() const { return apiServer.requests().isEmpty() && dedicatedServer.requests().isEmpty(); }
};

TEST_F(InvoiceApiTest, EveryRequestSendsItsWireForm)
{
    const StoreModel store = sampleInvoiceStore();
    const LogParties none;
    const LogParties all = everyParty();
    // The encoded form of "inv/1 #": "/" becomes %2F, the space %20 and not "+", and "#" %23. A
    // raw "#" would end the URL's path and the rest would never be sent.
    const QString encodedId = QStringLiteral("inv%2F1%20%23");

    // Queries are compared in order, and empty filters are expected as items with an empty value,
    // not left out. Equal ends are widened for getInvoice, getInvoiceReturn and getReserve:
    // 1700000000000 + 86399999 gives 1700086399999. Ends one millisecond apart go out as they are.
    // getReserve's "reserveCompleted" is "false" without an argument for it, while its true
    // argument arrives as "loadAll".
    expectWireTable({
        {"getInvoice widens a range whose ends are equal to the whole day",
         [&] { return getInvoice(kDay, InvoiceType::Sales, 2, kSearch, "number", false, kStoreId, kDay); },
         "GET",
         Server::api,
         "invoice/" + kEncodedStoreId,
         {{"page", "2"},
          {"from", "1700000000000"},
          {"to", "1700086399999"},
          {"type", "Sales"},
          {"query", kSearch},
          {"searchField", "number"},
          {"showOnlyGuest", "false"},
          {"customer", ""},
          {"supplier", ""}},
         ExpectedBody::none()},
        {"getInvoice sends unequal ends and the parties as given",
         [&] { return getInvoice(kDay, InvoiceType::Purchase, 0, "", "", true, kStoreId, kDay + 1, "cus 1", "sup&2"); },
         "GET",
         Server::api,
         "invoice/" + kEncodedStoreId,
         {{"page", "0"},
          {"from", "1700000000000"},
          {"to", "1700000000001"},
          {"type", "Purchase"},
          {"query", ""},
          {"searchField", ""},
          {"showOnlyGuest", "true"},
          {"customer", "cus 1"},
          {"supplier", "sup&2"}},
         ExpectedBody::none()},
        {"getInvoiceReturn",
         [&] { return getInvoiceReturn(kDay, InvoiceType::SalesReturn, 1, kSearch, "returnNumber", kStoreId, kDay); },
         "GET",
         Server::api,
         "invoice/return/" + kEncodedStoreId,
         {{"page", "1"},
          {"from", "1700000000000"},
          {"to", "1700086399999"},
          {"type", "SalesReturn"},
          {"query", kSearch},
          {"searchField", "returnNumber"}},
         ExpectedBody::none()},
        {"getReserve",
         [&] { return getReserve(kDay, InvoiceType::Sales, true, 0, "c1", "customer", kStoreId, kDay); },
         "GET",
         Server::api,
         "invoice/reserve/" + kEncodedStoreId,
         {{"page", "0"},
          {"from", "1700000000000"},
          {"to", "1700086399999"},
          {"query", "c1"},
          {"reserveCompleted", "false"},
          {"type", "Sales"},
          {"searchField", "customer"},
          {"loadAll", "true"}},
         ExpectedBody::none()},
        {"getInvoiceByNumber",
         [&] { return getInvoiceByNumber(1042, kStoreId); },
         "GET",
         Server::api,
         "invoice/detail/1042",
         {{"store", kStoreId}},
         ExpectedBody::none()},
        {"getInvoiceDetailById",
         [&] { return getInvoiceDetailById("inv/1 #"); },
         "GET",
         Server::api,
         "invoice/detail/byId/" + encodedId,
         {},
         ExpectedBody::none()},
        {"getReturnInvoiceByNumber",
         [&] { return getReturnInvoiceByNumber(7, kStoreId); },
         "GET",
         Server::api,
         "invoice/return/detail/7",
         {{"store", kStoreId}},
         ExpectedBody::none()},
        {"getInvoiceReturnDetailById",
         [&] { return getInvoiceReturnDetailById("inv/1 #"); },
         "GET",
         Server::api,
         "invoice/return/detail/byId/" + encodedId,
         {},
         ExpectedBody::none()},
        {"getActiveBuybackByCustomerId",
         [&] { return getActiveBuybackByCustomerId("cus/9", store); },
         "GET",
         Server::api,
         "invoice/buyback/active/store/" + kEncodedStoreId + "/customer/cus%2F9",
         {},
         ExpectedBody::none()},
        {"getSalesTransactionLogs: location All is emptied, no party record sends empty ids",
         [&] {
             // The channel comes before the location in the call, but after it in the query.
             // "Online" is passed on while the location "All" becomes empty, and the 123 ms in the
             // start time must survive the conversion from a QDateTime.
             return getSalesTransactionLogs("Online", "All", none, invoiceUtc(kDay + 123), invoiceUtc(kDay + 5000), 3,
                                            kSearch, "name", store);
         },
         "GET",
         Server::api,
         "sales/v2/" + kEncodedStoreId,
         {{"page", "3"},
          {"job", "false"},
          {"searchField", "name"},
          {"from", "1700000000123"},
          {"to", "1700000005000"},
          {"query", kSearch},
          {"buyBack", "false"},
          {"customer", ""},
          {"supplier", ""},
          {"staff", ""},
          {"terminal", ""},
          {"location", ""},
          {"channel", "Online"}},
         ExpectedBody::none()},
        {"getSalesTransactionLogs: exact All only, flags and every party",
         [&] {
             // The filter is matched by exact case: the channel "All" is emptied, but the location
             // "all" is sent as text. The ends are equal here and stay equal, because the logs
             // don't widen a range as the invoice lists do.
             return getSalesTransactionLogs("All", "all", all, invoiceUtc(kDay), invoiceUtc(kDay), 0, "", "", store,
                                            {.buyBack = true, .job = true});
         },
         "GET",
         Server::api,
         "sales/v2/" + kEncodedStoreId,
         {{"page", "0"},
          {"job", "true"},
          {"searchField", ""},
          {"from", "1700000000000"},
          {"to", "1700000000000"},
          {"query", ""},
          {"buyBack", "true"},
          {"customer", "cus 1"},
          {"supplier", "sup&2"},
          {"staff", "staff=3"},
          {"terminal", "till/4"},
          {"location", "all"},
          {"channel", ""}},
         ExpectedBody::none()},
        {"getSalesReturnTransactionLogs",
         [&] {
             // The reverse of the first sales row: the channel is "All" and emptied, the location
             // is a real one and kept. The return log has no "job" or "buyBack" item, so either of
             // them would fail the comparison.
             return getSalesReturnTransactionLogs("All", "Shop", all, invoiceUtc(kDay), invoiceUtc(kDay + 1), 1,
                                                  kSearch, "name", store);
         },
         "GET",
         Server::api,
         "sales/return/v2/" + kEncodedStoreId,
         {{"page", "1"},
          {"searchField", "name"},
          {"from", "1700000000000"},
          {"to", "1700000000001"},
          {"query", kSearch},
          {"customer", "cus 1"},
          {"supplier", "sup&2"},
          {"staff", "staff=3"},
          {"terminal", "till/4"},
          {"location", "Shop"},
          {"channel", ""}},
         ExpectedBody::none()},
        {"getPurchaseTransactionLogs without flags",
         [&] {
             // The first argument becomes "buyBack". With no flags given, the four buyback states
             // are sent as "false", but the number of days is sent empty and not as 0, so an unset
             // number stays distinct from a real one.
             return getPurchaseTransactionLogs(false, none, invoiceUtc(kDay), invoiceUtc(kDay + 9), 0, "", "", store);
         },
         "GET",
         Server::api,
         "purchase/v2/" + kEncodedStoreId,
         {{"page", "0"},
          {"buyBackCancelled", "false"},
          {"buyBackExpiringIn", ""},
          {"buyBackActive", "false"},
          {"buyBackExpired", "false"},
          {"buyBackExpiring", "false"},
          {"searchField", ""},
          {"from", "1700000000000"},
          {"to", "1700000000009"},
          {"query", ""},
          {"buyBack", "false"},
          {"customer", ""},
          {"supplier", ""},
          {"staff", ""},
          {"terminal", ""}},
         ExpectedBody::none()},
        {"getPurchaseTransactionLogs for the expiring buyback report",
         [&] {
             // The days go out as "5" alongside the expiring flag, and the other three states stay
             // "false". In the query the number comes between the cancelled and active states,
             // apart from the flag it belongs to.
             return getPurchaseTransactionLogs(true, all, invoiceUtc(kDay), invoiceUtc(kDay + 9), 2, kSearch, "number",
                                               store, {.buyBackExpiring = true, .buyBackExpiringIn = 5});
         },
         "GET",
         Server::api,
         "purchase/v2/" + kEncodedStoreId,
         {{"page", "2"},
          {"buyBackCancelled", "false"},
          {"buyBackExpiringIn", "5"},
          {"buyBackActive", "false"},
          {"buyBackExpired", "false"},
          {"buyBackExpiring", "true"},
          {"searchField", "number"},
          {"from", "1700000000000"},
          {"to", "1700000000009"},
          {"query", kSearch},
          {"buyBack", "true"},
          {"customer", "cus 1"},
          {"supplier", "sup&2"},
          {"staff", "staff=3"},
          {"terminal", "till/4"}},
         ExpectedBody::none()},
        {"getPurchaseTransactionLogs with the other buyback flags",
         [&] {
             // Turns on the three states that the row before leaves off. Between them, the two
             // rows show that each of the four flags reaches its own query item, which a swap of
             // two names would break.
             return getPurchaseTransactionLogs(
                 true, none, invoiceUtc(kDay), invoiceUtc(kDay), 0, "", "", store,
                 {.buyBackActive = true, .buyBackCancelled = true, .buyBackExpired = true});
         },
         "GET",
         Server::api,
         "purchase/v2/" + kEncodedStoreId,
         {{"page", "0"},
          {"buyBackCancelled", "true"},
          {"buyBackExpiringIn", ""},
          {"buyBackActive", "true"},
          {"buyBackExpired", "true"},
          {"buyBackExpiring", "false"},
          {"searchField", ""},
          {"from", "1700000000000"},
          {"to", "1700000000000"},
          {"query", ""},
          {"buyBack", "true"},
          {"customer", ""},
          {"supplier", ""},
          {"staff", ""},
          {"terminal", ""}},
         ExpectedBody::none()},
        {"getPurchaseReturnTransactionLogs",
         [&] {
             // Purchase returns take the parties as the first argument and have neither channel
             // nor location, so the query ends with the terminal and holds none of the buyback
             // items of the purchase log.
             return getPurchaseReturnTransactionLogs(all, invoiceUtc(kDay), invoiceUtc(kDay + 1), 4, kSearch, "name",
                                                     store);
         },
         "GET",
         Server::api,
         "purchase/return/v2/" + kEncodedStoreId,
         {{"page", "4"},
          {"searchField", "name"},
          {"from", "1700000000000"},
          {"to", "1700000000001"},
          {"query", kSearch},
          {"customer", "cus 1"},
          {"supplier", "sup&2"},
          {"staff", "staff=3"},
          {"terminal", "till/4"}},
         ExpectedBody::none()},
        {"getTransactionLogs with the supplier by default empty",
         [&] {
             // The ids are plain strings here, given as customer, staff, terminal and then an
             // optional supplier, whereas the query puts the supplier before the terminal. Mixing
             // up the two orders would send "till/4" as the supplier. The space in the type must
             // survive as well.
             return getTransactionLogs(store, 0, "BuyBackPurchase Extend", "number", invoiceUtc(kDay),
                                       invoiceUtc(kDay + 1), kSearch, "cus 1", "staff=3", "till/4");
         },
         "GET",
         Server::api,
         "transactions/" + kEncodedStoreId,
         {{"page", "0"},
          {"type", "BuyBackPurchase Extend"},
          {"searchField", "number"},
          {"from", "1700000000000"},
          {"to", "1700000000001"},
          {"query", kSearch},
          {"customer", "cus 1"},
          {"staff", "staff=3"},
          {"supplier", ""},
          {"terminal", "till/4"}},
         ExpectedBody::none()},
        {"getTransactionLogs with a supplier",
         [&] {
             // The supplier is the last argument and still lands before the terminal in the query.
             // The empty type, search and ids are sent as empty items, and the equal ends are not
             // widened.
             return getTransactionLogs(store, 1, "", "", invoiceUtc(kDay), invoiceUtc(kDay), "", "", "", "", "sup&2");
         },
         "GET",
         Server::api,
         "transactions/" + kEncodedStoreId,
         {{"page", "1"},
          {"type", ""},
          {"searchField", ""},
          {"from", "1700000000000"},
          {"to", "1700000000000"},
          {"query", ""},
          {"customer", ""},
          {"staff", ""},
          {"supplier", "sup&2"},
          {"terminal", ""}},
         ExpectedBody::none()},
    });
}

TEST_F(InvoiceApiTest, ALogSearchArrivesAsOneValue)
{
    const StoreModel store = sampleInvoiceStore();
    const RecordedCall call = callAndRecord([&] {
        return getPurchaseReturnTransactionLogs({}, invoiceUtc(kDay), invoiceUtc(kDay), 0, kSearch, "name", store);
    });
    // Compares the raw query, since decoded pairs would not show how the text was escaped. Sent
    // unescaped, "a&b=c#d/e f" would arrive as query "a" plus an item "b" with the value "c", and
    // everything from "#" on would be lost.
    EXPECT_EQ(call.request.query.toStdString(),
              "page=0&searchField=name&from=1700000000000&to=1700000000000&query=a%26b%3Dc%23d%2Fe%20f&customer=&"
              "supplier=&staff=&terminal=");
}

// Opens links instead of sending requests, so the expected value is the complete URL. The reports
// go to the dedicated server and the printed documents to the API server, and the order of the
// query items differs between reports.
TEST_F(InvoiceApiTest, BrowserLinksCarryTheCredentialInTheirPlaceOnTheirHost)
{
    const StoreModel store = sampleInvoiceStore();
    const QString zone = QStringLiteral("Europe/London");
    // Signed out and no staff token: the link still goes out, with an empty credential in the staff mode.
    const QString credential = QStringLiteral("authorization=&authorizationMode=jwt");
    struct Case
    {
        const char *name;
        std::function<QCoro::Task<void>()> open;
        QString url;
    };
    // The transaction report puts the range before the zone, the detailed one puts it after the
    // credential. The lost stock link begins its query with "?&", which is part of the expected
    // text. The range of one millisecond is sent as given.
    const Case cases[] = {
        {"downloadTransactionHistory", [&] { return downloadTransactionHistory(store, zone, kDay, kDay + 1); },
         dedicated() + "reports/transactions/store%261?from=1700000000000&to=1700000000001&timezone=Europe%2FLondon&" +
             credential},
        {"downloadDetailedReports: the range after the credential",
         [&] { return downloadDetailedReports(store, zone, kDay, kDay + 1); },
         dedicated() + "reports/detailed/store%261?timezone=Europe%2FLondon&" + credential +
             "&from=1700000000000&to=1700000000001"},
        {"downloadInventoryInfo", [&] { return downloadInventoryInfo(store, zone); },
         dedicated() + "reports/inventory/store%261?timezone=Europe%2FLondon&" + credential},
        {"downloadLostStockByStore: an empty parameter first",
         [&] { return downloadLostStockByStore(kSearch, "name", store, zone); },
         dedicated() +
             "reports/inventory/lost/stock/store%261?&query=a%26b%3Dc%23d%2Fe%20f&searchField=name&"
             "timezone=Europe%2FLondon&" +
             credential},
        {"openInvoicePDFLink: a # in the id is sent as %23", [&] { return openInvoicePDFLink("inv #1"); },
         api() + "invoice/print/byId/inv%20%231?" + credential},
        {"openInvoiceReturnPDFLink", [&] { return openInvoiceReturnPDFLink("ret/2"); },
         api() + "invoice/print/return/byId/ret%2F2?" + credential},
        {"openBuyBackExtensionPDFLink", [&] { return openBuyBackExtensionPDFLink("tx&3"); },
         api() + "invoice/print/buyback-extension/byId/tx%263?" + credential},
        {"openJobQuotePDFLink", [&] { return openJobQuotePDFLink("job 4"); },
         api() + "invoice/print/job/byId/job%204?" + credential},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the lists hold what this link did and nothing from the ones
        // before.
        RecordingUrlOpener opener;
        RecordingToastSink toasts;
        runTask(c.open());
        // Compares the whole list, so a link opened twice fails just as a wrong one does.
        EXPECT_EQ(opener.opened, QStringList{c.url});
        EXPECT_TRUE(toasts.shown().isEmpty()) << toasts.messages().join('\n').toStdString();
        // The records are not emptied between cases, so a request sent by an earlier link would
        // show up in the later cases too.
        EXPECT_TRUE(nothingSent()) << "a browser link is no request of the application";
    }
}

TEST_F(InvoiceApiTest, ADownloadWhoseCredentialCantBeHadShowsAnErrorToastButAPdfLinkPassesTheFailureOn)
{
    UnrestorableCloudAuth broken;
    // The link functions take no sign-in service as an argument, so the broken one is put in as
    // the default instance, where they look it up.
    CloudAuth::setDefaultInstance(&broken);
    const StoreModel store = sampleInvoiceStore();
    RecordingUrlOpener opener;
    RecordingToastSink toasts;

    // The download has to catch the CloudAuthError itself and turn it into a toast. Being signed
    // out is a different case: there the link still opens, with an empty credential.
    EXPECT_NO_THROW(runTask(downloadInventoryInfo(store, QStringLiteral("Europe/London"))));
    // Fatal, because the checks below take the first toast, and front() on an empty list is
    // undefined.
    ASSERT_EQ(toasts.shown().size(), 1);
    EXPECT_EQ(toasts.shown().front().toast.type, CustomToastType::error);
    // The toast shows the message of the error, not its code "internal-error".
    EXPECT_EQ(toasts.shown().front().toast.message, "The session could not be restored");

    // Drops the download's toast, so that the emptiness check after the PDF link speaks for that
    // call alone.
    toasts.clear();
    // The same failure, but this function lets it through to its caller, which then has to report
    // it. A toast here as well would tell the user twice.
    EXPECT_THROW(runTask(openInvoicePDFLink(QStringLiteral("inv1"))), CloudAuthError);
    EXPECT_TRUE(toasts.shown().isEmpty());
    // The opener was not emptied in between, so this covers both calls: neither opened a link
    // without its credential.
    EXPECT_TRUE(opener.opened.isEmpty());
    CloudAuth::setDefaultInstance(&auth);
}

// A signed-in administrator's ID token, against the sign-in emulator.
class InvoiceApiAuthEmulatorTest : public InvoiceApiTest
{
protected:
    void SetUp() override
    {
        InvoiceApiTest::SetUp();
        // Needs a running sign-in emulator. Without one the set-up fails with the given text, and
        // the test body isn't run.
        ASSERT_TRUE(useAuthEmulator()) << kNoAuthEmulator;
    }
};

TEST_F(InvoiceApiAuthEmulatorTest, ALinkCarriesTheSignedInUsersTokenThatTheLogNeverShows)
{
    // Creating the account also signs it in, which is why a token can be asked for straight away.
    // The address is a fresh one, as the emulator refuses a second account with the same address.
    runTask(auth.createUserWithEmailAndPassword(uniqueEmail(QStringLiteral("links")), QStringLiteral("secret1")));
    const QString idToken = runTask(auth.idToken(false));
    // Fatal, because an empty token would spoil the checks below: every text contains the empty
    // string, so the log would seem to show the token.
    ASSERT_FALSE(idToken.isEmpty());
    const QString encodedToken = encodeComponent(idToken);

    // Starts after the sign-in, so the captured text comes from opening the two links. It takes
    // every line of the category, because a token in a debug line would be a leak too.
    ApiLogCapture log("pos.api", ApiLogCapture::EveryLine);
    RecordingUrlOpener opener;
    runTask(openJobQuotePDFLink(QStringLiteral("job 4")));
    runTask(downloadInventoryInfo(sampleInvoiceStore(), QStringLiteral("Europe/London")));
    // Signed in, the mode is "id_token" where the signed-out links had "jwt". The credential keeps
    // its place: alone in the PDF link, after the zone in the report.
    EXPECT_EQ(opener.opened,
              (QStringList{api() + "invoice/print/job/byId/job%204?authorization=" + encodedToken +
                               "&authorizationMode=id_token",
                           dedicated() + "reports/inventory/store%261?timezone=Europe%2FLondon&authorization=" +
                               encodedToken + "&authorizationMode=id_token"}));
    // Shows that the link was logged at all. Without this, the two checks below would also pass on
    // an empty log.
    EXPECT_TRUE(log.all().contains(QStringLiteral("invoice/print/job/byId/job%204"))) << log.all().toStdString();
    // Both forms are looked for, since the URL carries the encoded token and a search for the raw
    // one could miss it.
    EXPECT_FALSE(log.all().contains(idToken)) << log.all().toStdString();
    EXPECT_FALSE(log.all().contains(encodedToken));
}

} // namespace
