// The store set-up against the loopback backend and storage service: its checks, the three records in order, and a
// retry that goes on from the step that failed.

#include "screen/onboard/onboard_setup.h"

#include "support/run_task.h"
#include "support/session_fixture.h"

#include <QBuffer>
#include <QImage>

namespace pos::test {
namespace {

// A fixed clock reading handed to the set-up through nowMs, so that createdOn in the posted store
// can be compared for equality instead of within a range.
constexpr qint64 kNow = 1700000000000;

// Gives each test a storage server, an uploader pointed at it, and default replies for the three
// record endpoints that let a full set-up succeed. A test that needs a failure registers its own
// reply for the same method and path, which takes the place of the default.
class OnboardSetupTest : public IsolatedTest
{
protected:
    static inline const QString kBucket = QStringLiteral("demo-pos.appspot.com");

    void SetUp() override
    {
        IsolatedTest::SetUp();
        // The server has to be listening before its base address is read for the uploader options
        // below. A port of 0 means it did not start, and a fatal failure in SetUp keeps the test
        // body from running.
        ASSERT_NE(storageServer.start(), 0);
        storageServer.on(QStringLiteral("POST"), QStringLiteral("/v0/b/") + kBucket + QStringLiteral("/o"),
                         [](const RecordedRequest &request) {
                             // The object name arrives as a query item, not in the path. It is
                             // echoed back in the reply, so each upload is answered under the name
                             // it was sent with.
                             QString name;
                             for (const auto &[key, value] : request.queryItems()) {
                                 if (key == QLatin1String("name"))
                                     name = value;
                             }
                             const Json stored{{"name", name.toStdString()}, {"downloadTokens", "dl"}};
                             return ScriptedReply::json(200, QByteArray::fromStdString(stored.dump()));
                         });
        apiServer.on(QStringLiteral("POST"), QStringLiteral("/stores"), [](const RecordedRequest &request) {
            // The reply is the posted store with an id added. That id, new-store, is what the
            // staff and terminal bodies must carry later, so it links the three records in the
            // tests below.
            Json body = Json::parse(request.body.toStdString());
            body["_id"] = "new-store";
            return ScriptedReply::json(200, QByteArray::fromStdString(Json{{"result", body}}.dump()));
        });
        // Staff and terminal are answered with an empty result, and the set-up still completes:
        // unlike the store's reply, these two need no id in them.
        apiServer.on(QStringLiteral("POST"), QStringLiteral("/staffs"), ScriptedReply::json(200, R"({"result": {}})"));
        apiServer.on(QStringLiteral("POST"), QStringLiteral("/terminals"),
                     ScriptedReply::json(200, R"({"result": {}})"));
        StorageOptions options;
        options.baseUrl = storageServer.baseUrl() + QStringLiteral("v0/");
        options.bucket = kBucket;
        storage = std::make_unique<RestStorageUploader>(options);
    }

    // Builds the dependencies of one OnboardSetup. They hold a raw pointer to the fixture's
    // uploader and a lambda over this, so the set-up must not outlive the fixture; the tests keep
    // it as a local of the test body.
    OnboardSetup::Services services()
    {
        OnboardSetup::Services s;
        s.upload.storage = storage.get();
        // The uploader's user is fixed, while the set-up's own user on the next line is read from
        // uid at the time of the call. A test can therefore sign the administrator out by clearing
        // uid without touching the uploads.
        s.upload.currentUserId = [] { return QStringLiteral("admin-1"); };
        s.currentUserId = [this] { return uid; };
        s.nowMs = [] { return kNow; };
        s.printerAddress = QStringLiteral("127.0.0.1");
        return s;
    }

    // Encodes a real 4 by 4 PNG in memory. The /tmp path is only a label: no file is written
    // there, so the upload has to work from the bytes carried in the ImageFile.
    static ImageFile picture(const QString &name, QColor color)
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return ImageFile{QStringLiteral("/tmp/") + name, name, bytes};
    }

