// The sandbox's replies as the application's readers take them: a till's opening, closing and cash moves are in
// the terminal's history (a close that comes up short is a discrepancy to confirm); a notification opened moves to
// the opened list; customers made with an empty one-field name sort by the name the list shows; a product's
// purchase insights carry its stock and buying price; a sale's balance and change follow what was paid; and a body
// nested deeper than the application reads is refused while the sandbox keeps selling.

#include "model/cart.h"
#include "model/customer.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/product_insight.h"
#include "model/sales_model_api.h"
#include "model/store_notification.h"
#include "model/store_notification_detail.h"
#include "model/terminal_history.h"
#include "sandbox/road/road_fixture.h"
#include "sandbox_store.h"
#include "screen/notification/store_notification_screen.h"
#include "util/api/business_api.h"
#include "util/api/checkout_api.h"
#include "util/api/customer_api.h"
#include "util/api/insight_api.h"
#include "util/enum/enums.h"
#include "util/person_name.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "model/json.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace pos::test {
namespace {

using pos::Json;
using namespace pos::api;

const QString kRepliesCashier = QStringLiteral("st-blair");
const QString kRepliesCashierPin = QStringLiteral("2222");

class SandboxBackendRepliesAuthEmulator : public SandboxRoadTest
{
protected:
    QList<TerminalHistory> history(bool discrepanciesOnly = false)
    {
        const qint64 from = QDateTime::currentDateTimeUtc().addDays(-1).toMSecsSinceEpoch();
        const qint64 to = QDateTime::currentDateTimeUtc().addDays(1).toMSecsSinceEpoch();
        const ApiResponse reply =
            discrepanciesOnly
                ? runTask(getTerminalDiscrepancies(QStringLiteral("false"), from, 0, sandbox::kStoreId, to))
                : runTask(
                      getTerminalHistory(from, 0, sandbox::kStoreId, QStringLiteral("all"), to, QStringLiteral("all")));
        EXPECT_EQ(reply.status, ApiResponseStatus::success) << reply.message.toStdString();
        return reply.status == ApiResponseStatus::success
                   ? TerminalHistoriesModel::fromJson(reply.data.get()).terminalHistories
                   : QList<TerminalHistory>();
    }

    // A cable's batch as a scan hands it to the cart, one unit.
    CartItemModel cable()
    {
        CartItemModel item;
        for (const Json &batch : server->store().all(QStringLiteral("ProductBatch"))) {
            if (batch.value("product", std::string()) == "p-usb-c-cable" &&
                batch.value("store", std::string()) == sandbox::kStoreId.toStdString())
                item.productBatch = ProductBatchModel::fromJson(batch);
        }
        EXPECT_TRUE(item.productBatch.has_value());
        item.product =
            ProductModel::fromJson(*server->store().get(QStringLiteral("Product"), QStringLiteral("p-usb-c-cable")));
        item.id = QStringLiteral("cable");
        item.quantity = Number(1);
        item.createdOn = 1;
        return item;
    }

