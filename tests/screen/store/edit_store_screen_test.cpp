// The store settings against the document database emulator (store types, the stored store), the backend on the
// loopback recording server, and the session bound to store "s1".

#include "screen/store/edit_store_screen.h"

#include "route/app_router.h"
#include "route/route_paths.h"
#include "screen/store/store_routes.h"

#include "platform/document_listener.h"
#include "platform/storage_upload.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/session_fixture.h"
#include "support/storage_uploads.h"
#include "widget/session/session_guard.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace pos::test {
namespace {

// Joins the document database, a recording backend and a recording storage server into the
// services the form needs. A test writes a store document, opens the form with open(), changes
// fields, calls save(), and then reads the recorded requests and toasts.
class EditStoreScreenTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // A fatal failure in the base set-up does not stop this function by itself, and the
        // listener below needs the database to exist.
        if (HasFatalFailure())
            return;
        queryListener = std::make_shared<PollingQueryListener>(*database, kInterval);
        // The server has to be running before its base address is read for the options below. A
        // result of 0 counts as a failed start.
        ASSERT_NE(storageServer.start(), 0);
        // The path must agree with the options below: "v0/" from the base address and the bucket
        // name together lead to this upload address.
        acceptStorageUploads(storageServer, QStringLiteral("/v0/b/demo-pos.appspot.com/o"));
        StorageOptions options;
        options.baseUrl = storageServer.baseUrl() + QStringLiteral("v0/");
        options.bucket = QStringLiteral("demo-pos.appspot.com");
        storage = std::make_unique<RestStorageUploader>(options);
        upload.storage = storage.get();
        // The user id becomes part of an uploaded picture's address, by which a test recognises
        // the new picture in the PUT.
        upload.currentUserId = [] { return QStringLiteral("admin-1"); };
        // Each pick hands over the next scripted outcome: a file, none (cancelled) or a failure.
        picker = [this](QWidget *) -> QCoro::Task<std::optional<ImageFile>> {
            // With nothing scripted the picker behaves like a cancelled dialog.
            if (picks.isEmpty())
                co_return std::nullopt;
            // Taking the entry out is also the signal pick() waits for, so it has to happen before
            // the throw below.
            const std::optional<ImageFile> next = picks.takeFirst();
            if (next && next->name == QLatin1String("fail"))
                throw std::runtime_error("The picture could not be read");
            co_return next;
        };
        write(QStringLiteral("StoreType/t1"), Json{{"name", "Phones"}, {"deleted", false}});
        write(QStringLiteral("StoreType/t2"), Json{{"name", "Laptops"}, {"deleted", false}});
        // A deleted type among the others: the selector must offer two entries, not three.
        write(QStringLiteral("StoreType/t3"), Json{{"name", "Old"}, {"deleted", true}});
        // The backend answers with the record it stored: the body it was sent.
        for (const QString &id : {QStringLiteral("s1"), QStringLiteral("s2")}) {
            // Echoing the body lets the form read back what it sent. Tests that need a refusal
            // script the same path again, which replaces this handler.
            apiServer.on(QStringLiteral("PUT"), QStringLiteral("/stores/") + id, [](const RecordedRequest &request) {
                const Json body = Json::parse(request.body.toStdString());
                return ScriptedReply::json(200, QByteArray::fromStdString(Json{{"result", body}}.dump()));
            });
        }
    }

    // Filled anew at each call; the routes keep a pointer to it.
    const ScreenContext &context()
    {
        ScreenContext &c = m_context;
        // The raw pointer is taken at the time of the call, so a test that replaces the session
        // must do so before calling context().
        c.session = session.get();
        c.database = database.get();
        c.listener = listener.get();
        c.queryListener = queryListener.get();
        c.upload = &upload;
        c.pickImage = &picker;
        return c;
    }
    ScreenContext m_context;

    // The store as stored, read back from its document.
    StoreModel stored(const QString &id)
    {
        // Reads the document on each call, so the result shows what is in the database now and not
        // what a form was given.
        return StoreModel::fromDocumentSnapshot(read(QStringLiteral("Store/") + id));
    }

    // Returns a form that is ready for use: shown, sized, and with its store types loaded. Saving
    // or choosing a type earlier would race with their arrival. The wait uses EXPECT because a
    // fatal assertion cannot return from a function with a result.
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
        // A form refused by its own checks is not saving either, so this also returns when no
        // request was sent. Callers tell the cases apart by puts() and lastToast().
        EXPECT_TRUE(waitUntil([&] { return !screen.saving(); }));
    }

    // Searches from the newest request backwards and skips other methods. Without any PUT the
    // result is a null Json, so tests check puts() first where that matters.
    Json lastPut() const
    {
        // The index is signed, so the loop ends at -1 and is skipped when there are no requests.
        for (qsizetype i = apiServer.requests().size() - 1; i >= 0; --i) {
            if (apiServer.requests()[i].method == QLatin1String("PUT"))
                return Json::parse(apiServer.requests()[i].body.toStdString());
        }
        return Json();
    }

    // Counts the PUTs to all stores since the test began, so a test with several saves expects a
    // running total.
    int puts() const
    {
        int count = 0;
        for (const RecordedRequest &request : apiServer.requests())
            count += request.method == QLatin1String("PUT");
        return count;
    }

    // Gives an empty string when no toast has been shown, so a comparison fails instead of reading
    // from an empty list.
    QString lastToast() const
    {
        const QStringList shown = toasts.messages();
        return shown.isEmpty() ? QString() : shown.last();
    }

    // Presses the picture area and waits for the pick to settle.
    void pick(EditStoreScreen &screen)
    {
        // The wait below is for the list to get shorter, so at least one outcome must be scripted
        // before calling this. With an empty list it could only time out.
        const qsizetype before = picks.size();
        QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("storeImageArea")), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return picks.size() < before; }));
        // The picker has taken its entry by now, but the form may still have to handle the
        // outcome, which this pass over the events allows.
        QApplication::processEvents();
    }

    // The bytes come from the sample picture, whatever the name. The name "fail" is special: the
    // scripted picker throws on it.
    static ImageFile picture(const QString &name)
    {
        return ImageFile{QStringLiteral("/tmp/") + name, name, samplePictureBytes()};
    }

    // The pictures sent to the storage service. Only its uploads count: once a save has gone through, the form
    // shows the stored picture, whose download reaches the same server at a moment of its own.
    int uploads() const
    {
        int count = 0;
        for (const RecordedRequest &request : storageServer.requests())
            count += request.method == QLatin1String("POST");
        return count;
    }

    std::shared_ptr<PollingQueryListener> queryListener;
    RecordingHttpServer storageServer;
    std::unique_ptr<RestStorageUploader> storage;
    // Holds a plain pointer to the uploader above. Members are destroyed in reverse order, so this
    // goes before the uploader it points to.
    ImageUploadServices upload;
    ImagePicker picker;
    // Outcomes for the coming picks, used up from the front. An entry without a value stands for a
    // cancelled pick.
    QList<std::optional<ImageFile>> picks;
};

