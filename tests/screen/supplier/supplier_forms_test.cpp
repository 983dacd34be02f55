// The supplier forms: what create and edit send (the record table of both), the keys an edit keeps from the record
// read again, the address choice, the bank switch and the block switch of the edit form.

#include "screen/admin_home/party_form_fixture.h"
#include "screen/supplier/supplier_form_screens.h"
#include "screen/supplier/supplier_records.h"
#include "screen/supplier/supplier_routes.h"

#include "model/json.h"
#include "provider/authentication.h"
#include "route/route_paths.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/black_list_user_switchtile/black_list_user_switchtile.h"
#include "widget/network_image.h"
#include "widget/party_form/party_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace pos::test {
namespace {

// Checks what the supplier forms send and what follows a save, first by calling the record
// builders directly and then by typing into the create and edit screens. In the screen tests the
// replies and any session are set up first, the fields are typed, and the save is run, mostly by
// awaiting _validateUserAndCreate(). The outcome is read from the recorded request bodies, field
// messages, toasts, session, carts and route. An edit reads the record again before it sends, so
// values the form does not show come from that reply and not from the record the form was opened
// with.
TEST(SupplierRecordsTest, ANewAndAChangedSupplier)
{
    SupplierFormValues values;
    values.name = QStringLiteral("Parts Ltd");
    values.phone = QStringLiteral("0113496000");
    values.email = QStringLiteral("Buy.Er+Trade@GoogleMail.com");
    values.address = QStringLiteral("Unit 4");
    values.townOrCity = QStringLiteral("Leeds");
    values.postalCode = QStringLiteral("LS1 1AA");
    values.company = QStringLiteral("Parts");
    values.taxRegistrationNumber = QStringLiteral("GB1");
    values.sortCode = QStringLiteral("12-34-56");
    const qint64 now = 1704467220000;
    const Json created =
        buildNewSupplier(values, QStringLiteral("s1"), QStringLiteral("https://x/store.png"), now).toJson();
    // Passes both when the key is missing and when it is there but empty: a new supplier must not
    // bring an id of its own.
    EXPECT_FALSE(created.contains("_id") && !created["_id"].get<std::string>().empty());
    // A new supplier's email is normalised: lower case, the dot and the "+Trade" part removed, and
    // googlemail.com turned into gmail.com. An edit does not do this, as checked further down.
    EXPECT_EQ(created["email"], "buyer@gmail.com");
    EXPECT_EQ(created["name"], "parts ltd");
    EXPECT_EQ(created["wallet"], 0);
    EXPECT_EQ(created["image"], "https://x/store.png");
    // The dashes are only for display, so "12-34-56" is stored as "123456". An account number left
    // empty is stored as an empty string.
    EXPECT_EQ(created["bankAccount"]["sortCode"], "123456");
    EXPECT_EQ(created["bankAccount"]["accountNumber"], "");
    // An empty sort code goes as none.
    SupplierFormValues noBank = values;
    noBank.sortCode.clear();
    const Json withoutSortCode = buildNewSupplier(noBank, QStringLiteral("s1"), std::nullopt, now).toJson();
    EXPECT_TRUE(withoutSortCode["bankAccount"]["sortCode"].is_null());
    EXPECT_EQ(withoutSortCode["bankAccount"]["nameOnCard"], "");
    EXPECT_TRUE(created["addressLookupData"].is_null());
    EXPECT_TRUE(created["dateOfBirth"].is_null());
    EXPECT_EQ(created["createdOn"], now);

    // Stands for the record as read again at saving. It holds what the form has no fields for,
    // each with a value that differs from the default, so a lost one shows.
    SupplierModel fresh;
    fresh.id = QStringLiteral("sup-1");
    // A negative wallet has to pass through unchanged; a new supplier starts at 0 instead.
    fresh.wallet = -20;
    fresh.blacklisted = true;
    fresh.dateOfBirth = 631152000000;
    fresh.createdOn = 1690000000000;
    fresh.serverId = QStringLiteral("srv-sup-1");
    const Json changed =
        buildEditedSupplier(values, fresh, QStringLiteral("s1"), QStringLiteral("https://x/own.png"), now).toJson();
    EXPECT_EQ(changed["_id"], "sup-1");
    // As typed, only lower-cased by the writer.
    EXPECT_EQ(changed["email"], "buy.er+trade@googlemail.com");
    EXPECT_EQ(changed["wallet"], -20);
    EXPECT_EQ(changed["blacklisted"], true);
    EXPECT_EQ(changed["dateOfBirth"], 631152000000);
    // The creation time stays that of the record, and only "updatedOn" takes the time of the save.
    EXPECT_EQ(changed["createdOn"], 1690000000000);
    EXPECT_EQ(changed["serverId"], "srv-sup-1");
    EXPECT_EQ(changed["updatedOn"], now);
    EXPECT_EQ(changed["image"], "https://x/own.png");
}

// Typing helpers for both forms. Values go in as key events and not through setText, so formatting
// and switches that react to typing take part.
class SupplierFormsTest : public PartyFormTest
{
protected:
    // Selecting everything first makes the typed text replace what the field held. An empty text
    // sends no keys and so leaves the old content; to empty a field, clear it.
    static void type(SupplierFormScreen *form, const char *name, const QString &text)
    {
        QLineEdit *edit = form->field(QString::fromLatin1(name))->edit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Fills the seven fields that an empty create form complains about. The second address line,
    // the postcode and the bank details stay empty, which does not stop a create.
    static void fill(SupplierFormScreen *form)
    {
        type(form, "company", QStringLiteral("Parts"));
        type(form, "vat", QStringLiteral("GB1"));
        type(form, "address", QStringLiteral("Unit 4"));
        type(form, "townOrCity", QStringLiteral("Leeds"));
        type(form, "name", QStringLiteral("Parts Ltd"));
        type(form, "phone", QStringLiteral("0113496000"));
        type(form, "email", QStringLiteral("Buy.Er@GoogleMail.com"));
    }
    // Takes the customer fixture's address for its full set of keys and replaces the five that are
    // checked. Lines one to three differ, so it shows which of them lands in which field.
    static Json lookedUp()
    {
        Json address = customerJson()["addressLookupData"];
        address.update(Json{{"postcode", "LS1 1AA"},
                            {"line_1", "1 High St"},
                            {"line_2", "Rear"},
                            {"line_3", "Mid"},
                            {"town_or_city", "Leeds"}});
        return address;
    }
    // Returns the error a user can see. A hidden label may still hold an old text, so it counts as
    // no message.
    static QString message(SupplierFormScreen *form, const char *name)
    {
        QLabel *label = form->field(QString::fromLatin1(name))->message();
        return label->isHidden() ? QString() : label->text();
    }
};

// Saves the form twice: empty, when all seven complaints must appear at once and nothing is
// posted, and then filled, when the created supplier must reach the session, both carts and the
// route.
TEST_F(SupplierFormsTest, CreatingChecksEveryFieldThenPostsTheStoredEmailAndHandsTheSupplierToTheTill)
{
    startTerminal();
    // The reply's id, sup-9, is not in what the form sends, so finding it in the session and carts
    // proves that they use the backend's record.
    apiServer.on("POST", "/suppliers", result(supplierJson({{"_id", "sup-9"}})));
    auto *form = openPage(new CreateSupplierScreen(store, QStringLiteral("Parts"), context));
    EXPECT_EQ(form->field("name")->text(), "Parts");
    // The constructor has filled in the name from the carried text, so it is emptied to get that
    // field's message too.
    form->field("name")->edit()->clear();
    runTask(form->_validateUserAndCreate());
    EXPECT_EQ(message(form, "company"), "Empty company name");
    EXPECT_EQ(message(form, "vat"), "Empty VAT");
    EXPECT_EQ(message(form, "address"), "Empty address line 1");
    EXPECT_EQ(message(form, "townOrCity"), "Empty town/city");
    EXPECT_EQ(message(form, "name"), "Please enter first name");
    EXPECT_EQ(message(form, "phone"), "Please enter mobile number");
    EXPECT_EQ(message(form, "email"), "Empty email");
    EXPECT_TRUE(requestsTo("POST", "/suppliers").isEmpty());

    fill(form);
    runTask(form->_validateUserAndCreate());
    ASSERT_EQ(requestsTo("POST", "/suppliers").size(), 1);
    const Json body = bodyOf(requestsTo("POST", "/suppliers").first());
    // The key is left out altogether, not sent empty.
    EXPECT_FALSE(body.contains("_id"));
    EXPECT_EQ(body["email"], "buyer@gmail.com");
    // With no picture chosen, a new supplier gets the store's picture as its own.
    EXPECT_EQ(body["image"], "http://127.0.0.1:9/store.png");
    EXPECT_EQ(body["wallet"], 0);
    EXPECT_EQ(body["createdOn"], kNow);
    EXPECT_TRUE(toasts.messages().contains("Supplier Created Successfully"));
    ASSERT_TRUE(context.session->supplier().has_value());
    EXPECT_EQ(context.session->supplier()->id, "sup-9");
    // Purchases and purchase returns have separate carts, and both must be given the supplier or
    // one of them would go on without it.
    EXPECT_EQ(cartBloc->currentCart(CartType::purchase).supplier.value_or(QString()), "sup-9");
    EXPECT_EQ(cartBloc->currentCart(CartType::purchase_return).supplier.value_or(QString()), "sup-9");
    EXPECT_EQ(router->location(), paths::terminalSupplier);
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_EQ(closedWith(), QVariant(true));
}

// Closing the screen does not cancel a create already sent. The supplier exists on the backend by
// then, so the session, carts and route must still follow when the reply comes.
TEST_F(SupplierFormsTest, ACreateTheBackendTookAfterTheScreenClosedStillReachesTheTill)
{
    startTerminal();
    ScriptedReply slow = result(supplierJson({{"_id", "sup-8"}}));
    // Holds the reply back for 300 ms, which leaves time to close the screen while the request is
    // still open.
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on("POST", "/suppliers", slow);
    auto *form = openPage(new CreateSupplierScreen(store, QString(), context));
    fill(form);
    form->saveButton()->click();
    // The request must have arrived before the screen is closed; closing earlier would test a
    // create that was never sent.
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("POST", "/suppliers").isEmpty(); }));
    ASSERT_TRUE(form->isBusy());
    form->findChild<QToolButton *>(QStringLiteral("closeButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    // An invalid QVariant means that the screen closed without a result, unlike the true of a
    // finished save. The form is not used after this point, as it may be gone.
    EXPECT_FALSE(closedWith().isValid());
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("Supplier Created Successfully"); }));
    ASSERT_TRUE(context.session->supplier().has_value());
    EXPECT_EQ(context.session->supplier()->id, "sup-8");
    EXPECT_EQ(cartBloc->currentCart(CartType::purchase).supplier.value_or(QString()), "sup-8");
    EXPECT_EQ(cartBloc->currentCart(CartType::purchase_return).supplier.value_or(QString()), "sup-8");
    EXPECT_EQ(router->location(), paths::terminalSupplier);
}

