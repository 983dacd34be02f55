// The product row's actions and the product edit page against the loopback backend: which actions a row offers,
// the stock repair and the deletion with their confirmations, and what the update sends.

#include "screen/product/action_buttons.h"
#include "screen/product/edit_product_screen.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/model_fixture.h"
#include "screen/admin_home/admin_home_fixture.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/batch_selector_alert_dialog_for_print_barcode/batch_selector_alert_dialog_for_print_barcode.h"
#include "widget/controls/page_top_bar.h"
#include "widget/grid/paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "model/json.h"

namespace pos::test {
namespace {

// Each test scripts replies on apiServer, then drives the widgets by clicks or by running the edit
// page's coroutine directly. The outcome is read from three places: the requests the server
// recorded, the messages in toasts, and a counter raised by the refresh callback handed to
// ActionButtons. Replies have to be scripted before the step that sends the request, and anything
// that follows a reply is waited for with waitUntil, since answers arrive asynchronously.
class ProductScreensTest : public AdminHomeTest
{
protected:
    // Starts from the first product of the stored page and sets its id to "p1", the id most of the
    // scripted paths use. The changes go in last, so a test that passes its own "_id" wins over
    // "p1".
    static Json productJson(const Json &changes = Json())
    {
        Json product = loadModelJson("products_page.json")["products"][0];
        product["_id"] = "p1";
        // The default argument is null rather than an object and skips the overlay. A given key
        // replaces the stored top-level value whole.
        if (changes.is_object())
            product.update(changes);
        return product;
    }
    static ProductModel product(const Json &changes = Json()) { return ProductModel::fromJson(productJson(changes)); }
    // Matches the exact visible label and returns nullptr when no button carries it. Callers that
    // click the result directly depend on the label being there, so a renamed dialog button has to
    // be renamed in the tests as well.
    static QPushButton *dialogButton(CustomAlertDialog *dialog, const QString &text)
    {
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    // The stored product is in cat-1 and cat-2, and the edit page asks for each category to name
    // its chip. cat-3 is served for the test that adds a category to the form.
    void scriptChips()
    {
        apiServer.on("GET", "/categories/cat-1", result(categoryJson("cat-1", "phones")));
        apiServer.on("GET", "/categories/cat-2", result(categoryJson("cat-2", "used")));
        apiServer.on("GET", "/categories/cat-3", result(categoryJson("cat-3", "cases")));
    }
};

TEST_F(ProductScreensTest, ARowOffersItsActionsByStockTrackingAndPlace)
{
    TerminalModel terminal;
    terminal.id = QStringLiteral("t1");
    // The first two fields are the inputs, the other five the expected result. View/edit and
    // troubleshoot follow enableStock, update and remove need a row outside a shell, and the label
    // appears when stock is not tracked. For example, an untracked product in a shell offers no
    // button, just the label.
    struct Case
    {
        bool enableStock;
        bool inShell;
        bool viewEdit, troubleshoot, update, remove, stockDisabled;
    };
    const Case cases[] = {
        {true, false, true, true, true, true, false},
        {true, true, true, true, false, false, false},
        {false, false, false, false, true, true, true},
        {false, true, false, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "stock " << c.enableStock << " shell " << c.inShell);
        // Passing a terminal is what puts the row in a shell; nullopt leaves it outside. The
        // widget is never shown, so its buttons must exist as soon as the constructor returns.
        ActionButtons buttons(product({{"enableStock", c.enableStock}}), store,
                              c.inShell ? std::optional(terminal) : std::nullopt, {}, QString(), std::nullopt, context);
        EXPECT_EQ(buttons.viewEditButton() != nullptr, c.viewEdit);
        EXPECT_EQ(buttons.troubleshootButton() != nullptr, c.troubleshoot);
        EXPECT_EQ(buttons.updateButton() != nullptr, c.update);
        EXPECT_EQ(buttons.deleteButton() != nullptr, c.remove);
        EXPECT_EQ(buttons.findChild<QLabel *>("stockDisabled") != nullptr, c.stockDisabled);
    }
    // Only the store's own codes carry into the explorer, in capitals.
    EXPECT_EQ(ActionButtons::initialSearchText("hs000123", store), "HS000123");
    EXPECT_EQ(ActionButtons::initialSearchText("handset", store), "");
    // "View/Edit" opens the explorer's place with the store's own code, and its bar leads back.
    auto *row = showPage(new ActionButtons(product(), store, std::nullopt, {}, QStringLiteral("hs0042"), {}, context));
    row->viewEditButton()->click();
    BatchSelectorAlertDialogForPrintBarcode *explorer = nullptr;
    // The lambda assigns while it tests: the cast gives nullptr as long as another page is on top,
    // and once the wait succeeds explorer already points at the opened page.
    ASSERT_TRUE(waitUntil(
        [&] { return (explorer = qobject_cast<BatchSelectorAlertDialogForPrintBarcode *>(topScreen())) != nullptr; }));
    EXPECT_EQ(explorer->searchField()->text(), "HS0042");
    QTest::mouseClick(explorer->findChild<PageTopBar *>()->leadingButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return topScreen() == row; }));