// The PUT has to merge three sources: the fields edited in the form, the fields it does not show,
// taken from the document, and a fresh write time.
TEST_F(EditStoreScreenTest, SavesTheFormOntoTheStoreAsStoredNow)
{
    write(QStringLiteral("Store/s2"), storeDocument({{"name", "Bay Road"},
                                                     {"type", "t1"},
                                                     {"terminalSessionTimeoutDuration", 600},
                                                     {"admin", Json::array({"u1"})},
                                                     {"referredBy", "referrer-7"},
                                                     {"buyBackDuration", 28},
                                                     {"createdBy", "founder"},
                                                     {"createdOn", 1600000000000},
                                                     {"serverTimestamp", 1600000000000},
                                                     {"staff", Json::array({"st9"})},
                                                     {"reverseTax", false},
                                                     {"deleted", false},
                                                     {"blocked", false},
                                                     {"referral", "ref-code"}}));
    // The opener's copy is older than the document: what the form does not show comes from the document.
    StoreModel opened = stored(QStringLiteral("s2"));
    // The document still holds both values. Finding them in the PUT below proves that they were
    // read from the document and not from this outdated copy.
    opened.admin.clear();
    opened.referredBy.reset();
    auto screen = open(opened);
    // The document holds the integer 28, and the field shows it with one decimal.
    EXPECT_EQ(screen->field(QStringLiteral("buyBackDuration"))->text(), QStringLiteral("28.0"));
    EXPECT_EQ(screen->typeSelector()->currentText(), QStringLiteral("Phones"));
    EXPECT_EQ(screen->typeSelector()->count(), 2) << "deleted types are not offered";

    screen->field(QStringLiteral("name"))->setText(QStringLiteral("  Bay Road North"));
    // An emptied number field does not block the save: it is sent as 0.
    screen->field(QStringLiteral("buyBackDuration"))->clear();
    screen->typeSelector()->setCurrentIndex(screen->typeSelector()->findText(QStringLiteral("Laptops")));
    // Changing the index in code does not emit activated, which Qt sends only for a choice by the
    // user, so the test emits it to act as one.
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
    // The stored time is replaced and not copied along with the other hidden fields, while
    // createdOn just above keeps its old value.
    EXPECT_GT(body["serverTimestamp"].get<qint64>(), 1600000000000) << "the time of this write";
    EXPECT_EQ(body["staff"], Json::array({"st9"}));
    EXPECT_EQ(body["reverseTax"], false);
    EXPECT_EQ(body["deleted"], false);
    EXPECT_EQ(body["blocked"], false);
    EXPECT_EQ(body["referral"], "ref-code");
    EXPECT_EQ(lastToast(), QStringLiteral("Store Updated Successfully"));
    // The form still shows the saved name after the reply, including its leading spaces.
    EXPECT_EQ(screen->field(QStringLiteral("name"))->text(), QStringLiteral("  Bay Road North"));
}