// Goes through three failures on one form, in the order in which a save gets further: the address
// check, the backend's refusal, and a picture upload that fails. After the last two the form must
// be open and ready for another try.
TEST_F(SupplierFormsTest, TheCreateFormsOwnChecksAndFailuresSendNothingFurtherAndKeepTheForm)
{
    apiServer.on("POST", "/suppliers", result("Supplier already exists", 422));
    storageServer.on(QStringLiteral("POST"), storageObjects(),
                     ScriptedReply::json(403, R"({"error": {"code": 403, "message": "Permission denied."}})"));
    auto *form = openPage(new CreateSupplierScreen(store, QString(), context));
    fill(form);
    // The field's rule passes it; the address check of the save does not (a label may not end in "-").
    type(form, "email", QStringLiteral("a@b-.com"));
    runTask(form->_validateUserAndCreate());
    // The complaint comes as a toast only, so the field itself shows no message.
    EXPECT_EQ(message(form, "email"), "");
    EXPECT_EQ(toasts.messages().last(), "Please provide a valid email !");
    EXPECT_TRUE(requestsTo("POST", "/suppliers").isEmpty());

    // A refused create: its message; the form as it was, ready again.
    type(form, "email", QStringLiteral("buyer@parts.example"));
    runTask(form->_validateUserAndCreate());
    // The one post counted here is the refused one. The count is still 1 after the failed upload,
    // which shows that the upload comes before the post and stops it.
    EXPECT_EQ(requestsTo("POST", "/suppliers").size(), 1);
    EXPECT_EQ(toasts.messages().last(), "Supplier already exists");
    EXPECT_EQ(form->field("name")->text(), "Parts Ltd");
    EXPECT_EQ(form->field("townOrCity")->text(), "Leeds");
    EXPECT_FALSE(form->isBusy());
    EXPECT_EQ(form->saveButton()->text(), "Create User");
    EXPECT_FALSE(closed());

    // A picture that cannot be uploaded: the upload's error, nothing posted.
    picks = {ImageFile{QStringLiteral("/tmp/logo.png"), QStringLiteral("logo.png"), pictureBytes()}};
    form->photoCard()->pickButton()->click();
    ASSERT_TRUE(waitUntil([&] { return pickerOpened == 1; }));
    // Lets the form take over the picked file before the save looks for one.
    QApplication::processEvents();
    runTask(form->_validateUserAndCreate());
    EXPECT_EQ(toasts.messages().last(), "Permission denied.");
    EXPECT_EQ(requestsTo("POST", "/suppliers").size(), 1);
    EXPECT_FALSE(form->isBusy());
    EXPECT_FALSE(closed());
}

