// The customer forms against the loopback backend and storage: the checks a press runs, the account type's
// toggle, the address lookup, the documents, what create and edit send, what a created customer changes on a
// terminal, and the block switch with its dialog.

#include "screen/admin_home/party_form_fixture.h"

#include "screen/customer/customer_form_screens.h"
#include "screen/customer/customer_routes.h"

#include "model/json.h"
#include "provider/authentication.h"
#include "route/route_paths.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/black_list_user_switchtile/black_list_user_switchtile.h"
#include "widget/controls/suggestion_field.h"
#include "widget/party_form/party_form.h"
#include "widget/pickers/job_search_alert_dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos::test {
namespace {

// Drives the customer screens end to end: a test scripts replies on the loopback servers, opens a
// screen, enters text, then presses Save or awaits `_validateUserAndCreate()`. What came out is
// read back from the recorded requests, the toasts, the session, the carts and the router. Replies
// have to be scripted before the step that asks for them, and Full Access switched on before its
// fields are typed into. Tests that look at the session or the route first start a terminal or the
// administration home. `EditCustomerTest` adds the record an edit screen opens with, which can
// differ from the one the backend returns on the read before saving.
class CustomerFormsTest : public PartyFormTest
{
protected:
    // Returns the text under a field, or an empty string when the label was hidden. The label's
    // own hidden flag decides, so a message still counts while the window around it is not shown.
    static QString message(CustomerFormScreen *form, const char *name)
    {
        QLabel *label = form->field(QString::fromLatin1(name))->message();
        return label->isVisible() || !label->isHidden() ? label->text() : QString();
    }
    // Enters text as key events, so the field's own handling of typing runs, which a plain
    // `setText` would partly bypass. Selecting the old content first makes the keystrokes replace
    // it. Qt drops key events for a disabled widget, so the field has to be enabled.
    static void type(CustomerFormScreen *form, const char *name, const QString &text)
    {
        QLineEdit *edit = form->field(QString::fromLatin1(name))->edit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static void fillBasic(CustomerFormScreen *form)
    {
        type(form, "firstName", QStringLiteral("Alice"));
        type(form, "lastName", QStringLiteral("Smith"));
        type(form, "phone", QStringLiteral("07700900456"));
        type(form, "email", QStringLiteral("Alice@Example.com"));
    }
    // Needs Full Access switched on beforehand, because the date field and the bank switch are
    // disabled under Limited Access. The second address line and the post code are left out, and
    // the photo has to be picked separately.
    static void fillFullAccess(CustomerFormScreen *form)
    {
        // Digits alone, day first: "05111990" is read as 5 November 1990, as the date in the
        // posted body confirms.
        type(form, "dateOfBirth", QStringLiteral("05111990"));
        type(form, "address", QStringLiteral("1 High Street"));
        type(form, "townOrCity", QStringLiteral("Leeds"));
        type(form, "company", QStringLiteral("Acme"));
        type(form, "vat", QStringLiteral("GB1"));
        // The bank fields belong to the card and not to `field()`, so `type()` can't reach them.
        // Nothing is selected first, so these keystrokes assume empty fields.
        QLineEdit *sort = form->bankCard()->sortCode()->edit();
        sort->setFocus();
        QTest::keyClicks(sort, "123456");
        QTest::keyClicks(form->bankCard()->accountNumber()->edit(), "12345678");
        QTest::keyClicks(form->bankCard()->nameOnCard()->edit(), "A Smith");
    }
    // A full address of the post-code service, `changes` replacing fields.
    static Json lookedUp(const Json &changes)
    {
        // Starts from the fixture's complete address so that a test names just the keys it cares
        // about. `update` overwrites those at the top level and leaves the others as they were.
        Json address = customerJson()["addressLookupData"];
        address.update(changes);
        return address;
    }
    // The name and the bytes are the same for each picture, so two picks differ by path alone.
    // That lets a test tell whether the form recognises a file by its path.
    ImageFile picture(const char *path) const
    {
        return ImageFile{QString::fromLatin1(path), QStringLiteral("p.png"), pictureBytes()};
    }
};

TEST_F(CustomerFormsTest, AnEmptyFormShowsFourMessagesAndSendsNothing)
{
    // The empty second argument is the text the first name starts from; nothing is passed here, so
    // the four basic fields begin blank.
    auto *form = openPage(new CreateCustomerScreen(store, QString(), context));
    EXPECT_EQ(form->accountType(), CustomerAccountType::BASIC);
    EXPECT_TRUE(form->limitedAccessButton()->isChecked());
    // These three checks show that Limited Access disables the other fields and does not merely
    // skip them. The post code stands for the address part and the switch for the bank part.
    EXPECT_FALSE(form->field("dateOfBirth")->edit()->isEnabled());
    EXPECT_FALSE(form->bankCard()->bankSwitch()->isEnabled());
    EXPECT_FALSE(form->field("postalCode")->edit()->isEnabled());
    form->saveButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(message(form, "firstName"), "Please enter first name");
    EXPECT_EQ(message(form, "lastName"), "Please enter last name");
    EXPECT_EQ(message(form, "phone"), "Please enter mobile number");
    EXPECT_EQ(message(form, "email"), "Empty email");
    // Limited Access checks none of the Full Access fields.
    for (const char *name : {"dateOfBirth", "address", "townOrCity", "company"})
        EXPECT_EQ(message(form, name), "") << name;
    // The messages alone would not show that the press stopped there; the recorded requests do.
    EXPECT_TRUE(requestsTo("POST", "/customers").isEmpty());
    // Editing checks at once; the first name starts from the caller's text.
    type(form, "firstName", QStringLiteral("A"));
    // No press happens between the typing and this check. One letter is below the minimum of two,
    // so the message changes from the empty-field text to the length text at once.
    EXPECT_EQ(message(form, "firstName"), "Minimum characters should be 2");
    // This second form is not handed to `openPage`, so the test deletes it itself.
    auto *named = new CreateCustomerScreen(store, QStringLiteral("Bob"), context);
    EXPECT_EQ(named->field("firstName")->text(), "Bob");
    delete named;
}

TEST_F(CustomerFormsTest, FullAccessWantsAPhotoAndLimitedAccessClearsTheMarks)
{
    auto *form = openPage(new CreateCustomerScreen(store, QString(), context));
    form->fullAccessButton()->click();
    EXPECT_EQ(form->accountType(), CustomerAccountType::PREMIUM);
    EXPECT_TRUE(form->field("dateOfBirth")->edit()->isEnabled());
    // With the basic fields valid, whatever still stops the save comes from the Full Access
    // checks.
    fillBasic(form);
    form->saveButton()->click();
    QApplication::processEvents();
    EXPECT_TRUE(form->isPhotoMissing());
    EXPECT_EQ(message(form, "dateOfBirth"), "Date of birth can't be empty");
    EXPECT_EQ(message(form, "address"), "Empty address line 1");
    EXPECT_TRUE(requestsTo("POST", "/customers").isEmpty());
    window->resize(1280, 900);
    saveScreenshot(window.get(), QStringLiteral("customer_create_full_access"));

    // A day off the calendar is refused.
    form->field("dateOfBirth")->setText(QStringLiteral("31/02/1990"));
    EXPECT_FALSE(form->field("dateOfBirth")->validate());
    EXPECT_EQ(message(form, "dateOfBirth"), "Please enter a valid date of birth");

    form->limitedAccessButton()->click();
    // The marks go 30 ms later, not at once: on a timer, which a slow turn of the event loop may fire later still.
    EXPECT_TRUE(form->isPhotoMissing());
    EXPECT_TRUE(waitUntil([&] { return !form->isPhotoMissing(); }));
    EXPECT_EQ(message(form, "dateOfBirth"), "");
    EXPECT_EQ(message(form, "address"), "");
}

TEST_F(CustomerFormsTest, LimitedAccessAfterFullAccessPostsOnlyItsFieldsAndHandsTheCustomerToTheTill)
{
    startTerminal();
    acceptUploads();
    // The reply carries an id of its own, "new-1", so the checks on the session and the carts can
    // tell that the customer came from the backend's answer and not from the form.
    apiServer.on("POST", "/customers", result(customerJson({{"_id", "new-1"}})));
    // The third pick repeats the first path. The list goes [a], [a, b], then [b, a]: the repeated
    // file moves to the end and is not added a second time.
    picks = {picture("/tmp/doc-a.png"), picture("/tmp/doc-b.png"), picture("/tmp/doc-a.png")};
    auto *form = openPage(new CreateCustomerScreen(store, QString(), context));
    form->fullAccessButton()->click();
    fillBasic(form);
    fillFullAccess(form);
    EXPECT_EQ(form->bankCard()->sortCode()->text(), "12-34-56");
    EXPECT_TRUE(form->bankCard()->isOn());
    // One file is listed once, at the end.
    for (int i = 0; i < 3; ++i) {
        form->addDocumentButton()->click();
        // The counter shows that this round's picker has opened, not an earlier one. The events
        // processed afterwards let the form take in the picked file before the next press.
        ASSERT_TRUE(waitUntil([&] { return pickerOpened == i + 1; }));
        QApplication::processEvents();
    }
    ASSERT_EQ(form->newDocuments().size(), 2);
    EXPECT_EQ(form->newDocuments().at(0).path, "/tmp/doc-b.png");
    EXPECT_EQ(form->newDocuments().at(1).path, "/tmp/doc-a.png");

    // The Full Access values are still in the form at this point. Switching back now tests that
    // they are dropped from what is sent, not that they were never entered.
    form->limitedAccessButton()->click();
    // Awaiting the task directly means the save has run to its end when the next line reads the
    // requests, so no polling is needed as it is after a click.
    runTask(form->_validateUserAndCreate());
    const QList<RecordedRequest> posts = requestsTo("POST", "/customers");
    ASSERT_EQ(posts.size(), 1);
    const Json body = bodyOf(posts.first());
    // A new customer goes out without an id; the backend assigns it.
    EXPECT_FALSE(body.contains("_id"));
    EXPECT_EQ(body["firstName"], "alice");
    EXPECT_EQ(body["email"], "alice@example.com");
    // The date goes out as null, while the address and bank texts go out as empty strings. Both
    // kinds of key stay in the body, so a change to how blanks are sent would show here.
    EXPECT_TRUE(body["dateOfBirth"].is_null());
    EXPECT_EQ(body["address"], "");
    EXPECT_EQ(body["townOrCity"], "");
    EXPECT_EQ(body["bankAccount"]["accountNumber"], "");
    EXPECT_EQ(body["bankAccount"]["sortCode"], "");
    // Company and tax number survive the switch to Limited Access, unlike the address and bank
    // values. The company is lower-cased from "Acme", while the tax number keeps its capitals.
    EXPECT_EQ(body["company"], "acme");
    EXPECT_EQ(body["taxRegistrationNumber"], "GB1");
    EXPECT_TRUE(body["image"].is_null());
    EXPECT_EQ(body["accountType"], "BASIC");
    EXPECT_EQ(body["createdOn"], kNow);
    ASSERT_EQ(body["supportingDocuments"].size(), 2u);
    // Two documents make two storage requests. No photo was picked, so nothing else is uploaded,
    // and the file picked twice costs one upload.
    EXPECT_EQ(storageServer.requests().size(), 2);

    EXPECT_TRUE(toasts.messages().contains("Customer Created Successfully"));
    ASSERT_TRUE(context.session->customer().has_value());
    EXPECT_EQ(context.session->customer()->id, "new-1");
    // These seven carts take over the new customer, as the session does. The guest sale and the
    // purchase below have to stay without it, so a new cart type needs a deliberate place in one
    // of the two lists.
    for (CartType type : {CartType::customer_purchase, CartType::customer_purchase_return, CartType::buyback,
                          CartType::saleback, CartType::sales, CartType::sales_return, CartType::job})
        EXPECT_EQ(cartBloc->currentCart(type).customer.value_or(QString()), "new-1") << enumName(type).toStdString();
    for (CartType type : {CartType::guest_sales, CartType::purchase})
        EXPECT_NE(cartBloc->currentCart(type).customer.value_or(QString()), "new-1") << enumName(type).toStdString();
    EXPECT_EQ(router->location(), paths::terminalCustomer);
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_EQ(closedWith(), QVariant(true));
}

TEST_F(CustomerFormsTest, AFailureKeepsTheFormAndABusyFormIgnoresPresses)
{
    acceptUploads();
    ScriptedReply refused = result("Phone already registered", 422);
    // The delay keeps the form busy long enough for the test to see "Creating..." and press again.
    // With an immediate answer the repeated presses could fall after the save had ended.
    refused.delay = std::chrono::milliseconds(300);
    apiServer.on("POST", "/customers", refused);
    // The photo is what Full Access demands beyond the typed fields, so without this pick the
    // press would stop before any request.
    picks = {picture("/tmp/id.png")};
    auto *form = openPage(new CreateCustomerScreen(store, QString(), context));
    form->fullAccessButton()->click();
    fillBasic(form);
    fillFullAccess(form);
    form->photoCard()->pickButton()->click();
    ASSERT_TRUE(waitUntil([&] { return pickerOpened == 1; }));
    QApplication::processEvents();
    // The button's new caption is the sign that the picked photo was taken in.
    EXPECT_EQ(form->photoCard()->pickButton()->text(), "Change");
    form->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return form->isBusy(); }));
    EXPECT_EQ(form->saveButton()->text(), "Creating...");
    // Two more presses while the first request is still waiting. The count of one POST below holds
    // because a busy form ignores them.
    form->saveButton()->click();
    form->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !form->isBusy(); }));
    EXPECT_EQ(requestsTo("POST", "/customers").size(), 1);
    const Json body = bodyOf(requestsTo("POST", "/customers").first());
    // The typed data and the picked path contain no such token, so finding it shows that the image
    // address comes from the upload and not from the local file.
    EXPECT_NE(body["image"].get<std::string>().find("dl-token"), std::string::npos);
    // The date travels as milliseconds since the epoch, taken at local midnight. Computing the
    // expected value with `startOfDay()` keeps the check independent of the machine's time zone.
    EXPECT_EQ(body["dateOfBirth"], QDate(1990, 11, 5).startOfDay().toMSecsSinceEpoch());
    // The field shows "12-34-56", but the digits are sent without the dashes.
    EXPECT_EQ(body["bankAccount"]["sortCode"], "123456");
    EXPECT_EQ(toasts.messages().last(), "Phone already registered");
    // After a refusal the button has its idle caption again and the typed address is still there,
    // so the user can correct the phone and press once more.
    EXPECT_EQ(form->saveButton()->text(), "Create User");
    EXPECT_EQ(form->field("address")->text(), "1 High Street");
    EXPECT_FALSE(closed());
}

