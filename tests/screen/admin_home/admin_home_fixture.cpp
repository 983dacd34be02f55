/*
 * Builds the world an administration page runs in and takes it down again. SetUp starts the
 * storage server, wires the uploader, picture picker, clock and listeners into one shared
 * ScreenContext, and opens a window with the home page at the bottom of its navigator. The context
 * holds plain pointers to fixture members, so TearDown has to destroy the window before the parts
 * its pages use. The remaining helpers script replies, build records in the backend's shape, and
 * read back what the servers received or a page shows.
 */
#include "screen/admin_home/admin_home_fixture.h"

#include "support/run_task.h"
#include "support/storage_uploads.h"
#include "support/test_paths.h"
#include "util/clock.h"
#include "widget/grid/paged_grid_source.h"
#include "widget/grid/paged_grid_view.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <ctime>
#include <iostream>

namespace pos::test {

void AdminHomeTest::SetUp()
{
    SessionFixture::SetUp();
    // A fatal assertion or a skip in the base only leaves the base's own function, so it is
    // checked here before the database it should have made is used.
    if (HasFatalFailure() || IsSkipped())
        return;
    // Whether the variable existed is kept apart from its value, because qgetenv gives an empty
    // array both for an unset variable and for an empty one. TearDown needs the difference to
    // choose between putting back and unsetting.
    m_hadZone = qEnvironmentVariableIsSet("TZ");
    m_zone = qgetenv("TZ");
    qputenv("TZ", "Europe/London");
    // The C library may go on using the zone it read earlier until tzset makes it read TZ again.
    tzset();
    Clock::setNowMsForTesting(kNow);
    // The server has to be running before its base address is read for the storage options below.
    // A start that gives 0 ends the set-up.
    ASSERT_NE(storageServer.start(), 0);
    setEnvironment("POS_DEDICATED_SERVER_URL", apiServer.baseUrl().toUtf8());

    queryListener = std::make_unique<PollingQueryListener>(*database, kInterval);
    StorageOptions storage;
    storage.baseUrl = storageServer.baseUrl() + QStringLiteral("v0/");
    storage.bucket = kBucket;
    storage.idToken = []() -> QCoro::Task<QString> { co_return QStringLiteral("owner-id-token"); };
    uploader = std::make_unique<RestStorageUploader>(storage);
    upload.storage = uploader.get();
    upload.currentUserId = [] { return kUid; };
    // The time is read at the call, so an upload sees the pinned clock, including a value a test
    // sets later.
    upload.now = [] { return QDateTime::fromMSecsSinceEpoch(Clock::nowMs()); };
    // The opening is counted even when nothing is handed over. With picks holding one picture, the
    // first opening returns it and the second returns an empty optional.
    picker = [this](QWidget *) -> QCoro::Task<std::optional<ImageFile>> {
        ++pickerOpened;
        std::optional<ImageFile> picked;
        if (!picks.isEmpty())
            picked = picks.takeFirst();
        co_return picked;
    };
    context.database = database.get();
    context.listener = listener.get();
    context.queryListener = queryListener.get();
    context.upload = &upload;
    context.pickImage = &picker;
    context.nowMs = &Clock::nowMs;

    store.id = QStringLiteral("s1");
    store.name = QStringLiteral("High Street");
    store.image = QStringLiteral("http://127.0.0.1:9/store.png");
    store.currencyCode = QStringLiteral("GBP");
    store.currencySymbol = QStringLiteral("£");
    store.decimal = 2;
    store.barcodeSuffix = QStringLiteral("HS");

    window = std::make_unique<QMainWindow>();
    window->resize(1280, 720);
    // The window owns the navigator and the navigator's pages, so navigator and home are plain
    // pointers that are no longer valid once the window is reset.
    navigator = new Navigator(window.get());
    window->setCentralWidget(navigator);
    home = new QWidget;
    home->setObjectName(QStringLiteral("homePage"));
    navigator->pushPage(home, QStringLiteral("/admin"));
}

void AdminHomeTest::TearDown()
{
    // The window goes first, while the context, listeners and database that its pages point to
    // still exist. Events already queued are then handled before those parts go too.
    window.reset();
    QApplication::processEvents();
    Clock::setNowMsForTesting(std::nullopt);
    if (m_hadZone)
        qputenv("TZ", m_zone);
    else
        qunsetenv("TZ");
    // Needed a second time so that later tests in this process get local times in the restored
    // zone.
    tzset();
    // The listener polls through a reference to the base fixture's database, so it must be gone
    // before the base takes that down.
    queryListener.reset();
    SessionFixture::TearDown();
}

QWidget *AdminHomeTest::topScreen() const
{
    return navigator->pages().isEmpty() ? nullptr : navigator->pages().last().widget.data();
}

QList<RecordedRequest> AdminHomeTest::requestsTo(const QString &method, const QString &path) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : apiServer.requests()) {
        if (request.method == method && request.path == path)
            found.append(request);
    }
    return found;
}

QString AdminHomeTest::queryValue(const RecordedRequest &request, const QString &key)
{
    // The first item with the key wins. A key sent with an empty value gives an empty string,
    // which stays distinct from the marker for a key that was not sent.
    for (const auto &[name, value] : request.queryItems()) {
        if (name == key)
            return value;
    }
    return QStringLiteral("<absent>");
}

