// The catalogue's product list, grid, creation form and dashboard against the loopback backend and the document
// database emulator: what the list asks for and when, what the rows show, paging, the buy-in step, what a created
// product sends, and the dashboard's buy-in action and panels.

#include "route/pages/buyback_purchase_reports_pages.h"
#include "screen/product/add_product_screen.h"
#include "screen/product/category_multi_select.h"
#include "screen/product/list_product_screen.h"
#include "screen/product/product_dashboard_screen.h"
#include "screen/product/product_inventory_datagrid_table.h"
#include "screen/product/product_routes.h"
#include "support/test_pages.h"

#include "bloc/cart_bloc.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/model_fixture.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/admin_home/admin_home_fixture.h"
#include "support/insight_replies.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "util/clock.h"
#include "widget/buy_in/buy_in_dialog.h"
#include "widget/controls/suggestion_field.h"
#include "widget/create_product_batch/create_product_batch.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "model/json.h"

namespace pos::test {
namespace {

// Each test scripts replies on the loopback server, shows a screen built on the fixture's store
// and context, works its widgets, and then reads the recorded requests and the text on screen.
// Replies have to be scripted before the screen is shown, because the list and the panels start
// asking on their own. Requests and answers arrive asynchronously, so results are polled with
// waitUntil, while fixed pauses serve to show that nothing further is sent. The helpers build
// reply bodies, look up dialog buttons and imitate a scanner.
class ProductCatalogueTest : public AdminHomeTest
{
protected:
    // The changes are laid over the fixture product last, so they win even over the id and the
    // store set here. They replace whole top-level keys. The default is a JSON null, which update
    // would refuse, hence the check for an object.
    static Json productJson(const std::string &id, const Json &changes = Json())
    {
        // This is a copy of the first fixture product, so one test's changes never reach the next
        // call. Prices and flags a test does not name come from that file.
        Json product = loadModelJson("products_page.json")["products"][0];
        product["_id"] = id;
        product["store"] = "s1";
        if (changes.is_object())
            product.update(changes);
        return product;
    }
    // The second argument is the page the reply names as the next one to ask for, not the one it
    // answers: the reply to page 0 carries 1. The list's source keeps that number as its nextPage.
    static Json page(const Json &products, int next)
    {
        return Json{{"products", products}, {"page", next}, {"itemsPerPage", 50}};
    }
    // The caption must match exactly, trailing blanks included, and the search goes through all
    // descendants, so the buttons of a dialog nested in this one are found too. Without a match
    // the result is null, which a caller has to rule out before clicking.
    static QPushButton *dialogButton(QWidget *dialog, const QString &text)
    {
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    QList<RecordedRequest> productRequests() const { return requestsTo("GET", "/products"); }
    // Keys are kept in the order they were sent, repeats included, so comparing the list checks
    // the order of the query as well as its content.
    static QStringList queryKeys(const RecordedRequest &request)
    {
        QStringList keys;
        for (const auto &[key, value] : request.queryItems())
            keys.append(key);
        return keys;
    }
    // A scanner's key releases, ended by Enter, delivered where the focus happens to be.
    static void scan(QWidget *target, const QString &code)
    {
        // The appended newline becomes the closing Enter, so an empty code still sends one event:
        // a lone Enter.
        for (const QChar c : code + QLatin1Char('\n')) {
            const bool enter = c == QLatin1Char('\n');
            // Only releases are sent, without a press, so a text field under the focus types
            // nothing by itself. Qt's key codes for letters are those of the capitals, hence
            // toUpper, while the event's text keeps the case of the code. Enter carries no text.
            QKeyEvent release(QEvent::KeyRelease, enter ? Qt::Key_Return : int(c.toUpper().unicode()), Qt::NoModifier,
                              enter ? QString() : QString(c));
            // sendEvent delivers before it returns, so the event may live on the stack. Pending
            // events are then handled between two keys, as they would be with a real device.
            QApplication::sendEvent(target, &release);
            QCoreApplication::processEvents();
        }
    }
    // Without a terminal the list is the one of the administration home; with one it behaves as on
    // a till. On return the first page has been answered, so a test may count requests from here.
    ListProductScreen *showList(std::optional<TerminalModel> terminal = std::nullopt)
    {
        auto *list = showPage(new ListProductScreen(store, std::move(terminal), std::nullopt, context));
        // A fatal ASSERT can stand only in a function returning void, so a timeout is recorded as
        // a failure here and the list is returned all the same.
        EXPECT_TRUE(waitUntil([&] { return !list->grid()->isLoading(); }));
        return list;
    }
};

// The same route is opened twice: first before a terminal has been written and a session started,
// when no list may appear, then with both in place.
TEST_F(ProductCatalogueTest, TheRouteShowsTheListOnceTheSessionHoldsItsStoreAndTerminal)
{
    apiServer.on("GET", "/products", result(page(Json::array(), 1)));
    // The callback returns an empty optional for every path, so the router stays at the path it is
    // given.
    const auto stay = [](const QString &) { return std::optional<QString>(); };
    {
        AppRouter router(AppRouter::defaultRoutes(), stay);
        addProductRoutes(router, context);
        router.go(paths::inventoryProducts);
        EXPECT_EQ(router.view()->currentWidget()->findChild<ListProductScreen *>(), nullptr);
    }
    // The terminal is written before the session starts, and the session is put into the context
    // before the second router gets its routes and opens the page.
    writeBoundTerminal();
    context.session = &startBoundSession();
    AppRouter router(AppRouter::defaultRoutes(), stay);
    addProductRoutes(router, context);
    router.go(paths::inventoryProducts);
    QWidget *page = router.view()->currentWidget();
    // findChild looks only at descendants, so the page itself is tried first: the list may be the
    // routed widget or lie inside it.
    auto *list = qobject_cast<ListProductScreen *>(page) ? qobject_cast<ListProductScreen *>(page)
                                                         : page->findChild<ListProductScreen *>();
    ASSERT_NE(list, nullptr);
    // On a terminal the rows' actions are the narrow ones.
    EXPECT_TRUE(list->query().terminal.has_value());
    // Showing the page only starts the request, so the test waits for the server to record it. The
    // store must be the session's own.
    ASSERT_TRUE(waitUntil([&] { return !productRequests().isEmpty(); }));
    EXPECT_EQ(queryValue(productRequests().last(), "store"), context.session->store()->id);
}

TEST_F(ProductCatalogueTest, TypingSearchesOnceAfterAPauseAndAScanReplacesTheSearch)
{
    apiServer.on("GET", "/products", result(page(Json::array({productJson("p1")}), 1)));
    apiServer.on("GET", "/products/autocomplete", result(Json::array()));
    ListProductScreen *list = showList();
    // Exactly one request for the first page is the baseline; the counts below build on it.
    ASSERT_EQ(productRequests().size(), 1);
    // The first page's keys, in order, with every filter at its start.
    const RecordedRequest first = productRequests().first();
    EXPECT_EQ(queryKeys(first),
              QStringList({"query", "page", "discountActive", "category", "productStatus", "type", "store", "orderBy",
                           "sortBy", "remainingStockCondition", "outOfStockCondition"}));
    // Pages are counted from 0, and a filter that is not set is still sent: the category goes out
    // as an empty value and the discount filter as "all".
    EXPECT_EQ(queryValue(first, "page"), "0");
    EXPECT_EQ(queryValue(first, "discountActive"), "all");
    EXPECT_EQ(queryValue(first, "category"), "");
    EXPECT_EQ(queryValue(first, "store"), "s1");
    EXPECT_TRUE(list->orderBox()->isVisibleTo(list));

    // Two keys, 300 ms, a third key, another 300 ms: 600 ms after typing began there is still no
    // search. So each key starts the pause afresh, and the pause is longer than 300 ms. Then a
    // single request carries the whole "abc".
    QTest::keyClicks(list->searchField(), "ab");
    QTest::qWait(300);
    QTest::keyClicks(list->searchField(), "c");
    QTest::qWait(300);
    EXPECT_EQ(productRequests().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return productRequests().size() == 2; }));
    // The count had just reached two; this further pause would let a second, late search show up.
    QTest::qWait(600);
    ASSERT_EQ(productRequests().size(), 2);
    EXPECT_EQ(queryValue(productRequests().last(), "query"), "abc");
    // While a search is set the sort choices hide.
    EXPECT_FALSE(list->orderBox()->isVisibleTo(list));

