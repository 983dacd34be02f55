// The self-checkout kiosk against the document-database emulator and loopback servers: its two layouts, the PIN
// dialogs and the logout, the footer's slip on a loopback printer, the assistant panel with a scripted recogniser
// and the dedicated server, and the staff's assistant chat.

#include "support/test_pages.h"
#include "terminal_screen_fixture.h"

#include "bloc/cart_bloc.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/model_fixture.h"
#include "platform/speech_recognizer.h"
#include "provider/authentication.h"
#include "route/route_paths.h"
#include "screen/sales/sales_routes.h"
#include "screen/self_checkout/ai_assistant/ai_chat_dialog.h"
#include "screen/self_checkout/ai_assistant/assistant_reply_reader.h"
#include "screen/self_checkout/ai_assistant/self_checkout_ai_panel.h"
#include "screen/self_checkout/kiosk_footer.h"
#include "screen/self_checkout/self_checkout_routes.h"
#include "screen/self_checkout/self_checkout_screen.h"
#include "screen/self_checkout/self_checkout_slip.h"
#include "support/escpos_decoder.h"
#include "support/loopback_printer.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/scripted_speech_recognizer.h"
#include "support/till_fixture.h"
#include "util/clock.h"
#include "widget/buttons/speech_to_text_button/speech_to_text_button.h"
#include "widget/cart_action_buttons/cart_action_buttons.h"
#include "widget/controls/search_text_controller.h"
#include "widget/kiosk_virtual_keyboard/kiosk_virtual_keyboard.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include "model/json.h"
#include <gtest/gtest.h>

namespace pos::test::terminal {
namespace {

// The fixture writes a terminal bound to a kiosk account, waits until the application has routed
// itself to the kiosk, and copies that root's ScreenContext; tests then open a kiosk of their own
// on the same context. Both kiosks therefore share the session and the guest_sales cart. Questions
// go to the dedicated server, catalogue and logout calls to the API server, slips to the loopback
// printer, and the tests read what arrived there together with the toasts. bindKiosk has to run
// before openKiosk, putLine or guestCart, and replies have to be scripted before the step that
// asks for them.
constexpr qint64 kHour = 3600 * 1000;

// remainingBatches and remainingStock are set separately and nothing here keeps them in step, so a
// caller can build a product with a stock figure of 4 and no batches. The empty image leaves no
// address to load a picture from.
Json productRecord(const std::string &id, const std::string &name, double price, bool enableStock,
                   const Json &remainingBatches, double remainingStock = 4, bool serials = false)
{
    Json product = loadModelJson("products_page.json")["products"][0];
    product["_id"] = id;
    product["name"] = name;
    product["price"] = price;
    product["enableStock"] = enableStock;
    product["remainingBatches"] = remainingBatches;
    product["remainingStock"] = remainingStock;
    product["enableSerialNumber"] = serials;
    product["image"] = "";
    return product;
}

// createdOn is Json so that a null can make an undated batch. The barcode follows from the id,
// "b1" giving "SKUb1", and the price is always 10, which the totals expected further down rely on.
Json batchRecord(const std::string &id, const std::string &productId, double availableStock, const Json &createdOn,
                 const Json &serials = Json::array())
{
    Json batch = loadModelJson("product_batch.json");
    batch["_id"] = id;
    batch["product"] = productId;
    batch["availableStock"] = availableStock;
    batch["createdOn"] = createdOn;
    batch["serialNumberAvailable"] = serials;
    batch["barcode"] = "SKU" + id;
    batch["price"] = 10;
    batch["image"] = "";
    return batch;
}

// Two kiosks can be alive at once: the one the router put in the window, and the one a test opens
// in `kiosk`. Both answer to the same cart and session, so a count of requests may include what
// the routed one sends.
class KioskTest : public TerminalScreenTest
{
protected:
    void SetUp() override
    {
        // Assigned before the base SetUp runs, so that the kiosk's routes are there for any router
        // built from then on.
        moreRoutes = [this](AppRouter &router, ScreenContext &rootContext) {
            addSelfCheckoutRoutes(router, rootContext);
        };
        TerminalScreenTest::SetUp();
        // The server has to be listening before its address is put in the environment, as the port
        // is known only after start; 0 means it did not start.
        ASSERT_NE(dedicated.start(), 0);
        setEnvironment("POS_DEDICATED_SERVER_URL", dedicated.baseUrl().toUtf8());
        // The recogniser is a member of the fixture and is handed over by address, so TearDown has
        // to take it back before the member dies.
        setSpeechRecognizer(&recognizer);
        // The kiosk's listing asks for offers and trending categories by itself; empty answers
        // keep those calls from disturbing tests that are about something else.
        apiServer.on(QStringLiteral("GET"), QStringLiteral("/products/offer/available/s1"),
                     ScriptedReply::json(200, resultReply(Json::array())));
        apiServer.on(
            QStringLiteral("GET"), QStringLiteral("/categories/trending/s1"),
            ScriptedReply::json(200, resultReply({{"categories", Json::array()}, {"page", 0}, {"itemsPerPage", 20}})));
    }

    void TearDown() override
    {
        // The order matters: the kiosk goes while its recogniser and context still exist, then
        // dialogs left open, then the global recogniser pointer, and the base fixture last.
        kiosk.reset();
        closeDialogs();
        setSpeechRecognizer(nullptr);
        TerminalScreenTest::TearDown();
    }

    // t1 bound to st1 (a kiosk account) with PIN 1234 and its receipt printer on the loopback printer.
    TerminalRoot &bindKiosk(const Json &terminalChanges = Json())
    {
        // Both the shift start and the PIN are needed for an ordinary kiosk session: the shift
        // starts now, well within its limit, and "1234" is what the PIN tests type.
        Json changes = {{"shiftStartTime", QDateTime::currentMSecsSinceEpoch()},
                        {"pin", "1234"},
                        {"receiptPrinterType", "network"},
                        {"receiptThermalPrinterIP", "127.0.0.1"},
                        {"receiptThermalPrinterPort", printer.port()},
                        {"receiptPaperSize", 76}};
        // The caller's entries overwrite the defaults, as with a printer port that refuses. The
        // default argument is a null Json, which has no items, so the loop then does nothing.
        for (const auto &[key, value] : terminalChanges.items())
            changes[key] = value;
        // The role "kiosk" on the staff record leads to the self-checkout route; a terminal bound
        // without it settles at "/terminal/customer" in the title bar test below.
        writeBoundTerminal(changes, {}, {{"role", "kiosk"}});
        TerminalRoot &root = showBoundRoot();
        // This is an EXPECT because a function that returns a value cannot use the fatal ASSERT
        // macros.
        EXPECT_TRUE(settlesAt(root, QStringLiteral("/kiosk/self-checkout")));
        // The context is copied once the route has settled, and the sales parts are built from
        // that copy and registered as the kiosk's sales page, so both must be in place before a
        // kiosk is opened.
        context = root.screenContext();
        sales = kioskSalesParts(context);
        providePageForTest(context, pages::kioskSales, sales);
        return root;
    }

    // A kiosk of its own, with the sales module's pieces, `width` wide.
    SelfCheckoutScreen *openKiosk(int width)
    {
        // Opening again replaces the previous kiosk, and pointers to its footer, listing or panel
        // are dangling from then on. The new screen is built before the old one is destroyed.
        kiosk = std::make_unique<SelfCheckoutScreen>(context);
        kiosk->resize(width, 760);
        kiosk->show();
        QApplication::processEvents();
        // The guest cart arrives through a stream; waiting for its first value keeps a test from
        // adding lines before the cart is there.
        EXPECT_TRUE(waitUntil([&] { return context.cartBloc->cartStream(CartType::guest_sales).hasValue(); }));
        return kiosk.get();
    }

    CartBloc &carts() { return *context.cartBloc; }

    void putLine(const Json &product, const Json &batch, double quantity)
    {
        CartItemModel line;
        line.product = ProductModel::fromJson(product);
        // A null batch makes a line for the product alone, as for a product without stock
        // tracking.
        if (!batch.is_null())
            line.productBatch = ProductBatchModel::fromJson(batch);
        // The line's id joins product and batch, "p1#b1", or is the bare product id, "p2". The
        // kiosk's own taps use the same form, so tests can look lines up by it.
        line.id = line.product->id + (line.productBatch ? QStringLiteral("#") + line.productBatch->id : QString());
        line.quantity = quantity;
        line.createdOn = QDateTime::currentMSecsSinceEpoch();
        // A failed ASSERT leaves this helper only; the calling test carries on and fails at its
        // own checks.
        ASSERT_TRUE(carts().addToCart(line, CartType::guest_sales, true));
    }

    // The cart is fetched anew at each call, so a waitUntil that calls this sees the changes
    // between its polls.
    const CartModel &guestCart() { return carts().currentCart(CartType::guest_sales); }