TEST_F(CustomerFormsTest, ACreateTheBackendTookAfterTheScreenClosedStillReachesTheTill)
{
    startTerminal();
    ScriptedReply slow = result(customerJson({{"_id", "new-3"}}));
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on("POST", "/customers", slow);
    auto *form = openPage(new CreateCustomerScreen(store, QString(), context));
    fillBasic(form);
    form->saveButton()->click();
    // Waiting until the backend has recorded the POST fixes the order: the request is out, its
    // reply is 300 ms away, and the screen is closed in between.
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("POST", "/customers").isEmpty(); }));
    ASSERT_TRUE(form->isBusy());
    // Closed while "Creating..." shows.
    form->findChild<QToolButton *>(QStringLiteral("closeButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    // The close button ends the screen without a result, unlike a finished create, which closes
    // with true. From here on the test leaves `form` alone, as the closed screen may be gone.
    EXPECT_FALSE(closedWith().isValid());
    // The toast arrives after the screen has closed, so the work that follows a create cannot
    // depend on the form still being there.
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains("Customer Created Successfully"); }));
    ASSERT_TRUE(context.session->customer().has_value());
    EXPECT_EQ(context.session->customer()->id, "new-3");
    for (CartType type : {CartType::customer_purchase, CartType::customer_purchase_return, CartType::buyback,
                          CartType::saleback, CartType::sales, CartType::sales_return, CartType::job})
        EXPECT_EQ(cartBloc->currentCart(type).customer.value_or(QString()), "new-3") << enumName(type).toStdString();
    EXPECT_EQ(router->location(), paths::terminalCustomer);
}

