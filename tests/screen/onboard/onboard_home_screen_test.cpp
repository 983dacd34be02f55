// The store set-up wizard, offscreen, over the live lists of the document database emulator and the loopback backend
// and storage: its steps and their checks, the referrer tag, and the set-up it runs.

#include "screen/onboard/onboard_home_screen.h"
#include "support/test_pages.h"

#include "route/pages/business_pages.h"
#include "screen/admin_home/admin_home_fixture.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "widget/network_image.h"
#include "widget/pickers/user_search.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace pos::test {
namespace {

// Walks the set-up wizard through its four steps, store, staff, terminal and referrer, numbered 0
// to 3, and then through the set-up itself. SetUp signs in, fills the live lists with one store
// type and one role, and scripts the replies; the business is written by the tests, since some
// need it missing or different. openWizard() shows the wizard, and the fill functions enter one
// step each between calls to next(). Tests then change documents under the open wizard or read the
// posted bodies to see what it made of the entries.
class OnboardHomeAuthEmulatorTest : public AdminHomeTest
{
protected:
    void SetUp() override
    {
        AdminHomeTest::SetUp();
        // Stops when the base set-up failed or was skipped, since its failure does not by itself
        // end this function; signing in and writing documents need a working emulator.
        if (HasFatalFailure() || IsSkipped())
            return;
        signInAdministrator();
        context.cloudAuth = &auth;
        acceptUploads();
        write(QStringLiteral("StoreType/t1"), Json{{"name", "Phones"}, {"deleted", false}});
        write(QStringLiteral("StaffRole/r1"), Json{{"name", "Manager"}, {"deleted", false}});
        // Echoes the posted store with an _id added, so the wizard gets back what it sent in the
        // form of a saved record and can carry on with the staff and the terminal.
        apiServer.on(QStringLiteral("POST"), QStringLiteral("/stores"), [](const RecordedRequest &request) {
            Json body = Json::parse(request.body.toStdString());
            body["_id"] = "new-store";
            return ScriptedReply::json(200, QByteArray::fromStdString(Json{{"result", body}}.dump()));
        });
        apiServer.on(QStringLiteral("POST"), QStringLiteral("/staffs"), result(Json::object()));
        apiServer.on(QStringLiteral("POST"), QStringLiteral("/terminals"), result(Json::object()));
        // The search reply is the same for whatever is typed: one user, whose picture is served
        // locally so that the referrer tag can really load it.
        Json ann = userJson(QStringLiteral("ref-1"), QStringLiteral("ann"), QStringLiteral("Ann"));
        ann["image"] = servedPicture(QStringLiteral("ann.png")).toStdString();
        apiServer.on(QStringLiteral("GET"), QStringLiteral("/users/search"), result(Json::array({ann})));
    }

    // The services are made from `context`, so whatever they need, such as the signed-in account
    // set in SetUp, has to be there before this call.
    OnboardHomeScreen *openWizard()
    {
        OnboardSetup::Services setup = OnboardHomeScreen::setupServices(context);
        // No test reaches a printer: the new terminal's address is loopback.
        setup.printerAddress = QStringLiteral("127.0.0.1");
        return showPage(new OnboardHomeScreen(context, setup));
    }

    // Waits for the live list to deliver the entry before choosing it. A failed assertion here
    // returns from this helper alone, so the calling test carries on with nothing chosen.
    static void choose(QComboBox *box, const QString &id)
    {
        ASSERT_TRUE(waitUntil([&] { return box->findData(id) >= 0; })) << box->objectName().toStdString();
        const int index = box->findData(id);
        box->setCurrentIndex(index);
        // Changing the index in code does not emit activated(), which Qt keeps for a choice made
        // by the user, so it is emitted by hand.
        emit box->activated(index);
    }

    // Needs Business/b1 in the database, or the last choice times out. The picture is queued in
    // `picks` before pickImage(0) runs, since that call takes the place of a file dialog; 0 is the
    // store's image and 1 the staff member's.
    void fillStore(OnboardHomeScreen *wizard)
    {
        picks.append(ImageFile{QStringLiteral("/tmp/store.png"), QStringLiteral("store.png"), pictureBytes()});
        runTask(wizard->pickImage(0));
        for (const auto &[label, value] : QList<QPair<QString, QString>>{{"Store name", "High Street"},
                                                                         {"Tax Registeration Number", "GB1"},
                                                                         {"Contact Email", "shop@example.test"},
                                                                         {"Contact Number", "0207"},
                                                                         {"Store Address", "1 High Street"},
                                                                         {"Barcode Prefix", "hs1"}})
            wizard->field(label)->setText(value);
        choose(wizard->typeSelector(), QStringLiteral("t1"));
        choose(wizard->businessSelector(), QStringLiteral("b1"));
    }

