// Malformed input never brings the sandbox down: a few hundred random paths and bodies, with and without a
// credential, each answered with a 4xx, the sandbox still serving afterwards, and no PIN, password or token in its log.

#include "model/cart.h"
#include "model/job_model.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/sales_model_api.h"
#include "sandbox/sandbox_fixture.h"
#include "sandbox_routes.h"
#include "sandbox_seed.h"
#include "sandbox_store.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>

#include "model/json.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>

namespace pos::test {
namespace {

using pos::Json;

// The tests run a sandbox server in the test process, send it bad HTTP calls and check that it
// refuses them with a 4xx and leaves its records as they were. A test gets its credentials first,
// then sends its calls through the fixture's `send()`, which waits for the reply and hands it back
// as this pair. Tests about stored state take a copy or digest of the records before the bad calls
// and compare it afterwards, so good calls that set the scene must come before that copy. Tests
// about secrets open a log capture and search its text at the end. Random input is drawn from one
// generator with a fixed seed, so the order of the draws decides which calls are made.
struct Answer
{
    // Stays 0 when no HTTP status came back, for instance after a dropped connection. The lower
    // bounds checked on it, 200 or 400, then fail, so a missing answer can't pass as a refusal.
    int status = 0;
    QByteArray body;
};

// Uses the base fixture's default constructor, so the secret store is off and the staff token
// lives in the tests' local variables. GoogleTest builds a new fixture object for each test: each
// one gets its own server, project and database file, and `random` starts again from its seed.
class SandboxFuzzAuthEmulator : public SandboxTest
{
protected:
    // Sends one request and blocks until it has finished. The token goes into the Authorization
    // header as it is, with no scheme word before it, and `mode` tells the server which kind it
    // is: "jwt" for the staff token from a till login, "id_token" for the administrator's cloud
    // token. With an empty token neither header is sent, whatever `mode` holds.
    Answer send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body,
                const QByteArray &token = {}, const QByteArray &mode = {})
    {
        // The two parts are joined with no separator. The paths in this file begin without a slash
        // ("api/login"), so the base URL has to end with one.
        QNetworkRequest request(QUrl(server->baseUrl() + pathAndQuery));
        // Set on every call, also on those whose body is empty, cut off or random bytes, so the
        // server is told to expect JSON and has to find out for itself that it is not.
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!token.isEmpty()) {
            request.setRawHeader("Authorization", token);
            request.setRawHeader("AuthorizationMode", mode);
        }
        // A custom request takes the verb as text, which lets PATCH and OPTIONS go the same way as
        // GET. The caller owns the reply; the pointer deletes it on return, after the answer below
        // has been copied out of it.
        std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
        // Network replies make progress through the event loop, so status and body can't be read
        // straight after sending. Reading them before the reply is finished would give status 0
        // and an empty or partial body.
        waitUntil([&] { return reply->isFinished(); });
        // An attribute that was not set is an invalid variant, and its `toInt()` is 0. An error
        // status such as 404 still has its body read here, which is where the refusal's text is.
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    }

    // Gives a text of 0 to `maxLength` characters, so empty texts occur too. The alphabet has
    // quotes, a backslash, URL delimiters and two characters outside ASCII, which puts the
    // escaping of JSON, of paths and of the log to the test.
    QString randomText(int maxLength)
    {
        // Letters and marks only, so a PIN's digits can only come from the PIN itself.
        static const QString alphabet = QStringLiteral("abcXYZ-_.~!$&'()*+,;=:@ %/?#[]\"\\\u00e9\u4e2d");
        QString out;
        // The upper bound of `bounded` is excluded, hence the + 1: for a `maxLength` of 12 the
        // draw is from 0 to 12.
        const int length = int(random.bounded(maxLength + 1));
        for (int i = 0; i < length; ++i)
            out.append(alphabet.at(int(random.bounded(alphabet.size()))));
        return out;
    }

    // Builds a random value, calling itself for the contents of lists and objects. The depth keeps
    // this finite: at depths 0, 1 and 2 there are seven picks, two of which nest further; from
    // depth 3 on there are five, which are null, a boolean, a number, a text and an empty list.
    // Callers start at 0.
    Json randomJson(int depth)
    {
        switch (random.bounded(depth > 2 ? 5 : 7)) {
        case 0:
            return nullptr;
        case 1:
            return random.bounded(2) == 1;
        case 2:
            // One half of the numbers is close to the lowest value a double can hold. The other
            // half is 64 random bits read as a signed integer, so it can be negative or far beyond
            // 32 bits. Code that narrows a number without checking its range meets both.
            return random.bounded(2) == 1 ? Json(-1e308) : Json(qint64(random.generate64()));
        case 3:
            return randomText(12).toStdString();
        case 4:
            return Json::array();
        case 5: {
            Json list = Json::array();
            // Draws the length once, 0 to 3, and counts down from it.
            for (int i = int(random.bounded(4)); i > 0; --i)
                list.push_back(randomJson(depth + 1));
            return list;
        }
        default: {
            // Real field names rather than random ones, so that a value of the wrong type gets
            // past the lookup and reaches the code that reads the field. With random names the
            // bodies would mostly be refused for what they lack.
            static const char *keys[] = {"data",
                                         "items",
                                         "store",
                                         "terminal",
                                         "staff",
                                         "inUseBy",
                                         "password",
                                         "startingBalanceInfo",
                                         "closingBalanceInfo",
                                         "depositInfo",
                                         "deviceId",
                                         "paymentMethods",
                                         "idToken",
                                         "notes",
                                         "1p",
                                         "20",
                                         "username",
                                         "userId",
                                         "name",
                                         "role",
                                         "business",
                                         "_id",
                                         "barcodeSuffix"};
            Json object = Json::object();
            // Makes 0 to 4 draws. The same name can come up twice; the later value then replaces
            // the earlier one, so the object may have fewer fields than there were draws.
            for (int i = int(random.bounded(5)); i > 0; --i)
                object[keys[random.bounded(int(std::size(keys)))]] = randomJson(depth + 1);
            // A PIN rides along in many bodies: it must never reach the log.
            if (random.bounded(2) == 1)
                object["password"] = kPin.toStdString();
            return object;
        }
        }
    }

    // The till set up by the administrator and its staff member logged in; `staffToken` is the login's token.
    void tillLoggedIn(const QByteArray &idToken, QByteArray &staffToken)
    {
        // The set-up needs the administrator's token and has to come before the login, which is
        // made at the terminal it sets up. A failed ASSERT returns from this helper alone and the
        // test would carry on, so callers check `HasFatalFailure()` straight after it.
        ASSERT_EQ(send("PUT", QStringLiteral("api/terminals/setup/") + sandbox::kTerminalId,
                       R"({"startingBalanceInfo":{"20":5},"deviceId":"fuzz-machine","deviceInfo":{}})", idToken,
                       "id_token")
                      .status,
                  200);
        // Sent without a token: the staff member's PIN in the body is the credential here, and the
        // token comes back in the reply.
        const Answer login =
            send("PUT", QStringLiteral("api/login/terminal/") + sandbox::kTerminalId,
                 QByteArray::fromStdString(Json{{"inUseBy", "st-blair"}, {"password", kPin.toStdString()}}.dump()));
        ASSERT_EQ(login.status, 200) << login.body.toStdString();
        // Reached only with a 200, so the parse may throw: a reply without a text at result.token
        // ends the test with an exception instead of leaving an empty token, which `send()` would
        // turn into a call with no credential.
        staffToken =
            QByteArray::fromStdString(Json::parse(login.body.toStdString())["result"]["token"].get<std::string>());
    }

    // Has to be the PIN the sandbox accepts for st-blair, as the logins send it. It is also put
    // into random bodies and then searched for in the log, so it should stay a text that nothing
    // else in those requests spells out.
    static inline const QString kPin = QStringLiteral("2222");
    QNetworkAccessManager network;
    // The fixed seed makes a failing call come back on the next run. Adding, removing or
    // reordering a draw, also inside `randomText()` or `randomJson()`, changes every later call of
    // the test that uses it.
    QRandomGenerator random{20261215};
};