TEST_F(CustomerFormsTest, FromTheAdministrationHomeACreatedCustomerTouchesNoSessionCartOrRoute)
{
    startAdministration();
    apiServer.on("POST", "/customers", result(customerJson({{"_id", "new-2"}})));
    // The route is noted before the form opens, so the final comparison covers the whole create.
    const QString before = router->location();
    auto *form = openPage(new CreateCustomerScreen(store, QString(), context));
    fillBasic(form);
    // The screen still reports success by closing with true and showing the toast; what is left
    // out here is the hand-over to the session, the carts and the route.
    runTask(form->_validateUserAndCreate());
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_EQ(closedWith(), QVariant(true));
    EXPECT_TRUE(toasts.messages().contains("Customer Created Successfully"));
    EXPECT_FALSE(context.session->customer().has_value());
    for (CartType type : {CartType::sales, CartType::job, CartType::buyback})
        EXPECT_FALSE(cartBloc->currentCart(type).customer.has_value()) << enumName(type).toStdString();
    EXPECT_EQ(router->location(), before);
}

TEST_F(CustomerFormsTest, TheCustomerPickerOpensTheCreateFormOverItself)
{
    // An empty result list makes the picker show its "nothing found" row, the first of the two
    // ways to the create form tested here.
    apiServer.on("GET", "/customers", result(Json{{"customers", Json::array()}, {"page", 0}, {"itemsPerPage", 20}}));
    // The picker receives the factory by address, so it is held in a local that outlives the
    // dialog and not in a temporary.
    const NamedStorePageFactory create = createCustomerScreenFactory(context);
    window->show();
    // The dialog deletes itself on closing. The guarded pointer turns null then, so the waits
    // below can ask whether it still exists before they call it.
    QPointer<job::CustomerSearchAlertDialog> dialog = new job::CustomerSearchAlertDialog(store, &create, home);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("pickerSearchField")), "zzz");
    ASSERT_TRUE(waitUntil([&] { return dialog->showsEmptyText(); }));
    auto *empty = dialog->findChild<PickerRow *>(QStringLiteral("pickerEmptyRow"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->findChild<QLabel *>(QStringLiteral("pickerEmptyText"))->text(), "No customer found");
    EXPECT_EQ(empty->findChild<QLabel *>(QStringLiteral("rowLine"))->text(), "Tap to add customer");

    // Looks the form up afresh at each call, because one form is closed and another opened during
    // the test. The top screen may be the form itself or a page that contains it, so both are
    // tried.
    const auto openedForm = [&]() -> CreateCustomerScreen * {
        QWidget *top = topScreen();
        if (!top)
            return nullptr;
        auto *form = qobject_cast<CreateCustomerScreen *>(top);
        return form ? form : top->findChild<CreateCustomerScreen *>();
    };
    QTest::mouseClick(empty, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return openedForm() != nullptr; }));
    // The search text "zzz" is not carried over as a first name.
    EXPECT_EQ(openedForm()->field("firstName")->text(), "");
    // The picker hides while the form is open; it is not closed, since closing would delete it and
    // lose the search.
    EXPECT_FALSE(dialog->isVisible());
    // Closed without creating: the picker is back as it was, still open.
    openedForm()->findChild<QToolButton *>(QStringLiteral("closeButton"))->click();
    // Both conditions matter: the picker has to exist and be shown again, and the form has to be
    // gone. Otherwise the next step might find the old form.
    ASSERT_TRUE(waitUntil([&] { return dialog && dialog->isVisible() && !openedForm(); }));
    EXPECT_TRUE(dialog->showsEmptyText());

    auto *add = dialog->findChild<QPushButton *>(QStringLiteral("pickerAddButton"));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->text().endsWith("Add Customer"));
    add->click();
    ASSERT_TRUE(waitUntil([&] { return openedForm() != nullptr; }));
    saveScreenshot(window.get(), QStringLiteral("customer_picker_create_form"));
    openedForm()->findChild<QToolButton *>(QStringLiteral("closeButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return dialog && dialog->isVisible(); }));
    dialog->reject();

    // Without the create page the picker offers nothing to add.
    job::CustomerSearchAlertDialog plain(store, nullptr, home);
    EXPECT_EQ(plain.findChild<QPushButton *>(QStringLiteral("pickerAddButton")), nullptr);
}

TEST_F(CustomerFormsTest, TheAddressLookupShowsItsSuggestionsAndFillsTheFourFields)
{
    apiServer.on(
        "GET", "/customers/address_lookup/autocomplete/LS1",
        result(Json{{"suggestions",
                     Json::array({Json{{"address", "1 High Street, Leeds"}, {"url", "/u/1"}, {"id", "id-1"}},
                                  Json{{"address", "2 High Street, Leeds"}, {"url", "/u/2"}, {"id", "id-2"}}})}}));
    apiServer.on("GET", "/customers/address_lookup/by_id/id-1",
                 result(Json{{"_id", "look-1"},
                             {"deleted", false},
                             {"blocked", false},
                             {"data", lookedUp({{"postcode", "LS1 1AA"},
                                                {"line_1", "1 High Street"},
                                                {"line_2", ""},
                                                {"line_3", "Central"},
                                                {"town_or_city", "Leeds"}})}}));
    // Here the data is a string where an address object belongs, which gives the second suggestion
    // a reply that cannot be read.
    apiServer.on("GET", "/customers/address_lookup/by_id/id-2", result(Json{{"data", "unreadable"}}));
    auto *form = openPage(new CreateCustomerScreen(store, QString(), context));
    form->fullAccessButton()->click();
    AddressLookupField *lookup = form->addressLookup();
    // Empty text is answered with an empty list inside the field, so clearing the search box costs
    // no request.
    EXPECT_EQ(runTask(lookup->_getAutocompleteProduct(QString())), QStringList());
    EXPECT_TRUE(requestsTo("GET", "/customers/address_lookup/autocomplete/").isEmpty());
    EXPECT_EQ(runTask(lookup->_getAutocompleteProduct(QStringLiteral("LS1"))),
              QStringList({"1 High Street, Leeds", "2 High Street, Leeds"}));
    EXPECT_EQ(queryValue(requestsTo("GET", "/customers/address_lookup/autocomplete/LS1").last(), "store"), "s1");
    // Text already in the address field has to give way to the looked-up address; without it the
    // check would cover just the empty field.
    type(form, "address", QStringLiteral("typed"));
    // The argument is a row in the latest suggestions, so the request for "LS1" above has to come
    // first. Row 0 leads to "id-1".
    runTask(lookup->choose(0));
    EXPECT_EQ(form->field("address")->text(), "1 High Street");
    // The looked-up second line is empty, so the third line, "Central", moves up into the form's
    // second address line.
    EXPECT_EQ(form->field("addressLineTwo")->text(), "Central");
    EXPECT_EQ(form->field("townOrCity")->text(), "Leeds");
    EXPECT_EQ(form->field("postalCode")->text(), "LS1 1AA");
    // An unreadable address toasts and changes nothing.
    toasts.clear();
    runTask(lookup->choose(1));
    // One toast tells the user that the choice failed, while the address from the first choice
    // stays in place.
    EXPECT_EQ(toasts.messages().size(), 1);
    EXPECT_EQ(form->field("address")->text(), "1 High Street");
    // A failed suggestion request offers nothing and says nothing.
    apiServer.on("GET", "/customers/address_lookup/autocomplete/LS1", result("Lookup down", 500));
    toasts.clear();
    EXPECT_EQ(runTask(lookup->_getAutocompleteProduct(QStringLiteral("LS1"))), QStringList());
    EXPECT_TRUE(toasts.messages().isEmpty());
}

TEST_F(CustomerFormsTest, AChosenSuggestionIsFetchedByItsOwnIdAndOnlyTheNewestChoiceFills)
{
    // Two flats of one building come back with the same text.
    apiServer.on("GET", "/customers/address_lookup/autocomplete/LS2",
                 result(Json{{"suggestions",
                              Json::array({Json{{"address", "Flat, 3 Mill Road"}, {"url", "/u/1"}, {"id", "a1"}},
                                           Json{{"address", "Flat, 3 Mill Road"}, {"url", "/u/2"}, {"id", "a2"}}})}}));
    // Builds a reply whose first line names the flat, so the filled field tells which of the two
    // identical suggestions was fetched. The second line is blanked to keep the fixture's own
    // value out.
    const auto address = [&](const char *line1) {
        return result(Json{{"_id", "look"},
                           {"deleted", false},
                           {"blocked", false},
                           {"data", lookedUp({{"line_1", line1}, {"line_2", ""}})}});
    };
    ScriptedReply slow = address("Flat 1");
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on("GET", "/customers/address_lookup/by_id/a1", slow);
    apiServer.on("GET", "/customers/address_lookup/by_id/a2", address("Flat 2"));
    auto *form = openPage(new CreateCustomerScreen(store, QString(), context));
    form->fullAccessButton()->click();
    SuggestionField *search = form->addressLookup()->field();
    search->setFocus();
    QTest::keyClicks(search, "LS2");
    // The popup has to be open with both rows before a row can be chosen, since the suggestions
    // arrive by request.
    ASSERT_TRUE(waitUntil([&] { return search->isPopupVisible() && search->suggestions().size() == 2; }));
    // The second row, chosen as a user does.
    QAbstractItemView *popup = search->completer()->popup();
    // Row 1 is the second flat. Both rows show the same text, so a lookup by text would find the
    // first one and fetch "a1"; the recorded requests below show that "a2" was asked for.
    popup->setCurrentIndex(popup->model()->index(1, 0));
    QTest::keyClick(popup, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return form->field("address")->text() == "Flat 2"; }));
    EXPECT_EQ(requestsTo("GET", "/customers/address_lookup/by_id/a2").size(), 1);
    EXPECT_TRUE(requestsTo("GET", "/customers/address_lookup/by_id/a1").isEmpty());

    // A slow reply to an earlier choice never overwrites a later one.
    AddressLookupField *lookup = form->addressLookup();
    // The first choice is started and held, its reply 300 ms away, while the second runs to its
    // end. Awaiting the first afterwards makes sure its late answer was dealt with before the
    // field is read.
    auto first = lookup->choose(0);
    runTask(lookup->choose(1));
    runTask(std::move(first));
    // Without this the test could pass for the wrong reason, namely that the earlier choice was
    // never sent.
    EXPECT_EQ(requestsTo("GET", "/customers/address_lookup/by_id/a1").size(), 1);
    EXPECT_EQ(form->field("address")->text(), "Flat 2");
}