    RecordingHttpServer dedicated;
    LoopbackPrinter printer;
    ScriptedSpeechRecognizer recognizer;
    ScreenContext context;
    KioskSalesParts sales;
    // Declared last, so it would be destroyed before the servers, the printer and the recogniser
    // above it even if TearDown had not reset it.
    std::unique_ptr<SelfCheckoutScreen> kiosk;
};

TEST(KioskPin, OnlyTheTerminalsPinWithoutSurroundingBlanksUnlocks)
{
    struct Row
    {
        const char *entry;
        const char *pin;
        bool unlocks;
    };
    // The entry is trimmed and then has to equal the PIN exactly, in length and in case. An empty
    // PIN unlocks with nothing: two blanks trim to the same empty text and are still refused.
    for (const Row &row :
         {Row{" 1234 ", "1234", true}, Row{"1234", "1234", true}, Row{"123", "1234", false},
          Row{"12345", "1234", false}, Row{"", "", false}, Row{"  ", "", false}, Row{"abc", "ABC", false}}) {
        SCOPED_TRACE(row.entry);
        EXPECT_EQ(kioskPinMatches(QString::fromLatin1(row.entry), QString::fromLatin1(row.pin)), row.unlocks);
    }
}

TEST(KioskFigures, AWholeFigurePastTheIntegerRangeIsShownAtItsEndNeverWrappedToANegative)
{
    // A cart line's quantity and a product's stock come from records: 1e19 is whole but no 64-bit integer holds it.
    for (const double huge : {1e19, 1e300}) {
        SCOPED_TRACE(huge);
        // A double beyond the 64-bit range has no defined conversion to an integer, so the figure
        // is held at the end of the range: 1e19 lies above 9223372036854775807 and is shown as
        // that.
        EXPECT_EQ(slipQuantity(huge, 2), QStringLiteral("9223372036854775807"));
        EXPECT_EQ(slipQuantity(-huge, 2), QStringLiteral("-9223372036854775808"));
        ProductModel product;
        product.enableStock = true;
        product.remainingStock = huge;
        // The product tile shows its stock under the same limit, with the text as the first of the
        // pair.
        EXPECT_EQ(productTileStatus(product).first, QStringLiteral("9223372036854775807 items left"));
    }
}

TEST_F(KioskTest, At991PixelsTheSwitchShowsTheAssistantAndAt992TheThreePartsStandSideBySide)
{
    bindKiosk();
    // 991 is the widest narrow layout. One pane exists at a time there, beginning with the
    // assistant, and the accessor of the other returns null.
    SelfCheckoutScreen *screen = openKiosk(991);
    EXPECT_FALSE(screen->isWide());
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("kioskSegmentedSwitch")), nullptr);
    EXPECT_TRUE(screen->showAssistant());
    EXPECT_NE(screen->assistantPanel(), nullptr);
    EXPECT_EQ(screen->productListing(), nullptr);

    // Products, a search typed on the keyboard, then the assistant and the products again: both start afresh.
    screen->selectAssistant(false);
    // The pane is waited for rather than read straight after the switch, so the test does not
    // depend on when it is built.
    ASSERT_TRUE(waitUntil([&] { return screen->productListing() != nullptr; }));
    auto *keyboard = screen->productListing()->findChild<KioskVirtualKeyboard *>();
    ASSERT_NE(keyboard, nullptr);
    auto *field = screen->productListing()->findChild<QLineEdit *>(QStringLiteral("searchProducts"));
    ASSERT_NE(field, nullptr);
    // Read-only blocks the physical keys; the on-screen keys still change the text because the
    // keyboard sets it from code.
    EXPECT_TRUE(field->isReadOnly());
    keyboard->findChild<QPushButton *>(QStringLiteral("key_c"))->click();
    keyboard->findChild<QPushButton *>(QStringLiteral("key_a"))->click();
    EXPECT_EQ(field->text(), QStringLiteral("ca"));
    QTest::keyClicks(field, QStringLiteral("xyz"));
    EXPECT_EQ(field->text(), QStringLiteral("ca")) << "physical keys do not type into the kiosk's field";
    saveScreenshot(screen, QStringLiteral("kiosk_narrow_keyboard"));
    screen->selectAssistant(true);
    ASSERT_TRUE(waitUntil([&] { return screen->assistantPanel() != nullptr; }));
    EXPECT_TRUE(screen->assistantPanel()->messages().isEmpty());
    screen->selectAssistant(false);
    ASSERT_TRUE(waitUntil([&] { return screen->productListing() != nullptr; }));
    // The field is looked up again because the earlier pointer belonged to the listing that went
    // when the assistant was chosen.
    EXPECT_TRUE(screen->productListing()->findChild<QLineEdit *>(QStringLiteral("searchProducts"))->text().isEmpty());

    // One pixel more on a living screen crosses the threshold: the switch goes, and assistant,
    // listing and cart are there together.
    screen->resize(992, 760);
    QApplication::processEvents();
    EXPECT_TRUE(screen->isWide());
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("kioskSegmentedSwitch")), nullptr);
    ASSERT_NE(screen->assistantPanel(), nullptr);
    ASSERT_NE(screen->productListing(), nullptr);
    QApplication::processEvents();
    const int cart = screen->findChild<QWidget *>(QStringLiteral("kioskCartColumn"))->width();
    // 992 pixels do not divide evenly by three, 330 each leaving 2, so the columns are compared
    // with some pixels of tolerance.
    EXPECT_NEAR(cart, screen->productListing()->width(), 8);
    EXPECT_NEAR(cart, screen->assistantPanel()->width(), 8);
}

// A customer at the kiosk is never led to the catalogue's forms: an empty list says so and offers nothing.
TEST_F(KioskTest, EmptyListsSaySoWithoutLeadingToTheCataloguesForms)
{
    bindKiosk();
    apiServer.on(
        QStringLiteral("GET"), QStringLiteral("/categories/trending"),
        ScriptedReply::json(200, resultReply({{"categories", Json::array()}, {"page", 0}, {"itemsPerPage", 20}})));
    apiServer.on(
        QStringLiteral("GET"), QStringLiteral("/products"),
        ScriptedReply::json(200, resultReply({{"products", Json::array()}, {"page", 0}, {"itemsPerPage", 20}})));
    SelfCheckoutScreen *screen = openKiosk(1280);
    ASSERT_TRUE(waitUntil([&] {
        return screen->productListing() &&
               screen->productListing()->findChild<QLabel *>(QStringLiteral("noCategoryFoundText")) != nullptr;
    }));
    QWidget *listing = screen->productListing();
    EXPECT_EQ(listing->findChild<QLabel *>(QStringLiteral("noCategoryFoundText"))->text(),
              QStringLiteral("No category found!"));
    // A null here means the button was not built for the kiosk, which is stricter than being
    // hidden.
    EXPECT_EQ(listing->findChild<QPushButton *>(QStringLiteral("createFirstCategory")), nullptr);

    auto *keyboard = listing->findChild<KioskVirtualKeyboard *>();
    ASSERT_NE(keyboard, nullptr);
    // One key is enough to turn the listing from categories to a product search, whose scripted
    // page is empty.
    keyboard->findChild<QPushButton *>(QStringLiteral("key_z"))->click();
    QLabel *none = nullptr;
    // The poll stores the label it finds in `none`, so the check below reads the very label that
    // ended the wait.
    ASSERT_TRUE(waitUntil(
        [&] { return (none = listing->findChild<QLabel *>(QStringLiteral("noProductFoundText"))) != nullptr; }));
    EXPECT_EQ(none->text(), QStringLiteral("No product found!"));
    EXPECT_EQ(listing->findChild<QPushButton *>(QStringLiteral("noProductFound")), nullptr);
}

TEST_F(KioskTest, AWrongPinShowsItsErrorAndTheExitDialogAlsoToastsIt)
{
    bindKiosk();
    SelfCheckoutScreen *screen = openKiosk(1280);
    screen->_confirmExit();
    KioskPinDialog *dialog = screen->pinDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->field(), QStringLiteral("123"));
    // Return is pressed while the wrong PIN is in the field; the error stays empty because the
    // confirm button alone submits the entry.
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    EXPECT_TRUE(dialog->errorText().isEmpty()) << "Enter does nothing";
    dialog->confirmButton()->click();
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Incorrect PIN"));
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("Incorrect PIN"));
    EXPECT_TRUE(dialog->isVisible());
    // A wrong PIN must not reach the backend: no logout request may have been made.
    EXPECT_TRUE(requestsTo(QStringLiteral("/logout/terminal/t1")).isEmpty());
    saveScreenshot(dialog, QStringLiteral("kiosk_pin_error"));
    // The first dialog is closed and its events handled before the second opens, so that pinDialog
    // returns the settings dialog and not this one.
    dialog->close();
    QApplication::processEvents();

    // The count is kept so that a toast added by the second dialog would show, whatever its text.
    const qsizetype shown = toasts.messages().size();
    screen->_openSettings();
    dialog = screen->pinDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->field(), QStringLiteral("12345"));
    dialog->confirmButton()->click();
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Incorrect PIN"));
    EXPECT_EQ(toasts.messages().size(), shown) << "the settings dialog shows no toast";
}

