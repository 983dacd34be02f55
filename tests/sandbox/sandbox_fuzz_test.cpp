// Malformed input never brings the sandbox down: a few hundred random paths and bodies, with and without a
// credential, each answered with a 4xx, the sandbox still serving afterwards, and no PIN, password or token in its log.

#include "sandbox/sandbox_fixture.h"
#include "sandbox_seed.h"
#include "sandbox_store.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTcpServer>

#include "model/json.h"

#include <functional>
#include <memory>

namespace pos::test {
namespace {

using pos::Json;

struct Answer
{
    int status = 0;
    QByteArray body;
};

class SandboxFuzzAuthEmulator : public SandboxTest
{
protected:
    Answer send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body,
                const QByteArray &token = {}, const QByteArray &mode = {})
    {
        QNetworkRequest request(QUrl(server->baseUrl() + pathAndQuery));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!token.isEmpty()) {
            request.setRawHeader("Authorization", token);
            request.setRawHeader("AuthorizationMode", mode);
        }
        std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
        waitUntil([&] { return reply->isFinished(); });
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    }

    QString randomText(int maxLength)
    {
        // Letters and marks only, so a PIN's digits can only come from the PIN itself.
        static const QString alphabet = QStringLiteral("abcXYZ-_.~!$&'()*+,;=:@ %/?#[]\"\\\u00e9\u4e2d");
        QString out;
        const int length = int(random.bounded(maxLength + 1));
        for (int i = 0; i < length; ++i)
            out.append(alphabet.at(int(random.bounded(alphabet.size()))));
        return out;
    }

    Json randomJson(int depth)
    {
        switch (random.bounded(depth > 2 ? 5 : 7)) {
        case 0:
            return nullptr;
        case 1:
            return random.bounded(2) == 1;
        case 2:
            return random.bounded(2) == 1 ? Json(-1e308) : Json(qint64(random.generate64()));
        case 3:
            return randomText(12).toStdString();
        case 4:
            return Json::array();
        case 5: {
            Json list = Json::array();
            for (int i = int(random.bounded(4)); i > 0; --i)
                list.push_back(randomJson(depth + 1));
            return list;
        }
        default: {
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
            for (int i = int(random.bounded(5)); i > 0; --i)
                object[keys[random.bounded(int(std::size(keys)))]] = randomJson(depth + 1);
            // A PIN rides along in many bodies: it must never reach the log.
            if (random.bounded(2) == 1)
                object["password"] = kPin.toStdString();
            return object;
        }
        }
    }

    static inline const QString kPin = QStringLiteral("2222");
    QNetworkAccessManager network;
    QRandomGenerator random{20261215};
};