// Sends 300 random calls over a till that is set up and logged in, then checks three things: each
// call got a 4xx, the till is as the login left it, and the log has the PIN masked and neither
// token in it.
TEST_F(SandboxFuzzAuthEmulator, RandomPathsAndBodiesGetA4xxAndTheSandboxKeepsServing)
{
    // Has to come before the token is asked for, since the ID token belongs to the signed-in user.
    // The administrator's token also allows the terminal set-up that follows.
    signInAdministrator();
    const QByteArray idToken = runTask(auth.idToken(false)).toUtf8();
    // Five of "20" are put in the till. The sum, 20 x 5 = 100, is what the last part of the test
    // expects to find there still.
    const Answer setup =
        send("PUT", QStringLiteral("api/terminals/setup/") + sandbox::kTerminalId,
             R"({"startingBalanceInfo":{"20":5},"deviceId":"fuzz-machine","deviceInfo":{}})", idToken, "id_token");
    ASSERT_EQ(setup.status, 200) << setup.body.toStdString();
    const Answer login =
        send("PUT", QStringLiteral("api/login/terminal/") + sandbox::kTerminalId,
             QByteArray::fromStdString(Json{{"inUseBy", "st-blair"}, {"password", kPin.toStdString()}}.dump()));
    ASSERT_EQ(login.status, 200) << login.body.toStdString();
    const QByteArray staffToken =
        QByteArray::fromStdString(Json::parse(login.body.toStdString())["result"]["token"].get<std::string>());

    // Opened after the set-up and login, so what it holds comes from the random calls. A masked
    // PIN found in it was therefore sent in one of the random bodies.
    LogCapture log("pos.sandbox", LogCapture::EveryLine);
    // Drawn independently of the route, so a path is often asked with a verb it does not have.
    // That too has to be a 4xx.
    const char *methods[] = {"GET", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"};
    // Paths with ids filled in, a few with a query, and the empty path for the server's root. The
    // loop expects a 4xx from each call, so a route belongs here only if it refuses these bodies
    // under the verbs drawn. Logout and unlock are in the list, and the staff session must still
    // be alive at the end.
    const char *routes[] = {"api/login",
                            "api/sales/v3",
                            "api/sales/return/v4",
                            "api/sales/settle-due/inv-1001",
                            "api/purchase",
                            "api/purchase/customer",
                            "api/purchase/return/v2",
                            "api/purchase/settle-due/inv-1001",
                            "api/jobs",
                            "api/buy-back/purchase",
                            "api/buy-back/v2/sales",
                            "api/buy-back/commission/1001?store=s-demo",
                            "api/buy-back/v2/extend/1001?store=s-demo",
                            "api/buy-back/collect/advance/1001?store=s-demo",
                            "api/buy-back/purchase/cancel",
                            "api/product/batch/mark-as-found/pb-1001",
                            "api/stock/transfer/s-demo",
                            "api/stock/transfer/accept",
                            "api/stock/transfer/cancel",
                            "dedicated/staffs/upload-image",
                            "dedicated/staffs/upload-image?authorization=forged&authorizationMode=jwt",
                            "api/jobs/status/job-1",
                            "api/jobs/assign/st-casey/job-1",
                            "api/jobs/cart/job-1",
                            "api/cart/pause",
                            "api/users/profile",
                            "api/terminals/open/t-demo",
                            "api/terminals/close/t-demo",
                            "api/terminals/till-to-safe/t-demo",
                            "api/terminals/setup/t-demo",
                            "api/terminals/unlock/t-demo",
                            "api/login/terminal/t-demo",
                            "api/logout/terminal/t-demo",
                            "api/products/scan/s-other/x",
                            "api/business",
                            "api/business/b-demo",
                            "api/business/user/b-demo",
                            "api/stores",
                            "api/stores/s-demo",
                            "api/staffs",
                            "api/staffs/st-blair",
                            "api/terminals",
                            "api/terminals/t-demo",
                            "api/terminals/discrepancy/confirm/th-2",
                            "api/users/profile/edit",
                            "api/products",
                            "api/products/p-usb-c-cable",
                            "api/product/batch",
                            "api/product/batch/pb-1001",
                            "api/categories",
                            "api/categories/c-phones",
                            "api/customers",
                            "api/customers/cu-jamie",
                            "api/suppliers",
                            "api/ledger/customer/cu-jamie",
                            "api/customers/blacklist/cu-jamie",
                            "api/reconciliation/scan",
                            "api/reconciliation/scan/ri-1",
                            "api/reconciliation/task/move/to-found",
                            "api/reconciliation/task/move/lost-to-found",
                            "api/reconciliation/task/mark/to-lost",
                            "api/reconciliation/cancel/rc-2",
                            "api/reconciliation/complete/rc-2",
                            "api/reconciliation/troubleshoot/rc-2",
                            "dedicated/reconciliation/report/generate/lost/rc-1",
                            "storage/b/bucket/o",
                            "crash/api/1/store",
                            ""};
    // Counts the calls answered with a 4xx. It is compared with the number of calls after the
    // loop.
    int answered = 0;
    // Even rounds take a known route and odd rounds an invented path, 150 of each.
    for (int i = 0; i < 300; ++i) {
        QByteArray method = methods[random.bounded(int(std::size(methods)))];
        QString path;
        if (i % 2 == 0) {
            // A known write route with a body that does not fit it. Asked with GET, some of them are lists that
            // rightly answer (the store's transfers, its products): those are written to instead.
            path = QString::fromLatin1(routes[random.bounded(int(std::size(routes)))]);
            // With GET turned into POST, a known route is written to with POST in two draws out of
            // six, and with each of the other four verbs in one out of six.
            if (method == "GET")
                method = "POST";
        } else {
            static const char *areas[] = {"api", "dedicated", "storage", "crash", "updates", "x"};
            path = QString::fromLatin1(areas[random.bounded(int(std::size(areas)))]);
            // Adds 1 to 4 segments, as the upper bound is excluded. Each is percent-encoded, so a
            // slash or question mark drawn from the alphabet stays inside its segment and does not
            // split the path or begin a query. A segment can be empty, which gives a path with two
            // slashes in a row.
            for (int n = int(random.bounded(1, 5)); n > 0; --n)
                path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(randomText(10)));
            if (random.bounded(3) == 0)
                path += QStringLiteral("?page=") + QString::fromLatin1(QUrl::toPercentEncoding(randomText(6)));
        }
        QByteArray body;
        // Four kinds of body, equally likely: well-formed JSON of any shape, random bytes, JSON
        // cut short, and no body at all.
        switch (random.bounded(4)) {
        case 0:
            body = QByteArray::fromStdString(randomJson(0).dump());
            break;
        case 1:
            // A length of 0 to 63 bytes, filled with any value including zero bytes and sequences
            // that are not valid UTF-8.
            body.resize(int(random.bounded(64)));
            for (char &c : body)
                c = char(random.bounded(256));
            break;
        case 2:
            // Keeps the first 1 to 39 bytes. A long object loses its end and no longer parses,
            // while a short text such as "null", four bytes, often stays whole.
            body = QByteArray::fromStdString(randomJson(0).dump()).left(int(random.bounded(1, 40)));
            break;
        default:
            break;
        }
        // One third of the calls each go without a credential, as the staff member and as the
        // administrator. The last two get past the sign-in check, so that the body is looked at as
        // well.
        const int credential = int(random.bounded(3));
        const Answer answer = credential == 0   ? send(method, path, body)
                              : credential == 1 ? send(method, path, body, staffToken, "jwt")
                                                : send(method, path, body, idToken, "id_token");
        // EXPECT rather than ASSERT, so the loop goes on and one run reports every call that
        // misbehaves. A success fails here as well as a missing answer: no input in this test is
        // meant to be accepted.
        EXPECT_GE(answer.status, 400) << method.constData() << " /" << path.toStdString() << " " << body.toStdString();
        EXPECT_LT(answer.status, 500) << method.constData() << " /" << path.toStdString() << " " << body.toStdString()
                                      << " -> " << answer.body.toStdString();
        if (answer.status >= 400 && answer.status < 500) {
            ++answered;
            // Every refusal has a text the application can show.
            if (answer.body.startsWith('{')) {
                // The third argument turns exceptions off. A body that does not parse gives a
                // discarded value, for which `is_object()` is false, so the check below reports it
                // with its text instead of the test ending on an exception.
                const Json reply = Json::parse(answer.body.toStdString(), nullptr, false);
                EXPECT_TRUE(reply.is_object() && reply.contains("result") && reply["result"].is_string())
                    << answer.body.toStdString();
            }
        }
    }
    // The loop's bounds have already reported a wrong status; this total shows that no round went
    // uncounted.
    EXPECT_EQ(answered, 300);

    // Still serving, with the state unharmed.
    const Answer detail =
        send("GET", QStringLiteral("api/terminals/detail/") + sandbox::kTerminalId, {}, staffToken, "jwt");
    // Asked with the same staff token, so a 200 also shows that none of the random calls, logouts
    // among them, ended the session.
    ASSERT_EQ(detail.status, 200) << detail.body.toStdString();
    const Json terminal = Json::parse(detail.body.toStdString())["result"];
    EXPECT_EQ(terminal["inUseBy"], "st-blair");
    // The 20 x 5 of the set-up. Any random call that had opened, closed or sold from this till
    // with effect on its cash would show here.
    EXPECT_EQ(terminal["cashInTill"], 100.0);

    const QString logged = log.all();
    // This and the next check keep the searches below meaningful. An empty log would hold no
    // secret either, and without a mask in it there would be no sign that a credential had been
    // written to the log in masked form.
    EXPECT_FALSE(logged.isEmpty());
    EXPECT_TRUE(logged.contains(QStringLiteral("********")));
    EXPECT_FALSE(logged.contains(kPin)) << logged.toStdString();
    EXPECT_FALSE(logged.contains(QString::fromLatin1(staffToken)));
    EXPECT_FALSE(logged.contains(QString::fromLatin1(idToken)));
    EXPECT_FALSE(logged.contains(kAdminPassword));
}