    // A posted body as raw bytes, answered with its status and reply text.
    QPair<int, QByteArray> postRaw(const QString &path, const QByteArray &body)
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(server->apiUrl() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        std::unique_ptr<QNetworkReply> reply(network.post(request, body));
        waitUntil([&] { return reply->isFinished(); }, std::chrono::seconds(20));
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    }
};

TEST_F(SandboxBackendRepliesAuthEmulator, EveryTillActionIsInTheHistoryAndAShortCloseIsADiscrepancy)
{
    // Set up with 5 x 20 by the administrator; the cashier moves 30 to the safe, closes with 3 x 20 counted (10
    // short of the 70 the till should hold) and opens again with 3 x 20.
    setUpAndLogIn(kRepliesCashier, kRepliesCashierPin);
    ASSERT_FALSE(HasFailure());
    StartingBalanceInfoModel thirty;
    thirty.twenty = 1;
    thirty.ten = 1;
    ASSERT_EQ(
        runTask(putTillToSafeTerminal(QStringLiteral("Banked"), kRepliesCashier, thirty, sandbox::kTerminalId)).status,
        ApiResponseStatus::success);
    ClosingBalanceInfoModel closing;
    closing.twenty = 3;
    ASSERT_EQ(runTask(putCloseTerminal(closing, sandbox::kTerminalId, kRepliesCashier)).status,
              ApiResponseStatus::success);
    StartingBalanceInfoModel opening;
    opening.twenty = 3;
    ASSERT_EQ(runTask(putOpenTerminal(opening, sandbox::kTerminalId, kRepliesCashier)).status,
              ApiResponseStatus::success);

    signInAdministrator();
    const QList<TerminalHistory> entries = history();
    // The open, the close, the cash out and the set-up (the seed's entries are days old).
    QStringList types;
    for (const TerminalHistory &entry : entries)
        types.append(entry.type);
    std::sort(types.begin(), types.end());
    ASSERT_EQ(types, (QStringList{"close", "open", "setup", "till-to-safe"}));
    const auto entry = [&](const char *type) {
        return *std::find_if(entries.begin(), entries.end(),
                             [&](const TerminalHistory &e) { return e.type == QLatin1String(type); });
    };
    const TerminalHistory open = entry("open");
    const TerminalHistory close = entry("close");
    const TerminalHistory cashOut = entry("till-to-safe");
    const TerminalHistory setup = entry("setup");
    EXPECT_DOUBLE_EQ(setup.startingBalance, 100);
    EXPECT_DOUBLE_EQ(cashOut.deposit, 30);
    EXPECT_DOUBLE_EQ(cashOut.cashInTill, 70);
    EXPECT_EQ(cashOut.notes.value_or(QString()), QStringLiteral("Banked"));
    EXPECT_DOUBLE_EQ(close.cashInTill, 70);
    EXPECT_DOUBLE_EQ(close.closingBalance, 60);
    EXPECT_DOUBLE_EQ(close.countedAmount() - close.cashInTill, -10);
    EXPECT_TRUE(close.discrepancy);
    EXPECT_DOUBLE_EQ(open.startingBalance, 60);
    EXPECT_FALSE(open.discrepancy || setup.discrepancy || cashOut.discrepancy);
    for (const TerminalHistory &listed : entries) {
        EXPECT_EQ(listed.terminal, sandbox::kTerminalId);
        ASSERT_TRUE(listed.terminalData) << listed.type.toStdString();
    }
    EXPECT_EQ(close.staff.value_or(QString()), kRepliesCashier);
    ASSERT_TRUE(close.staffData);

    // The short close is the one new discrepancy to confirm; once confirmed it leaves the unconfirmed list.
    QStringList unconfirmed;
    for (const TerminalHistory &listed : history(true))
        unconfirmed.append(listed.id);
    EXPECT_TRUE(unconfirmed.contains(close.id));
    EXPECT_FALSE(unconfirmed.contains(open.id));
    ASSERT_EQ(runTask(putConfirmDiscrepancy(QStringLiteral("Float miscounted"), close.id)).status,
              ApiResponseStatus::success);
    for (const TerminalHistory &listed : history(true))
        EXPECT_NE(listed.id, close.id);
}

TEST_F(SandboxBackendRepliesAuthEmulator, ANotificationOpenedMovesToTheOpenedList)
{
    signInAdministrator();
    const auto listed = [&](bool read) {
        QStringList ids;
        for (const DocumentSnapshot &document :
             runTask(database->runQuery(StoreNotificationList::listQuery(sandbox::kStoreId, read))))
            ids.append(document.id());
        return ids;
    };
    ASSERT_TRUE(listed(false).contains(QStringLiteral("sn-2")));
    EXPECT_FALSE(listed(true).contains(QStringLiteral("sn-2")));
    const StoreNotificationModel notification = StoreNotificationModel::fromJson(
        *server->store().get(QStringLiteral("StoreNotification"), QStringLiteral("sn-2")));
    const ApiResponse opened = runTask(getStoreNotificationDetail(notification));
    ASSERT_EQ(opened.status, ApiResponseStatus::success) << opened.message.toStdString();
    const StoreNotificationDetailModel detail = StoreNotificationDetailModel::fromJson(opened.data.get());
    EXPECT_EQ(detail.storeNotification.id, QStringLiteral("sn-2"));
    EXPECT_TRUE(waitUntil([&] { return listed(true).contains(QStringLiteral("sn-2")); }));
    EXPECT_FALSE(listed(false).contains(QStringLiteral("sn-2")));
    // Opened again, it stays opened.
    ASSERT_EQ(runTask(getStoreNotificationDetail(notification)).status, ApiResponseStatus::success);
    EXPECT_TRUE(listed(true).contains(QStringLiteral("sn-2")));
}

TEST_F(SandboxBackendRepliesAuthEmulator, CustomersMadeWithAnEmptyNameSortByTheNameTheListShows)
{
    signInAdministrator();
    // Made as the customer form makes them: the one-field name left empty.
    for (const auto &[first, last] :
         {std::pair{"Aaron", "Zimmer"}, std::pair{"Zoe", "Abbott"}, std::pair{"Mia", "Lund"}}) {
        CustomerModel customer;
        customer.firstName = QString::fromLatin1(first);
        customer.lastName = QString::fromLatin1(last);
        customer.name = QString();
        customer.phone = QStringLiteral("07000 111222");
        customer.email = QString::fromLatin1(first).toLower() + QStringLiteral("@example.com");
        customer.address = QStringLiteral("1 High Street");
        customer.postalCode = QStringLiteral("EX1 1AA");
        customer.store = sandbox::kStoreId;
        const ApiResponse made = runTask(postCustomer(customer));
        ASSERT_EQ(made.status, ApiResponseStatus::success) << made.message.toStdString();
    }
    for (const char *order : {"asc", "desc"}) {
        const ApiResponse page =
            runTask(getCustomer(QStringLiteral("name"), 0, QString(), QString::fromLatin1(order), sandbox::kStoreId));
        ASSERT_EQ(page.status, ApiResponseStatus::success) << page.message.toStdString();
        QStringList shown;
        for (const CustomerModel &customer : CustomersModel::fromJson(page.data.get()).customers)
            shown.append(personName(customer.name, customer.firstName, customer.lastName).toUpper());
        QStringList sorted = shown;
        std::sort(sorted.begin(), sorted.end(), [&](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) * (qstrcmp(order, "asc") == 0 ? 1 : -1) < 0;
        });
        EXPECT_EQ(shown, sorted) << order;
        EXPECT_TRUE(shown.contains(QStringLiteral("AARON ZIMMER")) && shown.contains(QStringLiteral("ZOE ABBOTT")))
            << shown.join(QLatin1String(", ")).toStdString();
    }
}