TEST_F(SandboxFuzzAuthEmulator, RandomPathsAndBodiesGetA4xxAndTheSandboxKeepsServing)
{
    signInAdministrator();
    const QByteArray idToken = runTask(auth.idToken(false)).toUtf8();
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

    LogCapture log("pos.sandbox", LogCapture::EveryLine);
    const char *methods[] = {"GET", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"};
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
    int answered = 0;
    for (int i = 0; i < 300; ++i) {
        QByteArray method = methods[random.bounded(int(std::size(methods)))];
        QString path;
        if (i % 2 == 0) {
            // A known write route with a body that does not fit it. Asked with GET, some of them are lists that
            // rightly answer (the store's transfers, its products): those are written to instead.
            path = QString::fromLatin1(routes[random.bounded(int(std::size(routes)))]);
            if (method == "GET")
                method = "POST";
        } else {
            static const char *areas[] = {"api", "dedicated", "storage", "crash", "updates", "x"};
            path = QString::fromLatin1(areas[random.bounded(int(std::size(areas)))]);
            for (int n = int(random.bounded(1, 5)); n > 0; --n)
                path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(randomText(10)));
            if (random.bounded(3) == 0)
                path += QStringLiteral("?page=") + QString::fromLatin1(QUrl::toPercentEncoding(randomText(6)));
        }
        QByteArray body;
        switch (random.bounded(4)) {
        case 0:
            body = QByteArray::fromStdString(randomJson(0).dump());
            break;
        case 1:
            body.resize(int(random.bounded(64)));
            for (char &c : body)
                c = char(random.bounded(256));
            break;
        case 2:
            body = QByteArray::fromStdString(randomJson(0).dump()).left(int(random.bounded(1, 40)));
            break;
        default:
            break;
        }
        const int credential = int(random.bounded(3));
        const Answer answer = credential == 0   ? send(method, path, body)
                              : credential == 1 ? send(method, path, body, staffToken, "jwt")
                                                : send(method, path, body, idToken, "id_token");
        EXPECT_GE(answer.status, 400) << method.constData() << " /" << path.toStdString() << " " << body.toStdString();
        EXPECT_LT(answer.status, 500) << method.constData() << " /" << path.toStdString() << " " << body.toStdString()
                                      << " -> " << answer.body.toStdString();
        if (answer.status >= 400 && answer.status < 500) {
            ++answered;
            // Every refusal has a text the application can show.
            if (answer.body.startsWith('{')) {
                const Json reply = Json::parse(answer.body.toStdString(), nullptr, false);
                EXPECT_TRUE(reply.is_object() && reply.contains("result") && reply["result"].is_string())
                    << answer.body.toStdString();
            }
        }
    }
    EXPECT_EQ(answered, 300);

    // Still serving, with the state unharmed.
    const Answer detail =
        send("GET", QStringLiteral("api/terminals/detail/") + sandbox::kTerminalId, {}, staffToken, "jwt");
    ASSERT_EQ(detail.status, 200) << detail.body.toStdString();
    const Json terminal = Json::parse(detail.body.toStdString())["result"];
    EXPECT_EQ(terminal["inUseBy"], "st-blair");
    EXPECT_EQ(terminal["cashInTill"], 100.0);

    const QString logged = log.all();
    EXPECT_FALSE(logged.isEmpty());
    EXPECT_TRUE(logged.contains(QStringLiteral("********")));
    EXPECT_FALSE(logged.contains(kPin)) << logged.toStdString();
    EXPECT_FALSE(logged.contains(QString::fromLatin1(staffToken)));
    EXPECT_FALSE(logged.contains(QString::fromLatin1(idToken)));
    EXPECT_FALSE(logged.contains(kAdminPassword));
}

TEST_F(SandboxFuzzAuthEmulator, EveryCredentialSpellingIsMaskedInTheLog)
{
    // The request log's one rule: any key whose words name a password, PIN, token, secret, API key or card.
    const char *keys[] = {"newPassword",  "Password",     "confirmPin", "staff_pin",    "apiKey",
                          "clientSecret", "refreshToken", "cardNumber", "accountNumber"};
    LogCapture log("pos.sandbox", LogCapture::EveryLine);
    QStringList values;
    for (const char *key : keys) {
        const QString value = QStringLiteral("hidden-%1-value").arg(QLatin1String(key));
        values.append(value);
        Json body = Json::object();
        body["notes"] = "kept";
        body["nested"] = Json::array({Json{{key, value.toStdString()}}});
        body[key] = value.toStdString();
        const Answer answer = send("PUT", QStringLiteral("api/staff/edit"), QByteArray::fromStdString(body.dump()));
        EXPECT_GE(answer.status, 400) << key;
        EXPECT_LT(answer.status, 500) << key;
    }
    const QString logged = log.all();
    EXPECT_TRUE(logged.contains(QStringLiteral("kept"))) << logged.toStdString();
    for (const QString &value : values)
        EXPECT_FALSE(logged.contains(value)) << value.toStdString() << " in " << logged.toStdString();
}