    // The two passwords match and have four digits, the most the field takes, so the step passes
    // unless a test changes one of them afterwards.
    void fillStaff(OnboardHomeScreen *wizard)
    {
        picks.append(ImageFile{QStringLiteral("/tmp/staff.png"), QStringLiteral("staff.png"), pictureBytes()});
        runTask(wizard->pickImage(1));
        for (const auto &[label, value] : QList<QPair<QString, QString>>{{"First Name", "Jane"},
                                                                         {"Last Name", "Doe"},
                                                                         {"Phone", "0777"},
                                                                         {"Email", "jane@example.test"},
                                                                         {"Password", "1234"},
                                                                         {"Retype Password", "1234"}})
            wizard->field(label)->setText(value);
        choose(wizard->roleSelector(), QStringLiteral("r1"));
    }

    void fillTerminal(OnboardHomeScreen *wizard)
    {
        wizard->field(QStringLiteral("Name"))->setText(QStringLiteral("Till 1"));
        wizard->field(QStringLiteral("PIN for Cash Drawer"))->setText(QStringLiteral("9999"));
    }
};

TEST_F(OnboardHomeAuthEmulatorTest, BackFromTheTerminalToTheStoreKeepsEveryEntryAndNextPassesAgain)
{
    write(QStringLiteral("Business/b1"), businessDocument(QStringLiteral("Handsets Ltd")));
    OnboardHomeScreen *wizard = openWizard();
    // There is no step before the first one, so the wizard offers no way back here.
    EXPECT_FALSE(wizard->backButton()->isVisible());
    // Pressed with nothing entered, so the toast shows which check comes first: the store's image.
    // The step must not change.
    wizard->next();
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("Please select an image of your store"));
    EXPECT_EQ(wizard->step(), 0);
    fillStore(wizard);
    wizard->next();
    ASSERT_EQ(wizard->step(), 1);
    fillStaff(wizard);
    // Everything else in the step is valid, so the differing last digit, 1235 against 1234, is the
    // one reason for the refusal.
    wizard->field(QStringLiteral("Retype Password"))->setText(QStringLiteral("1235"));
    wizard->next();
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("Password does not match"));
    wizard->field(QStringLiteral("Retype Password"))->setText(QStringLiteral("1234"));
    wizard->next();
    ASSERT_EQ(wizard->step(), 2);
    fillTerminal(wizard);

    // Two steps back, from 2 to 0. Going back runs no checks and must not clear anything,
    // including the picked image.
    wizard->back();
    wizard->back();
    EXPECT_EQ(wizard->step(), 0);
    EXPECT_EQ(wizard->field(QStringLiteral("Store name"))->text(), QStringLiteral("High Street"));
    EXPECT_EQ(wizard->typeSelector()->currentData().toString(), QStringLiteral("t1"));
    EXPECT_TRUE(wizard->entries().storeImage.has_value());
    // Emptied so that the check further down covers the second pass alone and not the refusals
    // provoked above.
    toasts.clear();
    // Three presses go from step 0 to step 3 with nothing entered again, which works only if every
    // step kept its values.
    wizard->next();
    wizard->next();
    wizard->next();
    EXPECT_EQ(wizard->step(), 3);
    EXPECT_TRUE(toasts.messages().isEmpty()) << toasts.messages().join(u',').toStdString();
    EXPECT_EQ(wizard->entries().terminalName, QStringLiteral("Till 1"));
    EXPECT_TRUE(wizard->setupButton()->isVisible());
    EXPECT_FALSE(wizard->nextButton()->isVisible());
}

