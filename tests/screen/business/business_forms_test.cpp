// The business create and edit forms against the loopback backend and storage, with the live type list on the
// document database emulator.

#include "screen/business/business_fixture.h"
#include "screen/business/business_form_screens.h"

#include "platform/country_table.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/storage_uploads.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace pos::test {
namespace {

// Supplies what the form tests share: two business types, a logo to pick, and helpers that fill
// the form or store a business to edit.
class BusinessFormsAuthEmulatorTest : public BusinessScreenTest
{
protected:
    void SetUp() override
    {
        BusinessScreenTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // One live and one deleted type, so a type list that fails to filter shows two entries
        // instead of one.
        write(QStringLiteral("StoreType/t1"), Json{{"name", "Phones"}, {"deleted", false}});
        write(QStringLiteral("StoreType/t2"), Json{{"name", "Old"}, {"deleted", true}});
    }

    static ImageFile picture()
    {
        return ImageFile{QStringLiteral("/tmp/logo.png"), QStringLiteral("logo.png"), pictureBytes()};
    }

    // The types arrive from a polling listener some time after the form opens, so the entry is
    // waited for before it is selected. A failed wait ends only this helper, and the test that
    // called it goes on.
    static void chooseType(BusinessFormScreen *form, const QString &id)
    {
        ASSERT_TRUE(waitUntil([&] { return form->typeSelector()->findData(id) >= 0; }));
        const int index = form->typeSelector()->findData(id);
        form->typeSelector()->setCurrentIndex(index);
        // A combo box emits activated only when a user chooses, not when the index is set in code,
        // so the signal is sent by hand.
        emit form->typeSelector()->activated(index);
    }

    // Sets the texts directly, which raises textChanged but not textEdited. A key must name an
    // existing field, because the result of field() is used unchecked.
    static void fill(BusinessFormScreen *form, const QList<QPair<const char *, const char *>> &values)
    {
        for (const auto &[key, value] : values)
            form->field(QString::fromLatin1(key))->setText(QString::fromUtf8(value));
    }

    BusinessModel storedBusiness()
    {
        // The type matches the live t1, so the form can select it. Reverse tax is false, the
        // opposite of what a new business starts with, so an update that wrongly applied the
        // starting values would show.
        write(QStringLiteral("Business/b1"),
              businessDocument(QStringLiteral("Handsets Ltd"),
                               {{"deleted", false}, {"reverseTax", false}, {"type", "t1"}}));
        // Read back from the database, so the form starts from the record as stored and not from
        // the JSON written here.
        return BusinessModel::fromDocumentSnapshot(read(QStringLiteral("Business/b1")));
    }
};

TEST_F(BusinessFormsAuthEmulatorTest, CreateStopsAtTheFirstMissingEntryAndSendsNothing)
{
    auto *form = showPage(new CreateBusinessScreen(services()));
    // The steps build on one another: each makes one more entry and names the message the next
    // save must give, so their order is the order in which the form checks.
    struct Step
    {
        std::function<void()> enter;
        const char *message;
    };
    const QList<Step> steps{
        {[] {}, "Please provide your business logo !"},
        {[&] { runTask(form->pickLogo()); }, "Please provide your business name !"},
        {[&] {
             // A single space is enough to move on from the name to the email message.
             fill(form, {{"name", " "}});
         },
         "Please provide your business contact email address !"},
        {[&] {
             // The form checks only that something was entered here; text that is no address still
             // leads on to the phone message.
             fill(form, {{"email", "not an address"}});
         },
         "Please provide your business contact phone number !"},
        {[&] {
             fill(form, {{"phone", "0800"}});
         },
         "Please provide your business address !"},
        {[&] {
             fill(form, {{"address", "1 High Street"}});
         },
         "Please select your business type !"},
    };
    // One picture for the second step, which is the only one that opens the picker.
    picks = {picture()};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.message);
        step.enter();
        // Cleared after the entry and before the save, so the exact comparison below sees only the
        // toasts of this save.
        toasts.clear();
        runTask(form->save());
        EXPECT_EQ(toasts.messages(), QStringList{QString::fromUtf8(step.message)});
        EXPECT_FALSE(form->isBusy());
    }
    EXPECT_TRUE(apiServer.requests().isEmpty());
    // The logo was picked in the second step, yet picking alone uploads nothing; the upload waits
    // until the whole form is complete.
    EXPECT_TRUE(storageServer.requests().isEmpty());
    EXPECT_EQ(form->field(QStringLiteral("email"))->text(), QStringLiteral("not an address"));
}