    // A scanner's keys reach the listener wherever the focus is; the code replaces the typed search at once. (The
    // clock moves on, so what was typed is an old code.)
    Clock::setNowMsForTesting(kNow + 60000);
    // Counted after the typed search has gone out, so the scan must add exactly one request.
    const qsizetype typed = productRequests().size();
    // The keys go to the grid, not to the search field, yet the code has to end up in the query
    // and in the field.
    scan(list->grid(), "HS0042");
    ASSERT_TRUE(waitUntil([&] { return list->query().search == "HS0042"; }));
    EXPECT_EQ(list->searchField()->text(), "HS0042");
    ASSERT_TRUE(waitUntil([&] { return productRequests().size() == typed + 1; }));
    // Putting the code into the field changes its text, which must not count as typing and send
    // the same search again. A short wait gives such a repeat time to arrive.
    QTest::qWait(100);
    EXPECT_EQ(productRequests().size(), typed + 1) << queryValue(productRequests().last(), "query").toStdString();
    EXPECT_EQ(queryValue(productRequests().last(), "query"), "HS0042");
    // A lone Enter is no code: the search stays.
    const qsizetype sent = productRequests().size();
    // An empty code sends only the Enter. Query, field text and request count must all stay as
    // they were.
    scan(list->grid(), QString());
    QTest::qWait(50);
    EXPECT_EQ(list->query().search, "HS0042");
    EXPECT_EQ(list->searchField()->text(), "HS0042");
    EXPECT_EQ(productRequests().size(), sent);
}

// One list is taken through its filters in turn, each step starting from the state the last one
// left. Order matters here: the category steps rely on the search set just before them.
TEST_F(ProductCatalogueTest, FiltersCategoryChipBuyBackChoiceAndConditionsFromTheDatabase)
{
    // The documents are written out of order on purpose. Sorted by position they give New (1),
    // then Used (2); the deleted one has position 0 and would come first if it were not left out.
    write(QStringLiteral("ProductCondition/c-used"), Json{{"name", "Used"}, {"position", 2}, {"deleted", false}});
    write(QStringLiteral("ProductCondition/c-new"), Json{{"name", "New"}, {"position", 1}, {"deleted", false}});
    write(QStringLiteral("ProductCondition/c-gone"), Json{{"name", "Gone"}, {"position", 0}, {"deleted", true}});
    apiServer.on("GET", "/products", result(page(Json::array({productJson("p1")}), 1)));
    // The buyback module's reports, for the "BuyBack / SaleBack" choice.
    QStringList reportsOf;
    // The factory notes the store it was called for and returns a named widget, so the test can
    // tell both that the page was opened and for which store. It is registered before the list is
    // shown.
    StorePageFactory buybackReports = [&](const StoreModel &shown, QWidget *parent) -> QWidget * {
        reportsOf << shown.id;
        auto *reportsPage = new QWidget(parent);
        reportsPage->setObjectName("buybackReportsBody");
        return reportsPage;
    };
    providePageForTest(context, pages::buybackReportsScreen, buybackReports);
    ListProductScreen *list = showList();
    // Only "All" until the conditions come, then the documents in their order.
    const auto labels = [](QComboBox *box) {
        QStringList found;
        for (int i = 0; i < box->count(); ++i)
            found.append(box->itemText(i));
        return found;
    };
    // The emulator's answers come through the polling listener, slower on a busy machine.
    const auto slow = std::chrono::seconds(30);
    // Three entries are "All" and the two conditions that are not deleted. The wait is for the
    // count, because the boxes are filled only when the database answers.
    ASSERT_TRUE(waitUntil([&] { return list->inStockConditionBox()->count() == 3; }, slow));
    EXPECT_EQ(labels(list->inStockConditionBox()), QStringList({"All", "New", "Used"}));
    EXPECT_EQ(labels(list->outOfStockConditionBox()), QStringList({"All", "New", "Used"}));
    write(QStringLiteral("ProductCondition/c-refurb"),
          Json{{"name", "Refurbished"}, {"position", 3}, {"deleted", false}});
    // The fourth condition is written while the list is already open, so it can show up only if
    // the list keeps listening to the collection instead of reading it once.
    ASSERT_TRUE(waitUntil([&] { return list->outOfStockConditionBox()->count() == 4; }, slow));
    // Setting the index in code does not emit activated, which Qt keeps for a choice by the user,
    // so the signal is emitted by hand. Index 2 is "Used" after "All" and "New", and the request
    // carries the document's id, c-used, not its label.
    list->inStockConditionBox()->setCurrentIndex(2);
    emit list->inStockConditionBox()->activated(2);
    ASSERT_TRUE(waitUntil([&] { return queryValue(productRequests().last(), "remainingStockCondition") == "c-used"; }));

    // "BuyBack / SaleBack" opens the buyback reports of the list's store and filters nothing.
    const qsizetype before = productRequests().size();
    const int buyBack = list->statusBox()->findData("buyBack");
    list->statusBox()->setCurrentIndex(buyBack);
    emit list->statusBox()->activated(buyBack);
    // The box must already be back at "all" once the signal has been handled: this entry is an
    // action, and leaving it chosen would look like a filter in force.
    EXPECT_EQ(list->statusBox()->currentData().toString(), "all");
    EXPECT_EQ(topScreen()->objectName(), "BuyBackAdminDashboardScreen");
    EXPECT_NE(topScreen()->findChild<QWidget *>("buybackReportsBody"), nullptr);
    EXPECT_EQ(reportsOf, QStringList({store.id}));
    // Opening the reports must not reload the list, so the count is the one taken before the
    // choice.
    EXPECT_EQ(productRequests().size(), before);
    navigator->pop();
    // The box still stands at "all" here and only the signal names the new entry, so the filter
    // has to follow the index handed over with the signal.
    const int lost = list->statusBox()->findData("lostStock");
    emit list->statusBox()->activated(lost);
    ASSERT_TRUE(waitUntil([&] { return queryValue(productRequests().last(), "productStatus") == "lostStock"; }));

    // A chosen category filters; its chip's cross clears it and the search, the field keeps its text.
    list->searchField()->setText(QStringLiteral("handset"));
    // The chosen signal stands for picking a suggestion.
    emit list->searchField()->chosen(QStringLiteral("handset"));
    // Each request arrives before the next is sent: two at once may reach the server in either order.
    ASSERT_TRUE(waitUntil([&] { return queryValue(productRequests().last(), "query") == "handset"; }));
    list->setCategory(CategoryModel::fromJson(categoryJson("cat-9", "phones")));
    ASSERT_TRUE(waitUntil([&] { return queryValue(productRequests().last(), "category") == "cat-9"; }));
    // Setting a category keeps the search: both go out in the same request.
    EXPECT_EQ(queryValue(productRequests().last(), "query"), "handset");
    // The chip's cross is there while a category is set. After the click it gives way to the
    // button for selecting one, which is checked below.
    ASSERT_NE(list->chipDeleteButton(), nullptr);
    list->chipDeleteButton()->click();
    ASSERT_TRUE(waitUntil([&] { return queryValue(productRequests().last(), "category") == ""; }));
    EXPECT_EQ(queryValue(productRequests().last(), "query"), "");
    // Only the query loses the search. The field still reads "handset", so its text and the search
    // in force may differ after the cross.
    EXPECT_EQ(list->searchField()->text(), "handset");
    EXPECT_NE(list->selectCategoryButton(), nullptr);

    // Typed just before the cross: the search waiting for its pause does not come back after it.
    list->setCategory(CategoryModel::fromJson(categoryJson("cat-9", "phones")));
    ASSERT_TRUE(waitUntil([&] { return queryValue(productRequests().last(), "category") == "cat-9"; }));
    list->searchField()->setFocus();
    // The two keys start the search pause and the cross is clicked before it can end. If the cross
    // left that pause running, the typed text would go out as a search during the wait below.
    QTest::keyClicks(list->searchField(), "ab");
    list->chipDeleteButton()->click();
    QTest::qWait(600);
    EXPECT_EQ(queryValue(productRequests().last(), "query"), "");
    EXPECT_EQ(queryValue(productRequests().last(), "category"), "");
}

// The offset is in milliseconds and is turned into a zone name for the report's address, with
// London standing in where no zone matches.
TEST_F(ProductCatalogueTest, TheReportOpensWithTheZoneOfTheOffsetOrLondon)
{
    apiServer.on("GET", "/products", result(page(Json::array(), 1)));
    // It records addresses so the test can read them, and has to be alive before the first report
    // is asked for.
    RecordingUrlOpener opener;
    ListProductScreen *list = showList();
    // 19800000 ms are 19800 seconds, or 5 hours 30 minutes, which gives Asia/Kolkata. The slash in
    // the zone's name has to arrive percent-encoded, as %2F.
    runTask(list->downloadReport(19800000));
    // An offset no zone is listed for.
    runTask(list->downloadReport(12345));
    ASSERT_EQ(opener.opened.size(), 2);
    EXPECT_TRUE(opener.opened.at(0).contains("/reports/inventory/s1?timezone=")) << opener.opened.at(0).toStdString();
    EXPECT_TRUE(opener.opened.at(0).contains("timezone=Asia%2FKolkata")) << opener.opened.at(0).toStdString();
    EXPECT_TRUE(opener.opened.at(1).contains("timezone=Europe%2FLondon")) << opener.opened.at(1).toStdString();
}

TEST_F(ProductCatalogueTest, RowsShowStockPricesFlagsAndDates)
{
    // 7 March 2024 21:05 in London.
    const qint64 evening = 1709845500000;
    // The five rows take the stock column through its cases: tracking off, nothing left, below
    // zero, a whole number and a fraction. The last row also differs in price, serial numbers,
    // type and creation date.
    apiServer.on("GET", "/products",
                 result(page(Json::array({
                                 productJson("p1", {{"enableStock", false}, {"name", "Cable"}}),
                                 productJson("p2", {{"remainingStock", 0}}),
                                 productJson("p3", {{"remainingStock", -2}}),
                                 productJson("p4", {{"remainingStock", 5.0}}),
                                 productJson("p5", {{"remainingStock", 2.5},
                                                    {"price", 12.5},
                                                    {"enableSerialNumber", false},
                                                    {"type", "service"},
                                                    {"createdOn", evening}}),
                             }),
                             1)));
    Json noFrom = productJson("p5");
    ListProductScreen *list = showList();
    ProductsDataGridSource *source = list->grid()->source();
    ASSERT_NE(source, nullptr);
    // For as long as it lives, the tester checks the model's answers and signals against Qt's
    // rules for item models and aborts the run at the first breach.
    QAbstractItemModelTester tester(source, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(source->rowCount(), 5);
    EXPECT_EQ(source->columnCount(), 11);
    // Tracking that is switched off comes before any quantity. The same row offers "Dashboard"
    // where a tracked one offers "Buy In / Enquire".
    EXPECT_EQ(source->text(0, "totalstock"), "Stock Disabled");
    EXPECT_EQ(source->text(0, "enquireBuyIn"), "Dashboard");
    EXPECT_EQ(source->text(1, "totalstock"), "Out of stock");
    EXPECT_EQ(source->text(2, "totalstock"), "Out of stock");
    // A whole quantity held as a double is shown without decimals, 5.0 as "5", while 2.5 keeps its
    // fraction.
    EXPECT_EQ(source->text(3, "totalstock"), "5");
    EXPECT_EQ(source->text(3, "enquireBuyIn"), "Buy In / Enquire");
    EXPECT_EQ(source->text(4, "totalstock"), "2.5");
    EXPECT_EQ(source->text(4, "serialNumberEnabled"), "Disabled");
    EXPECT_EQ(source->text(3, "serialNumberEnabled"), "Enabled");
    EXPECT_EQ(source->text(4, "type"), "SERVICE");
    EXPECT_EQ(source->text(4, "createdOn"), "07 03 2024 ,09:05 PM");
    // This row changes only the stock, so both prices are the fixture product's own.
    EXPECT_EQ(source->text(3, "priceFrom"), "£379.00");
    EXPECT_EQ(source->text(3, "costPriceFrom"), "£240.00");
    // The column is looked up by its key, so the check survives a change in the column order.
    EXPECT_EQ(source->data(source->index(1, source->columnOf("totalstock")), Qt::ForegroundRole).value<QColor>(),
              QColor(0xF4, 0x43, 0x36));
    EXPECT_EQ(source->data(source->index(4, source->columnOf("type")), Qt::ForegroundRole).value<QColor>(),
              QColor(0xFF, 0x98, 0x00));

    // Without a priceFrom the price stands in, to the store's decimals.
    ProductModel bare = ProductModel::fromJson(productJson("p9", {{"price", 12.5}}));
    // The model may hold a priceFrom after reading the JSON, so it is cleared here to reach the
    // fallback. The price 12.5 then appears as "£12.50".
    bare.priceFrom.reset();
    ProductListQuery query;
    query.store = store;
    // The source is built without a grid, and its texts can be read at once from the products it
    // is given.
    ProductsDataGridSource lone({bare}, query, nullptr, context, {});
    EXPECT_EQ(lone.text(0, "priceFrom"), "£12.50");

    // The actions column: 275 in the administration home, 175 on a terminal.
    const auto actionsWidth = [](bool onTerminal) {
        // Equal minimum and maximum widths fix the column. If the key were missing, the pair of
        // zeros would fail the comparison below.
        for (const GridColumn &column : ProductsDataGridSource::columns(onTerminal)) {
            if (column.key == "actions")
                return std::pair(column.minimumWidth, column.maximumWidth);
        }
        return std::pair(0, 0);
    };
    EXPECT_EQ(actionsWidth(false), std::pair(275, 275));
    EXPECT_EQ(actionsWidth(true), std::pair(175, 175));
    PagedGridTable *table = list->grid()->grid()->table();
    // The width is set when the table lays out its columns, which may be after the rows have
    // arrived, so it is polled.
    ASSERT_TRUE(waitUntil([&] { return table->columnWidth(source->columnOf("actions")) == 275; }));
    window->resize(1600, 800);
    QApplication::processEvents();
    saveScreenshot(window.get(), QStringLiteral("product_list"));

    // Narrow windows (the list as a window of its own: in the navigator the pages beneath would hold it wider):
    // every filter stays inside the screen, wrapping onto further lines where one is too short; the add button is
    // its icon alone.
    auto narrow = std::make_unique<ListProductScreen>(store, std::nullopt, std::nullopt, context);
    narrow->resize(800, 720);
    narrow->show();
    ASSERT_TRUE(waitUntil([&] { return !narrow->grid()->isLoading(); }));
    QWidget *filters = narrow->findChild<QWidget *>("productFilters");
    ASSERT_TRUE(filters);
    ASSERT_EQ(filters->findChildren<QComboBox *>().size(), 4);
    // Only the direct children of the filter bar are checked, and hidden ones are passed over. The
    // lambda returns nothing, which is what allows ASSERT inside it.
    const auto allInside = [&](int width) {
        // A window cannot be made narrower than its layout's minimum. Were it held wider than
        // asked, the check below would pass for the wrong width.
        ASSERT_EQ(narrow->width(), width);
        for (QWidget *filter : filters->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!filter->isVisible())
                continue;
            // mapTo brings the filter's corner into the window's coordinates, so both rectangles
            // are measured from the same origin.
            const QRect placed(filter->mapTo(narrow.get(), QPoint(0, 0)), filter->size());
            EXPECT_TRUE(narrow->rect().contains(placed)) << width << " " << filter->objectName().toStdString();
        }
    };
    allInside(800);
    // The height at 800 is the measure for the wrap: at 560 the bar must be taller, which shows
    // that filters moved onto another line instead of shrinking.
    const int oneLine = filters->height();
    EXPECT_EQ(narrow->findChild<QPushButton *>("addToCatalogue")->text(), "");
    saveScreenshot(narrow.get(), QStringLiteral("product_list_800"));
    narrow->resize(560, 720);
    QApplication::processEvents();
    allInside(560);
    EXPECT_GT(filters->height(), oneLine);
}

// The three replies overlap, p1 p2, then p2 p3, then p3 p4: six rows are sent and four have to be
// shown, each id at its first place.
TEST_F(ProductCatalogueTest, LaterPagesKeepTheFiltersAndShowNoIdTwice)
{
    // The reply follows the page asked for, not the number of calls, so reloading page 0 for the
    // new category gets the same rows again.
    apiServer.on("GET", "/products", [](const RecordedRequest &request) {
        const QString pageNumber = queryValue(request, "page");
        if (pageNumber == "0")
            return result(page(Json::array({productJson("p1"), productJson("p2")}), 1));
        if (pageNumber == "1")
            return result(page(Json::array({productJson("p2"), productJson("p3")}), 2));
        return result(page(Json::array({productJson("p3"), productJson("p4")}), 3));
    });
    // showList would wait until the grid is idle. Here the wait ends once the server has the first
    // request, so the category may be set while that page is still loading.
    ListProductScreen *list = showPage(new ListProductScreen(store, std::nullopt, std::nullopt, context));
    // The first request arrives before the next is sent: two at once may reach the server in either order.
    ASSERT_TRUE(waitUntil([&] { return productRequests().size() == 1; }));
    list->setCategory(CategoryModel::fromJson(categoryJson("cat-9", "phones")));
    // The source is checked for null first, because the grid may not have one until a page has
    // come in.
    ASSERT_TRUE(waitUntil([&] { return list->grid()->source() && !list->grid()->isLoading(); }));
    ProductsDataGridSource *source = list->grid()->source();
    // Each task is run to its end before the next, so the first asks for page 1 and the second for
    // page 2, as the reply before it said.
    runTask(source->handleLoadMoreRows());
    runTask(source->handleLoadMoreRows());
    QStringList ids;
    for (int row = 0; row < source->rowCount(); ++row)
        ids.append(source->row(row).id);
    EXPECT_EQ(ids, QStringList({"p1", "p2", "p3", "p4"}));
    EXPECT_EQ(source->nextPage(), 3);
    const QList<RecordedRequest> requests = productRequests();
    ASSERT_GE(requests.size(), 3);
    // The last three requests are pages 0, 1 and 2 under the category. The size check above keeps
    // the start index from going below zero.
    for (qsizetype i = requests.size() - 3; i < requests.size(); ++i)
        EXPECT_EQ(queryValue(requests.at(i), "category"), "cat-9");
    EXPECT_EQ(queryValue(requests.last(), "page"), "2");
}

TEST_F(ProductCatalogueTest, AFailedFirstPageShowsWhyAndAnEmptyOneOffersToCreate)
{
    // The replies are used up in order: the failure answers the first load, an empty page the
    // refresh, and the remaining empty pages the loads after that.
    apiServer.onSequence("GET", "/products",
                         {result("Products are resting", 404), result(page(Json::array(), 1)),
                          result(page(Json::array(), 1)), result(page(Json::array(), 1))});
    // The path holds the store and the code. The entry found belongs to store s0, not to the
    // list's s1, and has no prices, which is why the form below starts its cost at "0.0".
    apiServer.on("GET", "/products/scan/s1/5012345",
                 result(Json{{"barcode", "5012345"},
                             {"resultType", "GLOBAL_INVENTORY"},
                             {"globalInventory",
                              {{"id", "g1"},
                               {"name", "Charger 20W"},
                               {"eanOrUpc", "5012345"},
                               {"store", "s0"},
                               {"deleted", false},
                               {"blocked", false},
                               {"synced", true}}}}));
    ListProductScreen *list = showList();
    EXPECT_EQ(shownText(list->grid(), "gridFailureTitle"), "Something went wrong !");
    // The plain text sent with the 404 is what the grid shows as the reason.
    EXPECT_EQ(shownText(list->grid(), "gridFailureMessage"), "Products are resting");

    list->grid()->refresh();
    const auto createButton = [&]() -> QPushButton * {
        // More than one button of this name may exist under the grid, so the one not hidden is
        // picked.
        for (QPushButton *button : list->grid()->findChildren<QPushButton *>("createFromSearch")) {
            if (button->isVisibleTo(list->grid()))
                return button;
        }
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return createButton() != nullptr; }));
    auto *create = createButton();
    // Without a search the quotes stay empty, and the form opens with an empty name.
    EXPECT_EQ(create->text(), "Create Product \"\"");
    create->click();
    AddProductScreen *form = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (form = qobject_cast<AddProductScreen *>(topScreen())) != nullptr; }));
    EXPECT_EQ(form->field("name")->text(), "");
    navigator->pop();

    // A code only the shared inventory knows prefills the form; the reply's barcode is handed over too.
    emit list->searchField()->chosen(QStringLiteral("5012345"));
    // The empty page from before had the same button, so finding one is not enough: the grid must
    // also have finished loading.
    ASSERT_TRUE(waitUntil([&] { return !list->grid()->isLoading() && createButton() != nullptr; }));
    createButton()->click();
    ASSERT_TRUE(waitUntil([&] { return (form = qobject_cast<AddProductScreen *>(topScreen())) != nullptr; }))
        << toasts.messages().join("|").toStdString();
    EXPECT_EQ(form->field("name")->text(), "Charger 20W");
    EXPECT_EQ(form->field("barcode")->text(), "5012345");
    EXPECT_EQ(form->hiddenValue("eanOrUpc"), "5012345");
    EXPECT_EQ(form->condition(), "New");
    EXPECT_TRUE(form->trackQuantity()->isChecked());
    EXPECT_EQ(form->field("costPrice")->text(), "0.0");

    // The conversion is called directly with an entry that has neither code nor description.
    // Missing texts must become empty strings, the id stays empty, and the store is the one passed
    // in, s1, not the entry's s0.
    const ProductModel prefill = ProductInventoryDatagridTable::productFromGlobalInventory(
        GlobalInventoryModel::fromJson(Json{{"id", "g1"},
                                            {"name", "Charger"},
                                            {"store", "s0"},
                                            {"deleted", false},
                                            {"blocked", false},
                                            {"synced", true}}),
        store);
    const Json written = prefill.toJson();
    EXPECT_EQ(written["_id"], "");
    EXPECT_EQ(written["description"], "");
    EXPECT_EQ(written["store"], "s1");
    EXPECT_EQ(written["serverTimestamp"], 0);
    EXPECT_EQ(written["enableStock"], true);
    EXPECT_EQ(written["type"], "product");
}