// Sends one refused call for each key and searches the log for its value. No one is signed in: the
// calls carry no credential, and a refused request is logged with its body as well, which is what
// the test relies on.
TEST_F(SandboxFuzzAuthEmulator, EveryCredentialSpellingIsMaskedInTheLog)
{
    // The request log's one rule: any key whose words name a password, PIN, token, secret, API key or card.
    const char *keys[] = {"newPassword",  "Password",     "confirmPin", "staff_pin",    "apiKey",
                          "clientSecret", "refreshToken", "cardNumber", "accountNumber"};
    LogCapture log("pos.sandbox", LogCapture::EveryLine);
    QStringList values;
    for (const char *key : keys) {
        // The value has the key in it, as in "hidden-apiKey-value", so a failure names the
        // spelling that was missed. The whole value is searched for, not the key, because the key
        // itself may stand in the log beside its mask.
        const QString value = QStringLiteral("hidden-%1-value").arg(QLatin1String(key));
        values.append(value);
        Json body = Json::object();
        // A field that is no secret. Finding its value in the log later shows that the body was
        // written out and that the masking left ordinary fields alone.
        body["notes"] = "kept";
        // The same key once more, in an object inside a list. Masking that looks at the top level
        // alone would hide the first value and let this one through.
        body["nested"] = Json::array({Json{{key, value.toStdString()}}});
        body[key] = value.toStdString();
        const Answer answer = send("PUT", QStringLiteral("api/staff/edit"), QByteArray::fromStdString(body.dump()));
        EXPECT_GE(answer.status, 400) << key;
        EXPECT_LT(answer.status, 500) << key;
    }
    const QString logged = log.all();
    // Without this a log that leaves out bodies altogether would pass the searches below.
    EXPECT_TRUE(logged.contains(QStringLiteral("kept"))) << logged.toStdString();
    for (const QString &value : values)
        EXPECT_FALSE(logged.contains(value)) << value.toStdString() << " in " << logged.toStdString();
}

// The stock-take calls a backend refuses, each with the text the application shows, and none of them storing anything.
TEST_F(SandboxFuzzAuthEmulator, BadStockTakeCallsAreRefusedWithTheirTextAndStoreNothing)
{
    signInAdministrator();
    const QByteArray idToken = runTask(auth.idToken(false)).toUtf8();
    // The sandbox's own records, read directly rather than over HTTP, so looking at them neither
    // needs a route nor adds to the log.
    sandbox::SandboxStore &store = server->store();
    // Finds the first line of stock take rc-2 that `keep` accepts. When there is none it records a
    // failure and returns an empty object; the `value()` calls that follow then give their
    // defaults instead of throwing.
    const auto lineOf = [&](const std::function<bool(const Json &)> &keep) {
        for (const Json &line : store.all(QStringLiteral("ReconciliationItem"))) {
            if (line.value("reconciliation", std::string()) == "rc-2" && keep(line))
                return line;
        }
        ADD_FAILURE() << "the seed has no such line";
        return Json::object();
    };
    // A line counted by quantity and not scanned yet. Its SKU is used for the wrong quantities,
    // and its id for undoing a scan that was never made.
    const Json counted = lineOf([](const Json &line) {
        return !line.value("enableSerialNumber", false) && line.value("status", std::string()) == "not scanned";
    });
    // A line that stands for one unit with a serial number, also not scanned. A quantity of 3 is
    // therefore wrong for it, and asking for its scan finds nothing.
    const Json unit = lineOf([](const Json &line) {
        return line.value("enableSerialNumber", false) && line.value("status", std::string()) == "not scanned";
    });
    // A line with the status "not found". The moves to found name it, and so does the call that
    // marks a line as lost, which is refused because the line is not counted lost.
    const Json extra = lineOf([](const Json &line) { return line.value("status", std::string()) == "not found"; });
    const std::string countedSku = counted.value("sku", std::string());
    const std::string unitSku = unit.value("sku", std::string());
    // The batch's SKU is the part before "SN": SKU1001SN7 would give SKU1001. Scanning that has to
    // be refused, as the units of such a batch are scanned one by one.
    const std::string serialisedBatch = unitSku.substr(0, unitSku.find("SN"));
    const std::string extraId = extra.value("_id", std::string());
    // The quantity is taken as JSON and not as a number, so that a case can send the text "1" or
    // 2.5 through the same function.
    const auto scan = [](const std::string &take, const std::string &sku, const Json &quantity) {
        return QByteArray::fromStdString(Json{{"reconciliation", take}, {"sku", sku}, {"quantity", quantity}}.dump());
    };
    // PIN and quantity are JSON values for the same reason: one case sends the right digits, 1111,
    // as a number and has to be told that a text is wanted.
    const auto move = [&](const std::string &staff, const Json &pin, const Json &quantity) {
        return QByteArray::fromStdString(
            Json{{"reconciliationItemId", extraId}, {"staffId", staff}, {"staffPin", pin}, {"quantityToMove", quantity}}
                .dump());
    };
    // Cancelling and completing take the same three facts under different names, cancelReason and
    // cancelledBy or completionNote and completedBy, so the names are arguments.
    const auto closing = [](const char *noteKey, const std::string &note, const char *staffKey,
                            const std::string &staff, const Json &pin) {
        return QByteArray::fromStdString(Json{{noteKey, note}, {staffKey, staff}, {"staffPin", pin}}.dump());
    };
    struct Case
    {
        const char *method;
        QString path;
        QByteArray body;
        int status;
        // A part of the reply's `result`, compared without regard to case. It must not be empty,
        // since an empty text is contained in any reply.
        QString text;
    };
    const QString scanPath = QStringLiteral("api/reconciliation/scan");
    const QString toFound = QStringLiteral("api/reconciliation/task/move/to-found");
    // Each case is meant to reach one particular refusal, so the rest of the call has to be right:
    // quantities are tested with st-alex's correct PIN, 1111, and wrong PINs with a valid
    // quantity. rc-1 is completed, rc-2 is open and rc-404 does not exist. The two downloads at
    // the end carry the administrator's headers like the others and still expect a 401, because
    // that address goes by the credential in its query.
    const QList<Case> cases = {
        {"POST", scanPath, scan("rc-2", countedSku, "1"), 422, QStringLiteral("\"quantity\" must be a number")},
        {"POST", scanPath, scan("rc-2", countedSku, 2.5), 422, QStringLiteral("whole number")},
        {"POST", scanPath, scan("rc-2", countedSku, 0), 422, QStringLiteral("quantity counted")},
        {"POST", scanPath, scan("rc-2", countedSku, -3), 422, QStringLiteral("quantity counted")},
        {"POST", scanPath, scan("rc-2", "NOPE1001", 1), 404, QStringLiteral("No stock of this store has the SKU")},
        {"POST", scanPath, scan("rc-2", countedSku + "SN0", 1), 404, QStringLiteral("No stock of this store")},
        {"POST", scanPath, scan("rc-2", unitSku, 3), 422, QStringLiteral("is one unit")},
        {"POST", scanPath, scan("rc-2", serialisedBatch, 1), 422, QStringLiteral("scan each unit")},
        {"POST", scanPath, scan("rc-1", countedSku, 1), 422, QStringLiteral("is completed")},
        {"POST", scanPath, scan("rc-404", countedSku, 1), 404, QStringLiteral("stock take")},
        {"POST", scanPath, R"({"sku":"SKU1001","quantity":1})", 422,
         QStringLiteral("\"reconciliation\" must be a text")},
        {"PUT", toFound, move("st-alex", "1112", 1), 403, QStringLiteral("Incorrect PIN")},
        {"PUT", toFound, move("st-alex", 1111, 1), 422, QStringLiteral("\"staffPin\" must be a text")},
        {"PUT", toFound, move("st-alex", "", 1), 422, QStringLiteral("Please provide staff password !")},
        {"PUT", toFound, move("st-drew", "5555", 1), 403, QStringLiteral("not staff of this store")},
        {"PUT", toFound, move("st-nobody", "1111", 1), 403, QStringLiteral("not staff of this store")},
        {"PUT", toFound, move("st-alex", "1111", 1.5), 422, QStringLiteral("whole number")},
        {"PUT", toFound, move("st-alex", "1111", 0), 422, QStringLiteral("at least one unit")},
        {"PUT", toFound, move("st-alex", "1111", 1000), 422, QStringLiteral("can be moved to found")},
        {"PUT", QStringLiteral("api/reconciliation/task/mark/to-lost"),
         QByteArray::fromStdString(
             Json{{"reconciliationItemId", extraId}, {"staffId", "st-alex"}, {"staffPin", "1111"}}.dump()),
         422, QStringLiteral("is not counted lost")},
        {"PUT", QStringLiteral("api/reconciliation/cancel/rc-2"),
         closing("cancelReason", "", "cancelledBy", "st-alex", "1111"), 422,
         QStringLiteral("Please provide cancel reason !")},
        {"PUT", QStringLiteral("api/reconciliation/complete/rc-2"),
         closing("completionNote", "Done", "completedBy", "st-alex", "0000"), 403, QStringLiteral("Incorrect PIN")},
        {"PUT", QStringLiteral("api/reconciliation/complete/rc-1"),
         closing("completionNote", "Again", "completedBy", "st-alex", "1111"), 422, QStringLiteral("is completed")},
        {"PUT", QStringLiteral("api/reconciliation/complete/rc-3"),
         closing("completionNote", "Done", "completedBy", "st-alex", "1111"), 403,
         QStringLiteral("not staff of this store")},
        {"PATCH", QStringLiteral("api/reconciliation/troubleshoot/rc-2"),
         closing("completionNote", "", "completedBy", "st-alex", "1111"), 422, QStringLiteral("troubleshoot note")},
        {"DELETE",
         QStringLiteral("api/reconciliation/scan/") + QString::fromStdString(counted.value("_id", std::string())), "{}",
         422, QStringLiteral("has no scan to undo")},
        {"GET",
         QStringLiteral("api/reconciliation/items/info/rc-2/") + QString::fromStdString(unitSku),
         {},
         404,
         QStringLiteral("is not scanned")},
        {"GET", QStringLiteral("api/reconciliation/s-demo?from=yesterday"), {}, 422, QStringLiteral("\"from\"")},
        {"GET",
         QStringLiteral("dedicated/reconciliation/report/generate/lost/rc-1"),
         {},
         422,
         QStringLiteral("is completed")},
        {"GET",
         QStringLiteral("dedicated/reconciliation/report/download/rc-2?&timezone=UTC"),
         {},
         401,
         QStringLiteral("sign in")},
        {"GET",
         QStringLiteral("dedicated/reconciliation/report/download/rc-2?&timezone=UTC&authorization=forged&"
                        "authorizationMode=jwt"),
         {},
         401,
         QStringLiteral("sign in")},
    };
    // The collections compared before and after. A stock-take call that starts writing to another
    // collection needs it added here, or the write goes unseen.
    const QStringList collections = {QStringLiteral("Reconciliation"),
                                     QStringLiteral("ReconciliationItem"),
                                     QStringLiteral("ReconciliationScanHistory"),
                                     QStringLiteral("ReconciliationTask"),
                                     QStringLiteral("ProductBatch"),
                                     QStringLiteral("Product")};
    // Lists each record as its JSON text, collection by collection. Comparing two such lists finds
    // a changed field as well as an added, removed or reordered record.
    const auto snapshot = [&] {
        QStringList all;
        for (const QString &collection : collections) {
            for (const Json &record : store.all(collection))
                all.append(QString::fromStdString(record.dump()));
        }
        return all;
    };
    // Taken before the first bad call and after the sign-in, so that a difference can come from
    // the cases alone.
    const QStringList before = snapshot();
    LogCapture log("pos.sandbox", LogCapture::EveryLine);
    for (const Case &c : cases) {
        const Answer answer = send(c.method, c.path, c.body, idToken, "id_token");
        const Json reply = Json::parse(answer.body.toStdString(), nullptr, false);
        // A reply that is no JSON object leaves the text empty, and the search below then fails
        // with the whole path in its message.
        const QString text =
            reply.is_object() ? QString::fromStdString(reply.value("result", std::string())) : QString();
        EXPECT_EQ(answer.status, c.status) << c.method << " " << c.path.toStdString() << " " << c.body.toStdString()
                                           << " -> " << answer.body.toStdString();
        EXPECT_TRUE(text.contains(c.text, Qt::CaseInsensitive))
            << c.path.toStdString() << ": \"" << text.toStdString() << "\" does not hold \"" << c.text.toStdString()
            << "\"";
    }
    // Compared once, after the whole table. A difference shows that some call stored something but
    // not which; halving the table finds it.
    EXPECT_EQ(snapshot(), before);
    const QString logged = log.all();
    // The PINs are searched for because the cases send them, one of them as a number and not as a
    // text, and the ID token because it went along with every call.
    for (const QString &secret :
         {QStringLiteral("1111"), QStringLiteral("1112"), QStringLiteral("5555"), QString::fromLatin1(idToken)})
        EXPECT_FALSE(logged.contains(secret)) << secret.toStdString() << " in " << logged.toStdString();
}