TEST_F(CustomerFormsTest, TheBankSwitchFollowsTyping)
{
    auto *form = openPage(new CreateCustomerScreen(store, QString(), context));
    form->fullAccessButton()->click();
    BankDetailsCard *bank = form->bankCard();
    EXPECT_FALSE(bank->isOn());
    // One digit is enough to turn the switch on, and with it the bank fields become required. A
    // lone "1" is then an incomplete sort code.
    QTest::keyClicks(bank->sortCode()->edit(), "1");
    EXPECT_TRUE(bank->isOn());
    EXPECT_TRUE(bank->bankSwitch()->isChecked());
    // The first keystroke is checked under the rule it switched on.
    EXPECT_FALSE(bank->sortCode()->message()->isHidden());
    EXPECT_EQ(bank->sortCode()->message()->text(), "Please enter the full sort code (eg:12-34-56)");
    EXPECT_FALSE(bank->validate());
    EXPECT_EQ(bank->nameOnCard()->message()->text(), "Fill name on card");
    // Emptying the last filled bank field turns the switch off again, and an empty card with its
    // switch off counts as valid.
    QTest::keyClick(bank->sortCode()->edit(), Qt::Key_Backspace);
    EXPECT_FALSE(bank->isOn());
    EXPECT_TRUE(bank->validate());
    QTest::keyClicks(bank->nameOnCard()->edit(), "Al");
    // Typing the name had turned the switch on, so this click turns it off, which also empties the
    // field. A new customer has no stored details to fall back on.
    bank->bankSwitch()->click();
    EXPECT_FALSE(bank->isOn());
    EXPECT_EQ(bank->nameOnCard()->text(), "");
}