TEST_F(SandboxBackendRepliesAuthEmulator, PurchaseInsightsCarryTheStockForSaleAndTheBuyingPrice)
{
    setUpAndLogIn(kRepliesCashier, kRepliesCashierPin);
    ASSERT_FALSE(HasFailure());
    // The phone in the new condition, as the seed stocks it: what its batches hold for sale and cost.
    double available = 0;
    double cost = 0;
    double units = 0;
    for (const Json &record : server->store().all(QStringLiteral("ProductBatch"))) {
        const ProductBatchModel batch = ProductBatchModel::fromJson(record);
        if (batch.product != QStringLiteral("p-aurora-128") || batch.condition != QStringLiteral("new") ||
            batch.store != sandbox::kStoreId || batch.deleted)
            continue;
        const double held = batch.getAvailableToSale().toDouble();
        available += held;
        cost += std::max(1.0, held) * batch.costPrice;
        units += std::max(1.0, held);
    }
    ASSERT_GT(available, 0);
    for (const CartType flow : {CartType::customer_purchase, CartType::buyback, CartType::purchase}) {
        const ApiResponse reply =
            runTask(getProductQuickInsightsForPurchase(flow, QStringLiteral("new"), QStringLiteral("p-aurora-128")));
        ASSERT_EQ(reply.status, ApiResponseStatus::success) << reply.message.toStdString();
        const ProductQuickInsightModel insights = ProductQuickInsightModel::fromJson(reply.data.get());
        ASSERT_TRUE(insights.productStockInfo && insights.productStockInfo->get().is_object());
        const Json &stock = insights.productStockInfo->get();
        ASSERT_TRUE(stock.contains("availableStock")) << stock.dump();
        SCOPED_TRACE(int(flow));
        EXPECT_DOUBLE_EQ(stock["availableStock"].get<double>(), available);
        EXPECT_NEAR(insights.averageBuyingPrice.toDouble(), cost / units, 0.005);
        EXPECT_GT(insights.averageBuyingPrice.toDouble(), 0);
    }
}