// The checkout and job calls a backend refuses, each with the text the application shows: none of them stores
// anything, not even an invoice, return or job number, and the till's cash stays where it was.
TEST_F(SandboxFuzzAuthEmulator, BadCheckoutAndJobCallsAreRefusedWithTheirTextAndStoreNothing)
{
    signInAdministrator();
    const QByteArray idToken = runTask(auth.idToken(false)).toUtf8();
    QByteArray token;
    tillLoggedIn(idToken, token);
    // The asserts in the helper end the helper and not this test. Without the check the calls
    // below would go on with an empty token.
    ASSERT_FALSE(HasFatalFailure());
    sandbox::SandboxStore &store = server->store();

    // Product and batch are read from the seed, so the ids and prices in the carts are the
    // sandbox's own and a refusal comes from the fault the case puts in.
    const ProductModel cable =
        ProductModel::fromJson(*store.get(QStringLiteral("Product"), QStringLiteral("p-usb-c-cable")));
    ProductBatchModel batch;
    for (const Json &record : store.all(QStringLiteral("ProductBatch"))) {
        // There is no break, so the last batch of the product wins when it has several. With none
        // at all the batch keeps its empty id, which the next check catches.
        if (record.value("product", std::string()) == "p-usb-c-cable")
            batch = ProductBatchModel::fromJson(record);
    }
    ASSERT_FALSE(batch.id.isEmpty());
    // A cart with one line, stored under the product's id, which is how the cases below find the
    // line again to change it. A cash amount of 0 leaves the payment methods empty instead of
    // adding a zero payment.
    const auto cart = [&](const char *type, double quantity, double cash) {
        CartModel c;
        c.store = sandbox::kStoreId;
        c.terminal = sandbox::kTerminalId;
        c.staff = QStringLiteral("st-blair");
        c.type = QString::fromLatin1(type);
        c.createdOn = 1;
        CartItemModel item;
        item.id = cable.id;
        item.product = cable;
        item.productBatch = batch;
        item.quantity = Number(quantity);
        item.createdOn = 1;
        c.items.insert(item.id, item);
        if (cash > 0)
            c.paymentMethods.insert(QStringLiteral("Cash"), Number(cash));
        return c;
    };
    const auto envelope = [](const CartModel &c) {
        return QByteArray::fromStdString(Json{{"path", nullptr}, {"data", c.toJson()}}.dump());
    };
    // Makes the calls that must succeed, as the logged-in staff member. It returns a value, so it
    // can't use ASSERT, which needs a function returning void: a failure is recorded, null may
    // come back, and the `HasFailure()` check after the set-up stops the test.
    const auto post = [&](const char *method, const QString &path, const QByteArray &body) {
        const Answer answer = send(method, path, body, token, "jwt");
        EXPECT_EQ(answer.status, 200) << path.toStdString() << " -> " << answer.body.toStdString();
        const Json reply = Json::parse(answer.body.toStdString(), nullptr, false);
        return reply.is_object() ? reply.value("result", Json()) : Json();
    };

    // A job as the intake screen sends it: the record's writer without its id.
    const auto jobOf = [](const char *what, double advance) {
        JobModel j;
        j.job = QString::fromLatin1(what);
        j.store = sandbox::kStoreId;
        j.estimatedDateOfCompletion = 1;
        j.estimatedCostForService = 30;
        j.advance = advance;
        Json json = j.toJson();
        json.erase("_id");
        return QByteArray::fromStdString(json.dump());
    };

    // What the refused calls name: a sale, a reserve, a purchase, a pledge of two and a job.
    const SalesModelAPI sale =
        SalesModelAPI::fromJson(post("POST", QStringLiteral("api/sales/v3"), envelope(cart("Sales", 1, 9.99))));
    // Pays 2 for the item that the sale above sells for 9.99, so something is still owed on this
    // invoice. The case that settles it can then be refused for its staff member and not because
    // nothing is due.
    CartModel reserveCart = cart("Sales", 1, 2);
    reserveCart.customer = QStringLiteral("cu-sam");
    const SalesModelAPI reserve =
        SalesModelAPI::fromJson(post("POST", QStringLiteral("api/sales/v3"), envelope(reserveCart)));
    // Two units, so that a return of 3 is one too many and is answered with "Only 2 of".
    CartModel purchaseCart = cart("Purchase", 2, 2.5);
    purchaseCart.supplier = sandbox::kSupplierId;
    const SalesModelAPI purchase =
        SalesModelAPI::fromJson(post("POST", QStringLiteral("api/purchase"), envelope(purchaseCart)));
    // Two units pledged: buying back 3 and cancelling 5 both exceed them. This is also the last
    // accepted call that draws an invoice number before the bad ones, and the number check at the
    // end counts on from it.
    CartModel pledgeCart = cart("BuyBackPurchase", 2, 5);
    pledgeCart.customer = QStringLiteral("cu-sam");
    const SalesModelAPI pledge =
        SalesModelAPI::fromJson(post("POST", QStringLiteral("api/buy-back/purchase"), envelope(pledgeCart)));
    const JobModel job = JobModel::fromJson(post("POST", QStringLiteral("api/jobs"), jobOf("New battery", 0)));
    // `HasFailure()` and not `HasFatalFailure()`, because `post` records its failures with EXPECT,
    // which are not fatal.
    ASSERT_FALSE(HasFailure());
    // The functions below take `first()` of these three lists, which must not be done on an empty
    // list.
    ASSERT_FALSE(sale.sales.isEmpty());
    ASSERT_FALSE(purchase.purchases.isEmpty());
    ASSERT_FALSE(pledge.purchases.isEmpty());

    // The bad calls.
    const auto returnOf = [&](double quantity, double refund, bool namesInvoice = true) {
        // A return of the sale above. One unit was sold for 9.99, so 3 units are too many and a
        // refund of 20 is too much, while one unit at 9.99 is right; that last form is used for
        // the accepted return at the end.
        CartModel c = cart("SalesReturn", quantity, refund);
        if (namesInvoice)
            c.invoice = sale;
        // A reference into the cart's own line, so the changes below end up in the cart that is
        // sent. A copy would leave the line an ordinary one.
        CartItemModel &item = c.items[cable.id];
        item.lineType = CartItemType::returnItem;
        item.sales = sale.sales.first();
        return envelope(c);
    };
    // The id is passed in separately: the rest of the line stays that of the real purchase, and a
    // case can name a line that does not exist.
    const auto purchaseReturnOf = [&](const QString &purchaseId, double quantity) {
        CartModel c = cart("PurchaseReturn", quantity, 0);
        PurchaseModel line = purchase.purchases.first();
        line.id = purchaseId;
        c.items[cable.id].purchase = line;
        return envelope(c);
    };
    // For 1 unit with 1 in cash the payment is too small. For 3 units the cash is 100, far more
    // than needed, so the quantity is what gets refused.
    const auto salebackOf = [&](double quantity, double cash) {
        CartModel c = cart("BuyBackSales", quantity, cash);
        c.customer = QStringLiteral("cu-sam");
        c.invoice = pledge;
        c.items[cable.id].purchase = pledge.purchases.first();
        return envelope(c);
    };
    // Body for extending a pledge and for its commission. The fee is JSON so that one case can
    // send the text "1"; the cash is what the "Please add an amount" case sets to 0.
    const auto fee = [&](double cash, const Json &feeValue) {
        return QByteArray::fromStdString(Json{{"paymentMethods", Json{{"Cash", cash}}},
                                              {"staff", "st-blair"},
                                              {"cartPath", nullptr},
                                              {"terminal", "t-demo"},
                                              {"fee", feeValue},
                                              {"discount", 0.0},
                                              {"data", cart("BuyBackPurchase", 1, 0).toJson()}}
                                             .dump());
    };
    // The serial numbers stay empty and the quantity alone says how many units to cancel. The
    // staff member is an argument because one case names st-alex while the token belongs to
    // st-blair.
    const auto cancelOf = [&](const char *staff, int quantity) {
        return QByteArray::fromStdString(Json{
            {"serialNumbers",
             Json::array({Json{{"purchase", pledge.purchases.first().id.value_or(QString()).toStdString()},
                               {"serialNumbers", Json::array()},
                               {"quantity", quantity}}})},
            {"staff", staff},
            {"terminal", "t-demo"}}.dump());
    };
    const auto settle = [](const char *staff, double cash) {
        return QByteArray::fromStdString(Json{
            {"terminal", "t-demo"},
            {"staff", staff},
            {"paymentMethods", Json{{"Cash", cash}}},
            {"reference", ""},
            {"notes", ""}}.dump());
    };
    // Takes a JSON value, so the braced pairs in the cases become an object on the way in.
    const auto jobBody = [](Json body) { return QByteArray::fromStdString(body.dump()); };
    // One unit with 1 paid and the customer named, so that the unpaid balance is the reason for
    // the refusal.
    CartModel unpaidFromCustomer = cart("PurchaseCustomer", 1, 1);
    unpaidFromCustomer.customer = QStringLiteral("cu-sam");
    CartModel noSupplier = cart("Purchase", 1, 1);
    // Has its supplier, unlike the cart before it. Without one the call could be refused for that,
    // and the check on the amount would go untested.
    CartModel overpaid = cart("Purchase", 1, 50);
    overpaid.supplier = sandbox::kSupplierId;
    CartModel noCustomerPledge = cart("BuyBackPurchase", 1, 2.5);
    // Belongs to the second store, while the job it is sent to was made in the first.
    CartModel otherStoreCart = cart("Service", 1, 0);
    otherStoreCart.store = sandbox::kSecondStoreId;
    const QString jobId = job.id;
    // The buyback addresses name a pledge by its invoice number and the store in the query, not by
    // the invoice's id. A pledge numbered 1004 would give "1004?store=s-demo".
    const QString number = QString::number(pledge.invoice.number);
    const QString pledgeQuery = number + QStringLiteral("?store=s-demo");
    struct Case
    {
        const char *method;
        QString path;
        QByteArray body;
        int status;
        QString text;
        // Set in one case: a change of job status that is well formed but comes with the
        // administrator's token, and is refused because it has to come from a terminal.
        bool asAdministrator = false;
    };
    // None of the cases may change anything, so their order does not matter and each finds the
    // records the accepted calls left. Those that name st-alex are otherwise complete; they are
    // refused because the session is st-blair's.
    const QList<Case> cases = {
        {"POST", QStringLiteral("api/sales/return/v4"), returnOf(1, 9.99, false), 422,
         QStringLiteral("names no invoice")},
        {"POST", QStringLiteral("api/sales/return/v4"), returnOf(3, 9.99), 422, QStringLiteral("Only 1 of")},
        {"POST", QStringLiteral("api/sales/return/v4"), returnOf(1, 20), 422,
         QStringLiteral("more than the return is worth")},
        {"POST", QStringLiteral("api/purchase"), envelope(overpaid), 422,
         QStringLiteral("more than the purchase comes to")},
        {"POST", QStringLiteral("api/purchase"), envelope(noSupplier), 422, QStringLiteral("Pick the supplier")},
        {"POST", QStringLiteral("api/purchase/customer"), envelope(unpaidFromCustomer), 422,
         QStringLiteral("Balance needs to be settled")},
        {"POST", QStringLiteral("api/purchase/return/v2"), purchaseReturnOf(QStringLiteral("purchase-nope"), 1), 404,
         QStringLiteral("purchased line")},
        {"POST", QStringLiteral("api/purchase/return/v2"),
         purchaseReturnOf(purchase.purchases.first().id.value_or(QString()), 3), 422, QStringLiteral("Only 2 of")},
        {"POST", QStringLiteral("api/purchase/settle-due/") + purchase.invoice.id, settle("st-blair", 10), 422,
         QStringLiteral("more than is owed")},
        {"POST", QStringLiteral("api/sales/settle-due/") + sale.invoice.id, settle("st-blair", 1), 422,
         QStringLiteral("Nothing is owed")},
        {"POST", QStringLiteral("api/sales/settle-due/") + reserve.invoice.id, settle("st-alex", 1), 403,
         QStringLiteral("another terminal or staff member")},
        {"POST", QStringLiteral("api/buy-back/purchase"), envelope(noCustomerPledge), 422,
         QStringLiteral("Pick the customer")},
        {"POST", QStringLiteral("api/buy-back/v2/extend/") + pledgeQuery, fee(0, 0.0), 422,
         QStringLiteral("Please add an amount")},
        {"POST", QStringLiteral("api/buy-back/commission/") + pledgeQuery, fee(1, "1"), 422,
         QStringLiteral("\"fee\" must be a number")},
        {"POST", QStringLiteral("api/buy-back/commission/99999?store=s-demo"), fee(1, 0.0), 404,
         QStringLiteral("No buyback numbered 99999")},
        {"POST", QStringLiteral("api/buy-back/collect/advance/") + pledgeQuery, envelope(cart("BuyBackPurchase", 1, 0)),
         422, QStringLiteral("Please add an amount")},
        {"POST", QStringLiteral("api/buy-back/v2/sales"), salebackOf(1, 1), 422, QStringLiteral("not paid in full")},
        {"POST", QStringLiteral("api/buy-back/v2/sales"), salebackOf(3, 100), 422, QStringLiteral("Only 2 of")},
        {"PUT", QStringLiteral("api/buy-back/purchase/cancel"), cancelOf("st-blair", 5), 422,
         QStringLiteral("Only 2 of")},
        {"PUT", QStringLiteral("api/buy-back/purchase/cancel"), cancelOf("st-alex", 1), 403,
         QStringLiteral("another staff member or terminal")},
        {"POST", QStringLiteral("api/jobs"), jobOf(" ", 0), 422, QStringLiteral("Say what is to be done")},
        {"POST", QStringLiteral("api/jobs"), jobOf("Glass", -5), 422, QStringLiteral("amounts from 0")},
        {"PUT", QStringLiteral("api/jobs/status/") + jobId,
         jobBody({{"status", "fixed"}, {"staff", "st-blair"}, {"terminal", "t-demo"}}), 422,
         QStringLiteral("is not a status")},
        {"PUT", QStringLiteral("api/jobs/status/") + jobId,
         jobBody({{"status", "inProgress"}, {"staff", "st-alex"}, {"terminal", "t-demo"}}), 403,
         QStringLiteral("another staff member")},
        {"PUT", QStringLiteral("api/jobs/status/") + jobId,
         jobBody({{"status", "inProgress"}, {"staff", "st-blair"}, {"terminal", "t-demo"}}), 403,
         QStringLiteral("from a terminal"), true},
        {"PUT", QStringLiteral("api/jobs/estimated-cost/") + jobId,
         jobBody({{"estimatedCostForService", -5}, {"staff", "st-blair"}, {"terminal", "t-demo"}}), 422,
         QStringLiteral("an amount from 0")},
        {"PUT", QStringLiteral("api/jobs/assign/st-dana/") + jobId,
         jobBody({{"staff", "st-blair"}, {"terminal", "t-demo"}}), 422, QStringLiteral("does not work in this store")},
        {"PUT", QStringLiteral("api/jobs/assign/st-casey/job-404"),
         jobBody({{"staff", "st-blair"}, {"terminal", "t-demo"}}), 404, QStringLiteral("job")},
        {"POST", QStringLiteral("api/jobs/timeline/") + jobId,
         jobBody({{"type", "comment"},
                  {"comment", " "},
                  {"image", nullptr},
                  {"staff", "st-blair"},
                  {"terminal", "t-demo"}}),
         422, QStringLiteral("The comment is empty")},
        {"PUT", QStringLiteral("api/jobs/cancel/") + jobId,
         jobBody({{"cancelReason", ""}, {"cancelledBy", "st-blair"}, {"terminal", "t-demo"}}), 422,
         QStringLiteral("Give a reason")},
        {"PUT", QStringLiteral("api/jobs/cart/") + jobId,
         QByteArray::fromStdString(
             Json{{"staff", "st-blair"}, {"terminal", "t-demo"}, {"cart", otherStoreCart.toJson()}}.dump()),
         422, QStringLiteral("another store")},
    };
    // Terminal is in the list so that a change to the till's cash is noticed, and Ledger and
    // ProductBatch so that money owed and stock are. The counters for invoice, return and job
    // numbers are not records of these collections; they are checked through the next numbers
    // further down.
    const QStringList collections = {
        QStringLiteral("Invoice"),      QStringLiteral("InvoiceReturn"), QStringLiteral("Sale"),
        QStringLiteral("SaleReturn"),   QStringLiteral("Purchase"),      QStringLiteral("PurchaseReturn"),
        QStringLiteral("ProductBatch"), QStringLiteral("Product"),       QStringLiteral("Ledger"),
        QStringLiteral("Terminal"),     QStringLiteral("Customer"),      QStringLiteral("Job"),
        QStringLiteral("JobTimeline"),  QStringLiteral("JobCart")};
    const auto snapshot = [&] {
        QStringList all;
        for (const QString &collection : collections) {
            for (const Json &record : store.all(collection))
                all.append(QString::fromStdString(record.dump()));
        }
        return all;
    };
    // Taken after the accepted calls, so the sale, the reserve, the purchase, the pledge and the
    // job are part of what must stay the same.
    const QStringList before = snapshot();
    for (const Case &c : cases) {
        const Answer answer = c.asAdministrator ? send(c.method, c.path, c.body, idToken, "id_token")
                                                : send(c.method, c.path, c.body, token, "jwt");
        const Json reply = Json::parse(answer.body.toStdString(), nullptr, false);
        const QString shown =
            reply.is_object() ? QString::fromStdString(reply.value("result", std::string())) : QString();
        EXPECT_EQ(answer.status, c.status) << c.method << " " << c.path.toStdString() << " " << c.body.toStdString()
                                           << " -> " << answer.body.toStdString();
        EXPECT_TRUE(shown.contains(c.text, Qt::CaseInsensitive))
            << c.path.toStdString() << ": \"" << shown.toStdString() << "\" does not hold \"" << c.text.toStdString()
            << "\"";
    }
    // Has to come before the accepted calls below, which do store records.
    EXPECT_EQ(snapshot(), before);

    // The numbers the refused calls would have drawn are the next calls' own.
    const SalesModelAPI next =
        SalesModelAPI::fromJson(post("POST", QStringLiteral("api/sales/v3"), envelope(cart("Sales", 1, 9.99))));
    // Sales and pledges draw from one series of numbers. The pledge had the last one, so a refused
    // sale, purchase or pledge that had used up a number would leave a gap here.
    EXPECT_EQ(next.invoice.number, pledge.invoice.number + 1);
    const SalesModelAPI returned =
        SalesModelAPI::fromJson(post("POST", QStringLiteral("api/sales/return/v4"), returnOf(1, 9.99)));
    ASSERT_TRUE(returned.invoiceReturn.has_value());
    // The first return the sandbox accepts. Three sales returns were refused before it, and had
    // one of them drawn a number this would be higher.
    EXPECT_EQ(returned.invoiceReturn->returnNumber, 5001);
    const JobModel nextJob = JobModel::fromJson(post("POST", QStringLiteral("api/jobs"), jobOf("Cracked back", 0)));
    // Two job requests were refused in between, one with a blank title and one with a negative
    // advance. If both replies lacked their number the comparison would be 0 with 1 and fail.
    EXPECT_EQ(nextJob.jobId.value_or(0), job.jobId.value_or(0) + 1);
}