// The same create without a terminal: it posts and closes with true as at the till, but has no
// sale to hand the supplier to.
TEST_F(SupplierFormsTest, FromTheAdministrationHomeACreatedSupplierTouchesNoSessionCartOrRoute)
{
    startAdministration();
    apiServer.on("POST", "/suppliers", result(supplierJson({{"_id", "sup-7"}})));
    // Remembered before the form opens, as the route must be the same after the save, whatever it
    // was.
    const QString before = router->location();
    auto *form = openPage(new CreateSupplierScreen(store, QString(), context));
    fill(form);
    runTask(form->_validateUserAndCreate());
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_EQ(closedWith(), QVariant(true));
    EXPECT_FALSE(context.session->supplier().has_value());
    EXPECT_FALSE(cartBloc->currentCart(CartType::purchase).supplier.has_value());
    EXPECT_EQ(router->location(), before);
}

// Covers two kinds of filling in by the form: an address choice that overwrites what fill() typed,
// and a bank switch that turns itself on and off with the content of its fields.
TEST_F(SupplierFormsTest, AnAddressChoiceReplacesTheFourFieldsAndTheBankSwitchFollowsTyping)
{
    apiServer.on(
        "GET", "/customers/address_lookup/autocomplete/LS1",
        result(Json{{"suggestions", Json::array({Json{{"address", "1 High St"}, {"url", "/u"}, {"id", "a1"}}})}}));
    apiServer.on("GET", "/customers/address_lookup/by_id/a1",
                 result(Json{{"_id", "look-1"}, {"deleted", false}, {"blocked", false}, {"data", lookedUp()}}));
    auto *form = openPage(new CreateSupplierScreen(store, QString(), context));
    fill(form);
    // The lookup takes two steps: the suggestions for a text, then the full address by the chosen
    // suggestion's id. Index 0 is "a1", which leads to the second scripted reply.
    runTask(form->addressLookup()->_getAutocompleteProduct(QStringLiteral("LS1")));
    runTask(form->addressLookup()->choose(0));
    // Lines one and two are joined by a space, "1 High St" and "Rear", and line three moves up to
    // the second address field.
    EXPECT_EQ(form->field("address")->text(), "1 High St Rear");
    EXPECT_EQ(form->field("addressLineTwo")->text(), "Mid");
    EXPECT_EQ(form->field("townOrCity")->text(), "Leeds");
    EXPECT_EQ(form->field("postalCode")->text(), "LS1 1AA");

    BankDetailsCard *bank = form->bankCard();
    QTest::keyClicks(bank->sortCode()->edit(), "12345");
    EXPECT_TRUE(bank->isOn());
    // Dashes are put in while typing, after every second digit, so five digits show as "12-34-5".
    EXPECT_EQ(bank->sortCode()->text(), "12-34-5");
    // Bank details are optional, but a sort code that has been started must be complete: five
    // digits of six stop the save before anything is posted.
    runTask(form->_validateUserAndCreate());
    EXPECT_EQ(bank->sortCode()->message()->text(), "Please enter the full sort code (eg:12-34-56)");
    EXPECT_TRUE(requestsTo("POST", "/suppliers").isEmpty());
    // Five presses are enough for the five digits, although the field shows seven characters; the
    // dashes need none of their own. With the field empty the switch goes off.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(bank->sortCode()->edit(), Qt::Key_Backspace);
    EXPECT_FALSE(bank->isOn());
}