// The fields of later steps can be typed into although the wizard is still on its first one. Keys
// are used because text set from code would get past a field's input check.
TEST_F(OnboardHomeAuthEmulatorTest, FieldsTakeOnlyWhatTheyMayHold)
{
    OnboardHomeScreen *wizard = openWizard();
    QTest::keyClicks(wizard->field(QStringLiteral("Barcode Prefix")), QStringLiteral("ABCD"));
    EXPECT_EQ(wizard->field(QStringLiteral("Barcode Prefix"))->text(), QStringLiteral("ABC"));
    QTest::keyClicks(wizard->field(QStringLiteral("Old Barcode Prefix")), QStringLiteral("0123456789"));
    EXPECT_EQ(wizard->field(QStringLiteral("Old Barcode Prefix"))->text(), QStringLiteral("012345678"));
    // The letter is refused and the length stops at four: 1, 2, 4 and 5 get in and the 6 finds no
    // room.
    QTest::keyClicks(wizard->field(QStringLiteral("Password")), QStringLiteral("12a456"));
    EXPECT_EQ(wizard->field(QStringLiteral("Password"))->text(), QStringLiteral("1245"));
    // Seventeen letters are typed and fifteen are kept.
    QTest::keyClicks(wizard->field(QStringLiteral("Referral Code (Optional)")), QStringLiteral("abcdefghijklmnopq"));
    EXPECT_EQ(wizard->field(QStringLiteral("Referral Code (Optional)"))->text().size(), 15);
}

TEST_F(OnboardHomeAuthEmulatorTest, ABusinessInGermanyShowsGermanyAndItsCurrencyAndOnlyTheUsersBusinessesAreOffered)
{
    write(QStringLiteral("Business/b1"),
          businessDocument(QStringLiteral("Handel GmbH"),
                           {{"isoCode", "DE"},
                            {"country", "Germany"},
                            {"currencyCode", "EUR"},
                            {"currencyName", "Euro"},
                            {"image", servedPicture(QStringLiteral("b1.png")).toStdString()}}));
    // This business names another user as its admin, so it must stay out of the selector although
    // it is neither deleted nor blocked by the test.
    write(QStringLiteral("Business/b2"), businessDocument(QStringLiteral("Not mine"), {{"admin", {"someone-else"}}}));
    OnboardHomeScreen *wizard = openWizard();
    // What the wizard shows before any business is chosen; the choice below has to replace it.
    EXPECT_EQ(wizard->countryLabel()->text(), QStringLiteral("United States (USD)"));
    choose(wizard->businessSelector(), QStringLiteral("b1"));
    // Counted after choose() has waited for b1, so the list has arrived and a count of 1 means
    // that b2 was left out.
    EXPECT_EQ(wizard->businessSelector()->count(), 1);
    EXPECT_EQ(wizard->businessSelector()->itemText(0), QStringLiteral("Handel GmbH    Euro (€)"));
    // The business's logo, in a circle, before its name.
    EXPECT_TRUE(waitUntil([&] { return !wizard->businessSelector()->itemIcon(0).isNull(); }));
    EXPECT_EQ(wizard->countryLabel()->text(), QStringLiteral("Germany (EUR)"));
    EXPECT_EQ(wizard->entries().country.isoCode, QStringLiteral("DE"));
}