// Runs three kinds of caller against reading routes, stock transfers and picture uploads. After
// the table it goes on to the upload itself: a form with the wrong part is refused, and one with
// the right part is stored and read back.
TEST_F(SandboxFuzzAuthEmulator, BadInsightLookupTransferAndUploadCallsAreRefusedWithTheirTextAndStoreNothing)
{
    signInAdministrator();
    const QByteArray idToken = runTask(auth.idToken(false)).toUtf8();
    QByteArray staffToken;
    tillLoggedIn(idToken, staffToken);
    ASSERT_FALSE(HasFatalFailure());
    sandbox::SandboxStore &store = server->store();
    // Only its presence matters, as the accept and cancel bodies name it by id. Without it those
    // cases would be refused for an unknown transfer and not for their quantity or reason.
    const std::optional<Json> item = store.get(QStringLiteral("StockTransferItem"), QStringLiteral("tr-1-1"));
    ASSERT_TRUE(item) << "the seed has no transfer on its way";
    const auto accept = [](const Json &quantity) {
        return QByteArray::fromStdString(
            Json{{"staffInCharge", "st-dana"},
                 {"terminalInUse", "t-north"},
                 {"items", Json::array({Json{{"stockTransferItemId", "tr-1-1"}, {"quantityToAccept", quantity}}})}}
                .dump());
    };
    // The key here is stockTransferId, where accepting says stockTransferItemId, though both carry
    // the id of the same item, tr-1-1.
    const auto cancel = [](const std::string &reason, const Json &quantity) {
        return QByteArray::fromStdString(
            Json{{"staffInCharge", "st-alex"},
                 {"cancelReason", reason},
                 {"items", Json::array({Json{{"stockTransferId", "tr-1-1"}, {"quantityToCancel", quantity}}})}}
                .dump());
    };
    // Chooses the credential for a case: none, the staff token or the administrator's ID token.
    // The enum is unscoped so that the table can use the bare names.
    enum Who { nobody, staff, administrator };
    struct Case
    {
        const char *method;
        QString path;
        QByteArray body;
        Who who;
        int status;
        QString text;
    };
    // The staff member belongs to s-demo, so s-north gives a 403 on the same kind of address that
    // the administrator gets a 404 or 422 on. The last upload has a valid staff token in its query
    // and no headers: it gets past the sign-in and is refused with a 400 for the missing picture,
    // which shows that the query's credential counts.
    const Case cases[] = {
        {"GET",
         QStringLiteral("api/insights/s-demo?from=soon"),
         {},
         administrator,
         422,
         QStringLiteral("milliseconds")},
        {"GET",
         QStringLiteral("api/insights/s-demo?frequency=fortnightly"),
         {},
         administrator,
         422,
         QStringLiteral("frequency")},
        {"GET",
         QStringLiteral("api/insights/s-demo?from=10&to=5"),
         {},
         administrator,
         422,
         QStringLiteral("ends before")},
        {"GET", QStringLiteral("api/insights/s-nowhere"), {}, administrator, 404, QStringLiteral("No store")},
        {"GET", QStringLiteral("api/insights/s-north"), {}, staff, 403, QStringLiteral("no access")},
        {"GET", QStringLiteral("api/insights/job/s-demo"), {}, nobody, 403, QStringLiteral("sign in")},
        {"GET", QStringLiteral("api/insights/s-demo/cash"), {}, administrator, 422, QStringLiteral("terminal")},
        {"GET",
         QStringLiteral("api/insights/s-demo/cash?terminal=t-north"),
         {},
         administrator,
         404,
         QStringLiteral("not one of this store")},
        {"GET",
         QStringLiteral("api/invoice/insights/s-demo?compareFrom=5&compareTo=1"),
         {},
         administrator,
         422,
         QStringLiteral("comparison")},
        {"GET", QStringLiteral("api/stores/dashboard/s-north"), {}, staff, 403, QStringLiteral("no access")},
        {"GET",
         QStringLiteral("api/products/insights/quick/purchase/p-nowhere"),
         {},
         administrator,
         404,
         QStringLiteral("No product")},
        {"GET",
         QStringLiteral("api/staffs/status/st-blair?from=today"),
         {},
         staff,
         422,
         QStringLiteral("milliseconds")},
        {"GET", QStringLiteral("api/staffs/status/st-dana"), {}, staff, 403, QStringLiteral("no access")},
        {"GET", QStringLiteral("api/transactions/s-north"), {}, staff, 403, QStringLiteral("no access")},
        {"GET", QStringLiteral("api/transactions/s-demo?to=later"), {}, staff, 422, QStringLiteral("milliseconds")},
        {"GET",
         QStringLiteral("api/customers/address_lookup/by_id/addr-99?store=s-demo"),
         {},
         administrator,
         404,
         QStringLiteral("No address")},
        {"GET",
         QStringLiteral("api/customers/address_lookup/autocomplete/High"),
         {},
         administrator,
         422,
         QStringLiteral("store")},
        {"PUT", QStringLiteral("api/stock/transfer/accept"), accept(5), administrator, 422,
         QStringLiteral("still on its way")},
        {"PUT", QStringLiteral("api/stock/transfer/accept"), accept("2"), administrator, 422,
         QStringLiteral("whole number")},
        {"PUT", QStringLiteral("api/stock/transfer/cancel"), cancel("  ", 1), administrator, 422,
         QStringLiteral("reason")},
        {"PUT", QStringLiteral("api/stock/transfer/cancel"), cancel("Sent by mistake", 3), administrator, 422,
         QStringLiteral("still on its way")},
        {"POST", QStringLiteral("dedicated/staffs/upload-image"), R"({"image":"x"})", nobody, 403,
         QStringLiteral("sign in")},
        {"POST", QStringLiteral("dedicated/staffs/upload-image?authorization=forged&authorizationMode=jwt"),
         R"({"image":"x"})", nobody, 403, QStringLiteral("sign in")},
        {"POST",
         QStringLiteral("dedicated/staffs/upload-image?authorization=%1&authorizationMode=jwt")
             .arg(QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(staffToken)))),
         R"({"image":"x"})", nobody, 400, QStringLiteral("no picture")},
    };
    const QStringList collections = {QStringLiteral("StockTransfer"), QStringLiteral("StockTransferItem"),
                                     QStringLiteral("ProductBatch"),  QStringLiteral("Product"),
                                     QStringLiteral("StorageObject"), QStringLiteral("Invoice")};
    const auto snapshot = [&] {
        QStringList all;
        for (const QString &collection : collections) {
            for (const Json &record : store.all(collection))
                all.append(QString::fromStdString(record.dump()));
        }
        return all;
    };
    // Used twice: implicitly for the whole table and for the form with the wrong part, both of
    // which are covered by the comparison after that form.
    const QStringList before = snapshot();
    LogCapture log("pos.sandbox", LogCapture::EveryLine);
    for (const Case &c : cases) {
        const Answer answer = c.who == nobody  ? send(c.method, c.path, c.body)
                              : c.who == staff ? send(c.method, c.path, c.body, staffToken, "jwt")
                                               : send(c.method, c.path, c.body, idToken, "id_token");
        const Json reply = Json::parse(answer.body.toStdString(), nullptr, false);
        const QString text =
            reply.is_object() ? QString::fromStdString(reply.value("result", std::string())) : QString();
        EXPECT_EQ(answer.status, c.status) << c.method << " " << c.path.toStdString() << " " << c.body.toStdString()
                                           << " -> " << answer.body.toStdString();
        EXPECT_TRUE(text.contains(c.text, Qt::CaseInsensitive))
            << c.path.toStdString() << ": \"" << text.toStdString() << "\" does not hold \"" << c.text.toStdString()
            << "\"";
    }

    // A form whose part is not the picture is refused too; the picture itself is kept and read back at the address
    // the reply gives.
    const auto upload = [&](const QByteArray &partName, const QByteArray &bytes) {
        const QByteArray boundary = "fuzz-boundary-7";
        // The form is written by hand so that the part's name can be wrong. Each boundary line
        // begins with two hyphens, the last one also ends with two, and the empty line divides the
        // part's headers from its bytes. The boundary must not occur in the bytes.
        const QByteArray form = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + partName +
                                "\"; filename=\"a.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" + bytes + "\r\n--" +
                                boundary + "--\r\n";
        QNetworkRequest request(QUrl(server->baseUrl() +
                                     QStringLiteral("dedicated/staffs/upload-image?authorization=") +
                                     QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(staffToken))) +
                                     QStringLiteral("&authorizationMode=jwt")));
        // Names the same boundary as the body. The server needs it to find the parts, so the two
        // have to change together.
        request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
        std::unique_ptr<QNetworkReply> reply(network.post(request, form));
        waitUntil([&] { return reply->isFinished(); });
        return Answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    };
    // Binary bytes, its length taken from the literal (a length written out read past its end).
    static constexpr char kPicture[] = "\xff\xd8\xff\xe0 a picture\r\n of a phone";
    // The - 1 leaves out the literal's closing zero byte. The picture has a line break in it, so a
    // form parser that splits at line ends would cut it short. The space after the last hex escape
    // matters too: a letter from a to f there would be read as part of the escape.
    const QByteArray picture(kPicture, sizeof kPicture - 1);
    EXPECT_EQ(upload("file", picture).status, 400);
    // Covers the table as well as the refused form, and has to stand before the accepted upload,
    // which stores an object.
    EXPECT_EQ(snapshot(), before);

    const Answer stored = upload("image", picture);
    ASSERT_EQ(stored.status, 200) << stored.body.toStdString();
    const QString address =
        QString::fromStdString(Json::parse(stored.body.toStdString()).value("result", std::string()));
    // The reply gives a full address, and it has to lie under the sandbox's own storage for the
    // read below to come back to this server.
    ASSERT_TRUE(address.startsWith(server->storageUrl())) << address.toStdString();
    // Read without any credential headers, with nothing but the address the reply gave.
    std::unique_ptr<QNetworkReply> read(network.get(QNetworkRequest(QUrl(address))));
    waitUntil([&] { return read->isFinished(); });
    EXPECT_EQ(read->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // Compared byte for byte, so a changed encoding, a lost line break or an extra byte at the end
    // would be found.
    EXPECT_EQ(read->readAll(), picture);

    const QString logged = log.all();
    // The staff token also travelled in the query of the upload calls, so masking the headers
    // alone would not be enough for this.
    EXPECT_FALSE(logged.contains(QString::fromLatin1(staffToken))) << logged.toStdString();
    EXPECT_FALSE(logged.contains(QString::fromLatin1(idToken)));
}