TEST_F(BusinessFormsAuthEmulatorTest, CreatePostsTheNewBusinessWithItsStartingValuesAndCloses)
{
    acceptUploads();
    // The reply must be scripted before the save, which awaits it.
    apiServer.on("POST", "/business", result(Json{{"_id", "b9"}}));
    picks = {picture()};
    auto *form = showPage(new CreateBusinessScreen(services()));
    EXPECT_EQ(form->countryLabel()->text(), QStringLiteral("United States (USD)"));
    EXPECT_EQ(form->decimals(), 2);
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("Create Business"));
    runTask(form->pickLogo());
    fill(form, {{"name", "Handsets Ltd"},
                {"email", "office@example.test"},
                {"phone", "0800 1"},
                {"address", "1 High Street"}});
    chooseType(form, QStringLiteral("t1"));
    EXPECT_EQ(form->typeSelector()->count(), 1) << "deleted types are not offered";
    saveScreenshot(form, QStringLiteral("business_create"));
    runTask(form->save());

    // Fatal, like the check on the posts below, because the rest reads the body of the first post.
    ASSERT_EQ(storageServer.requests().size(), 1);
    const QList<RecordedRequest> posts = requestsTo("POST", "/business");
    ASSERT_EQ(posts.size(), 1);
    const Json body = bodyOf(posts.first());
    // The backend gives the new business its id, so the form must not send one.
    EXPECT_FALSE(body.contains("_id"));
    EXPECT_EQ(body["name"], "Handsets Ltd");
    EXPECT_EQ(body["trn"], "");
    EXPECT_EQ(body["type"], "t1");
    // The image sent has to be the address storage gave for the upload, recognised by its download
    // token, and not the local file path.
    EXPECT_NE(body["image"].get<std::string>().find("dl-token"), std::string::npos);
    EXPECT_EQ(body["barcodeSuffix"], "SKU");
    EXPECT_EQ(body["oldBarcodeSuffix"], "");
    EXPECT_EQ(body["reverseTax"], true);
    EXPECT_EQ(body["buyBackCommissionRate"], 35);
    EXPECT_EQ(body["buyBackDuration"], 28);
    EXPECT_EQ(body["extensionCommissionRate"], 35);
    EXPECT_EQ(body["extensionDuration"], 28);
    // The codes follow from the country the form starts with, United States (USD), since the test
    // chooses no other.
    EXPECT_EQ(body["isoCode"], "US");
    EXPECT_EQ(body["iso3Code"], "USA");
    EXPECT_EQ(body["currencyCode"], "USD");
    EXPECT_EQ(body["decimal"], 2);
    EXPECT_EQ(body["admin"], Json::array());
    EXPECT_EQ(body["access"], Json::array());
    EXPECT_EQ(body["deleted"], false);
    EXPECT_EQ(body["blocked"], false);
    EXPECT_EQ(body["serverId"], "");
    // An exact comparison is possible because the clock is pinned.
    EXPECT_EQ(body["createdOn"], kNow);
    // The creator is the administrator signed in on the emulator, whose id differs from the fixed
    // kUid given to the upload services.
    EXPECT_EQ(body["createdBy"], uid.toStdString());
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("Business Created Successfully"));
    // Lets the closing finish in the event loop before the top screen is looked at.
    QApplication::processEvents();
    EXPECT_EQ(topScreen(), home) << "the page closes";
}