    ActionButtons stocked(product(), store, std::nullopt, {}, {}, {}, context);
    EXPECT_EQ(stocked.troubleshootButton()->toolTip(), "Troubleshoot");
    EXPECT_EQ(stocked.updateButton()->toolTip(), "Update");
    EXPECT_EQ(stocked.deleteButton()->toolTip(), "Delete");
}

// Product rows in the shared paged grid, the actions cell holding each row's ActionButtons as the product grid
// places them.
class ProductRowsSource : public PagedGridSource
{
public:
    // Takes the whole product list up front and hands it to the grid as its first page, so no
    // request is needed to fill the rows. The refresh callback is kept and passed on to the
    // buttons of each row.
    ProductRowsSource(QList<ProductModel> products, StoreModel store, const ScreenContext &context,
                      std::function<void()> refresh)
        : PagedGridSource({{QStringLiteral("name"), QStringLiteral("Name")},
                           {QStringLiteral("actions"), QStringLiteral("Actions"), 160, 0, Qt::AlignCenter, true}})
        , m_products(std::move(products))
        , m_store(std::move(store))
        , m_context(context)
        , m_refresh(std::move(refresh))
    {
        // Built from m_products because the parameter was moved from in the initialiser list. Rows
        // are appended in list order, which lets cellWidget use the row number as an index into
        // m_products. The text of the actions cell stays empty, as a widget covers it.
        QList<GridRow> rows;
        for (const ProductModel &product : m_products)
            rows.append({product.id, {product.name, QString()}});
        setFirstPage(rows);
    }
    QWidget *cellWidget(int row, const QString &key, QWidget *parent) override
    {
        // Counted before the column is checked, so calls for the name column count too. A limit on
        // made is therefore also a limit on the number of ActionButtons built.
        ++made;
        if (key != QLatin1String("actions"))
            return nullptr;
        // The grid supplies the parent and so owns the buttons. No terminal is passed, which makes
        // these rows offer update and delete.
        return new ActionButtons(m_products.at(row), m_store, std::nullopt, m_refresh, QString(), std::nullopt,
                                 m_context, parent);
    }
    int made = 0;

protected:
    // The rows are already in place through setFirstPage, so a fetch answers with an empty
    // response and readPage turns it into an empty page.
    QCoro::Task<ApiResponse> fetchPage(int) override { co_return ApiResponse(); }
    Page readPage(const JsonValue &) override { return {}; }

private:
    QList<ProductModel> m_products;
    StoreModel m_store;
    ScreenContext m_context;
    std::function<void()> m_refresh;
};

TEST_F(ProductScreensTest, TheActionsCellOfAGridRowHoldsTheRowsButtons)
{
    apiServer.on("DELETE", "/products/p7", result("deleted"));
    QList<ProductModel> products;
    // The ids run with the row numbers, so row 7 is product p7, the one whose deletion is scripted
    // above. Only row 1 has stock tracking off. Forty rows have to be more than the view can show,
    // or row 39 would have buttons from the start.
    for (int i = 0; i < 40; ++i) {
        products.append(product(
            {{"_id", "p" + std::to_string(i)}, {"name", "Handset " + std::to_string(i)}, {"enableStock", i != 1}}));
    }
    int refreshed = 0;
    auto *source = new ProductRowsSource(products, store, context, [&] { ++refreshed; });
    auto *grid = showPage(new PagedGridView(source));
    PagedGridTable *table = grid->table();
    // Gives nullptr both for a cell without a widget and for one holding some other widget. Column
    // 1 is the actions column.
    const auto buttonsOf = [&](int row) {
        return qobject_cast<ActionButtons *>(table->indexWidget(source->index(row, 1)));
    };
    ASSERT_TRUE(waitUntil([&] { return buttonsOf(0) != nullptr; }));
    // Each row its own product; a product without stock tracking says so.
    EXPECT_NE(buttonsOf(0)->viewEditButton(), nullptr);
    EXPECT_EQ(buttonsOf(1)->viewEditButton(), nullptr);
    EXPECT_NE(buttonsOf(1)->findChild<QLabel *>("stockDisabled"), nullptr);
    // The column is as wide as the buttons; rows out of view get theirs when scrolled to.
    EXPECT_GE(table->columnWidth(1), buttonsOf(0)->sizeHint().width());
    EXPECT_EQ(buttonsOf(39), nullptr);
    // Fewer than forty calls for forty rows shows that cells are built as they come into view, not
    // all at once.
    EXPECT_LT(source->made, 40);
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return buttonsOf(39) != nullptr; }));

    // A row's delete removes that row's product and reloads the grid.
    table->scrollTo(source->index(7, 1));
    // The table was at its end, so row 7 has just come back into view; a turn of the event loop
    // lets the grid place its buttons before they are looked up.
    QApplication::processEvents();
    ActionButtons *seventh = buttonsOf(7);
    ASSERT_NE(seventh, nullptr);
    seventh->deleteButton()->click();
    ASSERT_NE(seventh->dialog(), nullptr);
    dialogButton(seventh->dialog(), "Delete")->click();
    ASSERT_TRUE(waitUntil([&] { return refreshed == 1; }));
    EXPECT_EQ(requestsTo("DELETE", "/products/p7").size(), 1);
}

