// The supplier panels against the loopback backend: what each asks for (path and period), the texts it draws, the
// five categories, the recent purchases' values, and the failure and unreadable replies of each.

#include "screen/admin_home/party_form_fixture.h"
#include "screen/supplier/component/supplier_insight_panels.h"
#include "screen/transaction_history/transaction_history_home_screen.h"
#include "screen/transaction_history/transaction_history_routes.h"

#include "model/insight/supplier_insights.h"
#include "model/json.h"
#include "model/model_fixture.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/test_pages.h"
#include "widget/dashboard/dashboard_cards.h"
#include "widget/insights/insight_charts.h"
#include "widget/supplier_insights/supplier_quick_insights.h"
#include "widget/tiles/elided_label.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

namespace pos::test {
namespace {

// Builds the supplier insight and information panels on a plain page and checks their requests,
// texts, charts and failure displays. Replies are scripted before a panel is constructed, because
// settled() only waits for the panel to finish and then runs the pending events. After that the
// recorded requests, the panel's widgets and the toasts can be read. The period given to the
// insight panels is fixed, so their queries can be compared as whole strings. The record rules are
// checked on the models alone, without a page.
class SupplierPanelsTest : public PartyFormTest
{
protected:
    // 1 January 2020 UTC to "now".
    static constexpr DateRange kPeriod{1577836800000, kNow};
    // The same period as kPeriod in query form, and the two must change together: the end is kNow,
    // 5 January 2024 15:07 UTC in milliseconds. It is compared for equality, so the order of the
    // parameters counts too.
    static constexpr const char *kRange = "store=s1&from=1577836800000&to=1704467220000";