// Turns the switch on by typing, then off, on and off again, and saves in the off state. Off
// empties the fields, on brings back the stored details, and a save while off clears them on the
// backend.
TEST_F(SupplierFormsTest, TheEditBankSwitchRestoresTheStoredDetailsAndOffSendsANullSortCode)
{
    apiServer.on("GET", "/suppliers/detail/sup-1", result(supplierJson()));
    apiServer.on("PUT", "/suppliers/sup-1", result(supplierJson()));
    auto *form = openPage(new EditSupplierScreen(store, SupplierModel::fromJson(supplierJson()), context));
    BankDetailsCard *bank = form->bankCard();
    // Read before anything is typed, since these are the values the switch has to restore later.
    const QString storedName = bank->nameOnCard()->text();
    const QString storedNumber = bank->accountNumber()->text();
    // The keys go into the field without selecting its content first, so the number now differs
    // from the stored one and the switch comes on.
    QTest::keyClicks(bank->accountNumber()->edit(), "99");
    ASSERT_TRUE(bank->isOn());
    bank->bankSwitch()->click();
    EXPECT_FALSE(bank->isOn());
    EXPECT_EQ(bank->accountNumber()->text(), "");
    // On again: the stored details, not what was typed in between.
    bank->bankSwitch()->click();
    EXPECT_TRUE(bank->isOn());
    EXPECT_EQ(bank->accountNumber()->text(), storedNumber);
    EXPECT_EQ(bank->nameOnCard()->text(), storedName);
    EXPECT_EQ(bank->sortCode()->text(), "12-34-56");
    bank->bankSwitch()->click();
    type(form, "company", QStringLiteral("Parts"));
    type(form, "vat", QStringLiteral("GB1"));
    type(form, "townOrCity", QStringLiteral("Leeds"));
    runTask(form->_validateUserAndCreate());
    ASSERT_EQ(requestsTo("PUT", "/suppliers/sup-1").size(), 1);
    const Json body = bodyOf(requestsTo("PUT", "/suppliers/sup-1").first());
    EXPECT_EQ(body["bankAccount"]["accountNumber"], "");
    EXPECT_EQ(body["bankAccount"]["nameOnCard"], "");
    // Off sends the name and number as empty strings but the sort code as null, the same form a
    // new supplier without a sort code has.
    EXPECT_TRUE(body["bankAccount"]["sortCode"].is_null());
}