// Every route of the table, whatever its method, asked by a staff member and by the administrator, with an id
// nobody has and with one of the seed's, and a body of wrongly typed values: never a 5xx or no answer, every
// refusal with a text the application can show, and a refused call leaves the whole database (records, counters,
// tokens) exactly as it was.
TEST_F(SandboxFuzzAuthEmulator, EveryRouteRefusesBadCallsWithATextAndARefusedOneStoresNothing)
{
    signInAdministrator();
    const QByteArray idToken = runTask(auth.idToken(false)).toUtf8();
    QByteArray staffToken;
    tillLoggedIn(idToken, staffToken);
    ASSERT_FALSE(HasFatalFailure());

    // The whole database read through a connection of its own, as one text.
    QString digestError;
    // The connection's name in Qt's list of databases. The digest looks the connection up by it,
    // and the end of the test removes it by it.
    const QString connection = QStringLiteral("fuzz-digest");
    {
        // Opened in a block of its own so that no handle outlives it. `removeDatabase()` expects
        // that no handle or query of the connection is left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(server->store().fileName());
        // Read-only, so taking a digest can't change what it measures. The option has to be set
        // before `open()` to have an effect.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    // Hashes three tables into one value: the records, the counters and the tokens. Each query has
    // an ORDER BY, so the result depends on the contents and not on the order in which SQLite
    // happens to return rows.
    const auto digest = [&] {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QSqlDatabase db = QSqlDatabase::database(connection);
        for (const char *sql :
             {"SELECT collection, id, body FROM records ORDER BY collection, id",
              "SELECT name, value FROM counters ORDER BY name", "SELECT * FROM tokens ORDER BY digest"}) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            // A failed query adds nothing to the hash, so two digests could agree without having
            // read the table. The error is kept and checked at the end of the test, since this
            // function has to return a value and can't assert.
            if (!query.exec(QString::fromLatin1(sql)))
                digestError = query.lastError().text();
            while (query.next()) {
                // The separator after each value keeps the borders apart: without it "ab" and "c"
                // would hash the same as "a" and "bc".
                for (int i = 0; i < query.record().count(); ++i)
                    hash.addData(query.value(i).toString().toUtf8() + '\x1f');
            }
        }
        return hash.result();
    };

    // A seeded record for a "*": the first of the collection the route's words point at, in the demo store.
    const QList<QPair<QString, QString>> hints = {{QStringLiteral("terminal"), QStringLiteral("Terminal")},
                                                  {QStringLiteral("staff"), QStringLiteral("Staff")},
                                                  {QStringLiteral("assign"), QStringLiteral("Staff")},
                                                  {QStringLiteral("customer"), QStringLiteral("Customer")},
                                                  {QStringLiteral("supplier"), QStringLiteral("Supplier")},
                                                  {QStringLiteral("batch"), QStringLiteral("ProductBatch")},
                                                  {QStringLiteral("product"), QStringLiteral("Product")},
                                                  {QStringLiteral("categor"), QStringLiteral("Category")},
                                                  {QStringLiteral("reconciliation"), QStringLiteral("Reconciliation")},
                                                  {QStringLiteral("job"), QStringLiteral("Job")},
                                                  {QStringLiteral("business"), QStringLiteral("Business")},
                                                  {QStringLiteral("transfer"), QStringLiteral("StockTransfer")},
                                                  {QStringLiteral("notification"), QStringLiteral("StoreNotification")},
                                                  {QStringLiteral("invoice"), QStringLiteral("Invoice")},
                                                  {QStringLiteral("settle-due"), QStringLiteral("Invoice")},
                                                  {QStringLiteral("cart"), QStringLiteral("PausedCart")}};
    // Remembers the id chosen for a collection, so the routes that point at it get the same
    // record, even if an accepted call has changed the collection since.
    QHash<QString, QString> firstOf;
    const auto seededFor = [&](const QStringList &pattern, qsizetype index) {
        const QString before = index > 0 ? pattern[index - 1] : QString();
        for (const QString &words : {before, pattern.join(QLatin1Char('/'))}) {
            for (const auto &[word, collection] : hints) {
                if (!words.contains(word))
                    continue;
                // Searches once per collection. The store's id is the fallback when the collection
                // has no record of the demo store, so the route still gets an id that exists, if
                // not of the right kind.
                if (!firstOf.contains(collection)) {
                    QString id = sandbox::kStoreId;
                    for (const Json &record : server->store().all(collection)) {
                        // Records name their store under either of two keys. For Business the
                        // first record is taken without looking at its store.
                        if (record.value("store", std::string()) == sandbox::kStoreId.toStdString() ||
                            record.value("storeId", std::string()) == sandbox::kStoreId.toStdString() ||
                            collection == QLatin1String("Business")) {
                            id = QString::fromStdString(record.value("_id", std::string()));
                            break;
                        }
                    }
                    firstOf.insert(collection, id);
                }
                return firstOf.value(collection);
            }
        }
        return sandbox::kStoreId;
    };

    // The calls that end the session go last, so the others are asked while it lasts.
    QList<const sandbox::RouteTable::Route *> routes;
    for (const sandbox::RouteTable::Route &route : server->routes().routes())
        routes.append(&route);
    // The partition is stable, so within both groups the routes keep the table's order. Together
    // with the fixed seed this gives each route the same bodies on every run.
    std::stable_partition(routes.begin(), routes.end(), [](const sandbox::RouteTable::Route *route) {
        const QString path = route->pattern.join(QLatin1Char('/'));
        return !path.contains(QLatin1String("logout")) && !path.contains(QLatin1String("unlink"));
    });

    // Taken after the login, as the session's token is among the things compared.
    QByteArray before = digest();
    int refused = 0;
    int calls = 0;
    for (const sandbox::RouteTable::Route *route : std::as_const(routes)) {
        // Four calls for each route: with the unknown id and the seeded one, each as staff and as
        // administrator. The unknown id comes first, before the seeded calls have had a chance to
        // change anything.
        for (const bool seeded : {false, true}) {
            // A copy, as the pattern itself is needed unchanged for choosing the seeded ids and
            // for the other round.
            QStringList segments = route->pattern;
            for (qsizetype i = 0; i < segments.size(); ++i) {
                if (segments[i] == QLatin1String("*"))
                    segments[i] = seeded ? seededFor(route->pattern, i) : QStringLiteral("zz-nobody-has-this");
            }
            // Browser links carry the credential in the query.
            const QString path =
                (route->access == sandbox::Access::anyone ? QStringLiteral("dedicated/") : QStringLiteral("api/")) +
                segments.join(QLatin1Char('/')) + QStringLiteral("?store=") + sandbox::kStoreId;
            for (const bool asAdministrator : {false, true}) {
                Json body = Json::object();
                // Merges the objects among twelve random values. At depth 0 one pick in seven is
                // an object, so a body is made of about two on average (12 / 7); a later one
                // replaces fields of the same name.
                for (int n = 0; n < 12; ++n) {
                    const Json part = randomJson(0);
                    if (part.is_object())
                        body.update(part);
                }
                // Set after the merge, so they replace whatever was drawn: the store is a number
                // or a list and the items are a text, which no reader of these fields should take
                // for valid.
                body["store"] = random.bounded(2) == 1 ? Json(42) : Json::array();
                body["items"] = "not a list";
                // A GET goes without a body, but one has been drawn for it all the same. Skipping
                // the draws for GET would change the bodies of the routes after it.
                const QByteArray sent =
                    route->method == QLatin1String("GET") ? QByteArray() : QByteArray::fromStdString(body.dump());
                const Answer answer = asAdministrator ? send(route->method.toLatin1(), path, sent, idToken, "id_token")
                                                      : send(route->method.toLatin1(), path, sent, staffToken, "jwt");
                ++calls;
                const std::string what = route->method.toStdString() + " /" + path.toStdString() +
                                         (asAdministrator ? " (administrator) " : " (staff) ") + sent.toStdString() +
                                         " -> " + answer.body.left(300).toStdString();
                // The lower bound is 200 here and not 400, because some calls are rightly
                // answered, such as lists. No answer at all gives 0 and fails.
                EXPECT_GE(answer.status, 200) << what;
                EXPECT_LT(answer.status, 500) << what;
                // Taken after each call and not once at the end, so a refusal that stored
                // something is reported with the call that did it.
                const QByteArray after = digest();
                if (answer.status >= 400) {
                    ++refused;
                    EXPECT_EQ(after, before) << "refused but stored: " << what;
                    const Json reply = Json::parse(answer.body.toStdString(), nullptr, false);
                    // Stricter than the test with random paths: the refusal has to be a JSON
                    // object, and its text must not be empty. The type is checked before the text
                    // is read, as reading another type as a string would throw.
                    EXPECT_TRUE(reply.is_object() && reply.value("result", Json()).is_string() &&
                                !reply["result"].get<std::string>().empty())
                        << what;
                }
                // An accepted call may have stored something, and its result becomes the state
                // that the next refusal must leave alone. Without this, one accepted write would
                // make every later refusal look like a change.
                before = after;
            }
        }
    }
    std::cout << routes.size() << " routes, " << calls << " calls, " << refused << " refused" << std::endl;
    EXPECT_TRUE(digestError.isEmpty()) << digestError.toStdString();
    // Guards against a table that has come out short, which the loop would pass with less to do.
    // At least 191 routes means at least 764 calls.
    EXPECT_GT(routes.size(), 190);
    // Shows that the calls really are bad ones; if most were accepted, the checks on refusals
    // would hardly run. For 800 calls more than 600 have to be refused.
    EXPECT_GT(refused, calls * 3 / 4) << "most of these calls are bad ones";
    // The handles and queries made in the digest were local to it and are gone by now, so the
    // connection can be removed.
    QSqlDatabase::removeDatabase(connection);
}