// The view moves every widget it holds at each scroll step: only the rows in view hold their buttons, those of rows
// passed by go at once (also when scrolled faster than the event loop turns), and a row's buttons work again when it
// comes back. A row whose confirmation is open keeps its buttons until it is answered.
TEST_F(ProductScreensTest, ARowsButtonsGoWithTheRowAndWorkWhenItComesBack)
{
    apiServer.on("DELETE", "/products/p3", result("deleted"));
    apiServer.on("DELETE", "/products/p5", result("deleted"));
    QList<ProductModel> products;
    // Eighty rows give several screens to scroll through. The ids again follow the row numbers, so
    // rows 3 and 5 match the two scripted deletions.
    for (int i = 0; i < 80; ++i)
        products.append(product({{"_id", "p" + std::to_string(i)}, {"name", "Handset " + std::to_string(i)}}));
    int refreshed = 0;
    auto *source = new ProductRowsSource(products, store, context, [&] { ++refreshed; });
    auto *grid = showPage(new PagedGridView(source));
    PagedGridTable *table = grid->table();
    QScrollBar *bar = table->verticalScrollBar();
    const auto buttonsOf = [&](int row) {
        return qobject_cast<ActionButtons *>(table->indexWidget(source->index(row, 1)));
    };
    // Counts the buttons that are still children of the viewport. A widget merely scheduled with
    // deleteLater remains a child until the event loop runs, so the count would grow if rows
    // passed by were only scheduled for deletion.
    const auto held = [&] { return table->viewport()->findChildren<ActionButtons *>().size(); };
    ASSERT_TRUE(waitUntil([&] { return buttonsOf(0) != nullptr; }));
    // Guarantees that the loop below takes at least three steps; a shorter list would hardly test
    // the release of passed rows.
    ASSERT_GT(bar->maximum(), 2 * bar->pageStep());
    const qsizetype screenful = held();

    // Page by page to the end, the loop never turning.
    for (int value = bar->pageStep(); bar->value() < bar->maximum(); value += bar->pageStep()) {
        // The last step is cut to the end of the range. With a page step of 10 and a maximum of 25
        // the bar goes to 10, then 20, then 25 instead of 30, and the loop ends because the bar
        // has reached its maximum.
        bar->setValue(qMin(value, bar->maximum()));
        // One more than the first screenful is allowed, as a scrolled position may show one more
        // partly visible row.
        EXPECT_LE(held(), screenful + 1) << "at " << value;
    }
    EXPECT_EQ(buttonsOf(3), nullptr);
    EXPECT_NE(buttonsOf(79), nullptr);

    // Back at the top, the row has buttons again, and they work.
    bar->setValue(0);
    QApplication::processEvents();
    ActionButtons *third = buttonsOf(3);
    ASSERT_NE(third, nullptr);
    third->deleteButton()->click();
    ASSERT_NE(third->dialog(), nullptr);
    dialogButton(third->dialog(), "Delete")->click();
    ASSERT_TRUE(waitUntil([&] { return refreshed == 1; }));
    EXPECT_EQ(requestsTo("DELETE", "/products/p3").size(), 1);

    // Scrolled away with its confirmation open: the buttons stay, and the confirmation still deletes.
    QPointer<ActionButtons> fifth = buttonsOf(5);
    // A QPointer turns null when its object is destroyed, so the same check after scrolling tells
    // whether the buttons survived. A plain pointer would dangle instead.
    ASSERT_TRUE(fifth);
    fifth->deleteButton()->click();
    QPointer<CustomAlertDialog> dialog = fifth->dialog();
    ASSERT_TRUE(dialog);
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    ASSERT_TRUE(fifth);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(buttonsOf(5), fifth.data());
    dialogButton(dialog, "Delete")->click();
    // The count goes to 2 because the deletion of row 3 already raised it to 1.
    ASSERT_TRUE(waitUntil([&] { return refreshed == 2; }));
    EXPECT_EQ(requestsTo("DELETE", "/products/p5").size(), 1);
    // Answered, it goes at the next step.
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    // The buttons were held back by the open confirmation, so it takes another scroll to release
    // them. One page up from the end moves the bar while row 5 stays out of view.
    bar->setValue(bar->maximum() - bar->pageStep());
    QApplication::processEvents();
    EXPECT_EQ(buttonsOf(5), nullptr);
    EXPECT_TRUE(waitUntil([&] { return !fifth; }));
}