    // Goes through the model's own JSON reader, so an override such as a null bank account is read
    // by the same rules as a server's value.
    SupplierModel supplier(const Json &changes = Json()) const
    {
        return SupplierModel::fromJson(supplierJson(changes));
    }
    // Holds the three counts and no lastTransaction, which the reader accepts as absent. Overrides
    // replace whole keys.
    static Json quickReply(const Json &changes = Json())
    {
        Json reply{{"totalPurchases", 4}, {"totalPurchaseReturns", 1}, {"totalPurchasesInReserves", 2}};
        if (changes.is_object())
            reply.update(changes);
        return reply;
    }
    // The sold quantity is fractional on purpose of the table check: 3.7 must show as 3. Net sales
    // grow with the index, from 10 for category 0 to 70 for category 6, so a list sorted by
    // largest sales would differ from the reply's order.
    static Json category(int i)
    {
        return Json{
            {"_id", "e" + std::to_string(i)},
            {"quantitySold", 3.7},
            {"quantityReturned", 1},
            {"netSales", 10 * (i + 1)},
            {"category", AdminHomeTest::categoryJson(QStringLiteral("c%1").arg(i), QStringLiteral("cable %1").arg(i))}};
    }
    // Starts from the stored sale and sets the fields the purchases table reads. Null methods
    // remove both invoice keys, giving a line with no invoice at all; otherwise the methods object
    // replaces the one in the original invoice.
    static Json purchaseLine(const std::string &name, double price, const Json &methods)
    {
        Json line = loadModelJson("sale.json");
        line["name"] = name;
        line["price"] = price;
        line["batchId"] = 42;
        if (methods.is_null()) {
            line.erase("originalInvoice");
            line.erase("invoiceData");
        } else
            line["originalInvoice"]["paymentMethods"] = methods;
        return line;
    }
    // Hands the panel back so that construction and waiting fit in one expression. A timeout is
    // recorded as a failure but does not stop the test, so the checks that follow still run.
    template<typename T>
    T *settled(T *panel)
    {
        EXPECT_TRUE(waitUntilDrawn([&] { return panel->hasSettled(); }));
        QApplication::processEvents();
        return panel;
    }
    // Panels take this page as their Qt parent and are destroyed with it. Being a child does not
    // place a panel in the layout; tests that depend on its size add it themselves.
    QWidget *host()
    {
        auto *page = new QWidget;
        page->setLayout(new QVBoxLayout);
        openPage(page);
        return page;
    }
};

TEST_F(SupplierPanelsTest, TheRecordsReadTheirRulesAndWriteTheirKeysInOrder)
{
    const SupplierQuickInsightsModel quick = SupplierQuickInsightsModel::fromJson(quickReply());
    EXPECT_EQ(quick.totalPurchasesInReserves, 2);
    EXPECT_FALSE(quick.lastTransaction);
    // Compares the written text, so key order matters as well as values, and the absent
    // transaction must be written as null rather than left out.
    EXPECT_EQ(quick.toJson().dump(),
              R"({"totalPurchases":4,"totalPurchaseReturns":1,"totalPurchasesInReserves":2,"lastTransaction":null})");
    // Integers only: 2.0 and a missing count both fail.
    EXPECT_THROW(SupplierQuickInsightsModel::fromJson(quickReply({{"totalPurchases", 2.0}})), std::exception);
    // Starts from a complete reply and removes one key, so the missing count is the only possible
    // cause of the exception.
    Json missing = quickReply();
    missing.erase("totalPurchaseReturns");
    EXPECT_THROW(SupplierQuickInsightsModel::fromJson(missing), std::exception);

    // Amounts are looser than counts: "12.50" is read from a string, and the two amounts left out
    // become 0. The transaction count has no such default, as the last check shows.
    const SupplierNetPurchaseInsightsModel net =
        SupplierNetPurchaseInsightsModel::fromJson(Json{{"totalTransactions", 12}, {"purchase", "12.50"}});
    EXPECT_DOUBLE_EQ(net.purchase, 12.5);
    EXPECT_DOUBLE_EQ(net.netPurchase, 0);
    EXPECT_EQ(net.toJson().dump(),
              R"({"totalTransactions":12,"purchase":12.5,"purchaseReturn":0.0,"netPurchase":0.0})");
    EXPECT_THROW(SupplierNetPurchaseInsightsModel::fromJson(Json{{"purchase", 1}}), std::exception);
}

TEST_F(SupplierPanelsTest, CountsPanelsAskForThePeriodAndOpenTheHistory)
{
    Json last = loadModelJson("transaction.json");
    last["createdOn"] = 1704467220000;
    // One reply for each panel built below, in this order: compact, dashboard, failed, unreadable.
    // An extra request to this path, or a panel built out of turn, would shift every later reply.
    apiServer.onSequence("GET", "/suppliers/quick-insights/sup-1",
                         {result(quickReply()), result(quickReply({{"lastTransaction", last}})),
                          result("No figures", 422), result(Json{{"totalPurchases", 1}})});
    QWidget *page = host();
    auto *compact = settled(new SupplierQuickInsightsComponent(supplier(), kPeriod, store, page));
    EXPECT_EQ(requestsTo("GET", "/suppliers/quick-insights/sup-1").first().query, kRange);
    // The compact panel shows only purchases and returns; the reserves count of 2 appears on the
    // dashboard version alone.
    EXPECT_EQ(compact->counts(), QStringList({"4", "1"}));
    EXPECT_EQ(compact->topRow(), QStringList({"Joined on 22 July 2023"}));
    EXPECT_EQ(compact->chips(), QStringList({"0113 496 0000", "SALES@PARTS.EXAMPLE", "UNIT 4, TRADE PARK, LS1 1AA"}));
    // Each chip leads with its icon (phone, e-mail, home).
    const QList<QLabel *> marks = compact->findChildren<QLabel *>("chipIcon");
    ASSERT_EQ(marks.size(), 3);
    for (const QLabel *mark : marks)
        EXPECT_FALSE(mark->pixmap().isNull());

    // The tiles open the history through this registered page, so its factory has to be in place
    // before the first click.
    providePageForTest(context, pages::partyTransactionHistory, partyTransactionHistoryFactory(context));
    auto *tiles = settled(new SupplierQuickInsightsDashboardComponent(supplier(), store, kPeriod, context, page));
    page->layout()->addWidget(tiles);
    EXPECT_EQ(tiles->counts(), QStringList({"4", "1", "2"}));
    EXPECT_EQ(tiles->topRow(),
              QStringList({"Joined on 22 July 2023", "Last transaction on 05 January 2024, 03:07 PM"}));
    const QList<DashboardCard3 *> cards = tiles->findChildren<DashboardCard3 *>();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards.at(2)->titleLabel()->text(), "Pending Invoices");
    // Each tile pushes the store's transaction history on its type, preset to the supplier, with a way back.
    for (const auto &[index, preset] : {std::pair{2, 16}, std::pair{0, 3}, std::pair{1, 5}}) {
        // The current top screen is remembered so that the wait ends only when a new screen has
        // been pushed. After the pop the same pointer tells that the tiles are on top again and
        // ready for the next click.
        QWidget *before = topScreen();
        QTest::mouseClick(cards.at(index), Qt::LeftButton);
        TransactionHistoryHomeScreen *history = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return topScreen() != before && (history = qobject_cast<TransactionHistoryHomeScreen *>(topScreen()));
        })) << index;
        // The tile decides the preset type: purchases give 3, returns 5 and pending invoices 16.
        EXPECT_EQ(history->typeIndex(), preset) << cards.at(index)->titleLabel()->text().toStdString();
        ASSERT_TRUE(history->supplier().has_value());
        EXPECT_EQ(history->supplier()->id, "sup-1");
        EXPECT_FALSE(history->customer().has_value());
        EXPECT_NE(history->backButton(), nullptr);
        navigator->pop();
        ASSERT_TRUE(waitUntil([&] { return topScreen() == before; }));
        QApplication::processEvents();
    }

    // A failure, and a reply without its counts: every count "..." and the reason as a toast.
    auto *failed = settled(new SupplierQuickInsightsComponent(supplier(), kPeriod, store, page));
    EXPECT_EQ(failed->counts(), QStringList(2, "..."));
    EXPECT_EQ(toasts.messages().last(), "No figures");
    // This reply has totalPurchases but lacks the next count, so the read fails as a whole. Even
    // the count that did arrive shows as "...", and the toast names the missing key.
    auto *unreadable = settled(new SupplierQuickInsightsDashboardComponent(supplier(), store, kPeriod, context, page));
    EXPECT_EQ(unreadable->counts(), QStringList(3, "..."));
    EXPECT_TRUE(toasts.messages().last().contains("totalPurchaseReturns")) << toasts.messages().last().toStdString();
}