    // Everything filled in as a store owner would.
    static OnboardEntries filled()
    {
        OnboardEntries e;
        e.storeName = QStringLiteral("High Street");
        e.trn = QStringLiteral("GB123");
        e.email = QStringLiteral("shop@example.com");
        e.phone = QStringLiteral("0207");
        e.address = QStringLiteral("1 High Street");
        // Typed in lower case here and expected in upper case in the store's body: hs1 becomes
        // HS1, and old becomes OLD.
        e.barcodePrefix = QStringLiteral("hs1");
        e.oldBarcodePrefix = QStringLiteral("old");
        e.storeImage = picture(QStringLiteral("store.png"), Qt::blue);
        e.storeType = QStringLiteral("type-1");
        e.businessId = QStringLiteral("biz-1");
        // The business is given twice, as an id and as a loaded model with the same id. A test
        // that wants it missing has to clear both.
        e.business = BusinessModel();
        e.business->id = QStringLiteral("biz-1");
        // The lookup is dereferenced unchecked, so the table must contain GB. The posted isoCode
        // GB, currencyCode GBP and phoneCode +44 all go back to this entry.
        e.country = *CountryTable::instance().byIsoCode(u"GB");
        e.firstName = QStringLiteral("Jane");
        // The name and the email below are in mixed case, and the staff body is expected in lower
        // case: Jane and DOE end up as the name "jane doe".
        e.lastName = QStringLiteral("DOE");
        e.staffPhone = QStringLiteral("0777");
        e.staffEmail = QStringLiteral("Jane@Example.COM");
        e.password = QStringLiteral("1234");
        e.retypePassword = QStringLiteral("1234");
        e.staffImage = picture(QStringLiteral("staff.png"), Qt::red);
        e.staffRole = QStringLiteral("role-1");
        e.terminalName = QStringLiteral("Till 1");
        e.terminalPin = QStringLiteral("9999");
        return e;
    }

    // Paths of the POSTs to the API server in order of arrival, repeats included. Picture uploads
    // go to the other server and do not show up here, so a test counts those through
    // storageServer.
    QStringList posts() const
    {
        QStringList paths;
        for (const RecordedRequest &request : apiServer.requests()) {
            if (request.method == QLatin1String("POST"))
                paths.append(request.path);
        }
        return paths;
    }

    // Finds the first request to the path and ignores later ones, so the body of a retry must be
    // taken by its index in requests() instead. A path that was not requested gives a null Json.
    Json bodyOf(const QString &path) const
    {
        for (const RecordedRequest &request : apiServer.requests()) {
            if (request.path == path)
                return Json::parse(request.body.toStdString());
        }
        return Json();
    }