// Required fields are checked before anything is sent, and a refusal must not reset what has been
// typed elsewhere.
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
    // Each round empties one field and puts its text back at the end, so exactly one of these
    // fields is missing per save and the toast can only be about that one.
    for (const auto &[key, message] : cases) {
        QLineEdit *edit = screen->field(QString::fromLatin1(key));
        const QString before = edit->text();
        edit->clear();
        // An edit in an unrelated field, which would be lost if the refused save rebuilt the form
        // from the store.
        screen->field(QStringLiteral("thanksNote"))->setText(QStringLiteral("kept"));
        save(*screen);
        EXPECT_EQ(lastToast(), QString::fromLatin1(message)) << key;
        EXPECT_EQ(screen->field(QStringLiteral("thanksNote"))->text(), QStringLiteral("kept"));
        edit->setText(before);
    }
    // Checked once after the loop: none of the five refused saves may have reached the backend.
    EXPECT_EQ(puts(), 0);
}

// The stored type is not among those offered, so nothing is selected. Saving must still send the
// stored id, or editing another field would silently lose the type.
TEST_F(EditStoreScreenTest, AnUnknownTypeShowsTheHintAndIsSentUnchanged)
{
    write(QStringLiteral("Store/s2"), storeDocument({{"type", "retired-type"}}));
    auto screen = open(stored(QStringLiteral("s2")));
    // An index of -1 means no entry is selected, and only then does the combo box show its
    // placeholder.
    EXPECT_EQ(screen->typeSelector()->currentIndex(), -1);
    EXPECT_EQ(screen->typeSelector()->placeholderText(), QStringLiteral("Select Store Type"));
    save(*screen);
    ASSERT_EQ(puts(), 1);
    EXPECT_EQ(lastPut()["type"], "retired-type");
}

// Unlike an unknown id, an empty type counts as missing and stops the save.
TEST_F(EditStoreScreenTest, NoTypeIsRefusedWithItsMessage)
{
    write(QStringLiteral("Store/s2"), storeDocument({{"type", ""}}));
    auto screen = open(stored(QStringLiteral("s2")));
    save(*screen);
    EXPECT_EQ(puts(), 0);
    EXPECT_EQ(lastToast(), QStringLiteral("Please select your store type !"));
}