Json AdminHomeTest::bodyOf(const RecordedRequest &request)
{
    // A body that is not valid JSON throws, which fails the calling test.
    return Json::parse(request.body.toStdString());
}

ScriptedReply AdminHomeTest::result(const Json &result, int status)
{
    Json body = Json::object();
    // For example, a result of {"_id": "b9"} goes out as {"result": {"_id": "b9"}}.
    body["result"] = result;
    return ScriptedReply::json(status, QByteArray::fromStdString(body.dump()));
}

QString AdminHomeTest::shownText(QWidget *root, const QString &name)
{
    auto *label = root->findChild<QLabel *>(name);
    // Visibility is judged relative to root, so this also works while the window itself is not
    // shown. A hidden label reads the same as a missing one.
    return label && label->isVisibleTo(root) ? label->text() : QStringLiteral("<none>");
}

PagedGridSource *AdminHomeTest::settledSource(PagedGridHolder *holder)
{
    // EXPECT is used since ASSERT cannot be used in a function that returns a value; after a
    // timeout the code carries on and reports what it finds.
    EXPECT_TRUE(waitUntil([&] { return !holder->isLoading(); }));
    QApplication::processEvents();
    PagedGridView *grid = holder->grid();
    if (!grid)
        std::cerr << "No grid: " << shownText(holder, QStringLiteral("gridFailureMessage")).toStdString() << '\n';
    return grid ? grid->source() : nullptr;
}

void AdminHomeTest::clickCell(PagedGridView *grid, int row, const QString &key)
{
    PagedGridTable *table = grid->table();
    const QModelIndex index = grid->source()->index(row, grid->source()->columnOf(key));
    table->scrollTo(index);
    QApplication::processEvents();
    // The cell's rectangle is in viewport coordinates and moves with scrolling, so it is computed
    // only after the scroll has been processed.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
}

Json AdminHomeTest::categoryJson(const QString &id, const QString &name, const Json &changes)
{
    Json category{{"_id", id.toStdString()},
                  {"mandatoryStock", false},
                  {"mandatorySerialNumber", false},
                  {"deleted", false},
                  {"blocked", false},
                  {"synced", true},
                  {"name", name.toStdString()},
                  {"store", "s1"},
                  {"availableStores", Json::array({"s1", "s2"})},
                  {"image", ""},
                  {"serverTimestamp", 1704000000000},
                  {"createdOn", 1704467220000},
                  {"updatedOn", 1704414600000},
                  {"createdBy", "owner"},
                  {"syncedOn", 1704000000001},
                  {"env", "productionRelease"},
                  {"serverId", "srv-1"},
                  {"createdAt", "2024-01-05T15:07:00.000Z"},
                  {"updatedAt", "2024-01-05T00:30:00.000Z"},
                  {"__v", 3}};
    // The default argument is a JSON null, which is not an object and leaves the record as it is.
    // An object replaces whole top-level values and adds keys the record lacks.
    if (changes.is_object())
        category.update(changes);
    return category;
}

void AdminHomeTest::acceptUploads()
{
    acceptStorageUploads(storageServer, storageObjects());
}

Json AdminHomeTest::businessDocument(const QString &name, const Json &changes) const
{
    QFile file(testDataDir() + QStringLiteral("/model/business.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    Json data = Json::parse(file.readAll().toStdString());
    // A document's id is part of its path, as in Business/b1, and not of its data.
    data.erase("_id");
    // A logo address on loopback that refuses: the picture boxes show their failure, and nothing leaves the machine.
    data["image"] = "http://127.0.0.1:9/biz-1.png";
    data["name"] = name.toStdString();
    data["admin"] = Json::array({uid.toStdString()});
    data["env"] = "productionRelease";
    if (changes.is_object())
        data.update(changes);
    return data;
}

Json AdminHomeTest::userJson(const QString &id, const QString &username, const std::optional<QString> &name)
{
    // Coordinates run longitude first, as in GeoJSON. The inner pair starts with a number and not
    // a string, so the JSON library makes it an array instead of an object member.
    Json user{{"_id", id.toStdString()}, {"location", {{"type", "Point"}, {"coordinates", {-0.1276, 51.5072}}}},
              {"verified", true},        {"username", username.toStdString()},
              {"status", "No Status"},   {"usernameCreated", true},
              {"profileCreated", true},  {"lowVisibility", true},
              {"chatInvites", true},     {"meetupInvites", true}};
    // Without a name the key is left out altogether; it is not sent as null or as empty text.
    if (name)
        user["name"] = name->toStdString();
    return user;
}

QString AdminHomeTest::servedPicture(const QString &name)
{
    ScriptedReply picture;
    picture.body = pictureBytes();
    picture.contentType = "image/png";
    storageServer.on(QStringLiteral("GET"), QStringLiteral("/pictures/") + name, picture);
    // The base address ends in a slash, so the path is added without its leading one and still
    // matches the route registered above.
    return storageServer.baseUrl() + QStringLiteral("pictures/") + name;
}

QByteArray AdminHomeTest::pictureBytes()
{
    return samplePictureBytes();
}

} // namespace pos::test