TEST_F(ProductScreensTest, DeleteConfirmsSendsOnceAndAsksToWaitOnASecondPress)
{
    apiServer.on("DELETE", "/products/p1", result("deleted"));
    int refreshed = 0;
    auto *buttons = showPage(new ActionButtons(
        product(), store, std::nullopt, [&] { ++refreshed; }, {}, {}, context));
    buttons->deleteButton()->click();
    CustomAlertDialog *dialog = buttons->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>("title")->text(), "Delete Product");
    EXPECT_EQ(dialog->findChild<QLabel *>("message")->text(), "Are you sure you want to delete this product ?");
    QPushButton *remove = dialogButton(dialog, "Delete");
    ASSERT_NE(remove, nullptr);
    // The two clicks follow each other without a turn of the event loop, so the first request
    // cannot have been answered when the second press comes. That press must only show the waiting
    // message, and the single recorded DELETE below confirms it sent nothing.
    remove->click();
    remove->click();
    EXPECT_EQ(toasts.messages().last(), "Please wait ...");
    ASSERT_TRUE(waitUntil([&] { return refreshed == 1; }));
    EXPECT_EQ(requestsTo("DELETE", "/products/p1").size(), 1);
    EXPECT_TRUE(toasts.messages().contains("Product Deleted Successfully"));
    // Either outcome counts as closed: the dialog may be gone already or merely hidden.
    EXPECT_TRUE(waitUntil([&] { return buttons->dialog() == nullptr || !buttons->dialog()->isVisible(); }));

    // Refused: the message, the dialog closes and nothing reloads.
    apiServer.on("DELETE", "/products/p1", result("Product has stock", 422));
    // The same widget is used again, which also shows that a finished deletion leaves the button
    // ready for another one. The refresh count has to stay at the 1 from the first part.
    buttons->deleteButton()->click();
    dialogButton(buttons->dialog(), "Delete")->click();
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().last() == "Product has stock"; }));
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(waitUntil([&] { return buttons->dialog() == nullptr || !buttons->dialog()->isVisible(); }));
}

