/*
 * Starts a loopback storage server beside the session's own servers and bundles everything the
 * administration screens need into one AdminServices value. SetUp has to run before services(),
 * which builds the upload address from the running storage server. Uploads then go to that server
 * with the signed-in user's token, while picture picks are answered from the picks queue. The
 * document builders start from a complete valid document and lay the caller's changes over it.
 */
#include "screen/admin_area/admin_screen_fixture.h"

#include "emulators/auth_emulator.h"
#include "emulators/firestore_emulator.h"
#include "model/model_fixture.h"
#include "platform/cloud_auth.h"
#include "support/run_task.h"
#include "support/storage_uploads.h"

#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <fstream>
#include <stdexcept>

namespace pos::test {

namespace {

} // namespace

void AdminScreenTest::SetUp()
{
    SessionFixture::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it has to be checked
    // before going on.
    if (HasFatalFailure())
        return;
    ASSERT_NE(storageServer.start(), 0);
    setEnvironment("POS_DEDICATED_SERVER_URL", apiServer.baseUrl().toUtf8());
}

AdminServices AdminScreenTest::services()
{
    AdminServices services;
    services.auth = &auth;
    services.database = database;
    services.listener = listener;
    StorageOptions storage;
    storage.baseUrl = storageServer.baseUrl() + QStringLiteral("v0/");
    storage.bucket = kBucket;
    // The callbacks below may run after the auth object is gone. The guarded pointer is then null,
    // and they give an empty token or user id.
    QPointer<CloudAuth> cloud(&auth);
    // The user's own token, as the application gives it: an upload must leave the held token intact for the
    // requests that follow it.
    storage.idToken = [cloud]() -> QCoro::Task<QString> {
        if (!cloud || !cloud->currentUser())
            co_return QString();
        const QString token = co_await cloud->idToken(false);
        co_return token;
    };
    services.storage = std::make_shared<RestStorageUploader>(storage);
    // A plain pointer into the uploader that services.storage owns, so that shared pointer has to
    // be kept for as long as uploads run.
    services.upload.storage = services.storage.get();
    services.upload.currentUserId = [cloud]() -> QString {
        const auto user = cloud ? cloud->currentUser() : std::nullopt;
        return user ? user->uid : QString();
    };
    services.pickImage = [this](QWidget *) -> QCoro::Task<std::optional<ImageFile>> {
        ++pickerOpened;
        std::optional<ImageFile> picked;
        // An empty queue gives no picture, which is also how a cancelled pick looks.
        if (!picks.isEmpty())
            picked = picks.takeFirst();
        co_return picked;
    };
    services.queryListener = std::make_shared<PollingQueryListener>(*database, kInterval);
    return services;
}

Json AdminScreenTest::storeDocument(const QString &name, const Json &admins, const Json &changes)
{
    Json data = SessionFixture::storeDocument();
    data["name"] = name.toStdString();
    data["admin"] = admins;
    data["env"] = "productionRelease";
    // The default is a null value, which update would refuse by throwing. Keys given replace whole
    // top-level entries; nested objects are not merged.
    if (changes.is_object())
        data.update(changes);
    return data;
}

Json AdminScreenTest::userDocument(const Json &changes)
{
    Json data{{"_id", "user-1"},
              {"location", {{"type", "Point"}, {"coordinates", {-122.389977, 37.615223}}}},
              {"verified", true},
              {"username", "janedoe"},
              {"name", "Jane Doe"},
              {"image", ""},
              {"status", "Busy"},
              {"dob", 631152000000},
              {"gender", 2},
              {"usernameCreated", true},
              {"profileCreated", true},
              {"lowVisibility", false},
              {"chatInvites", true},
              {"meetupInvites", false}};
    if (changes.is_object())
        data.update(changes);
    return data;
}

void AdminScreenTest::acceptUploads()
{
    acceptStorageUploads(storageServer, storageObjects());
}

QByteArray AdminScreenTest::pictureBytes()
{
    return samplePictureBytes();
}

} // namespace pos::test