// Adds the customer an edit screen is opened with. Tests script a different record for the detail
// request when they need the opened copy and the backend's copy to disagree.
class EditCustomerTest : public CustomerFormsTest
{
protected:
    // With no changes given this is the fixture's customer, "cust-1", the id the scripted paths
    // use.
    CustomerModel stored(const Json &changes = Json()) const { return CustomerModel::fromJson(customerJson(changes)); }
};

TEST_F(EditCustomerTest, TheFormFillsFromTheRecordAndThePutCarriesTheFreshWalletAndPoints)
{
    acceptUploads();
    const qint64 born = QDate(1990, 6, 10).startOfDay().toMSecsSinceEpoch();
    const CustomerModel customer = stored({{"dateOfBirth", born}});
    // The values given here are not given to the opened record, so finding them in the PUT shows
    // that they were read just before saving and not copied from what the screen was opened with.
    apiServer.on("GET", "/customers/detail/cust-1",
                 result(customerJson({{"name", "ALICE SMITH"},
                                      {"wallet", 99.5},
                                      {"rewardPoints", 250},
                                      {"blacklisted", true},
                                      {"storeWallet", {{"s1", 4}}}})));
    apiServer.on("PUT", "/customers/cust-1", result(customerJson()));
    auto *form = openPage(new EditCustomerScreen(store, customer, context));
    EXPECT_EQ(form->accountType(), CustomerAccountType::PREMIUM);
    EXPECT_EQ(form->field("firstName")->text(), "ALICE");
    EXPECT_EQ(form->field("dateOfBirth")->text(), "10/06/1990");
    EXPECT_EQ(form->field("postalCode")->text(), "AB1 2CD");
    EXPECT_EQ(form->field("vat")->text(), "GB123456789");
    // The stored name on card is empty: the switch is off, the other two fields filled.
    EXPECT_FALSE(form->bankCard()->isOn());
    EXPECT_EQ(form->bankCard()->accountNumber()->text(), "12345678");
    EXPECT_EQ(form->bankCard()->sortCode()->text(), "12-34-56");
    EXPECT_EQ(form->saveButton()->text(), "Update User");
    EXPECT_EQ(form->photoCard()->pickButton()->text(), "Change");
    ASSERT_EQ(form->storedDocuments().size(), 1);

    // A stored document removed goes only from the screen's copy.
    form->removeStoredDocument(0);
    EXPECT_TRUE(form->storedDocuments().isEmpty());
    EXPECT_EQ(customer.supportingDocuments.size(), 1);

    runTask(form->_validateUserAndCreate());
    ASSERT_EQ(requestsTo("PUT", "/customers/cust-1").size(), 1);
    const Json body = bodyOf(requestsTo("PUT", "/customers/cust-1").first());
    EXPECT_EQ(body["_id"], "cust-1");
    // The full name goes out empty although the fresh record has "ALICE SMITH"; it is not one of
    // the values carried over.
    EXPECT_EQ(body["name"], "");
    // From here to the store wallet the values match the fresh record. Sending the opened copy's
    // values instead would undo changes made to the balance, the points or the block while the
    // form was open.
    EXPECT_EQ(body["wallet"], 99.5);
    EXPECT_EQ(body["rewardPoints"], 250);
    EXPECT_EQ(body["blacklisted"], true);
    EXPECT_EQ(body["storeWallet"], Json({{"s1", 4}}));
    // The creation time stays that of the stored record, while `updatedOn` below takes the current
    // time of the test clock.
    EXPECT_EQ(body["createdOn"], 1690000000000);
    EXPECT_EQ(body["serverId"], "srv-cust-1");
    EXPECT_EQ(body["image"], "https://127.0.0.1/img/id-1.png");
    EXPECT_EQ(body["supportingDocuments"], Json::array());
    EXPECT_EQ(body["store"], "s1");
    EXPECT_EQ(body["updatedOn"], kNow);
    // The date went from milliseconds to "10/06/1990" and back without shifting, which holds as
    // long as both directions use local midnight.
    EXPECT_EQ(body["dateOfBirth"], born);
    EXPECT_TRUE(toasts.messages().contains("Customer Updated Successfully"));
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_EQ(closedWith(), QVariant(true));
}