// The stock-take calls a backend refuses, each with the text the application shows, and none of them storing anything.
TEST_F(SandboxFuzzAuthEmulator, BadStockTakeCallsAreRefusedWithTheirTextAndStoreNothing)
{
    signInAdministrator();
    const QByteArray idToken = runTask(auth.idToken(false)).toUtf8();
    sandbox::SandboxStore &store = server->store();
    const auto lineOf = [&](const std::function<bool(const Json &)> &keep) {
        for (const Json &line : store.all(QStringLiteral("ReconciliationItem"))) {
            if (line.value("reconciliation", std::string()) == "rc-2" && keep(line))
                return line;
        }
        ADD_FAILURE() << "the seed has no such line";
        return Json::object();
    };
    const Json counted = lineOf([](const Json &line) {
        return !line.value("enableSerialNumber", false) && line.value("status", std::string()) == "not scanned";
    });
    const Json unit = lineOf([](const Json &line) {
        return line.value("enableSerialNumber", false) && line.value("status", std::string()) == "not scanned";
    });
    const Json extra = lineOf([](const Json &line) { return line.value("status", std::string()) == "not found"; });
    const std::string countedSku = counted.value("sku", std::string());
    const std::string unitSku = unit.value("sku", std::string());
    const std::string serialisedBatch = unitSku.substr(0, unitSku.find("SN"));
    const std::string extraId = extra.value("_id", std::string());
    const auto scan = [](const std::string &take, const std::string &sku, const Json &quantity) {
        return QByteArray::fromStdString(Json{{"reconciliation", take}, {"sku", sku}, {"quantity", quantity}}.dump());
    };
    const auto move = [&](const std::string &staff, const Json &pin, const Json &quantity) {
        return QByteArray::fromStdString(
            Json{{"reconciliationItemId", extraId}, {"staffId", staff}, {"staffPin", pin}, {"quantityToMove", quantity}}
                .dump());
    };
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
        QString text;
    };
    const QString scanPath = QStringLiteral("api/reconciliation/scan");
    const QString toFound = QStringLiteral("api/reconciliation/task/move/to-found");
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
    const QStringList collections = {QStringLiteral("Reconciliation"),
                                     QStringLiteral("ReconciliationItem"),
                                     QStringLiteral("ReconciliationScanHistory"),
                                     QStringLiteral("ReconciliationTask"),
                                     QStringLiteral("ProductBatch"),
                                     QStringLiteral("Product")};
    const auto snapshot = [&] {
        QStringList all;
        for (const QString &collection : collections) {
            for (const Json &record : store.all(collection))
                all.append(QString::fromStdString(record.dump()));
        }
        return all;
    };
    const QStringList before = snapshot();
    LogCapture log("pos.sandbox", LogCapture::EveryLine);
    for (const Case &c : cases) {
        const Answer answer = send(c.method, c.path, c.body, idToken, "id_token");
        const Json reply = Json::parse(answer.body.toStdString(), nullptr, false);
        const QString text =
            reply.is_object() ? QString::fromStdString(reply.value("result", std::string())) : QString();
        EXPECT_EQ(answer.status, c.status) << c.method << " " << c.path.toStdString() << " " << c.body.toStdString()
                                           << " -> " << answer.body.toStdString();
        EXPECT_TRUE(text.contains(c.text, Qt::CaseInsensitive))
            << c.path.toStdString() << ": \"" << text.toStdString() << "\" does not hold \"" << c.text.toStdString()
            << "\"";
    }
    EXPECT_EQ(snapshot(), before);
    const QString logged = log.all();
    for (const QString &secret :
         {QStringLiteral("1111"), QStringLiteral("1112"), QStringLiteral("5555"), QString::fromLatin1(idToken)})
        EXPECT_FALSE(logged.contains(secret)) << secret.toStdString() << " in " << logged.toStdString();
}