TEST_F(KioskTest, LogoutPutsTheTerminalsLogoutAndARefusedOneEndsTheSessionHere)
{
    struct Row
    {
        const char *name;
        ScriptedReply reply;
        // The start of the expected toast, not the whole: "Logout failed: " is followed by a
        // reason the test does not fix.
        QString toast;
        bool endsHere; // refused or unanswered: the staff member goes on this machine
    };
    // A refusal's own message is appended to the toast; the empty object has none, so a fixed
    // sentence stands in. In the last row the status is 200 but the body is not JSON, which counts
    // as a failure and ends the session here as a refusal does.
    const Row rows[] = {
        {"success", ScriptedReply::json(200, resultReply("ok")), QStringLiteral("Terminal logged out"), false},
        {"refusal", ScriptedReply::json(422, resultReply("Terminal is busy")),
         QStringLiteral("Logged out on this terminal only. Terminal is busy"), true},
        {"refusal without a reason", ScriptedReply::json(403, "{}"),
         QStringLiteral("Logged out on this terminal only. The logout was refused."), true},
        {"failure", ScriptedReply::json(200, "not json"), QStringLiteral("Logout failed: "), true},
    };
    TerminalRoot &root = bindKiosk();
    qint64 shift = QDateTime::currentMSecsSinceEpoch(); // a shift under way, not one past its limit
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        apiServer.on(QStringLiteral("PUT"), QStringLiteral("/logout/terminal/t1"), row.reply);
        // Cleared for each row, so that the count of one logout further down belongs to this row
        // alone.
        apiServer.clearRequests();
        // This is the kiosk the router placed in the window. The QPointer turns null when the
        // router drops it, which is how the test sees the change of location.
        QPointer<SelfCheckoutScreen> routed = window->findChild<SelfCheckoutScreen *>();
        ASSERT_NE(routed, nullptr);
        routed->_confirmExit();
        KioskPinDialog *dialog = routed->pinDialog();
        ASSERT_NE(dialog, nullptr);
        // The blanks around the PIN are trimmed, so this entry unlocks.
        QTest::keyClicks(dialog->field(), QStringLiteral(" 1234 "));
        dialog->confirmButton()->click();
        // The button is disabled as soon as the logout starts, so a second press cannot send a
        // second request.
        EXPECT_FALSE(dialog->confirmButton()->isEnabled());
        EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Unlocking…"));
        ASSERT_TRUE(waitUntil([&] { return routed.isNull(); })) << "the router was asked for another location";
        const QList<RecordedRequest> puts = requestsTo(QStringLiteral("/logout/terminal/t1"));
        ASSERT_EQ(puts.size(), 1);
        EXPECT_EQ(puts.constFirst().method, QStringLiteral("PUT"));
        // The body names the staff member who holds the terminal.
        EXPECT_EQ(Json::parse(puts.constFirst().body.toStdString()), (Json{{"inUseBy", "st1"}}));
        EXPECT_TRUE(toasts.messages().last().startsWith(row.toast)) << toasts.messages().last().toStdString();
        if (!row.endsHere) {
            // Accepted: the backend's document change ends the session; until then the kiosk shows again.
            EXPECT_TRUE(settlesAt(root, QStringLiteral("/kiosk/self-checkout")));
            ASSERT_TRUE(waitUntil([&] { return window->findChild<SelfCheckoutScreen *>() != nullptr; }));
            continue;
        }
        // The document still names st1, yet nobody is logged in here: the staff login shows.
        EXPECT_FALSE(context.session->staff());
        EXPECT_TRUE(settlesAt(root, paths::staffLogin));
        // The next login brings the kiosk back.
        runTask(context.session->storeStaffToken(QStringLiteral("staff-token")));
        // Each pass writes a start one millisecond later, so the document really changes, and the
        // start stays close to now and so within the shift's limit.
        runTask(database->updateDocument(QStringLiteral("Terminal/t1"), Json{{"shiftStartTime", ++shift}}));
        EXPECT_TRUE(settlesAt(root, QStringLiteral("/kiosk/self-checkout")));
        ASSERT_TRUE(waitUntil([&] { return window->findChild<SelfCheckoutScreen *>() != nullptr; }));
    }
}

TEST_F(KioskTest, TheSlipReachesThePrinterOnceAndEmptiesTheCart)
{
    bindKiosk();
    SelfCheckoutScreen *screen = openKiosk(1280);
    // The batch's price of 10 counts, not the product's 9.5: 2 × 10 is 20.00, and 1.5 × 1.2 for
    // the cloth is 1.80, together 21.80.
    putLine(productRecord("p1", "Phone Case", 9.5, true, Json::array({"b1"})), batchRecord("b1", "p1", 10, 1000), 2);
    putLine(productRecord("p2", "Screen Cloth", 1.2, false, Json::array()), Json(), 1.5);
    KioskFooter *footer = screen->footer();
    // The pound sign is swapped for the store's own symbol, so the check holds whatever currency
    // the fixture's store has.
    EXPECT_EQ(footer->amountText(),
              QStringLiteral("Total: £21.80").replace(QStringLiteral("£"), context.session->store()->currencySymbol));
    saveScreenshot(screen, QStringLiteral("kiosk_wide_cart"));
    // Checkout opens the dialog that holds the print button; the footer keeps track of it through
    // openDialog.
    footer->_suspend();
    CustomAlertDialog *dialog = footer->openDialog();
    ASSERT_NE(dialog, nullptr);
    auto *print = dialog->findChild<QPushButton *>(QStringLiteral("printInvoice"));
    ASSERT_NE(print, nullptr);
    // Two clicks and one direct call arrive while the first slip is on its way; the direct call
    // goes round any disabling of the button, so the printing state itself has to stop it.
    print->click();
    print->click();
    footer->printInvoice();
    ASSERT_TRUE(printer.waitForConnections(1));
    ASSERT_TRUE(waitUntil([&] { return guestCart().items.isEmpty(); }));
    // A second slip would need a moment to connect. Without this pause the count of one could be
    // checked before it arrived.
    QTest::qWait(300);
    EXPECT_EQ(printer.connections().size(), 1) << "one slip for the presses while printing";
    const QStringList lines = decodeEscPos(printer.connections().constFirst());
    // The decoder writes control codes in braces beside the text, so the heading may share its
    // line with them and is also looked for inside the lines.
    EXPECT_TRUE(lines.contains(QStringLiteral("SELF CHECKOUT SLIP")) ||
                lines.join('\n').contains(QStringLiteral("SELF CHECKOUT SLIP")));
    EXPECT_FALSE(footer->isPrinting());
    ASSERT_TRUE(waitUntil([&] { return footer->openDialog() == nullptr; }));

    // Checkout again: the emptied cart opens no dialog and prints no second slip.
    footer->_suspend();
    EXPECT_EQ(footer->openDialog(), nullptr);
    // Called directly, past the dialog that did not open, to check that printing itself also stops
    // at an empty cart.
    footer->printInvoice();
    QTest::qWait(300);
    EXPECT_EQ(printer.connections().size(), 1);
    EXPECT_TRUE(guestCart().items.isEmpty());
}

TEST_F(KioskTest, APrinterThatRefusesKeepsTheCart)
{
    // The port is one on the loopback address that refuses connections, and it replaces the
    // default printer's.
    bindKiosk({{"receiptThermalPrinterPort", refusedLoopbackPort()}});
    SelfCheckoutScreen *screen = openKiosk(1280);
    putLine(productRecord("p1", "Phone Case", 9.5, true, Json::array({"b1"})), batchRecord("b1", "p1", 10, 1000), 1);
    toasts.clear();
    screen->footer()->_suspend();
    // runTask waits until the print attempt has ended, so the cart and the toast below are final.
    runTask(screen->footer()->printInvoice());
    // The cart is emptied by a slip that was delivered; after a failed one the customer can try
    // again.
    EXPECT_EQ(guestCart().items.size(), 1);
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Error. Printer connection timeout")});
}

// The reply of the assistant that names two products (one out of stock) and a category, with a result address on
// another host.
Json assistantReply(const Json &payload, const Json &url = Json())
{
    Json output = {{"data", {{"result", payload}}}};
    // The address stands beside "result" inside "data", where the reader finds payload and address
    // together.
    if (!url.is_null())
        output["data"]["url"] = url;
    // The plan's one step and the output share the name "find", which is how the reader picks this
    // output.
    return {{"response", "Here is what I found <b>for you</b>"},
            {"plan", {{"steps", Json::array({{{"name", "find"}}})}}},
            {"stepOutputs", {{"find", output}}}};
}

class KioskPanelTest : public KioskTest
{
protected:
    // The panel belongs to the kiosk opened here, which replaces any earlier one. At the default
    // 1280 pixels assistant, listing and cart are on screen together.
    SelfCheckoutAiPanel *panel(int width = 1280)
    {
        SelfCheckoutScreen *screen = openKiosk(width);
        return screen->assistantPanel();
    }

    // Holds the button, hears `words` and releases it.
    void say(SelfCheckoutAiPanel *panel, const QString &words)
    {
        // The words have to be heard between press and release, since the button listens while it
        // is held. Events are handled after each step so that listening has begun before the words
        // come and the final text is dealt with before the helper returns.
        SpeechToTextButton *button = panel->speechButton();
        QTest::mousePress(button, Qt::LeftButton);
        QApplication::processEvents();
        recognizer.hear(words);
        QTest::mouseRelease(button, Qt::LeftButton);
        QApplication::processEvents();
    }
};