TEST_F(EditCustomerTest, TurningTheBankSwitchOnAgainRestoresTheStoredDetails)
{
    auto *form = openPage(new EditCustomerScreen(store, stored(), context));
    BankDetailsCard *bank = form->bankCard();
    // The stored name on card is empty, so the switch starts off even though the account number
    // and the sort code are filled.
    ASSERT_FALSE(bank->isOn());
    QTest::keyClicks(bank->nameOnCard()->edit(), "Typed Name");
    ASSERT_TRUE(bank->isOn());
    // Changes the stored account number, so that the restore below has something to undo.
    QTest::keyClicks(bank->accountNumber()->edit(), "0");
    // Turning the switch off empties the fields on screen; the stored details are kept aside for
    // turning it on again.
    bank->bankSwitch()->click();
    EXPECT_FALSE(bank->isOn());
    EXPECT_EQ(bank->nameOnCard()->text(), "");
    EXPECT_EQ(bank->accountNumber()->text(), "");
    bank->bankSwitch()->click();
    EXPECT_TRUE(bank->isOn());
    // The stored details, not what was typed in between.
    EXPECT_EQ(bank->nameOnCard()->text(), "");
    EXPECT_EQ(bank->accountNumber()->text(), "12345678");
    EXPECT_EQ(bank->sortCode()->text(), "12-34-56");
}

TEST_F(EditCustomerTest, AFailedReadSendsNothingAndARetryListsEachDocumentOnce)
{
    acceptUploads();
    // The three reads answer 404, then twice with the record, and the two PUTs answer 500, then
    // success. So the first save fails at the read, the second at the PUT, and the third goes
    // through.
    apiServer.onSequence("GET", "/customers/detail/cust-1",
                         {result("Customer not found", 404), result(customerJson()), result(customerJson())});
    apiServer.onSequence("PUT", "/customers/cust-1", {result("Try again", 500), result(customerJson())});
    picks = {picture("/tmp/new-doc.png")};
    auto *form = openPage(new EditCustomerScreen(store, stored(), context));
    form->addDocumentButton()->click();
    ASSERT_TRUE(waitUntil([&] { return form->newDocuments().size() == 1; }));
    runTask(form->_validateUserAndCreate());
    EXPECT_EQ(toasts.messages().last(), "Customer not found");
    EXPECT_TRUE(requestsTo("PUT", "/customers/cust-1").isEmpty());
    // The read comes before the uploads, so a failed read leaves no stray file in storage.
    EXPECT_TRUE(storageServer.requests().isEmpty());
    runTask(form->_validateUserAndCreate());
    runTask(form->_validateUserAndCreate());
    const QList<RecordedRequest> puts = requestsTo("PUT", "/customers/cust-1");
    ASSERT_EQ(puts.size(), 2);
    // One stored document plus one new one makes two, in the failed attempt and in the retry
    // alike. Had the failed save added its upload to the stored list and kept the new file too,
    // the retry would send three.
    EXPECT_EQ(bodyOf(puts.at(0))["supportingDocuments"].size(), 2u);
    EXPECT_EQ(bodyOf(puts.at(1))["supportingDocuments"].size(), 2u);
    EXPECT_EQ(bodyOf(puts.at(1))["supportingDocuments"][0], "https://127.0.0.1/img/doc-1.png");
}

TEST_F(EditCustomerTest, OnlyACustomerWithoutATypeHoldingFullAccessValuesOpensUnderFullAccess)
{
    apiServer.on("GET", "/customers/detail/cust-1", result(customerJson()));
    apiServer.on("PUT", "/customers/cust-1", result(customerJson()));
    struct Case
    {
        const char *what;
        Json type; // null: no key
        CustomerAccountType opens;
        const char *address;
    };
    const Case cases[] = {
        {"no type", nullptr, CustomerAccountType::PREMIUM, "1 high street"},
        // Its own choice: the values it still holds go empty, as a Limited Access save sends them.
        {"stored BASIC", "BASIC", CustomerAccountType::BASIC, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The counts and the first PUT below belong to the current case, so the requests of the
        // one before have to go.
        apiServer.clearRequests();
        Json record = customerJson();
        // The key is removed first and put back only for a case that has a type, so the first case
        // has no key at all and not a key holding null.
        record.erase("accountType");
        if (!c.type.is_null())
            record["accountType"] = c.type;
        auto *form = new EditCustomerScreen(store, CustomerModel::fromJson(record), context);
        EXPECT_EQ(form->accountType(), c.opens);
        EXPECT_EQ(form->fullAccessButton()->isChecked(), c.opens == CustomerAccountType::PREMIUM);
        // Saving without touching the form shows what the opening choice alone does: without a
        // type the address is sent on, with a stored "BASIC" it goes out empty.
        runTask(form->_validateUserAndCreate());
        ASSERT_EQ(requestsTo("PUT", "/customers/cust-1").size(), 1);
        const Json body = bodyOf(requestsTo("PUT", "/customers/cust-1").first());
        EXPECT_EQ(body["address"], c.address);
        EXPECT_EQ(body["accountType"], enumName(c.opens).toStdString());
        // The form was not opened as a page, so it is deleted here before the next case builds its
        // own.
        delete form;
    }
}

TEST_F(EditCustomerTest, TheBlockSwitchShowsOnlyOnAWideWindow)
{
    // A width of 991 gives no tile at all, not a hidden one, so callers have to expect null. At
    // 1280 the same open form has it, so the tile is built in answer to the resize.
    window->resize(991, 720);
    auto *narrow = openPage(new EditCustomerScreen(store, stored(), context));
    QApplication::processEvents();
    EXPECT_EQ(narrow->blockTile(), nullptr);
    window->resize(1280, 900);
    QApplication::processEvents();
    ASSERT_NE(narrow->blockTile(), nullptr);
    EXPECT_TRUE(narrow->blockTile()->isVisible());
    EXPECT_EQ(narrow->blockTile()->title()->text(), "Block User");
    saveScreenshot(window.get(), QStringLiteral("customer_edit_block_switch"));
}

TEST_F(EditCustomerTest, BlockingInAdministrationClosesDialogAndScreenWithTrue)
{
    apiServer.on("GET", "/customers/detail/cust-1", result(customerJson({{"name", "alice smith"}})));
    ScriptedReply refused = result("Not allowed", 403);
    // The first submit is refused and the second accepted, so one dialog goes through both
    // outcomes.
    apiServer.onSequence("PUT", "/customers/blacklist/cust-1", {refused, result(customerJson())});
    auto *form = openPage(new EditCustomerScreen(store, stored({{"name", "alice smith"}}), context));
    QApplication::processEvents();
    BlackListUserSwitchTile *tile = form->blockTile();
    ASSERT_NE(tile, nullptr);
    tile->blockSwitch()->click();
    // The click opens the dialog but leaves the switch where it was, because nothing has been
    // blocked yet. It goes on showing the known state of the customer.
    EXPECT_FALSE(tile->blockSwitch()->isChecked());
    Alert *dialog = tile->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>("title")->text(), "Block User");
    EXPECT_EQ(dialog->submitButton()->text(), "Submit & Block User");
    EXPECT_EQ(dialog->note()->placeholderText(), "Leave a note.");
    dialog->note()->setPlainText(QStringLiteral("Stolen goods"));
    runTask(dialog->submit());
    // Refused: the dialog and the note stay.
    EXPECT_EQ(toasts.messages().last(), "Not allowed");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->note()->toPlainText(), "Stolen goods");
    runTask(dialog->submit());
    const QList<RecordedRequest> puts = requestsTo("PUT", "/customers/blacklist/cust-1");
    ASSERT_EQ(puts.size(), 2);
    const Json body = bodyOf(puts.last());
    EXPECT_EQ(body["comment"], "Stolen goods");
    // Outside a terminal there is no staff member or terminal to name, so both keys are sent as
    // null.
    EXPECT_TRUE(body["staff"].is_null());
    EXPECT_TRUE(body["terminal"].is_null());
    // The toast has the name in capitals although the record holds "alice smith".
    EXPECT_EQ(toasts.messages().last(), "Successfully blocked ALICE SMITH");
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_EQ(closedWith(), QVariant(true));
}