TEST_F(OnboardHomeAuthEmulatorTest, AReferrerPickedAndRemovedLeavesNoneAndTheSetUpRunsOnceAndCloses)
{
    write(QStringLiteral("Business/b1"), businessDocument(QStringLiteral("Handsets Ltd")));
    OnboardHomeScreen *wizard = openWizard();
    fillStore(wizard);
    wizard->next();
    fillStaff(wizard);
    wizard->next();
    fillTerminal(wizard);
    wizard->next();
    ASSERT_EQ(wizard->step(), 3);

    EXPECT_FALSE(wizard->referralResults()->isVisible()) << "no results before the field is typed into";
    QTest::keyClicks(wizard->field(QStringLiteral("Referral Code (Optional)")), QStringLiteral("an"));
    ASSERT_TRUE(waitUntil([&] { return wizard->findChild<QWidget *>(QStringLiteral("referrerRow")) != nullptr; }));
    // One search goes out per key, so the two letters make two.
    EXPECT_EQ(wizard->referralSearch()->sent(), 2);
    // Clicks near the corner of the row, where mouseClick would otherwise press its centre.
    QTest::mouseClick(wizard->findChild<QWidget *>(QStringLiteral("referrerRow")), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(wizard->referrer().has_value());
    EXPECT_TRUE(wizard->referrerTag()->isVisible());
    EXPECT_EQ(wizard->referrerTag()->findChild<QLabel *>(QStringLiteral("referrerTagText"))->text(),
              QStringLiteral("@ann"));
    auto *tagImage = wizard->referrerTag()->findChild<NetworkImage *>(QStringLiteral("referrerTagImage"));
    ASSERT_NE(tagImage, nullptr);
    EXPECT_EQ(tagImage->address(), servedPicture(QStringLiteral("ann.png")));
    EXPECT_TRUE(waitUntil([&] { return tagImage->state() == NetworkImage::State::loaded; }));
    // Picking someone ends the search: the typed text is cleared and the results are hidden, while
    // the entries hold the picked user's id.
    EXPECT_TRUE(wizard->field(QStringLiteral("Referral Code (Optional)"))->text().isEmpty());
    EXPECT_FALSE(wizard->referralResults()->isVisible());
    EXPECT_EQ(wizard->entries().referredBy.value_or(QString()), QStringLiteral("ref-1"));
    saveScreenshot(wizard, QStringLiteral("onboard_step4_referrer"));
    // Removing the tag must clear the referrer itself and not just hide it; the posted store is
    // checked for a null referrer below.
    wizard->referrerTag()->findChild<QToolButton *>(QStringLiteral("removeReferrer"))->click();
    EXPECT_FALSE(wizard->referrer().has_value());
    EXPECT_FALSE(wizard->referrerTag()->isVisible());

    // Two presses: one set-up.
    QPointer<OnboardHomeScreen> alive(wizard);
    // A finished set-up closes the wizard and may destroy it during the wait below. The guarded
    // pointer then turns null, so the wait does not touch a deleted screen.
    wizard->setupButton()->click();
    EXPECT_TRUE(wizard->settingUp());
    EXPECT_TRUE(wizard->findChild<QWidget *>(QStringLiteral("setupOverlay"))->isVisible());
    // Pressed while the first set-up is still running. A second run would show as a second post in
    // one of the three counts below.
    wizard->setupButton()->click();
    ASSERT_TRUE(waitUntil([&] { return alive.isNull() || !alive->settingUp(); }));
    QApplication::processEvents();
    EXPECT_EQ(requestsTo("POST", "/stores").size(), 1);
    EXPECT_EQ(requestsTo("POST", "/staffs").size(), 1);
    // This one stops the test when it fails, because the first terminal request is read further
    // down and an empty list has none.
    ASSERT_EQ(requestsTo("POST", "/terminals").size(), 1);
    const Json store = bodyOf(requestsTo("POST", "/stores").first());
    EXPECT_TRUE(store["referredBy"].is_null());
    EXPECT_EQ(store["business"], "b1");
    // The prefix was typed as "hs1" in fillStore(); it is posted in capitals, under the key
    // barcodeSuffix.
    EXPECT_EQ(store["barcodeSuffix"], "HS1");
    const Json terminal = bodyOf(requestsTo("POST", "/terminals").first());
    // The loopback address given in openWizard() has to reach the posted terminal.
    EXPECT_EQ(terminal["receiptThermalPrinterIP"], "127.0.0.1");
    EXPECT_EQ(topScreen(), home) << "the wizard closes once the set-up is done";
}

TEST_F(OnboardHomeAuthEmulatorTest, AChoiceThatLeftItsLiveListIsNoChoiceAndTheChosenBusinessIsTakenAsItIsNow)
{
    write(QStringLiteral("Business/b1"), businessDocument(QStringLiteral("Handsets Ltd")));
    OnboardHomeScreen *wizard = openWizard();
    fillStore(wizard);
    // The chosen business moves to Germany: the wizard takes it as it is now.
    write(QStringLiteral("Business/b1"),
          businessDocument(
              QStringLiteral("Handsets Ltd"),
              {{"isoCode", "DE"}, {"country", "Germany"}, {"currencyCode", "EUR"}, {"currencyName", "Euro"}}));
    // Nothing is chosen again here: the change arrives through the live list, and both the label
    // and the stored entries must follow it.
    ASSERT_TRUE(waitUntil([&] { return wizard->countryLabel()->text() == QStringLiteral("Germany (EUR)"); }));
    ASSERT_TRUE(wizard->entries().business.has_value());
    EXPECT_EQ(wizard->entries().business->currencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(wizard->entries().country.isoCode, QStringLiteral("DE"));

    // The chosen type is deleted: the control is empty and the step stops as if none had been chosen.
    write(QStringLiteral("StoreType/t1"), Json{{"name", "Phones"}, {"deleted", true}});
    ASSERT_TRUE(waitUntil([&] { return wizard->typeSelector()->count() == 0; }));
    // An index of -1 is Qt's value for no selection, so the box does not slide to some other entry
    // when the chosen one goes.
    EXPECT_EQ(wizard->typeSelector()->currentIndex(), -1);
    wizard->next();
    EXPECT_EQ(wizard->step(), 0);
    // value() gives an empty string for an index out of range, so a missing toast shows up as a
    // failed comparison, where last() must not be called on an empty list.
    EXPECT_EQ(toasts.messages().value(toasts.messages().size() - 1), QStringLiteral("Please select your store type"));
    // The replacement reaches the wizard while it is open, and choosing it is enough for the step
    // to pass.
    write(QStringLiteral("StoreType/t2"), Json{{"name", "Repairs"}, {"deleted", false}});
    choose(wizard->typeSelector(), QStringLiteral("t2"));
    wizard->next();
    ASSERT_EQ(wizard->step(), 1);

    // The same for the staff role.
    fillStaff(wizard);
    write(QStringLiteral("StaffRole/r1"), Json{{"name", "Manager"}, {"deleted", true}});
    ASSERT_TRUE(waitUntil([&] { return wizard->roleSelector()->count() == 0; }));
    wizard->next();
    EXPECT_EQ(wizard->step(), 1);
    EXPECT_EQ(toasts.messages().value(toasts.messages().size() - 1),
              QStringLiteral("Please select a role for your staff"));
    write(QStringLiteral("StaffRole/r2"), Json{{"name", "Sales"}, {"deleted", false}});
    choose(wizard->roleSelector(), QStringLiteral("r2"));
    wizard->next();
    fillTerminal(wizard);
    wizard->next();
    ASSERT_EQ(wizard->step(), 3);

    // The chosen business is blocked: nothing is set up under it.
    write(QStringLiteral("Business/b1"), businessDocument(QStringLiteral("Handsets Ltd"), {{"blocked", true}}));
    // Blocking works like deletion here: the business leaves the selector, and the entries lose
    // its id even though the store step was passed long before.
    ASSERT_TRUE(waitUntil([&] { return wizard->businessSelector()->count() == 0; }));
    EXPECT_TRUE(wizard->entries().businessId.isEmpty());
    // The business is checked again when the set-up starts. Passing step 0 earlier is not enough,
    // so a toast appears, no store is posted and the wizard stays on its last step.
    wizard->setupButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !wizard->settingUp(); }));
    EXPECT_TRUE(toasts.messages().contains(QStringLiteral("Please select a valid business !")));
    EXPECT_TRUE(requestsTo("POST", "/stores").isEmpty());
    EXPECT_EQ(wizard->step(), 3);
}