TEST_F(ProductScreensTest, AnAnswerAfterTheRowsButtonsWentReloadsNothing)
{
    for (const char *action : {"Delete", "Fix Stock"}) {
        SCOPED_TRACE(action);
        ScriptedReply slow = result("done");
        // The delay leaves time to destroy the buttons while the request is under way. The 500 ms
        // wait at the end outlasts these 300 ms, so the late answer does arrive within the test.
        slow.delay = std::chrono::milliseconds(300);
        apiServer.on("DELETE", "/products/p1", slow);
        apiServer.on("PATCH", "/products/troubleshoot/p1", slow);
        // Without this, the request left from the "Delete" pass would satisfy the wait in the "Fix
        // Stock" pass at once, before its own request was out.
        apiServer.clearRequests();
        int refreshed = 0;
        // Created without a parent and not handed to showPage, because the test destroys it
        // itself.
        QPointer<ActionButtons> buttons = new ActionButtons(
            product(), store, std::nullopt, [&] { ++refreshed; }, {}, {}, context);
        buttons->show();
        if (QString::fromLatin1(action) == "Delete")
            buttons->deleteButton()->click();
        else
            buttons->troubleshootButton()->click();
        dialogButton(buttons->dialog(), QString::fromLatin1(action))->click();
        // Waiting until the server has seen the request makes sure the buttons are destroyed
        // between request and answer, not before anything was sent.
        ASSERT_TRUE(waitUntil([&] { return !apiServer.requests().isEmpty(); }));
        // The grid rebuilt its rows meanwhile.
        delete buttons.data();
        QTest::qWait(500);
        EXPECT_EQ(refreshed, 0);
    }
}

TEST_F(ProductScreensTest, UpdateOpensTheEditPageAndOnlyASavedEditReloads)
{
    scriptChips();
    apiServer.on("PUT", "/products/p1", result(Json{{"_id", "p1"}}));
    int refreshed = 0;
    auto *buttons = showPage(new ActionButtons(
        product(), store, std::nullopt, [&] { ++refreshed; }, {}, {}, context));
    // Closed with its close button: nothing is sent and nothing reloads.
    buttons->updateButton()->click();
    EditProductScreen *edit = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (edit = qobject_cast<EditProductScreen *>(topScreen())) != nullptr; }));
    // An edit is pending when the page is closed, so the empty PUT list below shows that closing
    // discards it rather than saving it.
    edit->field("name")->setText(QStringLiteral("Handset X9"));
    QTest::mouseClick(edit->findChild<QToolButton *>("closeButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return topScreen() == buttons; }));
    // Nothing is expected to happen here, so there is no condition to wait for; the pause gives a
    // stray request or reload time to show up before the checks.
    QTest::qWait(50);
    EXPECT_EQ(refreshed, 0);
    EXPECT_TRUE(requestsTo("PUT", "/products/p1").isEmpty());

    // Saved: the grid reloads once.
    buttons->updateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return (edit = qobject_cast<EditProductScreen *>(topScreen())) != nullptr; }));
    // The chips get their names from the category replies, so the page has finished loading its
    // categories before the save is pressed.
    ASSERT_TRUE(waitUntil([&] { return !edit->chipNames().isEmpty(); }));
    edit->updateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return refreshed == 1; }));
    EXPECT_EQ(topScreen(), buttons);
    EXPECT_EQ(requestsTo("PUT", "/products/p1").size(), 1);
}