TEST_F(SupplierPanelsTest, FiguresPurchasesAndTheTopFiveCategories)
{
    // Seven categories, two more than the panel shows.
    Json categories = Json::array();
    for (int i = 0; i < 7; ++i)
        categories.push_back(category(i));
    // The return amount is sent as a string and must still be formatted as money, "£34.50".
    apiServer.on(
        "GET", "/suppliers/insights/net-purchase/sup-1",
        result(
            Json{{"totalTransactions", 12}, {"purchase", 1234.5}, {"purchaseReturn", "34.5"}, {"netPurchase", 1200}}));
    apiServer.on("GET", "/suppliers/insights/categories/sup-1", result(categories));
    Json product = loadModelJson("products_page.json")["products"][0];
    product["name"] = "Handset X";
    apiServer.on(
        "GET", "/suppliers/insights/purchases/sup-1",
        result(Json{
            {"recentPurchases", Json::array({purchaseLine("Handset X", 1200, Json{{"Cash", 10}, {"Card", 2}}),
                                             purchaseLine("Cable", 12.5, Json())})},
            {"mostPurchasedProducts", Json::array({Json{{"_id", "p1"}, {"quantitySold", 3}, {"product", product}}})}}));
    // Wide enough for table and chart to stand side by side, which the direction checks further
    // down start from.
    window->resize(1500, 1000);
    QWidget *page = host();
    auto *money = settled(new SupplierNetPurchaseComponent(supplier(), store, kPeriod, page));
    page->layout()->addWidget(money);
    EXPECT_EQ(requestsTo("GET", "/suppliers/insights/net-purchase/sup-1").first().query, kRange);
    EXPECT_EQ(money->tileTexts(), QStringList({"Purchase: £1,234.50", "Purchase Return: £34.50",
                                               "Net Purchase: £1,200.00", "Total Transactions: 12"}));

    auto *top = settled(new SupplierCategoriesInsightsComponent(supplier(), store, kPeriod, page));
    page->layout()->addWidget(top);
    EXPECT_EQ(requestsTo("GET", "/suppliers/insights/categories/sup-1").first().query, kRange);
    ASSERT_NE(top->table(), nullptr);
    ASSERT_EQ(top->table()->rowCount(), 5);
    // Row 4 is the fifth category of the reply, so the panel keeps the first five as sent and does
    // not pick the five with the largest net sales.
    EXPECT_EQ(top->table()->item(4, 0)->text(), "CABLE 4");
    EXPECT_EQ(top->table()->item(0, 1)->text(), "3") << "the fraction dropped";
    auto *pie = top->findChild<TopSellingCategoriesPieCart *>();
    ASSERT_NE(pie, nullptr);
    EXPECT_EQ(pie->slices().size(), 5) << "the chart shows the same five";

    auto *purchases = settled(new SupplierPurchaseInsightsComponent(supplier(), store, kPeriod, page));
    page->layout()->addWidget(purchases);
    EXPECT_EQ(requestsTo("GET", "/suppliers/insights/purchases/sup-1").first().query, kRange);
    // Looked up only to put the panel's own error text into the assertion message if the table is
    // missing.
    const QLabel *failure = purchases->findChild<QLabel *>("panelFailure");
    ASSERT_NE(purchases->table(), nullptr) << (failure ? failure->text().toStdString() : std::string());
    // Prices in this table use the shortest decimal form, with no thousands separator and at least
    // one decimal: 1200 gives "£1200.0", where the money tiles would write "£1,200.00".
    EXPECT_EQ(purchases->table()->item(0, 1)->text(), "£1200.0");
    // The names are the keys of the paymentMethods object in the order sent; the amounts 10 and 2
    // are not shown.
    EXPECT_EQ(purchases->table()->item(0, 2)->text(), "Cash, Card");
    EXPECT_EQ(purchases->table()->item(1, 1)->text(), "£12.5");
    EXPECT_EQ(purchases->table()->item(1, 2)->text(), "") << "no invoice, no methods";
    auto *products = purchases->findChild<MostSoldProductsPieChart *>();
    ASSERT_NE(products, nullptr);
    // A slice pairs the product's name with its sold quantity, here 3.
    EXPECT_EQ(products->slices(), QList<TopSellingCategoriesChartData>({{"Handset X", 3}}));
    EXPECT_EQ(SupplierPurchaseInsightsComponent::shortestDecimal(0.1), "0.1");
    EXPECT_EQ(SupplierPurchaseInsightsComponent::shortestDecimal(-3), "-3.0");
    QTest::qWait(1700);
    saveScreenshot(window.get(), QStringLiteral("supplier_panels"));

    // Narrowed past the "LAPTOP_LARGE" width after the replies, table and chart stack; widened, side by side again.
    const auto direction = [](QWidget *, QWidget *chart) {
        // Read afresh on each call from the layout that holds the chart. A parent without a box
        // layout gives -1, which matches no direction, so the comparison fails instead of
        // dereferencing null.
        auto *layout = qobject_cast<QBoxLayout *>(chart->parentWidget()->layout());
        return layout ? layout->direction() : QBoxLayout::Direction(-1);
    };
    EXPECT_EQ(direction(top, pie), QBoxLayout::LeftToRight);
    EXPECT_EQ(direction(purchases, products), QBoxLayout::LeftToRight);
    // Only the window changes here. The chart pointers found earlier are used again afterwards, so
    // the panels have to turn their existing layouts and keep the chart widgets alive.
    window->resize(1200, 1000);
    QApplication::processEvents();
    EXPECT_EQ(direction(top, pie), QBoxLayout::TopToBottom);
    EXPECT_EQ(direction(purchases, products), QBoxLayout::TopToBottom);
    window->resize(1500, 1000);
    QApplication::processEvents();
    EXPECT_EQ(direction(top, pie), QBoxLayout::LeftToRight);
}