    // Declared before the uploader that talks to it, so it is destroyed after it.
    RecordingHttpServer storageServer;
    std::unique_ptr<RestStorageUploader> storage;
    QString uid = QStringLiteral("admin-1");
};

TEST_F(OnboardSetupTest, EachStepStopsAtItsFirstFailingCheck)
{
    struct Case
    {
        int step;
        std::function<void(OnboardEntries &)> change;
        const char *message;
    };
    // Where a case breaks two entries, the expected message shows which check comes first. The two
    // password cases take the rule apart: 12a4 has the right length but holds a letter, and 12345
    // is all digits but one too long. Both are retyped alike, so the mismatch check does not
    // answer first.
    const Case cases[] = {
        {0,
         [](OnboardEntries &e) {
             // Image and name are both missing and the message is about the image, so the image is
             // checked before the name.
             e.storeImage.reset();
             e.storeName.clear();
         },
         "Please select an image of your store"},
        {0,
         [](OnboardEntries &e) {
             // With the tax number and the email both gone, the tax number is the one asked for.
             e.trn.clear();
             e.email.clear();
         },
         "Please enter your store's Tax Registration Number"},
        {0, [](OnboardEntries &e) { e.storeType.clear(); }, "Please select your store type"},
        {1, [](OnboardEntries &e) { e.staffImage.reset(); }, "Please select an image for your staff"},
        {1, [](OnboardEntries &e) { e.retypePassword.clear(); }, "Please reconfirm the password"},
        {1, [](OnboardEntries &e) { e.retypePassword = QStringLiteral("4321"); }, "Password does not match"},
        {1, [](OnboardEntries &e) { e.password = e.retypePassword = QStringLiteral("12a4"); },
         "Password should be 4 digit"},
        {1, [](OnboardEntries &e) { e.password = e.retypePassword = QStringLiteral("12345"); },
         "Password should be 4 digit"},
        {1, [](OnboardEntries &e) { e.staffRole.clear(); }, "Please select a role for your staff"},
        {2,
         [](OnboardEntries &e) {
             // The name is asked for before the PIN. The next case keeps the name and so reaches
             // the PIN check.
             e.terminalName.clear();
             e.terminalPin.clear();
         },
         "Please provide a terminal name"},
        {2, [](OnboardEntries &e) { e.terminalPin.clear(); }, "Please provide PIN for terminal"},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh, complete set of entries, so a change made by one case
        // cannot decide the message of the next.
        OnboardEntries e = filled();
        c.change(e);
        EXPECT_EQ(checkOnboardStep(c.step, e), QString::fromLatin1(c.message)) << c.message;
    }
    // "Next>" on the store step does not ask for the prefix or the business; the set-up does, in that order.
    OnboardEntries e = filled();
    e.barcodePrefix.clear();
    e.businessId.clear();
    // Id and model are dropped together, so this case does not tell which of the two the business
    // check looks at.
    e.business.reset();
    EXPECT_EQ(checkOnboardStep(0, e), std::nullopt);
    EXPECT_EQ(checkOnboardSetup(e), QStringLiteral("Please enter your store's custom barcode prefix"));
    // With the prefix mended, the check moves on to the business, which proves the order. One
    // character is enough for a prefix.
    e.barcodePrefix = QStringLiteral("X");
    EXPECT_EQ(checkOnboardSetup(e), QStringLiteral("Please select a valid business !"));
    // The untouched entries pass every check. Without this, a gap in filled() could stop the cases
    // above at a message they were not meant to test.
    EXPECT_EQ(checkOnboardSetup(filled()), std::nullopt);
}

TEST_F(OnboardSetupTest, AMissingBarcodePrefixStopsTheSetUpBeforeAnythingIsSent)
{
    OnboardSetup setup(services());
    OnboardEntries e = filled();
    e.barcodePrefix.clear();
    EXPECT_FALSE(runTask(setup.run([e] { return e; })));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Please enter your store's custom barcode prefix")});
    EXPECT_TRUE(apiServer.requests().isEmpty());
    EXPECT_TRUE(storageServer.requests().isEmpty());
    // The early stop has to leave the set-up idle, since a run that finds another one in progress
    // returns false without sending.
    EXPECT_FALSE(setup.running());
}

TEST_F(OnboardSetupTest, CreatesTheStoreThenItsStaffThenItsTerminalWithTheirStartingValues)
{
    OnboardSetup setup(services());
    OnboardEntries e = filled();
    e.referredBy = QStringLiteral("referrer-1");
    ASSERT_TRUE(runTask(setup.run([e] { return e; }))) << toasts.messages().join('\n').toStdString();
    EXPECT_EQ(posts(), (QStringList{"/stores", "/staffs", "/terminals"}));
    EXPECT_EQ(toasts.messages(), (QStringList{"Store Created Successfully", "Staff Created Successfully",
                                              "Terminal Created Successfully", "Store Setup Completed Successfully"}));
    // One upload for the store's picture and one for the staff member's; the terminal has none.
    EXPECT_EQ(storageServer.requests().size(), 2);

    const Json store = bodyOf(QStringLiteral("/stores"));
    // The id is the server's to give, so the request for a new store must not carry one.
    EXPECT_FALSE(store.contains("_id"));
    EXPECT_EQ(store["barcodeSuffix"], "HS1");
    EXPECT_EQ(store["oldBarcodeSuffix"], "OLD");
    EXPECT_EQ(store["decimal"], 2);
    EXPECT_EQ(store["buyBackCommissionRate"].get<double>(), 35);
    EXPECT_EQ(store["buyBackDuration"].get<double>(), 28);
    EXPECT_EQ(store["extensionCommissionRate"].get<double>(), 35);
    EXPECT_EQ(store["extensionDuration"].get<double>(), 28);
    EXPECT_EQ(store["terminalSessionTimeoutDuration"], 300);
    EXPECT_EQ(store["terminalSessionShowInActivityDialogDuration"], 20);
    EXPECT_EQ(store["business"], "biz-1");
    EXPECT_EQ(store["isoCode"], "GB");
    EXPECT_EQ(store["currencyCode"], "GBP");
    EXPECT_EQ(store["phoneCode"], "+44");
    EXPECT_EQ(store["referredBy"], "referrer-1");
    EXPECT_EQ(store["createdBy"], "admin-1");
    EXPECT_EQ(store["createdOn"], kNow);
    EXPECT_EQ(store["reverseTax"], true);
    EXPECT_EQ(store["admin"], Json::array());
    // The image field holds the address of the uploaded object, so the upload has to finish before
    // the store is posted. The object's name begins with the id of the uploading user, admin-1.
    EXPECT_NE(store["image"].get<std::string>().find("/o/admin-1"), std::string::npos) << "the uploaded address";

    const Json staff = bodyOf(QStringLiteral("/staffs"));
    // Taken from the store's reply, not from any entry, which is why the staff member cannot be
    // posted until the store has been answered.
    EXPECT_EQ(staff["store"], "new-store");
    EXPECT_EQ(staff["firstName"], "jane");
    EXPECT_EQ(staff["lastName"], "doe");
    EXPECT_EQ(staff["name"], "jane doe");
    EXPECT_EQ(staff["email"], "jane@example.com");
    EXPECT_EQ(staff["password"], "1234");
    EXPECT_EQ(staff["role"], "role-1");

    const Json terminal = bodyOf(QStringLiteral("/terminals"));
    EXPECT_EQ(terminal["store"], "new-store");
    EXPECT_EQ(terminal["name"], "Till 1");
    EXPECT_EQ(terminal["pin"], "9999");
    EXPECT_EQ(terminal["lock"], true);
    EXPECT_EQ(terminal["inUse"], false);
    EXPECT_EQ(terminal["inUseBy"], "");
    EXPECT_EQ(terminal["deviceId"], "");
    EXPECT_EQ(terminal["employee"], Json::array({"admin-1"}));
    EXPECT_EQ(terminal["receiptThermalPrinterIP"], "127.0.0.1");
    EXPECT_EQ(terminal["labelThermalPrinterIP"], "127.0.0.1");
    EXPECT_EQ(terminal["receiptThermalPrinterPort"], 9100);
    EXPECT_EQ(terminal["receiptCashDrawerPin"], 2);
    EXPECT_EQ(terminal["receiptPaperSize"], 72);
    EXPECT_EQ(terminal["labelPaperSize"], 72);
    EXPECT_EQ(terminal["receiptPrinterDeviceCommand"], "esc");
    EXPECT_EQ(terminal["receiptPrinterEscProfile"], "TP806L");
    EXPECT_EQ(terminal["receiptPrinterEscCodePage"], "WPC1252");
    EXPECT_EQ(terminal["labelSize"], "60x30mm");
    EXPECT_EQ(terminal["labelPrinterDPI"], "203");
    // Expected as an explicit null. Indexing a const Json needs the key to be there, so the body
    // must contain it.
    EXPECT_TRUE(terminal["receiptPrinterType"].is_null());
    // The created store is kept only as the point to resume from. Once the terminal is accepted it
    // is dropped.
    EXPECT_FALSE(setup.createdStore().has_value());
}

TEST_F(OnboardSetupTest, ARetryAfterARefusedStaffMemberGoesOnWithTheCreatedStore)
{
    // Takes the place of the default reply from SetUp: the first staff post is refused and the
    // second accepted.
    apiServer.onSequence(QStringLiteral("POST"), QStringLiteral("/staffs"),
                         {ScriptedReply::json(422, R"({"result": "Email already in use"})"),
                          ScriptedReply::json(200, R"({"result": {}})")});
    OnboardSetup setup(services());
    OnboardEntries e = filled();
    // The entries are captured by reference here, while other tests capture a copy. The change
    // made to e between the two runs can only be seen this way.
    EXPECT_FALSE(runTask(setup.run([&e] { return e; })));
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("Email already in use"));
    EXPECT_EQ(posts(), (QStringList{"/stores", "/staffs"}));
    ASSERT_TRUE(setup.createdStore().has_value());