TEST_F(BusinessFormsAuthEmulatorTest, AFailedLogoUploadSendsNothingAndKeepsTheEntriesAndASecondSaveUploadsOnce)
{
    // Only the upload fails. The post is scripted to succeed, so a business sent without its logo
    // would be recorded and caught below.
    storageServer.on("POST", storageObjects(),
                     ScriptedReply::json(503, R"({"error": {"code": 503, "message": "Storage is unavailable."}})"));
    apiServer.on("POST", "/business", result(Json{{"_id", "b9"}}));
    picks = {picture()};
    auto *form = showPage(new CreateBusinessScreen(services()));
    runTask(form->pickLogo());
    fill(form, {{"name", "Handsets Ltd"},
                {"email", "office@example.test"},
                {"phone", "0800 1"},
                {"address", "1 High Street"}});
    chooseType(form, QStringLiteral("t1"));
    runTask(form->save());
    EXPECT_TRUE(requestsTo("POST", "/business").isEmpty()) << "nothing is sent without the logo";
    ASSERT_FALSE(toasts.messages().isEmpty());
    EXPECT_TRUE(toasts.messages().last().contains(QStringLiteral("Storage is unavailable.")))
        << toasts.messages().last().toStdString();
    EXPECT_FALSE(form->isBusy());
    EXPECT_EQ(form->field(QStringLiteral("name"))->text(), QStringLiteral("Handsets Ltd"));
    // The picker has no second picture to give, so the retry below can succeed only if the form
    // still holds this one.
    EXPECT_TRUE(form->pickedLogo().has_value());
    EXPECT_EQ(topScreen(), form);

    // Storage is back: one upload and one post.
    storageServer.clearRequests();
    // From here on uploads are accepted in place of the 503. The recorded requests were cleared
    // just before, so the failed attempt does not count towards the single upload expected.
    acceptUploads();
    runTask(form->save());
    EXPECT_EQ(storageServer.requests().size(), 1);
    EXPECT_EQ(requestsTo("POST", "/business").size(), 1);
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("Business Created Successfully"));
}

TEST_F(BusinessFormsAuthEmulatorTest, ADinarInAnyCaseGivesThreeDecimalsAndAnotherCountryTwoAgain)
{
    auto *form = showPage(new CreateBusinessScreen(services()));
    // A copy of the table's entry, so changing its currency name below leaves the shared table
    // alone.
    CountryModel dinar = *CountryTable::instance().byIsoCode(u"KW");
    // Makes sure the first half really tests the mixed-case spelling; the upper-case one is set by
    // hand further down.
    ASSERT_TRUE(dinar.currencyName.contains(QStringLiteral("Dinar"))) << dinar.currencyName.toStdString();
    form->chooseCountry(dinar);
    EXPECT_EQ(form->decimals(), 3);
    EXPECT_EQ(form->countryLabel()->text(), dinar.name + QStringLiteral(" (KWD)"));
    dinar.currencyName = QStringLiteral("KUWAITI DINAR");
    // Going through a two-decimal country first matters: without it the 3 expected for the
    // upper-case name could be left over from the earlier choice.
    form->chooseCountry(*CountryTable::instance().byIsoCode(u"GB"));
    EXPECT_EQ(form->decimals(), 2);
    form->chooseCountry(dinar);
    EXPECT_EQ(form->decimals(), 3);
}