// What a sale stores and answers as its balance: the amount still open, below 0 the change handed back (as the
// post-checkout dialog shows "Change Due" and the reserve reports read a balance above 0), and what was received
// net of that change.
TEST_F(SandboxBackendRepliesAuthEmulator, ASalesBalanceAndChangeFollowWhatWasPaid)
{
    setUpAndLogIn(kRepliesCashier, kRepliesCashierPin);
    ASSERT_FALSE(HasFailure());
    const CartItemModel item = cable();
    const double price = item.productBatch->price;
    const struct
    {
        const char *name;
        const char *method;
        double paid;
        bool customer;
        double balance;
        double received;
        double cashIntoTill;
    } cases[] = {
        {"exact", "Card", price, false, 0, price, 0},
        {"cash over the total", "Cash", price + 10, false, -10, price, price},
        {"customer paying part", "Card", price - 1, true, 1, price - 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CartModel cart;
        cart.store = sandbox::kStoreId;
        cart.terminal = sandbox::kTerminalId;
        cart.staff = kRepliesCashier;
        cart.type = QStringLiteral("Sales");
        cart.createdOn = 1;
        if (c.customer)
            cart.customer = QStringLiteral("cu-robin");
        cart.items.insert(item.id, item);
        cart.paymentMethods.insert(QString::fromLatin1(c.method), Number(c.paid));
        const double tillBefore = terminalDocument().cashInTill;
        const ApiResponse sold = runTask(postSales(cart));
        ASSERT_EQ(sold.status, ApiResponseStatus::success) << sold.message.toStdString();
        const SalesModelAPI bundle = SalesModelAPI::fromJson(sold.data.get());
        const InvoiceModel stored =
            InvoiceModel::fromJson(*server->store().get(QStringLiteral("Invoice"), bundle.invoice.id));
        for (const InvoiceModel *invoice : {&bundle.invoice, &stored}) {
            EXPECT_DOUBLE_EQ(invoice->totalPrice, price);
            EXPECT_DOUBLE_EQ(invoice->totalBalance, c.balance);
            EXPECT_DOUBLE_EQ(invoice->totalPaid, c.received);
        }
        EXPECT_DOUBLE_EQ(terminalDocument().cashInTill, tillBefore + c.cashIntoTill);
    }
}

TEST_F(SandboxBackendRepliesAuthEmulator, ABodyNestedDeeperThanTheApplicationReadsIsRefusedAndTheSandboxSellsOn)
{
    setUpAndLogIn(kRepliesCashier, kRepliesCashierPin);
    ASSERT_FALSE(HasFailure());
    // 78 KB of brackets, 40,000 deep, into the checkout (unauthenticated: the body is read first) and the PIN
    // login (which answers anyone).
    const QByteArray deep = "{\"data\":" + QByteArray(40000, '[') + QByteArray(40000, ']') + "}";
    for (const QString &path :
         {QStringLiteral("checkout/sales"), QStringLiteral("login/terminal/") + sandbox::kTerminalId}) {
        const auto [status, body] = postRaw(path, deep);
        EXPECT_EQ(status, 400) << path.toStdString();
        EXPECT_TRUE(body.contains("nested deeper than")) << body.toStdString();
    }
    // Within the limit the body is read (and refused for what it says, not for its depth).
    const QByteArray atLimit =
        "{\"a\":" + QByteArray(kMaxJsonDepth / 2, '[') + QByteArray(kMaxJsonDepth / 2, ']') + "}";
    const auto [status, body] = postRaw(QStringLiteral("login/terminal/") + sandbox::kTerminalId, atLimit);
    EXPECT_EQ(status / 100, 4);
    EXPECT_FALSE(body.contains("nested deeper than")) << body.toStdString();

    CartModel cart;
    cart.store = sandbox::kStoreId;
    cart.terminal = sandbox::kTerminalId;
    cart.staff = kRepliesCashier;
    cart.type = QStringLiteral("Sales");
    cart.createdOn = 1;
    const CartItemModel item = cable();
    cart.items.insert(item.id, item);
    cart.paymentMethods.insert(QStringLiteral("Card"), Number(item.productBatch->price));
    const ApiResponse sold = runTask(postSales(cart));
    EXPECT_EQ(sold.status, ApiResponseStatus::success) << sold.message.toStdString();
}

} // namespace
} // namespace pos::test