// The test goes through both answers of the dialog, first the enquiry and then the buy-in, and
// follows the router through two locations for each party.
TEST_F(ProductCatalogueTest, BuyInGoesToTheCustomersThroughTheSupplierSectionAfterAPause)
{
    writeBoundTerminal();
    AuthenticationProvider &session = startBoundSession();
    CartBloc cartBloc;
    AppRouter router(AppRouter::defaultRoutes(), [](const QString &) { return std::optional<QString>(); });
    // The context keeps plain pointers to the session, cart and router, so all three are set
    // before the list is built on it.
    context.session = &session;
    context.cartBloc = &cartBloc;
    context.router = &router;
    // A customer is put into the session first, so that its absence after the buy-in shows it was
    // cleared.
    runTask(session.setupCustomer(CustomerModel()));
    ASSERT_TRUE(session.customer().has_value());
    apiServer.on("GET", "/products", result(page(Json::array({productJson("p1", {{"name", "Handset X2"}})}), 1)));
    TerminalModel terminal;
    terminal.id = QStringLiteral("t1");
    ListProductScreen *list = showList(terminal);
    ProductsDataGridSource *source = list->grid()->source();
    ASSERT_NE(source, nullptr);
    // "Enquire" opens the batch page in its enquiry mode, for the purchase flow.
    source->activate(0, QStringLiteral("enquireBuyIn"));
    // The dialog exists as soon as activate returns, so no wait is needed before clicking in it.
    ASSERT_NE(source->dialog(), nullptr);
    dialogButton(source->dialog(), "Enquire")->click();
    CreateProductBatch *enquiry = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (enquiry = qobject_cast<CreateProductBatch *>(topScreen())) != nullptr; }));
    EXPECT_TRUE(enquiry->isEnquiry());
    EXPECT_EQ(enquiry->cartType(), CartType::purchase);
    EXPECT_EQ(enquiry->product().id, "p1");
    navigator->pop();
    // The list has to be the top screen again before the action is used a second time.
    ASSERT_TRUE(waitUntil([&] { return topScreen() == list; }));

    source->activate(0, QStringLiteral("enquireBuyIn"));
    CustomAlertDialog *dialog = source->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>("title")->text(), "Do you want to buy in or enquire this product ?");
    EXPECT_EQ(dialog->findChild<QLabel *>("message")->text(), "Please choose an option");
    saveScreenshot(dialog, QStringLiteral("product_buy_in_dialog"));
    dialogButton(dialog, "Buy In")->click();
    CustomAlertDialog *party = nullptr;
    // The party dialog is a child of the first one and appears only after the click has been
    // worked off, so it is searched for by name until it is there.
    ASSERT_TRUE(waitUntil([&] { return (party = dialog->findChild<CustomAlertDialog *>("buyInPartyDialog")); }));
    EXPECT_EQ(party->findChild<QLabel *>("message")->text(), "Buy In Handset X2");
    // The caption ends in two blanks, and the lookup compares the whole text.
    ASSERT_NE(dialogButton(party, "Supplier  "), nullptr);
    saveScreenshot(party, QStringLiteral("product_buy_in_party_dialog"));
    // The clock starts before the click, so the time measured contains the whole gap between the
    // two locations. The 5 ms taken off below allow for a timer that fires slightly early.
    QElapsedTimer clock;
    clock.start();
    dialogButton(party, "Customer")->click();
    // Going to the customers passes through the supplier section first. By then the customer must
    // be gone from the session and the product stored in the cart's bloc, before the second step
    // is taken.
    ASSERT_TRUE(waitUntil([&] { return router.location() == paths::terminalSupplier; }));
    EXPECT_FALSE(session.customer().has_value());
    ASSERT_TRUE(cartBloc.productBuyInEnquire().value().has_value());
    EXPECT_EQ(cartBloc.productBuyInEnquire().value()->id, "p1");
    ASSERT_TRUE(waitUntil([&] { return router.location() == paths::customerListing; }));
    EXPECT_GE(clock.elapsed(), kBuyInNavigationGapMs - 5);
    EXPECT_TRUE(waitUntil([&] { return source->dialog() == nullptr || !source->dialog()->isVisible(); }));

    // "Supplier  " goes the other way round.
    runTask(buyProductIn(&context, ProductModel(), BuyInParty::supplier, {}));
    // This is checked without waiting: the task ends at the first location, and the second step
    // follows by itself after the pause.
    EXPECT_EQ(router.location(), paths::terminalCustomer);
    ASSERT_TRUE(waitUntil([&] { return router.location() == paths::supplierListing; }));
}