TEST_F(ProductScreensTest, FailedActionsSayWhyAndReloadNothing)
{
    int refreshed = 0;
    auto *buttons = showPage(new ActionButtons(
        product(), store, std::nullopt, [&] { ++refreshed; }, {}, {}, context));
    // A refused stock repair: its message.
    apiServer.on("PATCH", "/products/troubleshoot/p1", result("Stock is being counted", 422));
    buttons->troubleshootButton()->click();
    dialogButton(buttons->dialog(), "Fix Stock")->click();
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().last() == "Stock is being counted"; }));

    // A deletion whose answer cannot be read: the error's text, the dialog stays, and "Delete" can send again.
    ScriptedReply broken;
    broken.body = "<html>";
    broken.contentType = "text/html";
    apiServer.on("DELETE", "/products/p1", broken);
    buttons->deleteButton()->click();
    CustomAlertDialog *dialog = buttons->dialog();
    dialogButton(dialog, "Delete")->click();
    // The wording of this error is not fixed by the test, so the wait is on the deletion ending.
    // The checks then ask only for some text that is not the success message.
    ASSERT_TRUE(waitUntil([&] { return !buttons->isDeleting(); }));
    EXPECT_NE(toasts.messages().last(), "Product Deleted Successfully");
    EXPECT_FALSE(toasts.messages().last().isEmpty());
    EXPECT_TRUE(dialog->isVisible());
    dialogButton(dialog, "Delete")->click();
    // Both conditions are needed: the second request is recorded before its answer is handled, so
    // the count alone could let the test go on in mid-deletion.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("DELETE", "/products/p1").size() == 2 && !buttons->isDeleting(); }));
    EXPECT_EQ(refreshed, 0);
}

TEST_F(ProductScreensTest, TroubleshootRunsOnTheDedicatedServerAndReloads)
{
    apiServer.on("PATCH", "/products/troubleshoot/p1", result("ok"));
    int refreshed = 0;
    auto *buttons = showPage(new ActionButtons(
        product(), store, std::nullopt, [&] { ++refreshed; }, {}, {}, context));
    buttons->troubleshootButton()->click();
    ASSERT_NE(buttons->dialog(), nullptr);
    EXPECT_EQ(buttons->dialog()->findChild<QLabel *>("title")->text(), "Troubleshoot Handset X2 128GB ?");
    EXPECT_EQ(buttons->dialog()->findChild<QLabel *>("message")->text(),
              "Please confirm to troubleshoot stock issues on product selected !");
    dialogButton(buttons->dialog(), "Fix Stock")->click();
    ASSERT_TRUE(waitUntil([&] { return refreshed == 1; }));
    // Comparing the whole list fixes the order and rules out extra messages: one as the repair
    // starts, one when it has succeeded.
    EXPECT_EQ(toasts.messages(), QStringList({"Product Troubleshoot Initiated !", "Troubleshoot completed !"}));
    ASSERT_EQ(requestsTo("PATCH", "/products/troubleshoot/p1").size(), 1);
    // The request core's empty object: nothing of the product goes with it.
    EXPECT_EQ(requestsTo("PATCH", "/products/troubleshoot/p1").first().body, "{}");
}

TEST_F(ProductScreensTest, TheTaxRowFollowsTheStoresCurrency)
{
    scriptChips();
    // The three codes show that the match ignores case and accepts "INR" anywhere in the code:
    // "inr" and "xINRx" select GST just as "INR" does.
    for (const QString &code : {QStringLiteral("INR"), QStringLiteral("inr"), QStringLiteral("xINRx")}) {
        // Set before the screen is built, as the screen takes its tax row from the store it is
        // given. GBP further down gives the VAT row instead.
        store.currencyCode = code;
        EditProductScreen screen(store, product(), context);
        EXPECT_EQ(screen.taxLabel()->text(), "Goods and Services Tax (GST)") << code.toStdString();
        EXPECT_EQ(screen.taxField()->objectName(), "gst");
        EXPECT_EQ(screen.field("vat"), nullptr);
    }
    store.currencyCode = QStringLiteral("GBP");
    EditProductScreen screen(store, product(), context);
    EXPECT_EQ(screen.taxLabel()->text(), "Value Added Tax (VAT)");
    EXPECT_EQ(screen.taxField()->text(), "20.00");
    EXPECT_EQ(screen.field("price")->text(), "399.99");
    EXPECT_EQ(screen.field("name")->text(), "Handset X2 128GB");
    EXPECT_EQ(screen.typeBox()->currentText(), "Product");
    // A type that is neither shows the hint.
    EditProductScreen untyped(store, product({{"type", ""}}), context);
    EXPECT_EQ(untyped.typeBox()->currentIndex(), -1);
}