TEST_F(BusinessFormsAuthEmulatorTest, UpdateWithoutANewLogoUploadsNothingAndKeepsWhatTheFormDoesNotShow)
{
    apiServer.on("PUT", "/business/b1", result(Json{{"_id", "b1"}}));
    const BusinessModel business = storedBusiness();
    auto *form = showPage(new EditBusinessScreen(business, services()));
    EXPECT_EQ(form->field(QStringLiteral("name"))->text(), QStringLiteral("Handsets Ltd"));
    EXPECT_EQ(form->countryLabel()->text(), QStringLiteral("Ireland (EUR)"));
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("Update Business"));
    // The stored type can only be selected once the live type list has arrived, so saving earlier
    // could miss it.
    ASSERT_TRUE(waitUntil([&] { return form->typeSelector()->currentData().toString() == QStringLiteral("t1"); }));
    // The business page hands a newer business down: what was typed stays.
    form->field(QStringLiteral("name"))->setText(QStringLiteral("Handsets Group"));
    // An emptied field has to be sent as an empty text, not be filled again from the stored
    // business.
    form->field(QStringLiteral("trn"))->clear();
    BusinessModel newer = business;
    // The newer business differs in a field the form shows and in one it does not. The typed name
    // must win over the first, while the staff list must come from the newer record.
    newer.name = QStringLiteral("Renamed elsewhere");
    newer.staff = QStringList{QStringLiteral("staff-1"), QStringLiteral("staff-2")};
    form->setBusiness(newer);
    EXPECT_EQ(form->field(QStringLiteral("name"))->text(), QStringLiteral("Handsets Group"));
    saveScreenshot(form, QStringLiteral("business_settings"));
    runTask(form->save());

    EXPECT_TRUE(storageServer.requests().isEmpty());
    const QList<RecordedRequest> puts = requestsTo("PUT", "/business/b1");
    ASSERT_EQ(puts.size(), 1);
    const Json body = bodyOf(puts.first());
    EXPECT_EQ(body["_id"], "b1");
    EXPECT_EQ(body["name"], "Handsets Group");
    EXPECT_EQ(body["trn"], "");
    // With no new logo picked, the stored address is sent back unchanged.
    EXPECT_EQ(body["image"], business.image.toStdString());
    EXPECT_EQ(body["staff"], Json::array({"staff-1", "staff-2"})) << "from the business as last read";
    EXPECT_EQ(body["access"], Json::array({"user-3"}));
    EXPECT_EQ(body["admin"], mine());
    // Kept as stored, not reset.
    EXPECT_EQ(body["reverseTax"], false);
    // These values have no entry in the form. An update sends the whole record, so one that was
    // dropped or reset here would be lost on the backend.
    EXPECT_EQ(body["synced"], true);
    EXPECT_EQ(body["serverId"], "srv-biz-1");
    EXPECT_EQ(body["createdOn"], 1713000000000);
    EXPECT_EQ(body["createdBy"], "user-1");
    // The time stamp is that of this write (stored: 1714000000000).
    EXPECT_EQ(body["serverTimestamp"], kNow);
    EXPECT_EQ(body["buyBackCommissionRate"], 10.0);
    EXPECT_EQ(body["decimal"], 2);
    EXPECT_EQ(body["currencyCode"], "EUR");
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("Business Updated Successfully"));
    EXPECT_EQ(topScreen(), form) << "the form stays open";
}

TEST_F(BusinessFormsAuthEmulatorTest, ARefusedUpdateKeepsTheEntriesAndClearsBusy)
{
    acceptUploads();
    // The first PUT is refused with 422 and the second succeeds, which lets one form go through
    // both saves.
    apiServer.onSequence("PUT", "/business/b1",
                         {result("Business name already used", 422), result(Json{{"_id", "b1"}})});
    const BusinessModel business = storedBusiness();
    auto *form = showPage(new EditBusinessScreen(business, services()));
    picks = {picture()};
    runTask(form->pickLogo());
    form->field(QStringLiteral("name"))->setText(QStringLiteral("Handsets Group"));
    runTask(form->save());
    // The text of the backend's result is shown to the user as it stands.
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("Business name already used"));
    EXPECT_FALSE(form->isBusy());
    EXPECT_EQ(form->field(QStringLiteral("name"))->text(), QStringLiteral("Handsets Group"));
    EXPECT_TRUE(form->pickedLogo().has_value());
    // Again: the picture uploaded by the refused save is not uploaded twice.
    runTask(form->save());
    // Only POST requests count as uploads, so a request of another kind to the storage server does
    // not disturb the number.
    int uploads = 0;
    for (const RecordedRequest &request : storageServer.requests())
        uploads += request.method == QLatin1String("POST") ? 1 : 0;
    EXPECT_EQ(uploads, 1);
    const QList<RecordedRequest> puts = requestsTo("PUT", "/business/b1");
    ASSERT_EQ(puts.size(), 2);
    // Both saves must name the same picture, which shows that the second reused the address from
    // the first upload. The next check shows that it is the new logo and not the stored one.
    EXPECT_EQ(bodyOf(puts[0])["image"], bodyOf(puts[1])["image"]);
    EXPECT_NE(bodyOf(puts[1])["image"], business.image.toStdString());
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("Business Updated Successfully"));
}

} // namespace
} // namespace pos::test