// The form starts with stock tracking on, which hides the pricing card and leaves its fields
// unchecked.
TEST_F(ProductCatalogueTest, ACreateChecksEverySectionBeforeSendingAnything)
{
    auto *form = showPage(new AddProductScreen(store, std::nullopt, std::nullopt, context));
    EXPECT_FALSE(form->pricingCard()->isVisibleTo(form));
    EXPECT_EQ(form->createButton()->text(), "Create Product");
    // A single run has to report the name, the categories and the picture together, so a failing
    // section must not keep the later ones from being checked.
    runTask(form->_validateAndCreateProduct());
    EXPECT_EQ(form->errorText("name"), "Please enter product name");
    EXPECT_EQ(form->errorText("categories"), "Select category");
    EXPECT_TRUE(form->imageMissing());
    // With stock tracked there are no price checks.
    EXPECT_EQ(form->errorText("costPrice"), "");
    // Switching tracking off shows the pricing card and brings its fields into the checks, so the
    // same call now also asks for cost, sale price and tax.
    form->trackQuantity()->setChecked(false);
    EXPECT_TRUE(form->pricingCard()->isVisibleTo(form));
    runTask(form->_validateAndCreateProduct());
    EXPECT_EQ(form->errorText("costPrice"), "Please enter cost price");
    EXPECT_EQ(form->errorText("price"), "Please enter sale price");
    EXPECT_EQ(form->errorText("vat"), "Please enter % tax");
    // Fields are checked as they are typed.
    QTest::keyClicks(form->field("name"), "P");
    EXPECT_EQ(form->errorText("name"), "Minimum characters should be 2");
    // Zero is refused as a cost price but accepted as a tax rate, where only an empty field is an
    // error.
    QTest::keyClicks(form->field("costPrice"), "0");
    EXPECT_EQ(form->errorText("costPrice"), "Cost price should be greater than zero");
    QTest::keyClicks(form->field("vat"), "0");
    EXPECT_EQ(form->errorText("vat"), "");
    // Only numbers go into the price fields.
    QTest::keyClicks(form->field("price"), "1x2");
    // The letter is dropped as it is typed and the digits around it stay, so "1x2" leaves "12".
    EXPECT_EQ(form->field("price")->text(), "12");
    // Errors belong to their fields: nothing was posted and no toast was shown.
    EXPECT_TRUE(requestsTo("POST", "/products").isEmpty());
    EXPECT_TRUE(toasts.messages().isEmpty());
}