TEST_F(SupplierPanelsTest, AFailedOrUnreadableReplyShowsItsTextInPlaceOfThePanel)
{
    // Each panel fails in its own way: this reply lacks totalTransactions, the categories request
    // is refused with a message, and the purchases reply has no mostPurchasedProducts.
    apiServer.on("GET", "/suppliers/insights/net-purchase/sup-1", result(Json{{"purchase", 5}}));
    apiServer.on("GET", "/suppliers/insights/categories/sup-1", result("Figures unavailable", 422));
    apiServer.on("GET", "/suppliers/insights/purchases/sup-1", result(Json{{"recentPurchases", Json::array()}}));
    QWidget *page = host();
    // The list is filled before the loop body first runs, so all three panels exist, and may have
    // requests under way, before the first is waited for. The explicit element type is needed
    // because the three pointers differ in type.
    for (InsightPanel *panel : std::initializer_list<InsightPanel *>{
             new SupplierNetPurchaseComponent(supplier(), store, kPeriod, page),
             new SupplierCategoriesInsightsComponent(supplier(), store, kPeriod, page),
             new SupplierPurchaseInsightsComponent(supplier(), store, kPeriod, page)}) {
        settled(panel);
        QLabel *failure = panel->findChild<QLabel *>("panelFailure");
        ASSERT_NE(failure, nullptr) << panel->objectName().toStdString();
        EXPECT_FALSE(failure->text().isEmpty());
        // Only direct children are searched, so the check concerns the panel's own progress widget
        // and not one nested deeper. It must be gone once the failure text is shown.
        EXPECT_EQ(panel->findChild<QWidget *>("panelProgress", Qt::FindDirectChildrenOnly), nullptr);
    }
    // The page still owns the panels, so each can be found again by its class to check its exact
    // reason: a read error names the missing key, while a refused request shows the server's
    // message.
    EXPECT_TRUE(page->findChild<SupplierNetPurchaseComponent *>()
                    ->findChild<QLabel *>("panelFailure")
                    ->text()
                    .contains("totalTransactions"));
    EXPECT_EQ(page->findChild<SupplierCategoriesInsightsComponent *>()->findChild<QLabel *>("panelFailure")->text(),
              "Figures unavailable");
}