TEST_F(OnboardHomeAuthEmulatorTest, WithoutABusinessTheSelectorSaysSoAndShowsOneCreatedLater)
{
    OnboardHomeScreen *wizard = openWizard();
    // The text is waited for because the wizard can say that there is no business only after the
    // live list has answered.
    ASSERT_TRUE(waitUntil(
        [&] { return wizard->businessSelector()->placeholderText() == QStringLiteral("No Business Found !"); }));
    EXPECT_EQ(wizard->businessSelector()->count(), 0);
    // Written while the wizard is open: the selector must pick it up by itself and go back to its
    // usual placeholder.
    write(QStringLiteral("Business/b1"), businessDocument(QStringLiteral("Handsets Ltd")));
    ASSERT_TRUE(waitUntil([&] { return wizard->businessSelector()->count() == 1; }));
    EXPECT_EQ(wizard->businessSelector()->placeholderText(), QStringLiteral("Select Business"));
    EXPECT_EQ(wizard->businessSelector()->itemData(0).toString(), QStringLiteral("b1"));
}

TEST_F(OnboardHomeAuthEmulatorTest, ViewAddOpensTheBusinessListTitledMyBusinesses)
{
    int lists = 0;
    // The two callbacks are left unnamed because this test has no use for them; the factory counts
    // its calls and returns a plain label under the given parent.
    BusinessListFactory factory = [&lists](std::function<void(StoreModel)>, std::function<void()>,
                                           QWidget *parent) -> QWidget * {
        ++lists;
        return new QLabel(QStringLiteral("businesses"), parent);
    };
    providePageForTest(context, pages::businessListScreen, factory);
    OnboardHomeScreen *wizard = openWizard();
    wizard->viewBusinesses();
    EXPECT_EQ(lists, 1);
    QWidget *page = topScreen();
    // A different screen on top means that the list opened as a page of its own, over the wizard.
    ASSERT_NE(page, wizard);
    bool titled = false;
    // The factory's label reads "businesses", so the title looked for here has to come from the
    // page built around it.
    for (auto *label : page->findChildren<QLabel *>())
        titled = titled || label->text() == QStringLiteral("My Businesses");
    EXPECT_TRUE(titled);
}

} // namespace
} // namespace pos::test