TEST_F(ProductCatalogueTest, ACreatedProductIsPostedOnceInTheWritersOrder)
{
    // Uploads have to be accepted, because the product is posted with the address of its uploaded
    // picture.
    acceptUploads();
    apiServer.on(
        "GET", "/categories",
        result(Json{{"categories", Json::array({categoryJson("cat-1", "phones"), categoryJson("cat-2", "cables")})},
                    {"page", 1},
                    {"itemsPerPage", 20}}));
    // The reply is held back for 100 ms, so the form stays in its creating state long enough to be
    // seen there.
    apiServer.on("POST", "/products", [](const RecordedRequest &) {
        QTest::qWait(100);
        return result(Json{{"_id", "new-1"}});
    });
    picks = {ImageFile{QStringLiteral("/tmp/p.png"), QStringLiteral("p.png"), pictureBytes()}};
    auto *page = showPage(new QWidget);
    auto *form = new AddProductScreen(store, QStringLiteral("999"), std::nullopt, context);
    std::optional<QVariant> closedWith;
    // The lambda is a coroutine and is gone after this statement, while its frame lives on until
    // the screen closes. It therefore takes what it needs as parameters, which are kept in the
    // frame; captures would be lost with the lambda. closedWith is declared before it and outlives
    // the wait.
    [](QWidget *page, QWidget *form, std::optional<QVariant> &closed) -> QCoro::Task<void> {
        closed = co_await Navigator::openScreen(page, form);
    }(page, form, closedWith);
    EXPECT_EQ(form->field("barcode")->text(), "999");
    QTest::keyClicks(form->field("name"), "Handset X3");
    form->pictureButton()->click();
    ASSERT_TRUE(waitUntil([&] { return form->hasPicture(); }));
    EXPECT_EQ(form->pictureButton()->text(), "Change");
    // Opening the popup asks for the categories, limited to the available ones, and the items can
    // be ticked only after the reply.
    form->categories()->openPopup();
    ASSERT_TRUE(waitUntil([&] { return form->categories()->items().size() == 2; }));
    EXPECT_EQ(queryValue(requestsTo("GET", "/categories").last(), "filterAvailability"), "true");
    form->categories()->list()->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(form->categoryIds(), QStringList({"cat-2"}));
    {
        // The list stays inside the window, whatever room the field leaves under it.
        const QRect shell(window->mapToGlobal(QPoint(0, 0)), window->size());
        // The popup's geometry is in screen coordinates, so the window's rectangle was mapped to
        // them as well.
        EXPECT_TRUE(shell.contains(form->categories()->popup()->geometry()))
            << "the list lies at " << form->categories()->popup()->geometry().y() << "+"
            << form->categories()->popup()->height() << " in a window to " << shell.bottom();
    }
    form->categories()->popup()->close();
    form->serialNumbers()->setChecked(true);
    saveScreenshot(window.get(), QStringLiteral("product_add"));

    // The second click comes straight after the first and must do nothing: exactly one POST is
    // counted below.
    form->createButton()->click();
    form->createButton()->click();
    ASSERT_TRUE(waitUntil([&] { return form->isCreating(); }));
    EXPECT_EQ(form->createButton()->text(), "Creating...");
    ASSERT_TRUE(waitUntil([&] { return closedWith.has_value(); }));
    // The form closes with true, which tells whoever opened it that a product was created.
    EXPECT_EQ(*closedWith, QVariant(true));
    ASSERT_EQ(requestsTo("POST", "/products").size(), 1);
    const Json body = bodyOf(requestsTo("POST", "/products").first());
    // The expected keys come from the model's own writer, so a field added there is expected here
    // without a change. The id is taken out because a product being created has none yet.
    Json expectedKeys = ProductModel().toJson();
    expectedKeys.erase("_id");
    QStringList sent, written;
    for (auto it = body.begin(); it != body.end(); ++it)
        sent.append(QString::fromStdString(it.key()));
    for (auto it = expectedKeys.begin(); it != expectedKeys.end(); ++it)
        written.append(QString::fromStdString(it.key()));
    // Comparing lists rather than sets also checks the order in which the keys are sent.
    EXPECT_EQ(sent, written);
    EXPECT_EQ(body["name"], "Handset X3");
    EXPECT_EQ(body["barcode"], "999");
    EXPECT_EQ(body["condition"], "New");
    EXPECT_EQ(body["type"], "product");
    EXPECT_EQ(body["store"], "s1");
    EXPECT_EQ(body["categories"], Json::array({"cat-2"}));
    EXPECT_EQ(body["enableStock"], true);
    EXPECT_EQ(body["enableSerialNumber"], true);
    // The hidden prices and rates go out as 0, and the writer's "from" prices follow them.
    for (const char *key : {"costPrice", "price", "costPriceFrom", "priceFrom", "vat", "gst", "sgst", "cgst", "igst",
                            "utgst", "remainingStock"})
        EXPECT_EQ(body[key], 0.0) << key;
    // Both times come from the test clock, in milliseconds, and so are equal.
    EXPECT_EQ(body["createdOn"], kNow);
    EXPECT_EQ(body["serverTimestamp"], kNow);
    // The body carries an address in the storage bucket, not the local path of the picked file.
    EXPECT_TRUE(QString::fromStdString(body["image"].get<std::string>()).contains(kBucket));
    EXPECT_TRUE(toasts.messages().contains("Product Created Successfully"));
}