TEST_F(KioskPanelTest, AFinalSpokenQuestionAsksTheDedicatedServerAndTheAnswerBringsTiles)
{
    bindKiosk();
    // p2 tracks stock and has none, so the reader drops it and one product is left for the tiles.
    Json products = Json::array({productRecord("p1", "Red Case", 5, false, Json::array()),
                                 productRecord("p2", "Blue Case", 6, true, Json::array({"b2"}), 0)});
    dedicated.on(QStringLiteral("POST"), QStringLiteral("/chatbot/v4"),
                 ScriptedReply::json(200, resultReply(assistantReply(products))));
    SelfCheckoutAiPanel *assistant = panel();
    ASSERT_NE(assistant, nullptr);
    say(assistant, QStringLiteral("  red case "));
    // Two messages are the question and its answer; the busy check keeps the test from looking
    // while the answer is still being handled.
    ASSERT_TRUE(waitUntilDrawn([&] { return assistant->messages().size() == 2 && !assistant->isBusy(); }));
    const QList<RecordedRequest> asked = dedicated.requests();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.constFirst().path, QStringLiteral("/chatbot/v4"));
    const Json body = Json::parse(asked.constFirst().body.toStdString());
    EXPECT_EQ(keysOf(body), (QStringList{"storeId", "question", "timezone", "conversationHistory", "mode"}));
    // The spoken text was "  red case ", so the blanks are trimmed before it is sent.
    EXPECT_EQ(body["question"], "red case");
    EXPECT_EQ(body["mode"], "kiosk");
    EXPECT_EQ(body["storeId"], "s1");
    // The question travels in "question" alone; the history holds what came before it, so it is
    // empty the first time.
    EXPECT_EQ(body["conversationHistory"], Json::array());
    EXPECT_EQ(assistant->messages().constLast().text, QStringLiteral("Here is what I found <b>for you</b>"));
    // The answer's HTML shows as its characters.
    QList<QLabel *> texts;
    // Bubbles that are hidden are left out, so the count is of what the customer sees: one for the
    // question, one for the answer.
    for (QLabel *label : assistant->findChildren<QLabel *>(QStringLiteral("bubbleText")))
        if (label->isVisibleTo(assistant))
            texts.append(label);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts.constLast()->textFormat(), Qt::PlainText);
    EXPECT_EQ(texts.constLast()->text(), QStringLiteral("Here is what I found <b>for you</b>"));
    QApplication::processEvents();
    ASSERT_EQ(assistant->results().products.size(), 1);
    EXPECT_NE(assistant->findChild<QWidget *>(QStringLiteral("productTile_p1")), nullptr);
    saveScreenshot(kiosk.get(), QStringLiteral("kiosk_wide_tiles"));

    // A tap on the product without stock tracking: one line by its id, a second tap one more.
    for (int i = 0; i < 2; ++i)
        runTask(assistant->_onProductTap(assistant->results().products.constFirst()));
    ASSERT_TRUE(guestCart().items.contains(QStringLiteral("p1")));
    EXPECT_EQ(guestCart().items.value(QStringLiteral("p1")).quantity.toDouble(), 2);
    EXPECT_FALSE(guestCart().items.value(QStringLiteral("p1")).productBatch.has_value());
    QTest::qWait(300);
    saveScreenshot(kiosk.get(), QStringLiteral("kiosk_wide_cart_and_tiles"));

    // The next answer has no results: it has no tiles, and its history carries the conversation so far.
    dedicated.on(QStringLiteral("POST"), QStringLiteral("/chatbot/v4"),
                 ScriptedReply::json(200, resultReply({{"response", "Anything else?"}})));
    say(assistant, QStringLiteral("thanks"));
    ASSERT_TRUE(waitUntilDrawn([&] { return assistant->messages().size() == 4 && !assistant->isBusy(); }));
    EXPECT_TRUE(assistant->results().isEmpty());
    const Json second = Json::parse(dedicated.requests().constLast().body.toStdString());
    // The two entries are the first question and its answer; "thanks" itself is not among them.
    EXPECT_EQ(second["conversationHistory"].size(), 2u);
    EXPECT_EQ(second["conversationHistory"][1]["role"], "assistant");
    // Clearing asks for confirmation first, so the cart is emptied by the dialog's button and not
    // by this call.
    kiosk->footer()->_confirmClear();
    auto *yes = buttonNamed(kiosk->footer()->openDialog(), QStringLiteral("Yes, Clear cart"));
    ASSERT_NE(yes, nullptr);
    yes->click();
    ASSERT_TRUE(waitUntil([&] { return guestCart().items.isEmpty(); }));
    EXPECT_TRUE(assistant->messages().isEmpty()) << "emptying the cart clears the conversation";
}

TEST_F(KioskPanelTest, TheResultAddressOfAnotherHostQueriesTheSessionsStoreOnTheApiHost)
{
    bindKiosk();
    apiServer.on(
        QStringLiteral("GET"), QStringLiteral("/categories/trending"),
        ScriptedReply::json(200, resultReply({{"categories", Json::array()}, {"page", 0}, {"itemsPerPage", 20}})));
    apiServer.on(
        QStringLiteral("GET"), QStringLiteral("/products"),
        ScriptedReply::json(
            200, resultReply({{"products", Json::array({productRecord("p7", "Cable", 3, false, Json::array())})},
                              {"page", 2},
                              {"itemsPerPage", 20}})));
    // The payload is empty and the address names another host, another store and page 2. The kiosk
    // takes from it what to look up, but not where.
    dedicated.on(QStringLiteral("POST"), QStringLiteral("/chatbot/v4"),
                 ScriptedReply::json(
                     200, resultReply(assistantReply(
                              Json::array(), "https://other.example/v2/products?query=usb%20c&page=2&store=s9"))));
    SelfCheckoutAiPanel *assistant = panel();
    // The panel's own start may already have asked the API server for listings; clearing here
    // leaves only what the question causes.
    apiServer.clearRequests();
    runTask(assistant->_ask(QStringLiteral("usb c cable")));
    const QList<RecordedRequest> lookups = requestsTo(QStringLiteral("/products"));
    ASSERT_EQ(lookups.size(), 1);
    // The items go into a map, so the checks do not depend on the order of the parameters.
    QMap<QString, QString> query;
    for (const auto &[key, value] : lookups.constFirst().queryItems())
        query.insert(key, value);
    // The address says "s9"; the session's store is sent in its place.
    EXPECT_EQ(query.value("store"), QStringLiteral("s1"));
    EXPECT_EQ(query.value("page"), QStringLiteral("2"));
    EXPECT_EQ(query.value("query"), QStringLiteral("usb c"));
    // The address gives no order, so the lookup's defaults are sent.
    EXPECT_EQ(query.value("orderBy"), QStringLiteral("itemsSold"));
    EXPECT_EQ(query.value("sortBy"), QStringLiteral("desc"));
    ASSERT_EQ(assistant->results().products.size(), 1);
    EXPECT_EQ(assistant->results().products.constFirst().id, QStringLiteral("p7"));
}

TEST_F(KioskPanelTest, ProductTapsAddTheOldestBatchAndSayWhenNothingCanBeAdded)
{
    bindKiosk();
    SelfCheckoutAiPanel *assistant = panel();
    // No batches: said at once, nothing asked.
    toasts.clear();
    apiServer.clearRequests();
    // The stock figure here is the default 4, yet the product counts as out of stock because its
    // list of remaining batches is empty.
    runTask(assistant->_onProductTap(ProductModel::fromJson(productRecord("p3", "Charger", 4, true, Json::array()))));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Product is out of stock")});
    EXPECT_TRUE(requestsTo(QStringLiteral("/product/batch/in-stock/p3")).isEmpty());

    // A serial-numbered product: the oldest batch (an undated one ranks last), its first serial number, one unit.
    const Json serials = Json::array({"SN1", "SN2", "SN3", "SN4", "SN5"});
    // The oldest batch, b4 at 4000, stands last in the reply and the undated b9 first, so neither
    // position nor a null read as 0 could lead to the expected choice.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/product/batch/in-stock/p4"),
                 ScriptedReply::json(200, resultReply(Json::array({batchRecord("b9", "p4", 5, nullptr, serials),
                                                                   batchRecord("b5", "p4", 5, 5000, serials),
                                                                   batchRecord("b4", "p4", 5, 4000, serials)}))));
    const ProductModel phone =
        ProductModel::fromJson(productRecord("p4", "Phone", 300, true, Json::array({"b4", "b5", "b9"}), 15, true));
    runTask(assistant->_onProductTap(phone));
    // A second tap on a serial-numbered product does not raise the line: one serial number stands
    // for one unit, so the quantity stays 1 with SN1 alone.
    runTask(assistant->_onProductTap(phone));
    ASSERT_TRUE(guestCart().items.contains(QStringLiteral("p4#b4")));
    const CartItemModel line = guestCart().items.value(QStringLiteral("p4#b4"));
    EXPECT_EQ(line.quantity.toDouble(), 1);
    EXPECT_EQ(line.sn, QStringList{QStringLiteral("SN1")});
    // The index is the place of SN1 in the batch's list of serial numbers and has to agree with
    // `sn`.
    EXPECT_EQ(line.selectedIndexes, QList<int>{0});

    // Only undated batches: the later one is taken, never nothing.
    const std::optional<ProductBatchModel> undated =
        oldestInStockBatch({ProductBatchModel::fromJson(batchRecord("u1", "p5", 1, nullptr)),
                            ProductBatchModel::fromJson(batchRecord("u2", "p5", 1, nullptr))});
    ASSERT_TRUE(undated);
    EXPECT_EQ(undated->id, QStringLiteral("u2"));

    // A refused lookup is said.
    toasts.clear();
    // The backend's own message becomes the toast.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/product/batch/in-stock/p6"),
                 ScriptedReply::json(422, resultReply("No stock here")));
    runTask(
        assistant->_onProductTap(ProductModel::fromJson(productRecord("p6", "Lead", 2, true, Json::array({"b6"})))));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("No stock here")});
}