// The text is typed key by key, because setText would not pass through the validator that refuses
// single characters.
TEST_F(EditStoreScreenTest, NumberFieldsTakeOnlyWhatTheirRulesAllow)
{
    write(QStringLiteral("Store/s2"), storeDocument({{"type", "t1"}}));
    auto screen = open(stored(QStringLiteral("s2")));
    QLineEdit *inactivity = screen->field(QStringLiteral("terminalSessionShowInActivityDialogDuration"));
    // The field has to be empty here, since the zero is refused only as the first character.
    inactivity->clear();
    QTest::keyClicks(inactivity, QStringLiteral("0"));
    EXPECT_EQ(inactivity->text(), QString()) << "no leading zero";
    // The 4 is taken, the x refused, the 0 accepted because it no longer leads, and the point
    // refused, which leaves "40".
    QTest::keyClicks(inactivity, QStringLiteral("4x0."));
    EXPECT_EQ(inactivity->text(), QStringLiteral("40"));
    QLineEdit *rate = screen->field(QStringLiteral("buyBackCommissionRate"));
    rate->clear();
    // This field does allow a decimal point, so only the percent sign is dropped.
    QTest::keyClicks(rate, QStringLiteral("12.5%"));
    EXPECT_EQ(rate->text(), QStringLiteral("12.5"));
    // A whole number gets ".0" added, while a number with a fraction is shown as it is.
    EXPECT_EQ(EditStoreScreen::numberText(35), QStringLiteral("35.0"));
    EXPECT_EQ(EditStoreScreen::numberText(2.5), QStringLiteral("2.5"));
}

// The session holds its own copy of the bound store. A save must renew that copy when the ids
// match and leave it alone for any other store.
TEST_F(EditStoreScreenTest, SavingTheSessionsStoreUpdatesTheSessionAndAnotherStoreDoesNot)
{
    // The store gets a type here because a save without one is refused before it reaches the
    // session.
    writeBoundTerminal(Json(), Json{{"type", "t1"}});
    AuthenticationProvider &s = startBoundSession();
    write(QStringLiteral("Store/s2"), storeDocument({{"type", "t1"}, {"name", "Other"}}));
    // Created after the session has started, so changes during start-up are not counted.
    QSignalSpy changed(&s, &AuthenticationProvider::changed);

    auto other = open(stored(QStringLiteral("s2")));
    other->field(QStringLiteral("name"))->setText(QStringLiteral("Other renamed"));
    save(*other);
    ASSERT_EQ(puts(), 1);
    EXPECT_NE(s.store()->name, QStringLiteral("Other renamed"));
    EXPECT_EQ(changed.count(), 0);

    // Starts from the session's current copy of the store, so this form edits the very store the
    // session is bound to.
    auto own = open(*s.store());
    own->field(QStringLiteral("thanksNote"))->setText(QStringLiteral("Thank you, come again"));
    save(*own);
    // The count runs on from the save of the other store, so this is the second PUT.
    ASSERT_EQ(puts(), 2);
    EXPECT_EQ(s.store()->thanksNote, QStringLiteral("Thank you, come again"));
    // At least one signal is required, not exactly one, because the session may announce a change
    // more than once.
    EXPECT_GE(changed.count(), 1);
}

// A refusal by the backend comes after the form's own checks have passed: the message is shown,
// the typed name stays, and the form can be used again.
TEST_F(EditStoreScreenTest, AFailedReplyShowsItsMessageAndKeepsTheForm)
{
    write(QStringLiteral("Store/s2"), storeDocument({{"type", "t1"}}));
    // Replaces the echo from the set-up for this store only.
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/stores/s2"),
                 ScriptedReply::json(422, R"({"result": "Store name already taken"})"));
    auto screen = open(stored(QStringLiteral("s2")));
    screen->field(QStringLiteral("name"))->setText(QStringLiteral("Taken"));
    save(*screen);
    EXPECT_EQ(lastToast(), QStringLiteral("Store name already taken"));
    EXPECT_EQ(screen->field(QStringLiteral("name"))->text(), QStringLiteral("Taken"));
    EXPECT_FALSE(screen->saving());
}