// Sends one oversized body and checks that it is turned away for its size, with the text for that,
// and that the server answers the next call.
TEST_F(SandboxFuzzAuthEmulator, ABodyOverTheLimitIsRefusedAndNothingIsStored)
{
    // Valid JSON of 3,145,739 bytes: 3 x 1024 x 1024 characters and the 11 around them. Its size
    // is what's wrong with it, not its syntax.
    const QByteArray huge = "{\"data\":\"" + QByteArray(3 * 1024 * 1024, 'x') + "\"}";
    // The token is not a real one, yet a 413 is expected and not a 403: the size has to be judged
    // before the credential.
    const Answer answer = send("POST", QStringLiteral("api/cart/pause"), huge, "not-a-token", "jwt");
    EXPECT_EQ(answer.status, 413) << answer.body.left(200).toStdString();
    EXPECT_EQ(Json::parse(answer.body.toStdString(), nullptr, false).value("result", std::string()),
              "The request is too large");
    // No cart was paused earlier in the test, so the collection has to be empty and not merely
    // unchanged.
    EXPECT_TRUE(server->store().all(QStringLiteral("PausedCart")).isEmpty());
    // Still serving.
    EXPECT_EQ(send("GET", QStringLiteral("api/terminals"), {}).status, 403);
}

// Checks the loopback rule in three places: the address the first of the servers listens on, the
// function that judges a host, and the refusal to start with an emulator on another machine.
TEST_F(SandboxFuzzAuthEmulator, APeerOtherThanLoopbackGetsNoAnswerAndTheSandboxListensOnLoopbackOnly)
{
    // Needed before `first()`, which must not be called on an empty list.
    ASSERT_FALSE(server->servers().isEmpty());
    EXPECT_EQ(server->servers().first()->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_TRUE(sandbox::isLoopbackHost(QStringLiteral("127.0.0.1:8085")));
    for (const char *host : {"192.168.1.13:8085", "10.0.0.1:9099", "example.com:80", "127.0.0.1", "127.0.0.1:0",
                             "localhost.example.com:80"})
        EXPECT_FALSE(sandbox::isLoopbackHost(QString::fromLatin1(host))) << host;

    // An emulator elsewhere than this machine is refused before anything is sent.
    sandbox::SandboxOptions options = server->options();
    // A file of its own, so the second server can't touch the database of the one the fixture has
    // running.
    options.databaseFile = home.filePath(QStringLiteral("other/sandbox.sqlite"));
    // Apart from the database file this is the one option that differs from a server that did
    // start, so the refusal below comes from the host.
    options.firestoreHost = QStringLiteral("192.168.1.13:8085");
    // Built outside the check, so the constructor has to accept the options; the refusal is
    // expected from `start()`, whose exception `runTask` passes on.
    sandbox::SandboxServer elsewhere(options);
    EXPECT_THROW(runTask(elsewhere.start()), sandbox::SandboxError);
}

} // namespace
} // namespace pos::test
