// The store settings against the document database emulator (store types, the stored store), the backend on the
// loopback recording server, and the session bound to store "s1".

#include "screen/store/edit_store_screen.h"

#include "platform/document_listener.h"
#include "platform/storage_upload.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/session_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace pos::test {
namespace {

class EditStoreScreenTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        if (HasFatalFailure())
            return;
        queryListener = std::make_shared<PollingQueryListener>(*database, kInterval);
        write(QStringLiteral("StoreType/t1"), Json{{"name", "Phones"}, {"deleted", false}});
        write(QStringLiteral("StoreType/t2"), Json{{"name", "Laptops"}, {"deleted", false}});
        write(QStringLiteral("StoreType/t3"), Json{{"name", "Old"}, {"deleted", true}});
        // The backend answers with the record it stored: the body it was sent.
        for (const QString &id : {QStringLiteral("s1"), QStringLiteral("s2")}) {
            apiServer.on(QStringLiteral("PUT"), QStringLiteral("/stores/") + id, [](const RecordedRequest &request) {
                const Json body = Json::parse(request.body.toStdString());
                return ScriptedReply::json(200, QByteArray::fromStdString(Json{{"result", body}}.dump()));
            });
        }
    }

    ScreenContext context()
    {
        ScreenContext c;
        c.session = session.get();
        c.database = database.get();
        c.listener = listener.get();
        c.queryListener = queryListener.get();
        return c;
    }

    // The store as stored, read back from its document.
    StoreModel stored(const QString &id)
    {
        return StoreModel::fromDocumentSnapshot(read(QStringLiteral("Store/") + id));
    }

    std::unique_ptr<EditStoreScreen> open(const StoreModel &store, QSize size = QSize(1280, 720))
    {
        auto screen = std::make_unique<EditStoreScreen>(store, context());
        screen->resize(size);
        screen->show();
        // The types have arrived once the selector has entries.
        EXPECT_TRUE(waitUntil([&] { return screen->typeSelector()->count() > 0; }));
        return screen;
    }

    // Presses "Update Store" and waits until the form is back.
    static void save(EditStoreScreen &screen)
    {
        QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("updateStoreButton")), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return !screen.saving(); }));
    }

    Json lastPut() const
    {
        for (qsizetype i = apiServer.requests().size() - 1; i >= 0; --i) {
            if (apiServer.requests()[i].method == QLatin1String("PUT"))
                return Json::parse(apiServer.requests()[i].body.toStdString());
        }
        return Json();
    }

    int puts() const
    {
        int count = 0;
        for (const RecordedRequest &request : apiServer.requests())
            count += request.method == QLatin1String("PUT");
        return count;
    }

    QString lastToast() const
    {
        const QStringList shown = toasts.messages();
        return shown.isEmpty() ? QString() : shown.last();
    }

    std::shared_ptr<PollingQueryListener> queryListener;
};