// The window's width decides where the picture goes: at 1280 it stands beside the form, at 400 it
// moves into it.
TEST_F(EditStoreScreenTest, PlacesThePictureBesideTheFormOrAboveItOnANarrowWindow)
{
    write(QStringLiteral("Store/s2"),
          storeDocument({{"type", "t1"}, {"country", "United Kingdom"}, {"isoCode", "GB"}}));
    auto wide = open(stored(QStringLiteral("s2")));
    EXPECT_FALSE(wide->imageInForm());
    // The label joins the stored country name with the currency that belongs to the ISO code, here
    // GB and GBP.
    EXPECT_EQ(wide->findChild<QLabel *>(QStringLiteral("countryOfOperation"))->text(),
              QStringLiteral("United Kingdom (GBP)"));
    saveScreenshot(wide.get(), QStringLiteral("store_settings_wide"));
    auto narrow = open(stored(QStringLiteral("s2")), QSize(400, 800));
    EXPECT_TRUE(narrow->imageInForm());
    // The layout has to settle at the narrow size before any widths are measured.
    QApplication::processEvents();
    // Headings and switch texts wrap: the whole form fits the window's width, nothing to scroll sideways to.
    auto *form = narrow->findChild<QScrollArea *>(QStringLiteral("storeSettingsForm"));
    ASSERT_NE(form, nullptr);
    EXPECT_LE(form->widget()->width(), form->viewport()->width());
    // Checks the width the content needs at least, besides the width it has now. One label that
    // does not wrap would push this above the viewport.
    EXPECT_LE(form->widget()->minimumSizeHint().width(), form->viewport()->width());
    saveScreenshot(narrow.get(), QStringLiteral("store_settings_narrow"));
}

// A duration stored as a real (20.0) shows as whole seconds and saves; it used to stop every save.
TEST_F(EditStoreScreenTest, ARealInactivityDurationShowsWholeAndSaves)
{
    write(QStringLiteral("Store/s2"),
          storeDocument({{"type", "t1"}, {"terminalSessionShowInActivityDialogDuration", 20.0}}));
    auto screen = open(stored(QStringLiteral("s2")));
    // This field takes whole digits only, so a text such as "20.0" would not pass its rule. The
    // value has to lose its fraction before it is shown.
    EXPECT_EQ(screen->field(QStringLiteral("terminalSessionShowInActivityDialogDuration"))->text(),
              QStringLiteral("20"));
    save(*screen);
    ASSERT_EQ(puts(), 1) << lastToast().toStdString();
    EXPECT_EQ(lastPut()["terminalSessionShowInActivityDialogDuration"], 20);
    EXPECT_EQ(lastToast(), QStringLiteral("Store Updated Successfully"));
}

// The upload and the PUT are separate steps, and a failure of the second must not repeat the
// first. The form has to keep the address of the uploaded picture between the two saves.
TEST_F(EditStoreScreenTest, TheUploadedPictureGoesInThePutAndIsNotSentTwice)
{
    write(QStringLiteral("Store/s2"), storeDocument({{"type", "t1"}, {"image", "http://127.0.0.1:9/old.png"}}));
    // The first save is refused after the upload; the second must not upload the picture again.
    int put = 0;
    // The handler refers to the local counter, so no PUT to this store may arrive after the test
    // has ended.
    apiServer.on(QStringLiteral("PUT"), QStringLiteral("/stores/s2"), [&put](const RecordedRequest &request) {
        if (++put == 1)
            return ScriptedReply::json(422, R"({"result": "Try again"})");
        const Json body = Json::parse(request.body.toStdString());
        return ScriptedReply::json(200, QByteArray::fromStdString(Json{{"result", body}}.dump()));
    });
    auto screen = open(stored(QStringLiteral("s2")));
    picks = {picture(QStringLiteral("front.png"))};
    pick(*screen);
    ASSERT_TRUE(screen->pickedImage().has_value());
    // The picture is uploaded during this save, and then the PUT is refused.
    save(*screen);
    EXPECT_EQ(lastToast(), QStringLiteral("Try again"));
    save(*screen);
    ASSERT_EQ(puts(), 2);
    // Two saves but one upload: the second PUT used the address from the first attempt.
    EXPECT_EQ(uploads(), 1);
    const std::string sent = lastPut()["image"].get<std::string>();
    EXPECT_NE(sent, "http://127.0.0.1:9/old.png");
    EXPECT_NE(sent.find("admin-1"), std::string::npos) << "the uploaded picture's address: " << sent;
    // Only the accepted save drops the picked file, after which the form has nothing left to
    // upload.
    EXPECT_FALSE(screen->pickedImage().has_value());
}