TEST_F(ProductCatalogueTest, AProductCreatedAfterItsPageClosedIsStillConfirmed)
{
    acceptUploads();
    apiServer.on(
        "GET", "/categories",
        result(
            Json{{"categories", Json::array({categoryJson("cat-1", "phones")})}, {"page", 1}, {"itemsPerPage", 20}}));
    ScriptedReply slow = result(Json{{"_id", "new-1"}});
    // The delay leaves time to close the page between the arrival of the POST and its reply.
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on("POST", "/products", slow);
    picks = {ImageFile{QStringLiteral("/tmp/p.png"), QStringLiteral("p.png"), pictureBytes()}};
    auto *form = showPage(new AddProductScreen(store, std::nullopt, std::nullopt, context));
    QTest::keyClicks(form->field("name"), "Handset X3");
    form->pictureButton()->click();
    ASSERT_TRUE(waitUntil([&] { return form->hasPicture(); }));
    form->categories()->openPopup();
    ASSERT_TRUE(waitUntil([&] { return form->categories()->items().size() == 1; }));
    form->categories()->list()->item(0)->setCheckState(Qt::Checked);
    form->categories()->popup()->close();
    // Cleared so that the comparison at the end sees only messages from the create itself.
    toasts.clear();
    form->createButton()->click();
    // The page may be closed only once the server has the request; before that, the test would not
    // show what happens to a create already under way.
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("POST", "/products").isEmpty(); }));
    Navigator::closeScreen(form);
    ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
    // A second message, if one were sent, would arrive in this pause and break the comparison with
    // a single entry.
    QTest::qWait(50);
    EXPECT_EQ(toasts.messages(), QStringList{"Product Created Successfully"});
    // A finished create normally closes its screen. Here the form is already gone, so the late
    // reply must not close the home screen beneath it.
    EXPECT_EQ(topScreen(), home);
}