// The form is opened with the plain fixture while the reread gives other values for wallet, birth
// date and block state. The body sent must hold the reread ones together with what was typed.
TEST_F(SupplierFormsTest, EditingKeepsTheFreshRecordsKeysAndTheEmailAsTyped)
{
    acceptUploads();
    // These three keys are not typed by the test, so finding 55 in the body shows that the wallet
    // came from this reply.
    apiServer.on("GET", "/suppliers/detail/sup-1",
                 result(supplierJson({{"wallet", 55}, {"dateOfBirth", 631152000000}, {"blacklisted", false}})));
    apiServer.on("PUT", "/suppliers/sup-1", result(supplierJson()));
    auto *form = openPage(new EditSupplierScreen(store, SupplierModel::fromJson(supplierJson()), context));
    EXPECT_EQ(form->field("name")->text(), "PARTS WHOLESALE");
    // Stored bank details fill the fields, but the switch stays off.
    EXPECT_EQ(form->bankCard()->sortCode()->text(), "12-34-56");
    EXPECT_FALSE(form->bankCard()->isOn());
    EXPECT_EQ(form->saveButton()->text(), "Update User");
    // Without its own picture the card shows the store's.
    EXPECT_EQ(form->photoCard()->storedPicture()->address(), "http://127.0.0.1:9/store.png");
    type(form, "company", QStringLiteral("Parts"));
    type(form, "vat", QStringLiteral("GB1"));
    type(form, "townOrCity", QStringLiteral("Leeds"));
    type(form, "email", QStringLiteral("Sales@Parts.example"));
    window->resize(1280, 900);
    QApplication::processEvents();
    ASSERT_NE(form->blockTile(), nullptr);
    // The tile names the action it offers, so "Unblock User" means that the record the form was
    // opened with is blocked. The reread says false, and false is what is sent.
    EXPECT_EQ(form->blockTile()->title()->text(), "Unblock User");
    saveScreenshot(window.get(), QStringLiteral("supplier_edit"));
    runTask(form->_validateUserAndCreate());
    ASSERT_EQ(requestsTo("PUT", "/suppliers/sup-1").size(), 1);
    const Json body = bodyOf(requestsTo("PUT", "/suppliers/sup-1").first());
    EXPECT_EQ(body["_id"], "sup-1");
    // Only the case changes on an edit; dots and provider names are left alone, unlike in a
    // create.
    EXPECT_EQ(body["email"], "sales@parts.example");
    EXPECT_EQ(body["wallet"], 55);
    EXPECT_EQ(body["dateOfBirth"], 631152000000);
    EXPECT_EQ(body["blacklisted"], false);
    // The switch was never touched, so its being off does not clear anything: the stored sort code
    // goes back without its dashes. In the test above, a click to off sent null.
    EXPECT_EQ(body["bankAccount"]["sortCode"], "123456");
    // The store's picture on the card is only a stand-by for display and must not be saved as the
    // supplier's own.
    EXPECT_TRUE(body["image"].is_null());
    EXPECT_TRUE(toasts.messages().contains("Supplier Updated Successfully"));
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_EQ(closedWith(), QVariant(true));
}

} // namespace
} // namespace pos::test

namespace pos::test {
namespace {

// Opens the form through the route, with the text handed to go() as its second argument, and
// expects that text in the name field.
TEST_F(SupplierFormsTest, TheCreateRouteTakesTheCarriedTextAsTheName)
{
    startTerminal();
    addSupplierRoutes(*router, context);
    router->go(paths::supplierCreate, QStringLiteral("Parts"));
    CreateSupplierScreen *form = nullptr;
    // The view may have no current page yet, and the form may be that page itself or lie inside
    // it, so all three cases are handled until the form turns up.
    ASSERT_TRUE(waitUntil([&] {
        QWidget *page = router->view()->currentWidget();
        form = page ? (qobject_cast<CreateSupplierScreen *>(page) ? qobject_cast<CreateSupplierScreen *>(page)
                                                                  : page->findChild<CreateSupplierScreen *>())
                    : nullptr;
        return form != nullptr;
    }));
    EXPECT_EQ(form->field("name")->text(), "Parts");
}

} // namespace
} // namespace pos::test