// A cancelled or failed second pick drops the first: the store keeps its old picture and nothing is uploaded.
TEST_F(EditStoreScreenTest, ACancelledOrFailedSecondPickSavesTheOldPicture)
{
    write(QStringLiteral("Store/s2"), storeDocument({{"type", "t1"}, {"image", "http://127.0.0.1:9/old.png"}}));
    // Each round opens a fresh form on the same document, so the first pick of one round cannot
    // carry over into the next.
    for (const char *second : {"cancel", "fail"}) {
        auto screen = open(stored(QStringLiteral("s2")));
        // Two outcomes are scripted: a good picture, then either the name on which the picker
        // throws or an entry without a value for a cancelled pick.
        picks = {picture(QStringLiteral("front.png")), QLatin1String(second) == QLatin1String("fail")
                                                           ? std::optional<ImageFile>(picture("fail"))
                                                           : std::nullopt};
        pick(*screen);
        // Makes sure the first pick was accepted. Without this the check after the second pick
        // could pass although nothing had been dropped.
        ASSERT_TRUE(screen->pickedImage().has_value());
        pick(*screen);
        EXPECT_FALSE(screen->pickedImage().has_value()) << second;
        save(*screen);
        EXPECT_EQ(lastPut()["image"], "http://127.0.0.1:9/old.png") << second;
    }
    // Counted over both rounds: neither save may have uploaded the first picture.
    EXPECT_EQ(uploads(), 0);
    EXPECT_EQ(puts(), 2);
}

// The terminal's route shows the busy page only until the session holds its store and terminal.
TEST_F(EditStoreScreenTest, TheRoutesBusyPageBecomesTheFormOnceTheSessionHasItsStore)
{
    writeBoundTerminal(Json(), Json{{"type", "t1"}});
    // As at start-up: the session is still reading its terminal when the route is drawn.
    session = std::make_unique<AuthenticationProvider>(sessionServices());
    AuthenticationProvider &s = *session;
    // The starting condition of the test: with a store already present the route could draw the
    // form at once and the busy page would not be seen.
    ASSERT_FALSE(s.store().has_value());
    AppRouter router({}, [](const QString &) { return std::optional<QString>(); });
    // The context is filled after the session was replaced, so the routes point at the new session
    // and not at the one before.
    addStoreRoutes(router, context());
    // Declared after the router, so the page is destroyed before it.
    std::unique_ptr<QWidget> page(router.makeScreen(paths::terminalStoreSettings));
    auto *waiting = dynamic_cast<SessionWaitPage *>(page.get());
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->screen(), nullptr);
    // The page swaps in the form by itself once the session has read its store; the test only
    // waits and does not ask the router again.
    ASSERT_TRUE(waitUntil([&] { return waiting->screen() != nullptr; }));
    auto *form = dynamic_cast<EditStoreScreen *>(waiting->screen());
    ASSERT_NE(form, nullptr);
    // The name comes from the store the session has loaded, which shows that the form was built
    // from it and not from an empty record.
    EXPECT_EQ(form->field(QStringLiteral("name"))->text(), s.store()->name);
}

} // namespace
} // namespace pos::test