TEST_F(ProductCatalogueTest, ATemplateFillsTheFormAndBeatsTheBarcode)
{
    // Two decimals turn the template's tax of 20 into "20.00". The cost of 0 is not put through
    // them and reads "0.0", as in a form without a price.
    store.decimal = 2;
    ProductModel template_ = ProductModel::fromJson(
        productJson("", {{"barcode", "5012345"}, {"vat", 20}, {"gst", 18}, {"costPrice", 0}, {"enableStock", false}}));
    // Both a barcode, 999, and a template holding 5012345 are given, and the template's is the one
    // that must show.
    AddProductScreen form(store, QStringLiteral("999"), template_, context);
    EXPECT_EQ(form.field("barcode")->text(), "5012345");
    EXPECT_EQ(form.field("vat")->text(), "20.00");
    EXPECT_EQ(form.hiddenValue("gst"), "18.00");
    EXPECT_EQ(form.field("costPrice")->text(), "0.0");
    EXPECT_FALSE(form.trackQuantity()->isChecked());
    // Serial numbers, partial quantities and categories are not taken over.
    EXPECT_FALSE(form.serialNumbers()->isChecked());
    // The categories have to be chosen afresh, even though a template was given.
    EXPECT_TRUE(form.categoryIds().isEmpty());
    // The form still asks for a picture.
    runTask(form._validateAndCreateProduct());
    // A picture belonging to the template does not count; one has to be picked in this form.
    EXPECT_TRUE(form.imageMissing());
}

TEST_F(ProductCatalogueTest, TheCategorySearchOffersToCreateWhatItDoesNotFind)
{
    apiServer.on("GET", "/categories", result(Json{{"categories", Json::array()}, {"page", 1}, {"itemsPerPage", 20}}));
    auto *form = showPage(new AddProductScreen(store, std::nullopt, std::nullopt, context));
    form->categories()->openPopup();
    QTest::keyClicks(form->categories()->searchField(), "Drones");
    // Opening the popup and the single keys may each cause a request, so the test waits for the
    // latest one to carry the whole word.
    ASSERT_TRUE(waitUntil([&] {
        const QList<RecordedRequest> asked = requestsTo("GET", "/categories");
        return !asked.isEmpty() && queryValue(asked.last(), "query") == "Drones";
    }));
    // The request being recorded does not mean its reply is drawn yet. The button appears only
    // after the empty answer, so it needs a wait of its own.
    ASSERT_TRUE(
        waitUntil([&] { return form->categories()->createButton()->isVisibleTo(form->categories()->popup()); }));
    EXPECT_EQ(form->categories()->createButton()->text(), "Create category \"Drones\"");
}

TEST_F(ProductCatalogueTest, TheDashboardOffersBuyNowOnlyWhenAllowedAndStockTracked)
{
    // Each row gives the permission, the tracking flag, the quantity and what must follow from
    // them. In the third row the permission is there and 3 are left, but without tracking there is
    // no button and no stock note in the title.
    struct Case
    {
        bool allowed;
        bool enableStock;
        double remaining;
        bool buyNow;
        const char *title;
    } cases[] = {
        {true, true, 3, true, "Handset X2 (In Stock)"},
        {false, true, 0, false, "Handset X2 (Out of Stock)"},
        {true, false, 3, false, "Handset X2"},
    };
    for (const Case &c : cases) {
        // The title is added to a failure's message, which tells the cases of the loop apart.
        SCOPED_TRACE(c.title);
        ProductDashboardScreen dashboard(
            ProductModel::fromJson(productJson(
                "p1", {{"name", "Handset X2"}, {"enableStock", c.enableStock}, {"remainingStock", c.remaining}})),
            store, c.allowed, context);
        EXPECT_EQ(dashboard.buyNowButton() != nullptr, c.buyNow);
        EXPECT_EQ(dashboard.titleText(), c.title);
    }
}