TEST_F(EditStoreScreenTest, SavesTheFormOntoTheStoreAsStoredNow)
{
    write(QStringLiteral("Store/s2"), storeDocument({{"name", "Bay Road"},
                                                     {"type", "t1"},
                                                     {"terminalSessionTimeoutDuration", 600},
                                                     {"admin", Json::array({"u1"})},
                                                     {"referredBy", "referrer-7"},
                                                     {"buyBackDuration", 28},
                                                     {"createdBy", "founder"},
                                                     {"createdOn", 1600000000000}}));
    // The opener's copy is older than the document: what the form does not show comes from the document.
    StoreModel opened = stored(QStringLiteral("s2"));
    opened.admin.clear();
    opened.referredBy.reset();
    auto screen = open(opened);
    EXPECT_EQ(screen->field(QStringLiteral("buyBackDuration"))->text(), QStringLiteral("28.0"));
    EXPECT_EQ(screen->typeSelector()->currentText(), QStringLiteral("Phones"));
    EXPECT_EQ(screen->typeSelector()->count(), 2) << "deleted types are not offered";

    screen->field(QStringLiteral("name"))->setText(QStringLiteral("  Bay Road North"));
    screen->field(QStringLiteral("buyBackDuration"))->clear();
    screen->typeSelector()->setCurrentIndex(screen->typeSelector()->findText(QStringLiteral("Laptops")));
    emit screen->typeSelector()->activated(screen->typeSelector()->currentIndex());
    save(*screen);

    ASSERT_EQ(puts(), 1) << toasts.messages().join('\n').toStdString();
    const Json body = lastPut();
    EXPECT_EQ(body["_id"], "s2");
    EXPECT_EQ(body["name"], "  Bay Road North") << "sent as typed";
    EXPECT_EQ(body["type"], "t2");
    EXPECT_EQ(body["buyBackDuration"].get<double>(), 0.0);
    EXPECT_EQ(body["terminalSessionTimeoutDuration"], 600);
    EXPECT_EQ(body["admin"], Json::array({"u1"}));
    EXPECT_EQ(body["referredBy"], "referrer-7");
    EXPECT_EQ(body["createdBy"], "founder");
    EXPECT_EQ(body["createdOn"], 1600000000000);
    EXPECT_EQ(lastToast(), QStringLiteral("Store Updated Successfully"));
    EXPECT_EQ(screen->field(QStringLiteral("name"))->text(), QStringLiteral("  Bay Road North"));
}

TEST_F(EditStoreScreenTest, AnEmptyRequiredFieldSendsNothingAndKeepsTheEntries)
{
    write(QStringLiteral("Store/s2"), storeDocument({{"type", "t1"}}));
    auto screen = open(stored(QStringLiteral("s2")));
    const std::pair<const char *, const char *> cases[] = {
        {"name", "Please provide your store name !"},
        {"email", "Please provide your store contact email address !"},
        {"phone", "Please provide your store contact phone number !"},
        {"address", "Please provide your store address !"},
        {"terminalSessionShowInActivityDialogDuration", "Please provide your terminal inactivity timeout duration !"},
    };
    for (const auto &[key, message] : cases) {
        QLineEdit *edit = screen->field(QString::fromLatin1(key));
        const QString before = edit->text();
        edit->clear();
        screen->field(QStringLiteral("thanksNote"))->setText(QStringLiteral("kept"));
        save(*screen);
        EXPECT_EQ(lastToast(), QString::fromLatin1(message)) << key;
        EXPECT_EQ(screen->field(QStringLiteral("thanksNote"))->text(), QStringLiteral("kept"));
        edit->setText(before);
    }
    EXPECT_EQ(puts(), 0);
}

TEST_F(EditStoreScreenTest, AnUnknownTypeShowsTheHintAndIsSentUnchanged)
{
    write(QStringLiteral("Store/s2"), storeDocument({{"type", "retired-type"}}));
    auto screen = open(stored(QStringLiteral("s2")));
    EXPECT_EQ(screen->typeSelector()->currentIndex(), -1);
    EXPECT_EQ(screen->typeSelector()->placeholderText(), QStringLiteral("Select Store Type"));
    save(*screen);
    ASSERT_EQ(puts(), 1);
    EXPECT_EQ(lastPut()["type"], "retired-type");
}

TEST_F(EditStoreScreenTest, NoTypeIsRefusedWithItsMessage)
{
    write(QStringLiteral("Store/s2"), storeDocument({{"type", ""}}));
    auto screen = open(stored(QStringLiteral("s2")));
    save(*screen);
    EXPECT_EQ(puts(), 0);
    EXPECT_EQ(lastToast(), QStringLiteral("Please select your store type !"));
}