TEST_F(EditCustomerTest, AStaleSwitchSendsNoRequest)
{
    // The backend already has the customer blocked, while the opened record leads the tile to
    // offer blocking. The read on submit finds that out, so the request is skipped and the screen
    // stays open.
    apiServer.on("GET", "/customers/detail/cust-1", result(customerJson({{"blacklisted", true}})));
    auto *form = openPage(new EditCustomerScreen(store, stored(), context));
    QApplication::processEvents();
    form->blockTile()->blockSwitch()->click();
    runTask(form->blockTile()->dialog()->submit());
    EXPECT_TRUE(requestsTo("PUT", "/customers/blacklist/cust-1").isEmpty());
    EXPECT_EQ(toasts.messages().last(), "This user is already blocked");
    EXPECT_FALSE(closed());
}

TEST_F(EditCustomerTest, TheBlockDialogStaysWhileItsRequestRunsAndAPressOutsideItCancels)
{
    startTerminal();
    // The session has to hold the customer beforehand; its disappearance at the end is the sign
    // that the block was carried through.
    runTask(context.session->setupCustomer(stored()));
    apiServer.on("GET", "/customers/detail/cust-1", result(customerJson()));
    ScriptedReply slow = result(customerJson());
    slow.delay = std::chrono::milliseconds(300);
    apiServer.on("PUT", "/customers/blacklist/cust-1", slow);
    auto *form = openPage(new EditCustomerScreen(store, stored(), context));
    QApplication::processEvents();
    BlackListUserSwitchTile *tile = form->blockTile();
    ASSERT_NE(tile, nullptr);

    // A press on the dimmed window outside the panel closes it like "Cancel": nothing is read or sent.
    tile->blockSwitch()->click();
    // The dialog goes away while the test still refers to it, so a guarded pointer is used and the
    // wait below accepts either a deleted or a hidden dialog.
    QPointer<Alert> dialog = tile->dialog();
    ASSERT_TRUE(dialog);
    QApplication::processEvents();
    // Makes sure that (3, 3) really lies outside the panel; otherwise the press would land on the
    // dialog's content and test nothing.
    ASSERT_FALSE(dialog->panel()->geometry().contains(QPoint(3, 3)));
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    // The fresh record is read on submit and not when the dialog opens, so cancelling leaves no
    // request of either kind.
    EXPECT_TRUE(requestsTo("GET", "/customers/detail/cust-1").isEmpty());
    EXPECT_TRUE(requestsTo("PUT", "/customers/blacklist/cust-1").isEmpty());

    // Once the request has gone, neither "Cancel", Escape nor a press outside closes it: its outcome is seen through.
    tile->blockSwitch()->click();
    dialog = tile->dialog();
    ASSERT_TRUE(dialog);
    // A click and not an awaited task, because the test has to act while the request is still
    // running.
    dialog->submitButton()->click();
    // Closing is attempted only after the PUT has arrived, with 300 ms left before its reply.
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("PUT", "/customers/blacklist/cust-1").isEmpty(); }));
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    dialog->cancelButton()->click();
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    dialog->close();
    QApplication::processEvents();
    // The guarded pointer is checked first, because a dialog that had closed might already be
    // deleted.
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    // With the reply in, the outcome runs to its end: the customer leaves the session, the route
    // changes to the users page, and one PUT in total was sent despite the attempts to close.
    ASSERT_TRUE(waitUntil([&] { return !context.session->customer().has_value(); }));
    EXPECT_EQ(router->location(), paths::terminalUsers);
    EXPECT_EQ(toasts.messages().last(), "Successfully blocked ALICE SMITH");
    EXPECT_EQ(requestsTo("PUT", "/customers/blacklist/cust-1").size(), 1);
}