    // An entry changed in between goes into the request built after it.
    e.staffEmail = QStringLiteral("jane2@example.com");
    ASSERT_TRUE(runTask(setup.run([&e] { return e; })));
    EXPECT_EQ(posts(), (QStringList{"/stores", "/staffs", "/staffs", "/terminals"}));
    EXPECT_EQ(storageServer.requests().size(), 2) << "a picture already sent is not uploaded again";
    // Index 2 is the retry: 0 is the store and 1 the refused staff post. bodyOf would return the
    // refused one, with the old email.
    EXPECT_EQ(Json::parse(apiServer.requests()[2].body.toStdString())["email"], "jane2@example.com");
    EXPECT_EQ(Json::parse(apiServer.requests()[2].body.toStdString())["store"], "new-store");
}

TEST_F(OnboardSetupTest, ARetryAfterARefusedTerminalSendsOnlyTheTerminal)
{
    apiServer.onSequence(QStringLiteral("POST"), QStringLiteral("/terminals"),
                         {ScriptedReply::json(422, R"({"result": "Terminal limit reached"})"),
                          ScriptedReply::json(200, R"({"result": {}})")});
    OnboardSetup setup(services());
    const OnboardEntries e = filled();
    EXPECT_FALSE(runTask(setup.run([e] { return e; })));
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("Terminal limit reached"));
    // A refusal must clear the running flag, or the retry on the next line would be turned away as
    // a second press.
    EXPECT_FALSE(setup.running());
    ASSERT_TRUE(runTask(setup.run([e] { return e; })));
    // Store and staff appear once each although run was called twice: progress is kept per step,
    // not only for the store.
    EXPECT_EQ(posts(), (QStringList{"/stores", "/staffs", "/terminals", "/terminals"}));
    EXPECT_EQ(storageServer.requests().size(), 2);
}