TEST_F(ProductCatalogueTest, TheDashboardStartsAtAllTimeAndItsPanelsAskAgainForAPeriod)
{
    // This one panel is made to fail while the others get figures. It must still settle, or the
    // wait for all panels would never end.
    apiServer.on("GET", "/products/insights/quick/p1", result("No figures yet", 404));
    // The figures agree with each other: 12 less 2 returned are 10 sold, 100 less 20 are 80
    // bought, and 10 less 80 give -70.
    apiServer.on("GET", "/products/insights/net-revenue/p1",
                 result(Json{{"sales", 12},
                             {"salesReturn", 2},
                             {"netSales", 10},
                             {"purchase", 100},
                             {"purchaseReturn", 20},
                             {"netPurchase", 80},
                             {"netRevenue", -70}}));
    apiServer.on(
        "GET", "/products/insights/top-sold-product-condition/p1",
        result(Json::array(
            {{{"_id", "x"}, {"quantitySold", 3}, {"quantityReturned", 1}, {"netSales", 30}, {"condition", "used"}}})));
    apiServer.on("GET", "/products/insights/sales/p1",
                 result(Json{{"recentSales", Json::array()}, {"mostSoldStaffs", Json::array()}}));
    auto *dashboard = showPage(new ProductDashboardScreen(
        ProductModel::fromJson(productJson("p1", {{"description", ""}, {"image", ""}})), store, true, context));
    // Choice 9 is the starting period and reaches from local midnight on 1 January 2020 to the
    // test clock's present.
    EXPECT_EQ(dashboard->periodValue(), 9);
    EXPECT_EQ(dashboard->period().from, QDateTime(QDate(2020, 1, 1), QTime(0, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(dashboard->period().to, kNow);
    ASSERT_EQ(dashboard->panels().size(), 4);
    ASSERT_TRUE(waitUntil([&] {
        for (ProductInsightPanel *panel : dashboard->panels()) {
            if (!panel->hasSettled())
                return false;
        }
        return true;
    }));
    auto *quick = qobject_cast<ProductQuickInsightsComponent *>(dashboard->panels().first());
    ASSERT_NE(quick, nullptr);
    // After the failure all seven counts keep their dots, and the reply's text is shown as a toast
    // instead.
    EXPECT_TRUE(waitUntil([&] { return quick->counts() == QStringList(7, QStringLiteral("...")); }))
        << quick->counts().join("|").toStdString();
    EXPECT_TRUE(toasts.messages().contains("No figures yet")) << toasts.messages().join("|").toStdString();
    // "Net Purchase" is the net purchase: 100 bought less 20 returned.
    QStringList values;
    for (auto *card : dashboard->findChildren<InvoiceInsightCardDashboardComponent *>())
        values.append(card->valueLabel()->text());
    EXPECT_TRUE(values.contains("£ 80.00")) << values.join("|").toStdString();
    // 100 is the purchase before returns. Finding it on a card would mean the gross figure had
    // been shown as the net one.
    EXPECT_FALSE(values.contains("£ 100.00"));
    auto *conditions = dashboard->findChild<QTableWidget *>("topConditionsTable");
    ASSERT_NE(conditions, nullptr);
    // The reply has the condition in lower case and the table shows it in capitals.
    EXPECT_EQ(conditions->item(0, 0)->text(), "USED");
    // An empty description hides its row; the others show.
    const QStringList rows = dashboard->findChild<ProductInfoComponent *>()->rows();
    EXPECT_FALSE(rows.join("|").contains("Description"));
    EXPECT_TRUE(rows.contains("Stock Tracking: Enabled"));
    saveScreenshot(window.get(), QStringLiteral("product_dashboard"));

    // The count is taken before the period changes, so the panel has to ask exactly once more.
    const qsizetype asked = requestsTo("GET", "/products/insights/sales/p1").size();
    dashboard->choosePeriod(0);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/products/insights/sales/p1").size() == asked + 1; }));
    const RecordedRequest today = requestsTo("GET", "/products/insights/sales/p1").last();
    // The new request must start where the dashboard's period now starts, so the period is already
    // changed when the panel asks.
    EXPECT_EQ(queryValue(today, "from"), QString::number(dashboard->period().from));
}

TEST_F(ProductCatalogueTest, RecentSalesShowThePriceUnroundedAndTheConditionOrElseTheName)
{
    const ProductModel product = ProductModel::fromJson(productJson("p1"));
    // A condition of JSON null, an absent one and an empty one all give the line's name.
    const Json absent = "(absent)";
    struct Case
    {
        Json condition;
        double price;
        const char *first;
        const char *value;
    } cases[] = {
        {"Used", 12, "Used", "£12.0"},
        {nullptr, 12.345, "Handset", "£12.345"},
        {absent, 7, "Handset", "£7.0"},
        {"", 0.5, "Handset", "£0.5"},
    };
    Json sales = Json::array();
    for (const Case &c : cases) {
        // The ids count up from l0 with the number of sales gathered so far, which keeps them
        // distinct. The 42 is shown as "HS42" in the second column.
        Json sale = saleRecord("l" + std::to_string(sales.size()), "Handset", 42, c.price);
        // A JSON null does not equal the marker string, so that case takes the other branch and is
        // sent as an explicit null.
        if (c.condition == absent)
            sale.erase("condition");
        else
            sale["condition"] = c.condition;
        sales.push_back(sale);
    }
    apiServer.on("GET", "/products/insights/sales/p1",
                 result(Json{{"recentSales", sales}, {"mostSoldStaffs", Json::array()}}));
    // The panel is built without a dashboard and given its period directly, from 0 to the test
    // clock's present.
    ProductSalesInsightsComponent panel(product, store, {0, kNow});
    ASSERT_TRUE(waitUntilDrawn([&] { return panel.hasSettled(); }));
    auto *table = panel.findChild<QTableWidget *>("recentSalesTable");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(table->item(row, 0)->text(), cases[row].first);
        EXPECT_EQ(table->item(row, 1)->text(), "HS42");
        // The price's own shortest text, not the store's two decimals.
        EXPECT_EQ(table->item(row, 2)->text(), cases[row].value);
    }
    panel.resize(1000, 420);
    panel.show();
    // The condition is never true, so this simply lets events run for 1.7 seconds before the
    // picture is taken; its result is not used.
    waitUntil([] { return false; }, std::chrono::milliseconds(1700));
    saveScreenshot(&panel, QStringLiteral("product_recent_sales_conditions"));

    // The same 12 in a key-figure card: the symbol, a blank and the store's two decimals.
    apiServer.on("GET", "/products/insights/net-revenue/p1",
                 result(Json{{"sales", 12},
                             {"salesReturn", 0},
                             {"netSales", 12},
                             {"purchase", 0},
                             {"purchaseReturn", 0},
                             {"netPurchase", 0},
                             {"netRevenue", 12}}));
    ProductNetRevenueComponent figures(product, store, {0, kNow});
    ASSERT_TRUE(waitUntilDrawn([&] { return figures.hasSettled(); }));
    QStringList values;
    for (auto *card : figures.findChildren<InvoiceInsightCardDashboardComponent *>())
        values.append(card->valueLabel()->text());
    // value(0) gives an empty string if there is no card, so a missing card fails the comparison
    // instead of stopping the program.
    EXPECT_EQ(values.value(0), "£ 12.00") << values.join("|").toStdString();
}

} // namespace
} // namespace pos::test
