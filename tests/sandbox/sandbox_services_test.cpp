// The sandbox's other addresses through the application's own clients: a picture uploaded to storage comes back
// from its download address (and not with another token), a crash report is kept, and the update feed never offers
// a newer version.

#include "platform/appcast.h"
#include "platform/crash_reporter.h"
#include "platform/storage_upload.h"
#include "sandbox/sandbox_fixture.h"
#include "sandbox_store.h"
#include "support/run_task.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include "model/json.h"

#include <memory>

namespace pos::test {
namespace {

struct Fetched
{
    int status = 0;
    QByteArray body;
};

Fetched fetch(const QUrl &url)
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    waitUntil([&] { return reply->isFinished(); });
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

class SandboxServicesAuthEmulator : public SandboxTest
{
};

TEST_F(SandboxServicesAuthEmulator, StorageCrashReportsAndTheUpdateFeedAnswerTheApplicationsClients)
{
    StorageOptions storage;
    storage.baseUrl = server->storageUrl();
    storage.bucket = QStringLiteral("demo-pos.appspot.com");
    RestStorageUploader uploader(storage);
    const QByteArray picture("\xff\xd8\xff\xe0 not really a jpeg \r\n--boundary-like-- \x00\x01", 40);
    const QString address = runTask(uploader.upload(QStringLiteral("uid-1/2026/12/15/1.jpg"), picture, {}));
    const Fetched download = fetch(QUrl(address));
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, picture);
    QUrl forged(address);
    QUrlQuery query(forged);
    query.removeAllQueryItems(QStringLiteral("token"));
    query.addQueryItem(QStringLiteral("token"), QStringLiteral("guessed"));
    forged.setQuery(query);
    EXPECT_EQ(fetch(forged).status, 403);

    CrashReporterOptions crash;
    crash.dsn = server->crashReportDsn();
    crash.release = QStringLiteral("1.8.0");
    HttpCrashReporter reporter(crash);
    reporter.captureException(QStringLiteral("std::runtime_error"), QStringLiteral("sandbox check"), {});
    EXPECT_TRUE(waitUntil([&] { return !server->store().all(QStringLiteral("CrashReport")).isEmpty(); }));

    const Fetched feed = fetch(QUrl(server->updateFeedUrl()));
    ASSERT_EQ(feed.status, 200);
    const Appcast appcast = Appcast::parse(feed.body, QUrl(server->updateFeedUrl()));
    EXPECT_FALSE(appcast.newestUpdate(QStringLiteral("0.0.1")).has_value());
}

} // namespace
} // namespace pos::test