// A count past any integer (1e300, a 20-digit figure) is refused as the reply's read error, never converted.
TEST_F(SupplierPanelsTest, ACountPastAnyIntegerIsRefusedWithTheReadError)
{
    QWidget *page = host();
    for (const auto &[key, count] : {std::pair{"quantitySold", 1e300}, std::pair{"quantityReturned", -1e20}}) {
        SCOPED_TRACE(key);
        Json categories = Json::array({category(0), category(1)});
        // Only the second category is spoiled and the first stays valid. One bad count must still
        // refuse the whole reply, so no table with the remaining row may appear. Both values lie
        // beyond the 64-bit range of about 9.2e18 either way.
        categories[1][key] = count;
        apiServer.on("GET", "/suppliers/insights/categories/sup-1", result(categories));
        auto *top = settled(new SupplierCategoriesInsightsComponent(supplier(), store, kPeriod, page));
        const QLabel *failure = top->findChild<QLabel *>("panelFailure");
        ASSERT_NE(failure, nullptr);
        EXPECT_TRUE(failure->text().contains(QLatin1String(key))) << failure->text().toStdString();
        EXPECT_TRUE(failure->text().contains(QStringLiteral("out of range"))) << failure->text().toStdString();
        EXPECT_EQ(top->findChild<QTableWidget *>("categoriesTable"), nullptr);
    }
}