TEST_F(ProductScreensTest, TheUpdateSendsTheProductsOwnValuesWithTheFormsInPlace)
{
    scriptChips();
    apiServer.on("PUT", "/products/p1", result(Json{{"_id", "p1"}}));
    // An empty page underneath gives the edit page something to be opened from and to return to
    // once the save closes it.
    auto *page = showPage(new QWidget);
    // Three decimals on purpose: the tax field shows two, so a rate read back from the field could
    // not be 12.345. The check on the sent body can therefore tell the stored value from the
    // displayed one.
    auto *screen = new EditProductScreen(store, product({{"vat", 12.345}}), context);
    Navigator::openScreen(page, screen);
    // The categories are scripted as "phones" and "used"; the chips show them with a capital.
    ASSERT_TRUE(waitUntil([&] { return screen->chipNames() == QStringList({"Phones", "Used"}); }));
    // A category already on the product is not added twice.
    screen->addCategory(CategoryModel::fromJson(categoryJson("cat-1", "phones")));
    screen->addCategory(CategoryModel::fromJson(categoryJson("cat-3", "cases")));
    EXPECT_EQ(screen->categories(), QStringList({"cat-1", "cat-2", "cat-3"}));
    // The id is in categories() at once, but the chip's name has to wait for the reply for cat-3.
    ASSERT_TRUE(waitUntil([&] { return screen->chipNames().size() == 3; }));
    screen->field("name")->setText(QStringLiteral("Handset X3"));
    screen->field("price")->setText(QStringLiteral("410.5"));
    screen->partialSwitch()->setChecked(true);
    saveScreenshot(window.get(), QStringLiteral("product_edit"));
    // This coroutine checks the form and sends the PUT. Run through runTask it has finished when
    // the call returns, so the request can be inspected on the next line without a wait.
    runTask(screen->_createCategory());
    ASSERT_EQ(requestsTo("PUT", "/products/p1").size(), 1);
    const Json body = bodyOf(requestsTo("PUT", "/products/p1").first());
    // Built with the same changes as the screen's product, so it is the reference for the fields
    // that must come back unchanged.
    const Json stored = productJson({{"vat", 12.345}});
    EXPECT_EQ(body["name"], "Handset X3");
    EXPECT_EQ(body["price"], 410.5);
    // priceFrom has no edit of its own here and follows the sale price: typing 410.5 sets both.
    EXPECT_EQ(body["priceFrom"], 410.5);
    EXPECT_EQ(body["costPrice"], 250.0);
    EXPECT_EQ(body["categories"], Json::array({"cat-1", "cat-2", "cat-3"}));
    EXPECT_EQ(body["enablePartialQuantity"], true);
    EXPECT_EQ(body["store"], "s1");
    EXPECT_EQ(body["updatedOn"], kNow);
    // The untouched rate as stored, not as the field rounds it.
    EXPECT_EQ(body["vat"], 12.345);
    // What the form does not show goes back as the product holds it.
    for (const char *key :
         {"remainingStock", "customFields", "discount", "discountActive", "testLabelZPLCustom", "createdOn",
          "createdBy", "serverTimestamp", "batches", "remainingBatches", "enableStock", "enableSerialNumber",
          "outOfStockConditions", "remainingStockByCondition", "purchaseCompletedByCondition", "eanOrUpc", "condition"})
        EXPECT_EQ(body[key], stored[key]) << key;
    EXPECT_TRUE(toasts.messages().contains("Product Updated Successfully"));
    EXPECT_TRUE(waitUntil([&] { return navigator->pages().size() == 2; }));
}

TEST_F(ProductScreensTest, StoredTextsLongerThanTheirFieldsGoBackWhole)
{
    scriptChips();
    apiServer.on("PUT", "/products/p1", result(Json{{"_id", "p1"}}));
    const std::string name(120, 'n');
    const std::string description(1200, 'd');
    EditProductScreen screen(store, product({{"name", name}, {"description", description}}), context);
    // QLineEdit cuts text set on it to its maximum length, so seeing all 120 characters shows that
    // the stored name was not shortened on loading.
    EXPECT_EQ(screen.field("name")->text().size(), 120);
    // Another field is edited, so the update has a real change to send while name and description
    // stay untouched.
    screen.field("price")->setText(QStringLiteral("420"));
    runTask(screen._createCategory());
    ASSERT_EQ(requestsTo("PUT", "/products/p1").size(), 1);
    const Json body = bodyOf(requestsTo("PUT", "/products/p1").first());
    EXPECT_EQ(body["name"], name);
    EXPECT_EQ(body["description"], description);
    EXPECT_EQ(body["price"], 420.0);
}