TEST_F(KioskPanelTest, AQuestionInFlightDropsTheNextFinalText)
{
    bindKiosk();
    ScriptedReply slow = ScriptedReply::json(200, resultReply({{"response", "Slow"}}));
    // Half a second keeps the question under way while the steps below run.
    slow.delay = std::chrono::milliseconds(500);
    dedicated.on(QStringLiteral("POST"), QStringLiteral("/chatbot/v4"), slow);
    SelfCheckoutAiPanel *assistant = panel();
    // The second argument tells final text from partial; final text asks at once, without waiting
    // for the answer here.
    assistant->_onText(QStringLiteral("first"), true);
    ASSERT_TRUE(assistant->isBusy());
    EXPECT_FALSE(assistant->speechButton()->isEnabled());
    assistant->_onText(QStringLiteral("partial"), false);
    // Partial text still shows in the question line while the panel is busy, as it sends nothing.
    EXPECT_EQ(assistant->question(), QStringLiteral("partial"));
    assistant->_onText(QStringLiteral("second"), true);
    ASSERT_TRUE(waitUntilDrawn([&] { return !assistant->isBusy(); }));
    // The second final text was dropped, not queued: one request went out, and the messages are
    // one question and one answer.
    EXPECT_EQ(dedicated.requests().size(), 1);
    EXPECT_EQ(assistant->messages().size(), 2);
}

TEST_F(KioskPanelTest, TheShiftRuleEndsAShiftOfTwentyOneHoursAndSkipsAMissingStart)
{
    struct Row
    {
        const char *name;
        Json shiftStartTime;
        bool loggedOut;
    };
    bindKiosk();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The clock is fixed to the same `now` the rows are counted from. The first row is then
    // exactly 21 × 3,600,000 ms old, which is already enough to end the shift.
    Clock::setNowMsForTesting(now);
    for (const Row &row :
         {Row{"21 hours", now - 21 * kHour, true}, Row{"20 hours 59 minutes", now - 21 * kHour + 60000, false},
          Row{"missing", nullptr, false}}) {
        SCOPED_TRACE(row.name);
        // A copy is changed and handed back to the session, as the panel reads the start from
        // there.
        TerminalModel terminal = *context.session->terminal();
        terminal.shiftStartTime =
            row.shiftStartTime.is_null() ? std::nullopt : std::optional<qint64>(row.shiftStartTime.get<qint64>());
        context.session->updateTerminal(terminal);
        apiServer.clearRequests();
        // Building the panel sets the shift check going; it needs no kiosk around it.
        SelfCheckoutAiPanel assistant(context);
        // A logout that should not happen needs time to show up, so the pause matters most for the
        // rows that expect none.
        QTest::qWait(300);
        // The routed kiosk may build its own panel again as the session changes: at least one logout, or none.
        const qsizetype logouts = requestsTo(QStringLiteral("/logout/terminal/t1")).size();
        if (row.loggedOut)
            EXPECT_GE(logouts, 1);
        else
            EXPECT_EQ(logouts, 0);
    }
}

TEST_F(KioskPanelTest, WithoutTheSpeechModelAPressSaysRecognitionIsUnavailable)
{
    bindKiosk();
    // A microphone is there; the model is not.
    class Microphone : public SpeechAudioSource
    {
    public:
        bool isAvailable() const override { return true; }
        bool start() override { return true; }
        void stop() override {}
    };
    auto offline =
        offlineSpeechRecognizer([] { return std::make_unique<Microphone>(); }, QStringLiteral("/nonexistent"));
    // This pointer is to a local object, so the global one has to be pointed elsewhere before the
    // test ends.
    setSpeechRecognizer(offline.get());
    SelfCheckoutAiPanel *assistant = panel();
    toasts.clear();
    QTest::mousePress(assistant->speechButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
    QTest::mouseRelease(assistant->speechButton(), Qt::LeftButton);
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Speech recognition is unavailable.")});
    // The kiosk goes first because its panel was built while the offline recogniser was set; then
    // the fixture's recogniser is put back, before the local one is destroyed.
    kiosk.reset();
    setSpeechRecognizer(&recognizer);
}

// The fixture's "id" is erased so that "_id" identifies the category, in the record as in the
// tile's name "categoryTile_c1".
Json categoryRecord(const std::string &id, const std::string &name)
{
    Json category = loadModelJson("category.json");
    category.erase("id");
    category["_id"] = id;
    category["name"] = name;
    category["image"] = "";
    return category;
}

// The paging fields are part of how a page is recognised: without a numeric "page" the reader
// would not take it for one.
Json productsPage(const Json &products)
{
    return {{"products", products}, {"page", 0}, {"itemsPerPage", 20}};
}

TEST_F(KioskPanelTest, AnErrorAnswerTakesThePreviousAnswersTilesAway)
{
    bindKiosk();
    dedicated.on(QStringLiteral("POST"), QStringLiteral("/chatbot/v4"),
                 ScriptedReply::json(200, resultReply(assistantReply(Json::array(
                                              {productRecord("p1", "Red Case", 5, false, Json::array())})))));
    SelfCheckoutAiPanel *assistant = panel();
    runTask(assistant->_ask(QStringLiteral("red case")));
    ASSERT_EQ(assistant->results().products.size(), 1);
    // The status is 200, but the body cannot be parsed, so the panel answers with an error message
    // of its own.
    dedicated.on(QStringLiteral("POST"), QStringLiteral("/chatbot/v4"), ScriptedReply::json(200, "not json"));
    runTask(assistant->_ask(QStringLiteral("and blue?")));
    // The error counts as an answer in the conversation: two questions and two replies.
    ASSERT_EQ(assistant->messages().size(), 4);
    EXPECT_TRUE(assistant->messages().constLast().text.startsWith(QStringLiteral("Error: ")))
        << assistant->messages().constLast().text.toStdString();
    EXPECT_TRUE(assistant->results().isEmpty());
    QApplication::processEvents();
    QWidget *tile = assistant->findChild<QWidget *>(QStringLiteral("productTile_p1"));
    // Either is accepted, gone or hidden, since a removed tile may still exist for a while before
    // it is deleted.
    EXPECT_TRUE(tile == nullptr || !tile->isVisibleTo(assistant)) << "no tiles under the error";
}

TEST_F(KioskPanelTest, ACategoryAnswerListsItsProductsFirstAndATapReplacesThem)
{
    bindKiosk();
    // p8 tracks stock and has none, so of the two fetched products only p7 may show.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/products"),
                 ScriptedReply::json(200, resultReply(productsPage(Json::array(
                                              {productRecord("p7", "Cable", 3, false, Json::array()),
                                               productRecord("p8", "Empty", 3, true, Json::array({"b8"}), 0)})))));
    // The answer holds categories and no product, which is the case that makes the panel fetch
    // products by itself.
    dedicated.on(QStringLiteral("POST"), QStringLiteral("/chatbot/v4"),
                 ScriptedReply::json(200, resultReply(assistantReply(Json::array(
                                              {categoryRecord("c1", "Cables"), categoryRecord("c2", "Cases")})))));
    SelfCheckoutAiPanel *assistant = panel();
    // Clears what the kiosk's start has sent, so the single lookup counted below is the one the
    // answer caused.
    apiServer.clearRequests();
    runTask(assistant->_ask(QStringLiteral("cables")));
    // No product among the results: the first category's products are fetched, in stock only.
    QList<RecordedRequest> lookups = requestsTo(QStringLiteral("/products"));
    ASSERT_EQ(lookups.size(), 1);
    QMap<QString, QString> query;
    for (const auto &[key, value] : lookups.constFirst().queryItems())
        query.insert(key, value);
    // The first category of the answer is used, c1, and the query asks for its first page, page 0.
    EXPECT_EQ(query.value("category"), QStringLiteral("c1"));
    EXPECT_EQ(query.value("store"), QStringLiteral("s1"));
    EXPECT_EQ(query.value("page"), QStringLiteral("0"));
    EXPECT_EQ(query.value("orderBy"), QStringLiteral("itemsSold"));
    EXPECT_EQ(query.value("sortBy"), QStringLiteral("desc"));
    ASSERT_EQ(assistant->results().products.size(), 1);
    EXPECT_EQ(assistant->results().products.constFirst().id, QStringLiteral("p7"));
    ASSERT_EQ(assistant->results().categories.size(), 2);
    EXPECT_FALSE(assistant->isLoadingResults());
    // In the row the products come before the categories.
    QApplication::processEvents();
    auto *strip = assistant->findChild<QWidget *>(QStringLiteral("aiResultStrip"));
    ASSERT_NE(strip, nullptr);
    QStringList order;
    // children() gives the widgets in the order they were added to the strip, and the property
    // picks out the tiles from anything else in it.
    for (QObject *child : strip->children())
        if (auto *widget = qobject_cast<QWidget *>(child); widget && widget->property("assistantTile").toBool())
            order.append(widget->objectName());
    EXPECT_EQ(order, (QStringList{"productTile_p7", "categoryTile_c1", "categoryTile_c2"}));

    // A tap on the second category replaces the products; the categories stay for another choice.
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/products"),
                 ScriptedReply::json(200, resultReply(productsPage(Json::array(
                                              {productRecord("p9", "Flip Case", 8, false, Json::array())})))));
    runTask(assistant->_loadCategoryProducts(assistant->results().categories.at(1)));
    // p7 is gone, so the tap replaced the products rather than adding to them.
    ASSERT_EQ(assistant->results().products.size(), 1);
    EXPECT_EQ(assistant->results().products.constFirst().id, QStringLiteral("p9"));
    EXPECT_EQ(assistant->results().categories.size(), 2);
    // A refused one says why and keeps what is shown.
    toasts.clear();
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/products"),
                 ScriptedReply::json(422, resultReply("No products here")));
    runTask(assistant->_loadCategoryProducts(assistant->results().categories.at(0)));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("No products here")});
    // The refused lookup may not clear first and fill later: p9 has to be there still.
    EXPECT_EQ(assistant->results().products.constFirst().id, QStringLiteral("p9"));
    EXPECT_FALSE(assistant->isLoadingResults());
}