TEST_F(EditStoreScreenTest, NumberFieldsTakeOnlyWhatTheirRulesAllow)
{
    write(QStringLiteral("Store/s2"), storeDocument({{"type", "t1"}}));
    auto screen = open(stored(QStringLiteral("s2")));
    QLineEdit *inactivity = screen->field(QStringLiteral("terminalSessionShowInActivityDialogDuration"));
    inactivity->clear();
    QTest::keyClicks(inactivity, QStringLiteral("0"));
    EXPECT_EQ(inactivity->text(), QString()) << "no leading zero";
    QTest::keyClicks(inactivity, QStringLiteral("4x0."));
    EXPECT_EQ(inactivity->text(), QStringLiteral("40"));
    QLineEdit *rate = screen->field(QStringLiteral("buyBackCommissionRate"));
    rate->clear();
    QTest::keyClicks(rate, QStringLiteral("12.5%"));
    EXPECT_EQ(rate->text(), QStringLiteral("12.5"));
    EXPECT_EQ(EditStoreScreen::numberText(35), QStringLiteral("35.0"));
    EXPECT_EQ(EditStoreScreen::numberText(2.5), QStringLiteral("2.5"));
}

TEST_F(EditStoreScreenTest, SavingTheSessionsStoreUpdatesTheSessionAndAnotherStoreDoesNot)
{
    writeBoundTerminal(Json(), Json{{"type", "t1"}});
    AuthenticationProvider &s = startBoundSession();
    write(QStringLiteral("Store/s2"), storeDocument({{"type", "t1"}, {"name", "Other"}}));
    QSignalSpy changed(&s, &AuthenticationProvider::changed);

    auto other = open(stored(QStringLiteral("s2")));
    other->field(QStringLiteral("name"))->setText(QStringLiteral("Other renamed"));
    save(*other);
    ASSERT_EQ(puts(), 1);
    EXPECT_NE(s.store()->name, QStringLiteral("Other renamed"));
    EXPECT_EQ(changed.count(), 0);

    auto own = open(*s.store());
    own->field(QStringLiteral("thanksNote"))->setText(QStringLiteral("Thank you, come again"));
    save(*own);
    ASSERT_EQ(puts(), 2);
    EXPECT_EQ(s.store()->thanksNote, QStringLiteral("Thank you, come again"));
    EXPECT_GE(changed.count(), 1);
}

TEST_F(EditStoreScreenTest, AFailedReplyShowsItsMessageAndKeepsTheForm)
{
    write(QStringLiteral("Store/s2"), storeDocument({{"type", "t1"}}));
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/stores/s2"),
                 ScriptedReply::json(422, R"({"result": "Store name already taken"})"));
    auto screen = open(stored(QStringLiteral("s2")));
    screen->field(QStringLiteral("name"))->setText(QStringLiteral("Taken"));
    save(*screen);
    EXPECT_EQ(lastToast(), QStringLiteral("Store name already taken"));
    EXPECT_EQ(screen->field(QStringLiteral("name"))->text(), QStringLiteral("Taken"));
    EXPECT_FALSE(screen->saving());
}

TEST_F(EditStoreScreenTest, PlacesThePictureBesideTheFormOrAboveItOnANarrowWindow)
{
    write(QStringLiteral("Store/s2"),
          storeDocument({{"type", "t1"}, {"country", "United Kingdom"}, {"isoCode", "GB"}}));
    auto wide = open(stored(QStringLiteral("s2")));
    EXPECT_FALSE(wide->imageInForm());
    EXPECT_EQ(wide->findChild<QLabel *>(QStringLiteral("countryOfOperation"))->text(),
              QStringLiteral("United Kingdom (GBP)"));
    saveScreenshot(wide.get(), QStringLiteral("store_settings_wide"));
    auto narrow = open(stored(QStringLiteral("s2")), QSize(420, 800));
    EXPECT_TRUE(narrow->imageInForm());
    saveScreenshot(narrow.get(), QStringLiteral("store_settings_narrow"));
}

} // namespace
} // namespace pos::test