TEST_F(SupplierPanelsTest, TheInformationPanelAtBothWidths)
{
    QWidget *page = host();
    auto *info = new SupplierInfoComponent(
        supplier({{"image", "http://127.0.0.1:1/id.png"}, {"storeWallet", {{"s1", 12.5}}}, {"townOrCity", "Leeds"}}),
        store, page);
    page->layout()->addWidget(info);
    QApplication::processEvents();
    // Confirms that the window's starting width gives the narrow form, since the texts and the
    // absent button below depend on it.
    ASSERT_TRUE(info->isNarrow());
    QStringList texts = info->shownTexts();
    // Each value comes before its caption. The name is shown in capitals, and the wallet is the
    // balance of store s1, 12.5 written with two decimals.
    EXPECT_EQ(texts.mid(0, 4), QStringList({"PARTS WHOLESALE", "Name", "£ 12.50", "Wallet"}));
    EXPECT_TRUE(texts.contains("Bank Details"));
    EXPECT_TRUE(texts.contains("12-34-56"));
    EXPECT_TRUE(texts.contains("LEEDS")) << "the selectable text holds no icon";
    EXPECT_TRUE(texts.contains("0113 496 0000"));
    // Each contact line has its icon beside the text.
    const QList<QLabel *> icons = info->findChildren<QLabel *>("contactIcon");
    ASSERT_FALSE(icons.isEmpty());
    for (const QLabel *icon : icons)
        EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_EQ(info->downloadButton(), nullptr) << "narrow: the photo without the button";
    // The same panel is widened rather than rebuilt, so it has to change form in response to the
    // resize.
    window->resize(1500, 900);
    QApplication::processEvents();
    ASSERT_FALSE(info->isNarrow());
    ASSERT_NE(info->downloadButton(), nullptr);
    // Wide: the name on at most two lines and the wallet on one, cut with an ellipsis.
    QList<ElidedLabel *> values;
    // Several widgets share this object name; the cast keeps just the eliding ones. The checks
    // below rely on child order, name before wallet.
    for (QWidget *shown : info->findChildren<QWidget *>("shownText")) {
        if (auto *elided = dynamic_cast<ElidedLabel *>(shown))
            values.append(elided);
    }
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values.at(0)->text(), "PARTS WHOLESALE");
    EXPECT_EQ(values.at(0)->maxLines(), 2);
    EXPECT_EQ(values.at(1)->text(), "£ 12.50");
    EXPECT_EQ(values.at(1)->maxLines(), 1);
    // shownTexts() must still report the value in the wide form, where it sits in an eliding
    // label.
    EXPECT_TRUE(info->shownTexts().contains("£ 12.50"));
    saveScreenshot(window.get(), QStringLiteral("supplier_info_wide"));

    // No photo, no bank details, no second line: neither the button nor the bank block; the post code line stays.
    auto *bare = new SupplierInfoComponent(supplier({{"bankAccount", nullptr}, {"postalCode", ""}, {"address", ""}}),
                                           store, page);
    // The window is still wide here, so the missing download button comes from the missing photo
    // and not from the narrow form.
    page->layout()->addWidget(bare);
    QApplication::processEvents();
    EXPECT_FALSE(bare->hasPhoto());
    EXPECT_EQ(bare->downloadButton(), nullptr);
    texts = bare->shownTexts();
    EXPECT_FALSE(texts.contains("Bank Details"));
    // An empty post code keeps its contact line while an empty address drops its own, so the two
    // fields cannot share one rule for empty text.
    EXPECT_NE(bare->findChild<QWidget *>("contact_postalCode"), nullptr) << texts.join('|').toStdString();
    EXPECT_EQ(bare->findChild<QWidget *>("contact_address"), nullptr);
}

} // namespace
} // namespace pos::test