TEST_F(KioskPanelTest, RepliesThatArriveAfterTheKioskWasLeftChangeNothing)
{
    bindKiosk();
    // A category without products would normally cause a product lookup; the delay lets the kiosk
    // go before that step is reached.
    ScriptedReply slowAnswer =
        ScriptedReply::json(200, resultReply(assistantReply(Json::array({categoryRecord("c1", "Cables")}))));
    slowAnswer.delay = std::chrono::milliseconds(400);
    dedicated.on(QStringLiteral("POST"), QStringLiteral("/chatbot/v4"), slowAnswer);
    ScriptedReply slowBatches = ScriptedReply::json(200, resultReply(Json::array({batchRecord("b4", "p4", 5, 4000)})));
    slowBatches.delay = std::chrono::milliseconds(400);
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/product/batch/in-stock/p4"), slowBatches);
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/products"),
                 ScriptedReply::json(200, resultReply(productsPage(Json::array()))));
    SelfCheckoutAiPanel *assistant = panel();
    toasts.clear();
    apiServer.clearRequests();
    // The question and the tap are both started without waiting for them, so two replies are
    // outstanding when the kiosk is destroyed.
    assistant->_onText(QStringLiteral("cables"), true);
    assistant->_onProductTap(ProductModel::fromJson(productRecord("p4", "Phone", 300, true, Json::array({"b4"}), 15)));
    ASSERT_TRUE(assistant->isBusy());
    kiosk.reset();
    // 900 ms is well past both delays of 400 ms, so the replies have come by the time of the
    // checks.
    QTest::qWait(900);
    // Both requests did go out; what has to be missing is their effect: no product lookup, no cart
    // line, no toast.
    EXPECT_EQ(dedicated.requests().size(), 1);
    EXPECT_EQ(requestsTo(QStringLiteral("/product/batch/in-stock/p4")).size(), 1);
    EXPECT_TRUE(requestsTo(QStringLiteral("/products")).isEmpty()) << "no lookup for a pane that has gone";
    EXPECT_TRUE(guestCart().items.isEmpty());
    EXPECT_TRUE(toasts.messages().isEmpty()) << toasts.messages().join(" | ").toStdString();

    // The chat closed with a question in flight: its answer is lost, and the next opening starts empty.
    QWidget host;
    host.resize(1000, 760);
    host.show();
    AiAssistantButton button(context, &host);
    // The QPointer shows when the chat has really been deleted and not merely hidden.
    QPointer<AiChatBarrier> barrier = button._openDialog();
    QTest::keyClicks(barrier->dialog()->input(), QStringLiteral("anything?"));
    barrier->dialog()->sendButton()->click();
    ASSERT_TRUE(barrier->dialog()->isBusy());
    barrier->findChild<QToolButton *>(QStringLiteral("closeChat"))->click();
    ASSERT_TRUE(waitUntil([&] { return barrier.isNull(); }));
    // Longer than the 400 ms of the scripted reply, so the answer arrives after its dialog has
    // gone.
    QTest::qWait(600);
    EXPECT_EQ(dedicated.requests().size(), 2);
    // A new chat is opened from the same button; neither messages nor the busy state carry over
    // from the closed one.
    AiChatBarrier *again = button._openDialog();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->dialog()->messages().isEmpty());
    EXPECT_FALSE(again->dialog()->isBusy());
}

TEST_F(KioskTest, EscapeIsRefusedWhileTheSlipIsSentAndTheNextDialogPrintsAgain)
{
    bindKiosk();
    SelfCheckoutScreen *screen = openKiosk(1280);
    putLine(productRecord("p1", "Phone Case", 9.5, true, Json::array({"b1"})), batchRecord("b1", "p1", 10, 1000), 1);
    KioskFooter *footer = screen->footer();
    footer->_suspend();
    // The dialog deletes itself once the slip is through, so it is held by a QPointer that can be
    // checked afterwards.
    QPointer<CustomAlertDialog> dialog = footer->openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton *>(QStringLiteral("printInvoice"))->click();
    // Printing is on as soon as the click returns, before any event is handled, so there is no gap
    // in which the dialog could be closed.
    ASSERT_TRUE(footer->isPrinting());
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Escape and close() reach the dialog by different ways, and both have to be refused.
    dialog->close();
    QApplication::processEvents();
    EXPECT_TRUE(dialog && dialog->isVisible()) << "the dialog stays while the slip is sent";
    EXPECT_EQ(footer->openDialog(), dialog.data());
    ASSERT_TRUE(printer.waitForConnections(1));
    // The emptied cart and the end of printing are awaited together, as the next slip may start
    // only when both are true.
    ASSERT_TRUE(waitUntil([&] { return guestCart().items.isEmpty() && !footer->isPrinting(); }));
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));

    // The next customer's dialog prints their slip.
    putLine(productRecord("p2", "Screen Cloth", 1.2, false, Json::array()), Json(), 1);
    // This opens only if the first print has reset its state; a printing flag left on would also
    // keep the second slip from being sent.
    footer->_suspend();
    ASSERT_NE(footer->openDialog(), nullptr);
    footer->openDialog()->findChild<QPushButton *>(QStringLiteral("printInvoice"))->click();
    ASSERT_TRUE(printer.waitForConnections(2));
    // The second connection has to carry the second cart, not a repeat of the first slip.
    EXPECT_TRUE(decodeEscPos(printer.connections().at(1)).join('\n').contains(QStringLiteral("Screen Cloth")));
    ASSERT_TRUE(waitUntil([&] { return guestCart().items.isEmpty(); }));
    // Without a print running, Escape closes it as the close mark would.
    putLine(productRecord("p2", "Screen Cloth", 1.2, false, Json::array()), Json(), 1);
    footer->_suspend();
    dialog = footer->openDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
}

TEST_F(KioskTest, ADeliveredSlipEmptiesTheCartEvenWhenTheKioskHasGone)
{
    bindKiosk();
    SelfCheckoutScreen *screen = openKiosk(1280);
    putLine(productRecord("p1", "Phone Case", 9.5, true, Json::array({"b1"})), batchRecord("b1", "p1", 10, 1000), 1);
    screen->footer()->_suspend();
    ASSERT_NE(screen->footer()->openDialog(), nullptr);
    screen->footer()->openDialog()->findChild<QPushButton *>(QStringLiteral("printInvoice"))->click();
    // The kiosk, its footer and the dialog are destroyed right after the click. The sending has to
    // go on without them, and the cart is emptied through the cart bloc, which outlives the
    // screen.
    kiosk.reset();
    ASSERT_TRUE(printer.waitForConnections(1));
    EXPECT_TRUE(waitUntil([&] { return guestCart().items.isEmpty(); })) << "the printer has the slip";
}

TEST_F(KioskTest, TheFooterTotalIsTheSlipsTotalWithItsDiscountsAndFees)
{
    bindKiosk();
    SelfCheckoutScreen *screen = openKiosk(1280);
    // The line has no batch, so the product's price counts: 2 × 10 is 20.00.
    putLine(productRecord("p2", "Screen Cloth", 10, false, Json::array()), Json(), 2);
    const QString symbol = context.session->store()->currencySymbol;
    EXPECT_EQ(screen->footer()->amountText(), QStringLiteral("Total: ") + symbol + QStringLiteral("20.00"));
    Json discount = loadModelJson("fee_or_discount.json");
    // The fixture's entry is a percentage discount: 10 % off 20.00 leaves 18.00.
    discount["amount"] = "10";
    carts().addDiscountFee(guestCart(), CartType::guest_sales, FeeOrDiscountModel::fromJson(discount));
    // The changed cart comes back later, so the entry is waited for before the footer is read.
    ASSERT_TRUE(waitUntil([&] { return !guestCart().feeOrDiscount.isEmpty(); }));
    EXPECT_EQ(screen->footer()->amountText(), QStringLiteral("Total: ") + symbol + QStringLiteral("18.00"));
    // The fee starts as a copy of the discount, and these three fields turn it into a fixed fee of
    // 1.50, added after the discount: 18.00 + 1.50 = 19.50.
    Json fee = discount;
    fee["discountType"] = "Fee";
    fee["amountType"] = "FIXED";
    fee["amount"] = "1.5";
    carts().addDiscountFee(guestCart(), CartType::guest_sales, FeeOrDiscountModel::fromJson(fee));
    ASSERT_TRUE(waitUntil([&] { return guestCart().feeOrDiscount.size() == 2; }));
    EXPECT_EQ(screen->footer()->amountText(), QStringLiteral("Total: ") + symbol + QStringLiteral("19.50"));
}