TEST_F(SandboxFuzzAuthEmulator, BadInsightLookupTransferAndUploadCallsAreRefusedWithTheirTextAndStoreNothing)
{
    signInAdministrator();
    const QByteArray idToken = runTask(auth.idToken(false)).toUtf8();
    ASSERT_EQ(send("PUT", QStringLiteral("api/terminals/setup/") + sandbox::kTerminalId,
                   R"({"startingBalanceInfo":{"20":5},"deviceId":"fuzz-machine","deviceInfo":{}})", idToken, "id_token")
                  .status,
              200);
    const Answer login =
        send("PUT", QStringLiteral("api/login/terminal/") + sandbox::kTerminalId,
             QByteArray::fromStdString(Json{{"inUseBy", "st-blair"}, {"password", kPin.toStdString()}}.dump()));
    ASSERT_EQ(login.status, 200) << login.body.toStdString();
    const QByteArray staffToken =
        QByteArray::fromStdString(Json::parse(login.body.toStdString())["result"]["token"].get<std::string>());
    sandbox::SandboxStore &store = server->store();
    const std::optional<Json> item = store.get(QStringLiteral("StockTransferItem"), QStringLiteral("tr-1-1"));
    ASSERT_TRUE(item) << "the seed has no transfer on its way";
    const auto accept = [](const Json &quantity) {
        return QByteArray::fromStdString(
            Json{{"staffInCharge", "st-dana"},
                 {"terminalInUse", "t-north"},
                 {"items", Json::array({Json{{"stockTransferItemId", "tr-1-1"}, {"quantityToAccept", quantity}}})}}
                .dump());
    };
    const auto cancel = [](const std::string &reason, const Json &quantity) {
        return QByteArray::fromStdString(
            Json{{"staffInCharge", "st-alex"},
                 {"cancelReason", reason},
                 {"items", Json::array({Json{{"stockTransferId", "tr-1-1"}, {"quantityToCancel", quantity}}})}}
                .dump());
    };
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
        const QByteArray form = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + partName +
                                "\"; filename=\"a.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" + bytes + "\r\n--" +
                                boundary + "--\r\n";
        QNetworkRequest request(QUrl(server->baseUrl() +
                                     QStringLiteral("dedicated/staffs/upload-image?authorization=") +
                                     QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(staffToken))) +
                                     QStringLiteral("&authorizationMode=jwt")));
        request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
        std::unique_ptr<QNetworkReply> reply(network.post(request, form));
        waitUntil([&] { return reply->isFinished(); });
        return Answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    };
    const QByteArray picture("\xff\xd8\xff\xe0 a picture\r\n of a phone", 31);
    EXPECT_EQ(upload("file", picture).status, 400);
    EXPECT_EQ(snapshot(), before);

    const Answer stored = upload("image", picture);
    ASSERT_EQ(stored.status, 200) << stored.body.toStdString();
    const QString address =
        QString::fromStdString(Json::parse(stored.body.toStdString()).value("result", std::string()));
    ASSERT_TRUE(address.startsWith(server->storageUrl())) << address.toStdString();
    std::unique_ptr<QNetworkReply> read(network.get(QNetworkRequest(QUrl(address))));
    waitUntil([&] { return read->isFinished(); });
    EXPECT_EQ(read->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(read->readAll(), picture);

    const QString logged = log.all();
    EXPECT_FALSE(logged.contains(QString::fromLatin1(staffToken))) << logged.toStdString();
    EXPECT_FALSE(logged.contains(QString::fromLatin1(idToken)));
}

TEST_F(SandboxFuzzAuthEmulator, ABodyOverTheLimitIsRefusedAndNothingIsStored)
{
    const QByteArray huge = "{\"data\":\"" + QByteArray(3 * 1024 * 1024, 'x') + "\"}";
    const Answer answer = send("POST", QStringLiteral("api/cart/pause"), huge, "not-a-token", "jwt");
    EXPECT_EQ(answer.status, 413) << answer.body.left(200).toStdString();
    EXPECT_EQ(Json::parse(answer.body.toStdString(), nullptr, false).value("result", std::string()),
              "The request is too large");
    EXPECT_TRUE(server->store().all(QStringLiteral("PausedCart")).isEmpty());
    // Still serving.
    EXPECT_EQ(send("GET", QStringLiteral("api/terminals"), {}).status, 403);
}

TEST_F(SandboxFuzzAuthEmulator, APeerOtherThanLoopbackGetsNoAnswerAndTheSandboxListensOnLoopbackOnly)
{
    ASSERT_FALSE(server->servers().isEmpty());
    EXPECT_EQ(server->servers().first()->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_TRUE(sandbox::isLoopbackHost(QStringLiteral("127.0.0.1:8085")));
    for (const char *host : {"192.168.1.13:8085", "10.0.0.1:9099", "example.com:80", "127.0.0.1", "127.0.0.1:0",
                             "localhost.example.com:80"})
        EXPECT_FALSE(sandbox::isLoopbackHost(QString::fromLatin1(host))) << host;

    // An emulator elsewhere than this machine is refused before anything is sent.
    sandbox::SandboxOptions options = server->options();
    options.databaseFile = home.filePath(QStringLiteral("other/sandbox.sqlite"));
    options.firestoreHost = QStringLiteral("192.168.1.13:8085");
    sandbox::SandboxServer elsewhere(options);
    EXPECT_THROW(runTask(elsewhere.start()), sandbox::SandboxError);
}

} // namespace
} // namespace pos::test