TEST_F(ProductScreensTest, ATapOnThePictureCardPicksAPicture)
{
    scriptChips();
    // Sets the image the picker will hand back, so no file dialog has to be operated.
    picks = {ImageFile{QStringLiteral("/tmp/p.png"), QStringLiteral("p.png"), pictureBytes()}};
    auto *screen = showPage(new EditProductScreen(store, product(), context));
    auto *card = screen->findChild<QPushButton *>("pictureCard");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->width(), card->height());
    // The click lands 30 pixels right of and below the centre, so the card has to react beyond its
    // exact middle.
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center() + QPoint(30, 30));
    ASSERT_TRUE(waitUntil([&] { return pickerOpened == 1; }));
    // isVisibleTo asks whether the label is shown relative to the screen, which does not depend on
    // the window itself being visible.
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<QLabel *>("pickedPicture")->isVisibleTo(screen); }));
    EXPECT_FALSE(screen->findChild<QLabel *>("pickedPicture")->pixmap().isNull());
}

TEST_F(ProductScreensTest, TheUpdateStopsOnMissingOrUnreadableValues)
{
    scriptChips();
    apiServer.on("PUT", "/products/p1", result(Json{{"_id", "p1"}}));
    store.currencyCode = QStringLiteral("INR");
    EditProductScreen screen(store, product({{"gst", 18}, {"sgst", 9}, {"cgst", 9}}), context);
    // The bad values are corrected one at a time, and each run must stop at the next check: an
    // unreadable price, then a price of 0, then an unreadable tax. "1e" begins like a number but
    // lacks its exponent, so reading only the leading digit would not do.
    screen.field("price")->setText(QStringLiteral("twelve"));
    runTask(screen._createCategory());
    EXPECT_EQ(toasts.messages().last(), "Sale Price (After Taxes) is not a valid number");
    screen.field("price")->setText(QStringLiteral("0"));
    runTask(screen._createCategory());
    EXPECT_EQ(toasts.messages().last(), "Product price needs to be greater than 0 !");
    screen.field("price")->setText(QStringLiteral("100"));
    screen.taxField()->setText(QStringLiteral("1e"));
    runTask(screen._createCategory());
    EXPECT_EQ(toasts.messages().last(), "Goods and Services Tax (GST) is not a valid number");
    EXPECT_TRUE(requestsTo("PUT", "/products/p1").isEmpty());
    // A run stopped by a check must leave the form usable, or the corrected update below could not
    // be sent.
    EXPECT_FALSE(screen.isBusy());

    // An edited GST splits into its two halves; an empty one counts as 0.
    screen.taxField()->setText(QStringLiteral("12"));
    runTask(screen._createCategory());
    ASSERT_EQ(requestsTo("PUT", "/products/p1").size(), 1);
    // The stored 18 with halves of 9 and 9 becomes 12 with 6 and 6, so the halves are worked out
    // from the edited rate and not sent as stored.
    Json body = bodyOf(requestsTo("PUT", "/products/p1").last());
    EXPECT_EQ(body["gst"], 12.0);
    EXPECT_EQ(body["sgst"], 6.0);
    EXPECT_EQ(body["cgst"], 6.0);
    EditProductScreen again(store, product({{"gst", 18}}), context);
    again.taxField()->clear();
    runTask(again._createCategory());
    // last() is needed because the PUT of the first screen is still on record.
    body = bodyOf(requestsTo("PUT", "/products/p1").last());
    EXPECT_EQ(body["gst"], 0.0);

    // Without categories nothing goes.
    const auto before = requestsTo("PUT", "/products/p1").size();
    again.removeCategory("cat-1");
    again.removeCategory("cat-2");
    runTask(again._createCategory());
    EXPECT_EQ(toasts.messages().last(), "Please select a category !");
    // The categories are still empty here, yet the message is about the name: the name is checked
    // before the categories.
    again.field("name")->clear();
    runTask(again._createCategory());
    EXPECT_EQ(toasts.messages().last(), "Please provide your product name !");
    EXPECT_EQ(requestsTo("PUT", "/products/p1").size(), before);
}

} // namespace
} // namespace pos::test