TEST_F(KioskTest, TheCheckoutButtonShowsItsWholeLabelAtEveryWideWidth)
{
    bindKiosk();
    // Each width opens a fresh kiosk, but the cart is shared and keeps its line, so the total
    // grows from pass to pass along with the room it needs.
    for (int width : {992, 1100, 1280, 1600, 1920}) {
        SCOPED_TRACE(width);
        SelfCheckoutScreen *screen = openKiosk(width);
        putLine(productRecord("p2", "Screen Cloth", 1.2, false, Json::array()), Json(), 1);
        // Handling events once can queue further layout work, so it is done twice before the
        // labels are measured.
        QApplication::processEvents();
        QApplication::processEvents();
        CartActionButton *checkout = screen->footer()->checkoutButton();
        ASSERT_TRUE(checkout->showsLabel());
        // The label may be broken over several lines; joined with blanks it has to give the full
        // wording, with nothing cut off.
        EXPECT_EQ(checkout->labelLines().join(QLatin1Char(' ')), QStringLiteral("PROCEED TO CHECKOUT"));
        EXPECT_EQ(screen->footer()->clearButton()->labelLines().join(QLatin1Char(' ')), QStringLiteral("EMPTY CART"));
        EXPECT_TRUE(screen->footer()->findChild<QLabel *>(QStringLiteral("kioskTotal"))->isVisible());
        if (width == 1280)
            saveScreenshot(screen, QStringLiteral("kiosk_wide_footer"));
    }
    // At most 991 pixels the icon alone, with the tooltip.
    SelfCheckoutScreen *narrow = openKiosk(991);
    QApplication::processEvents();
    EXPECT_FALSE(narrow->footer()->checkoutButton()->showsLabel());
    EXPECT_EQ(narrow->footer()->checkoutButton()->toolTip(), QStringLiteral("Proceed to checkout"));
}

TEST_F(KioskTest, ThePinDialogsAndTheChatGoWithTheirScreens)
{
    bindKiosk();
    QWidget host;
    host.resize(1280, 760);
    host.show();
    for (const bool exit : {true, false}) {
        SCOPED_TRACE(exit ? "exit" : "settings");
        // The host owns this screen, but it is deleted by hand below, so it must not be held by a
        // smart pointer as well.
        auto *screen = new SelfCheckoutScreen(context, &host);
        screen->resize(1280, 760);
        screen->show();
        if (exit)
            screen->_confirmExit();
        else
            screen->_openSettings();
        QPointer<KioskPinDialog> dialog = screen->pinDialog();
        ASSERT_NE(dialog, nullptr);
        // No events are handled between this and the check, so the dialog has to be destroyed
        // together with the screen; a deletion left for later would fail.
        delete screen;
        EXPECT_TRUE(dialog.isNull());
    }
    // The chat lies over the window; it goes with the screen of its button.
    auto *titleBar = new QWidget(&host);
    auto *button = new AiAssistantButton(context, titleBar);
    QPointer<AiChatBarrier> barrier = button->_openDialog();
    ASSERT_NE(barrier, nullptr);
    // The barrier is a child of the window and not of the button, so deleting the title bar does
    // not take it along by ownership; the button has to remove it.
    EXPECT_EQ(barrier->parentWidget(), &host);
    delete titleBar;
    EXPECT_TRUE(barrier.isNull());
}

TEST_F(KioskTest, TheTerminalsTitleBarOpensTheChatThroughTheTableOfOpeners)
{
    // Bound without the kiosk role, so the ordinary terminal with its title bar opens.
    writeBoundTerminal({{"shiftStartTime", QDateTime::currentMSecsSinceEpoch()}});
    TerminalRoot &root = showBoundRoot();
    ASSERT_TRUE(settlesAt(root, QStringLiteral("/terminal/customer")));
    AiAssistantButton *button = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (button = window->findChild<AiAssistantButton *>()) != nullptr; }));
    EXPECT_EQ(button->text(), QStringLiteral("AI Assistant"));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(button->barrier(), nullptr);
    // The chat has to cover the whole window, hence the window as parent instead of the title bar.
    EXPECT_EQ(button->barrier()->parentWidget(), window.get());
    EXPECT_TRUE(button->barrier()->dialog()->messages().isEmpty());
}

TEST_F(KioskTest, TheChatRendersOnlyFilteredHtmlWithInertLinksAndShowsQuestionsAsTyped)
{
    bindKiosk();
    // It collects the addresses the application asks to have opened, so an empty list after the
    // click shows that the link did nothing.
    RecordingUrlOpener opener;
    // The answer mixes what is kept, bold and a link's address, with what is filtered out: an
    // event attribute, a script element and a link target.
    dedicated.on(QStringLiteral("POST"), QStringLiteral("/chatbot/v4"),
                 ScriptedReply::json(
                     200, resultReply({{"response", "<p onclick=\"x()\">We have <b>two</b> cases.</p>"
                                                    "<script>steal()</script>"
                                                    "<a href=\"https://shop.example\" target=\"_blank\">Shop</a>"}})));
    QWidget host;
    host.resize(1000, 760);
    host.show();
    AiAssistantButton button(context, &host);
    AiChatBarrier *barrier = button._openDialog();
    ASSERT_NE(barrier, nullptr);
    AiChatDialog *chat = barrier->dialog();
    // The question contains markup, to check that it is sent and shown as typed.
    QTest::keyClicks(chat->input(), QStringLiteral("<b>x</b>"));
    ASSERT_TRUE(chat->sendButton()->isEnabled());
    chat->sendButton()->click();
    ASSERT_TRUE(waitUntilDrawn([&] { return !chat->isBusy(); }));
    const Json body = Json::parse(dedicated.requests().constLast().body.toStdString());
    // The staff's chat uses the same address as the kiosk but sends the mode "user".
    EXPECT_EQ(body["mode"], "user");
    EXPECT_EQ(body["question"], "<b>x</b>");
    QApplication::processEvents();
    auto *plain = chat->findChild<QLabel *>(QStringLiteral("plainMessage"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->textFormat(), Qt::PlainText);
    EXPECT_EQ(plain->text(), QStringLiteral("<b>x</b>"));
    auto *answer = chat->findChild<QTextBrowser *>(QStringLiteral("htmlAnswer"));
    ASSERT_NE(answer, nullptr);
    const QString shown = answer->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("We have two cases."))) << shown.toStdString();
    // The script element goes while its content stays as harmless-looking words, so the filter
    // removes tags and not the text between them.
    EXPECT_TRUE(shown.contains(QStringLiteral("steal()")));
    // What the browser shows is the filtered answer: the bold word bold, the link with its address only, the
    // script's text as text.
    QTextCursor bold = answer->document()->find(QStringLiteral("two"));
    ASSERT_FALSE(bold.isNull());
    EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold);
    QTextCursor cases = answer->document()->find(QStringLiteral("cases"));
    ASSERT_FALSE(cases.isNull());
    // The word after the closing tag is checked as well, so that an answer bold throughout would
    // not pass.
    EXPECT_NE(cases.charFormat().fontWeight(), QFont::Bold);
    QTextCursor shop = answer->document()->find(QStringLiteral("Shop"));
    ASSERT_FALSE(shop.isNull());
    EXPECT_TRUE(shop.charFormat().isAnchor());
    EXPECT_EQ(shop.charFormat().anchorHref(), QStringLiteral("https://shop.example"));
    EXPECT_TRUE(shop.charFormat().fontUnderline());
    QTextCursor script = answer->document()->find(QStringLiteral("steal()"));
    ASSERT_FALSE(script.isNull());
    EXPECT_FALSE(script.charFormat().isAnchor());
    saveScreenshot(&host, QStringLiteral("chat_html_answer"));
    // A tap on the link opens nothing.
    QTextCursor link = answer->document()->find(QStringLiteral("Shop"));
    ASSERT_FALSE(link.isNull());
    // One character into the word, so that the click lands on the link's letters and not on its
    // edge; setting the position also drops the selection.
    link.setPosition(link.selectionStart() + 1);
    const QPoint at = answer->cursorRect(link).center();
    // cursorRect is measured in the viewport's coordinates, so the click goes to the viewport and
    // not to the browser itself.
    QTest::mouseClick(answer->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_TRUE(opener.opened.isEmpty());
    // The browser could also follow the link by itself; an empty source shows it stayed on the
    // answer.
    EXPECT_TRUE(answer->source().isEmpty());

    // The same question again: the history has neither asking nor the placeholder, but the first answer.
    QTest::keyClicks(chat->input(), QStringLiteral("<b>x</b>"));
    // The text typed now equals the first question, and a question with the same text is left out
    // of the history sent along.
    chat->sendButton()->click();
    ASSERT_TRUE(waitUntilDrawn([&] { return !chat->isBusy(); }));
    const Json again = Json::parse(dedicated.requests().constLast().body.toStdString());
    ASSERT_EQ(again["conversationHistory"].size(), 1u);
    EXPECT_EQ(again["conversationHistory"][0]["role"], "assistant");
    // A question of spaces sends nothing.
    QTest::keyClicks(chat->input(), QStringLiteral("   "));
    EXPECT_FALSE(chat->sendButton()->isEnabled());
}