TEST_F(EditCustomerTest, TheBlockTileActsOnItsPartyAndAStaleSwitchFollowsTheFreshRecord)
{
    struct Case
    {
        const char *what;
        bool customer;
        bool supplier;
        bool blocked;
    };
    const Case cases[] = {
        {"customer", true, false, false},          {"customer, blocked", true, false, true},
        {"supplier", false, true, false},          {"supplier, blocked", false, true, true},
        {"both: the customer", true, true, false},
    };
    // A plain page with a layout is enough to carry the tiles, so the tile is tested here without
    // an edit screen around it.
    auto *host = openPage(new QWidget);
    new QVBoxLayout(host);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The customer takes precedence, so in the case with both parties the customer's paths are
        // scripted and expected.
        const char *detail = c.customer ? "/customers/detail/cust-1" : "/suppliers/detail/sup-1";
        const char *blackList = c.customer ? "/customers/blacklist/cust-1" : "/suppliers/blacklist/sup-1";
        const Json record = c.customer ? customerJson({{"name", "ALICE"}, {"blacklisted", c.blocked}})
                                       : supplierJson({{"name", "PARTS"}, {"blacklisted", c.blocked}});
        const QString name = c.customer ? QStringLiteral("ALICE") : QStringLiteral("PARTS");
        std::optional<CustomerModel> customer;
        std::optional<SupplierModel> supplier;
        if (c.customer)
            customer = CustomerModel::fromJson(customerJson({{"name", "ALICE"}, {"blacklisted", c.blocked}}));
        // Beside a customer, the supplier's flag is the opposite, so that acting on it would show.
        if (c.supplier)
            supplier = SupplierModel::fromJson(
                supplierJson({{"name", "PARTS"}, {"blacklisted", c.customer ? !c.blocked : c.blocked}}));

        for (const bool stale : {false, true}) {
            SCOPED_TRACE(stale ? "stale" : "current");
            apiServer.clearRequests();
            Json fresh = record;
            // In a stale round the backend holds the opposite of what the tile was given. For an
            // unblocked customer the fresh flag is true, so the submit sends no PUT, reports
            // "already blocked" and turns the tile to "Unblock User".
            fresh["blacklisted"] = stale ? !c.blocked : c.blocked;
            apiServer.on("GET", QString::fromLatin1(detail), result(fresh));
            apiServer.on("PUT", QString::fromLatin1(blackList), result(record));
            auto *tile =
                new BlackListUserSwitchTile(customer, supplier, std::nullopt, std::nullopt, context, nullptr, host);
            host->layout()->addWidget(tile);
            EXPECT_EQ(tile->title()->text(), c.blocked ? "Unblock User" : "Block User");
            tile->blockSwitch()->click();
            // Here too the click moves nothing by itself: the switch still shows the state the
            // tile was built with until the submit has run.
            EXPECT_EQ(tile->blockSwitch()->isChecked(), c.blocked);
            QPointer<Alert> dialog = tile->dialog();
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->findChild<QLabel *>("title")->text(), c.blocked ? "Unblock User" : "Block User");
            EXPECT_EQ(dialog->submitButton()->text(), c.blocked ? "Submit & Unblock User" : "Submit & Block User");
            runTask(dialog->submit());
            if (stale) {
                EXPECT_TRUE(requestsTo("PUT", QString::fromLatin1(blackList)).isEmpty());
                EXPECT_EQ(toasts.messages().last(),
                          c.blocked ? "This user is already unblocked" : "This user is already blocked");
                // The next turn offers what can be done now.
                EXPECT_EQ(tile->title()->text(), c.blocked ? "Block User" : "Unblock User");
                EXPECT_EQ(tile->blockSwitch()->isChecked(), !c.blocked);
            } else {
                EXPECT_EQ(requestsTo("PUT", QString::fromLatin1(blackList)).size(), 1);
                EXPECT_EQ(toasts.messages().last(), (c.blocked ? QStringLiteral("Successfully unblocked ")
                                                               : QStringLiteral("Successfully blocked ")) +
                                                        name);
            }
            // Waits until the dialog is destroyed, not just hidden, before the tile that opened it
            // is deleted and the next round begins.
            ASSERT_TRUE(waitUntil([&] { return !dialog; }));
            delete tile;
        }
    }
}

TEST_F(EditCustomerTest, BlockingOnATerminalClearsThePartiesAndShowsTheUsersPage)
{
    startTerminal();
    runTask(context.session->setupCustomer(stored()));
    // The fresh record agrees with the opened one that the customer is blocked, so the submit goes
    // through as an unblock.
    apiServer.on("GET", "/customers/detail/cust-1", result(customerJson({{"blacklisted", true}})));
    apiServer.on("PUT", "/customers/blacklist/cust-1", result(customerJson()));
    auto *form = openPage(new EditCustomerScreen(store, stored({{"blacklisted", true}}), context));
    QApplication::processEvents();
    BlackListUserSwitchTile *tile = form->blockTile();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->title()->text(), "Unblock User");
    EXPECT_TRUE(tile->blockSwitch()->isChecked());
    tile->blockSwitch()->click();
    EXPECT_TRUE(tile->blockSwitch()->isChecked());
    EXPECT_EQ(tile->dialog()->submitButton()->text(), "Submit & Unblock User");
    runTask(tile->dialog()->submit());
    const Json body = bodyOf(requestsTo("PUT", "/customers/blacklist/cust-1").first());
    // On a terminal the request names the staff member and the terminal, where the administration
    // home sends null for both. No note was written, so the comment is an empty string and not
    // null.
    EXPECT_EQ(body["staff"], "st1");
    EXPECT_EQ(body["terminal"], "t1");
    EXPECT_EQ(body["comment"], "");
    // Other toasts of the terminal (its offers, say) may land after it.
    EXPECT_FALSE(toasts.messages().filter(QRegularExpression(QStringLiteral("^Successfully unblocked "))).isEmpty());
    // Unblocking also clears the customer from the session and leads to the users page, as
    // blocking does on a terminal.
    ASSERT_TRUE(waitUntil([&] { return !context.session->customer().has_value(); }));
    EXPECT_EQ(router->location(), paths::terminalUsers);
}

} // namespace
} // namespace pos::test

namespace pos::test {
namespace {

TEST_F(CustomerFormsTest, TheCreateRouteShowsTheFormWithTheCarriedTextOnceTheSessionHoldsItsStore)
{
    startTerminal();
    addCustomerRoutes(*router, context);
    // The second argument travels with the route and becomes the text the first name starts from.
    router->go(paths::customerCreate, QStringLiteral("Bob"));
    CreateCustomerScreen *form = nullptr;
    // The page may take a few turns of the event loop to appear, and the form may be the page
    // itself or sit inside it. The found form is kept for the comparison further down.
    ASSERT_TRUE(waitUntil([&] {
        QWidget *page = router->view()->currentWidget();
        form = page ? (qobject_cast<CreateCustomerScreen *>(page) ? qobject_cast<CreateCustomerScreen *>(page)
                                                                  : page->findChild<CreateCustomerScreen *>())
                    : nullptr;
        return form != nullptr;
    }));
    EXPECT_EQ(form->field("firstName")->text(), "Bob");
    router->go(paths::customerCreate);
    ASSERT_TRUE(waitUntil([&] {
        QWidget *page = router->view()->currentWidget();
        auto *shown = page ? page->findChild<CreateCustomerScreen *>() : nullptr;
        if (!shown)
            shown = qobject_cast<CreateCustomerScreen *>(page);
        // The old form could still be the current page for a moment, so the wait asks for a
        // different one. Its empty first name shows that "Bob" did not carry over from the earlier
        // visit.
        return shown && shown != form && shown->field("firstName")->text().isEmpty();
    }));
}

} // namespace
} // namespace pos::test