TEST_F(OnboardSetupTest, AFailedStaffPictureKeepsTheStoreAndARetryUploadsOnlyThatPicture)
{
    const QString objects = QStringLiteral("/v0/b/") + kBucket + QStringLiteral("/o");
    // Three answers in order of upload: the store's picture, the staff picture that fails, and the
    // staff picture again on the retry.
    storageServer.onSequence(QStringLiteral("POST"), objects,
                             {ScriptedReply::json(200, R"({"name": "a.png", "downloadTokens": "dl"})"),
                              ScriptedReply::json(503, R"({"error": {"message": "busy"}})"),
                              ScriptedReply::json(200, R"({"name": "b.png", "downloadTokens": "dl"})")});
    OnboardSetup setup(services());
    const OnboardEntries e = filled();
    EXPECT_FALSE(runTask(setup.run([e] { return e; })));
    // The staff picture goes up before the staff record is posted, so its failure leaves the store
    // as the only record made.
    EXPECT_EQ(posts(), QStringList{"/stores"});
    ASSERT_TRUE(setup.createdStore().has_value());
    ASSERT_TRUE(runTask(setup.run([e] { return e; })));
    EXPECT_EQ(posts(), (QStringList{"/stores", "/staffs", "/terminals"}));
    EXPECT_EQ(storageServer.requests().size(), 3) << "the store's picture is not sent again";
}

// A store made without its id in the reply: a retry must not make a second store.
TEST_F(OnboardSetupTest, AStoreCreatedWithoutItsIdIsNeverPostedAgain)
{
    // The server accepts the store with status 200 but names no id, so there is nothing the staff
    // and terminal could be tied to.
    apiServer.on(QStringLiteral("POST"), QStringLiteral("/stores"), ScriptedReply::json(200, R"({"result": {}})"));
    OnboardSetup setup(services());
    const OnboardEntries e = filled();
    EXPECT_FALSE(runTask(setup.run([e] { return e; })));
    EXPECT_EQ(toasts.messages().last(), QStringLiteral("The created store came back without its id"));
    EXPECT_FALSE(runTask(setup.run([e] { return e; })));
    // Covers both runs together. The second run stops before any request and explains itself with
    // a text of its own, different from the first one.
    EXPECT_EQ(posts(), QStringList{"/stores"});
    EXPECT_TRUE(toasts.messages().last().startsWith(QStringLiteral("The store was created but its id")));
    EXPECT_FALSE(setup.running());
}

TEST_F(OnboardSetupTest, WithoutAReferrerTheStoreCarriesNone)
{
    OnboardSetup setup(services());
    OnboardEntries e = filled();
    e.referredBy.reset();
    ASSERT_TRUE(runTask(setup.run([e] { return e; })));
    // A missing referrer must not be posted as text: an empty string would fail here.
    EXPECT_TRUE(bodyOf(QStringLiteral("/stores"))["referredBy"].is_null());
}

TEST_F(OnboardSetupTest, ASecondPressWhileRunningSendsNothing)
{
    apiServer.on(QStringLiteral("POST"), QStringLiteral("/stores"), [](const RecordedRequest &request) {
        Json body = Json::parse(request.body.toStdString());
        body["_id"] = "new-store";
        ScriptedReply reply = ScriptedReply::json(200, QByteArray::fromStdString(Json{{"result", body}}.dump()));
        // Holds the store's answer back for 300 ms, so the first run is still in progress when the
        // second is made.
        reply.delay = std::chrono::milliseconds(300);
        return reply;
    });
    OnboardSetup setup(services());
    const OnboardEntries e = filled();
    // The task is kept and not waited for, so that a second run can be made beside it; it is
    // brought to its end further down.
    auto first = setup.run([e] { return e; });
    EXPECT_TRUE(waitUntil([&] { return setup.running(); }));
    EXPECT_FALSE(runTask(setup.run([e] { return e; })));
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_EQ(posts(), (QStringList{"/stores", "/staffs", "/terminals"}));
}

TEST_F(OnboardSetupTest, NoSignedInAdministratorStopsWithItsText)
{
    // Only the set-up's own user is cleared, as the uploader keeps its fixed one. The stop
    // therefore comes from the set-up's check for an administrator.
    uid.clear();
    OnboardSetup setup(services());
    const OnboardEntries e = filled();
    EXPECT_FALSE(runTask(setup.run([e] { return e; })));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("No administrator is signed in")});
    EXPECT_TRUE(apiServer.requests().isEmpty());
}

} // namespace
} // namespace pos::test