TEST(AssistantTiles, ATileActsOnALeftTapLetGoOverItAndABatchWithoutANameShowsNoName)
{
    // The assistant's own batch record carries no name; a product beside it.
    AssistantResults results;
    readAssistantPayload(Json::array({productRecord("p1", "Red Case", 5, false, Json::array()),
                                      Json::parse(R"({"batchId": 7, "barcode": "SKU7", "price": 4.5,
                                                      "availableStock": 3})")}),
                         results);
    ASSERT_EQ(results.products.size(), 1);
    ASSERT_EQ(results.batches.size(), 1);
    QStringList tapped;
    AssistantTileActions actions;
    actions.onProduct = [&](const ProductModel &product) { tapped.append(product.id); };
    actions.onBatch = [&](const ProductBatchModel &batch) { tapped.append(batch.barcode); };
    // The row comes back as a plain pointer without a parent, so the test takes ownership here.
    std::unique_ptr<QWidget> row(buildAssistantResultRow(results, actions, false));
    row->resize(700, 96);
    row->show();
    QApplication::processEvents();
    QWidget *product = row->findChild<QWidget *>(QStringLiteral("productTile_p1"));
    ASSERT_NE(product, nullptr);
    QWidget *batch = nullptr;
    // The batch has a batchId but no "_id", so its tile is found by its property, as the tile that
    // is not the product's.
    for (QWidget *tile : row->findChildren<QWidget *>())
        if (tile->property("assistantTile").toBool() && tile != product)
            batch = tile;
    ASSERT_NE(batch, nullptr);

    // The batch tile: no "null" where its name would be; its SKU and stock show.
    QStringList shown;
    // Empty labels are skipped: a missing name may leave a blank label, but not the word "null".
    for (QLabel *label : batch->findChildren<QLabel *>())
        if (label->isVisibleTo(batch) && !label->text().isEmpty())
            shown.append(label->text());
    EXPECT_FALSE(shown.join('|').contains(QStringLiteral("null"))) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("SKU: SKU7"))) << shown.join('|').toStdString();

    const QPoint middle = product->rect().center();
    QTest::mouseClick(product, Qt::LeftButton, {}, middle);
    EXPECT_EQ(tapped, QStringList{QStringLiteral("p1")}) << "a tap on the card";
    QTest::mouseClick(product, Qt::RightButton, {}, middle);
    // Pressed on the card, let go beside it: the tap is cancelled.
    QTest::mousePress(product, Qt::LeftButton, {}, middle);
    // The release lies 40 pixels beyond the right edge, at the height of the press, so the tap
    // ends outside the card.
    QTest::mouseRelease(product, Qt::LeftButton, {}, QPoint(product->width() + 40, middle.y()));
    EXPECT_EQ(tapped, QStringList{QStringLiteral("p1")}) << "a right click or a slide off the card adds nothing";
    QTest::mouseClick(batch->findChild<QToolButton *>(QStringLiteral("tileAction")), Qt::LeftButton);
    EXPECT_EQ(tapped, (QStringList{QStringLiteral("p1"), QStringLiteral("SKU7")})) << "the corner button acts too";
}

TEST(SelfCheckoutSlip, PrintsTheCartsRowsInOrder)
{
    StoreModel store = tillStore();
    store.name = QStringLiteral("High Street");
    // An address of blanks, and a phone and email that are null, stand for details the store has
    // not given; the slip leaves their rows out.
    store.address = QStringLiteral("  ");
    store.phone = QString();
    store.email = QString();
    store.trn = QStringLiteral("GB123");
    store.decimal = 2;
    store.currencySymbol = QStringLiteral("$");
    store.thanksNote = QStringLiteral("Thank you");
    TerminalModel terminal = tillTerminal();
    terminal.name = QStringLiteral("Kiosk 1");
    terminal.receiptPaperSize = 76;
    StaffModel staff = tillStaff();
    staff.firstName = QStringLiteral("KIOSK");
    CartModel cart;
    CartItemModel batchLine;
    batchLine.id = QStringLiteral("p1#b1");
    batchLine.product = ProductModel::fromJson(productRecord("p1", "Phone Case", 9.5, true, Json::array({"b1"})));
    batchLine.productBatch = ProductBatchModel::fromJson(batchRecord("b1", "p1", 10, 1000));
    // The batch's price is what the slip charges: 2 × 10 gives the "$20.00" expected below, where
    // the product's own 9.5 would give "$19.00".
    batchLine.productBatch->price = 10;
    batchLine.quantity = 2;
    cart.items.insert(batchLine.id, batchLine);
    CartItemModel productLine;
    productLine.id = QStringLiteral("p2");
    // The blanks around the name test that the slip copes with untidy records.
    productLine.product = ProductModel::fromJson(productRecord("p2", "  Cloth ", 1.2, false, Json::array()));
    productLine.quantity = 1.5;
    cart.items.insert(productLine.id, productLine);
    // A fixed moment with one-digit day, month, hour and minute shows both the day-first order and
    // the leading zeros.
    const QDateTime at(QDate(2026, 3, 9), QTime(7, 5));

    const QStringList lines = decodeEscPos(buildSelfCheckoutSlip(cart, store, terminal, staff, at));
    const QString text = lines.join(QLatin1Char('\n'));
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(lines.constFirst().startsWith(QStringLiteral("{init}")));
    EXPECT_TRUE(text.contains(QStringLiteral("High Street")));
    EXPECT_TRUE(text.contains(QStringLiteral("VAT: GB123")));
    EXPECT_FALSE(text.contains(QStringLiteral("Phone: ")));
    EXPECT_FALSE(text.contains(QStringLiteral("Email: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("SELF CHECKOUT SLIP")));
    EXPECT_TRUE(text.contains(QStringLiteral("KIOSK")));
    EXPECT_TRUE(text.contains(QStringLiteral("Kiosk 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("09/03/2026")));
    EXPECT_TRUE(text.contains(QStringLiteral("07:05")));
    // A fractional quantity is written with the store's two decimals; 1.5 × 1.2 makes the "$1.80"
    // of this row.
    EXPECT_TRUE(text.contains(QStringLiteral("1.50")));
    EXPECT_TRUE(text.contains(QStringLiteral("$20.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("$1.80")));
    EXPECT_TRUE(text.contains(QStringLiteral("Cloth")));
    EXPECT_TRUE(text.contains(QStringLiteral("$21.80")));
    // With no discount and no fee in the cart their rows are left out, not printed as zero.
    EXPECT_FALSE(text.contains(QStringLiteral("Discounts")));
    EXPECT_FALSE(text.contains(QStringLiteral("Fees")));
    EXPECT_TRUE(text.contains(QStringLiteral("Please present this slip")));
    EXPECT_TRUE(text.contains(QStringLiteral("Thank you")));
    EXPECT_TRUE(lines.constLast().contains(QStringLiteral("{cut}")));
    // Nothing is paid at the kiosk's slip printer, so the slip must not contain the command that
    // opens a drawer.
    EXPECT_FALSE(text.contains(QStringLiteral("drawer")));
    // Size 76 prints on 80 mm paper: rules of 48 characters, and the rows laid out on its 558 dots, the Value
    // column ending 5 dots short of the edge.
    qsizetype rules = 0;
    for (const QString &line : lines) {
        QString printed = line;
        // The control codes in braces are taken out first; a line that is then all dashes is a
        // rule, and its length is the number of characters across the paper.
        printed.remove(QRegularExpression(QStringLiteral("\\{[^}]*\\}")));
        if (!printed.isEmpty() && printed.count(QLatin1Char('-')) == printed.size()) {
            EXPECT_EQ(printed.size(), 48) << line.toStdString();
            ++rules;
        }
    }
    // The count also guards the loop above, which would check nothing if no line were recognised
    // as a rule.
    EXPECT_EQ(rules, 6);
    // The expression finds the position set just before the word "Value", allowing for other
    // control codes between the two.
    const QRegularExpression value(QStringLiteral("\\{pos (\\d+)\\}(?:\\{[^}]*\\})*Value"));
    const QRegularExpressionMatch header = value.match(text);
    ASSERT_TRUE(header.hasMatch());
    // 558 / 48 is 11.625 dots a character, so the five letters take 58.125; 553 less that is
    // 494.875, cut to 494.
    EXPECT_EQ(header.captured(1).toInt(), 494) << "558 dots less 5, less five characters of 558 / 48 dots";
    const QRegularExpression position(QStringLiteral("\\{pos (\\d+)\\}"));
    // Each position on the slip has to lie on the paper, not just the header's.
    for (auto it = position.globalMatch(text); it.hasNext();)
        EXPECT_LT(it.next().captured(1).toInt(), 558);
    terminal.receiptPaperSize = 58;
    const QString narrow = decodeEscPos(buildSelfCheckoutSlip(cart, store, terminal, staff, at)).join('\n');
    // On 58 mm paper a rule is exactly 32 dashes: 32 before a line end are found, and 33 in a row
    // nowhere.
    EXPECT_TRUE(narrow.contains(QString(32, QLatin1Char('-')) + QLatin1Char('\n')));
    EXPECT_FALSE(narrow.contains(QString(33, QLatin1Char('-'))));
    // Back to the wide paper for the discounted slip below.
    terminal.receiptPaperSize = 76;

    // A whole quantity is written without decimals; the second argument counts only when there is
    // a fraction.
    EXPECT_EQ(slipQuantity(2, 2), QStringLiteral("2"));
    EXPECT_EQ(slipQuantity(1.5, 3), QStringLiteral("1.500"));

    // A 10 % discount: its row with "-" before the symbol, taken off the Total; still no Fees row.
    Json entry = loadModelJson("fee_or_discount.json");
    entry["amount"] = "10";
    cart.feeOrDiscount = {FeeOrDiscountModel::fromJson(entry)};
    const QString discounted = decodeEscPos(buildSelfCheckoutSlip(cart, store, terminal, staff, at)).join('\n');
    EXPECT_TRUE(discounted.contains(QStringLiteral("Discounts"))) << discounted.toStdString();
    // 10 % of 21.80 is 2.18, which leaves 19.62.
    EXPECT_TRUE(discounted.contains(QStringLiteral("-$2.18")));
    EXPECT_TRUE(discounted.contains(QStringLiteral("$19.62")));
    EXPECT_FALSE(discounted.contains(QStringLiteral("Fees")));
    // The total is a sum of doubles, so it is compared with a small tolerance and not for
    // equality.
    EXPECT_NEAR(selfCheckoutTotals(cart).total(), 19.62, 1e-9);
}

} // namespace
} // namespace pos::test::terminal
