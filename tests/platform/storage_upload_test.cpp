// Picture upload: to storage against a loopback server speaking the storage service's multipart upload, and the
// backend road taken when no cloud user is signed in.

#include "platform/platform_helpers.h"
#include "platform/storage_upload.h"

#include "support/endless_reply_server.h"
#include "support/recording_http_server.h"
#include "support/run_task.h"

#include "model/json.h"
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

namespace pos {
namespace {

using test::RecordedRequest;
using test::RecordingHttpServer;
using test::runTask;
using test::ScriptedReply;

// Sends a picture through uploadImage and checks what was sent and which address or error comes
// back. With a user id the picture goes through RestStorageUploader: a multipart POST to a
// loopback server, followed by a GET of the stored object when the POST reply carries no download
// token. With an empty user id it goes to the postUploadImage callback instead. StorageUploadTest
// holds the server, the options that point at it and services with a fixed clock; replies are
// registered before the upload runs, and the recorded requests are read after it.
const QString kBucket = QStringLiteral("demo-pos.appspot.com");
// Bytes that hold a CRLF and a boundary-like line, which the multipart body must carry unchanged.
const char kPictureBytes[] = "\xFF\xD8\xFF\xE0 not quite a jpeg \r\n--boundary\r\n";
// The explicit length keeps the bytes exactly as written, and the minus one leaves out the
// literal's terminating NUL.
const QByteArray kPicture(kPictureBytes, sizeof(kPictureBytes) - 1);

// Returns the value of the first query item with this key, or an empty string when there is none.
QString queryValue(const RecordedRequest &request, const QString &key)
{
    for (const auto &[k, v] : request.queryItems()) {
        if (k == key)
            return v;
    }
    return {};
}

// Its implicit move is taken by clang 14 to throw through the JSON member.
struct MultipartBody // NOLINT(bugprone-exception-escape)
{
    QByteArray metadataType;
    Json metadata;
    QByteArray fileType;
    QByteArray file;
};

// Splits a multipart/related body of two parts along the boundary named in its content type.
MultipartBody readMultipart(const RecordedRequest &request)
{
    // A request that isn't multipart, or doesn't split into two parts, gives these empty parts
    // back, so the caller's comparisons fail instead of reading chunks that don't exist.
    MultipartBody parts;
    const QByteArray type = request.header("Content-Type");
    const QByteArray marker = "boundary=";
    const qsizetype at = type.indexOf(marker);
    if (!type.startsWith("multipart/related") || at < 0)
        return parts;
    // Takes the rest of the header as the boundary, so this reader relies on the boundary being
    // the last parameter and unquoted.
    const QByteArray boundary = "--" + type.mid(at + marker.size());
    QList<QByteArray> chunks;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = request.body.indexOf(boundary, from);
        if (start < 0)
            break;
        // The first boundary, found while from is still 0, opens the first part and closes none.
        // With a 5-byte delimiter at 0, from becomes 7; if the next one is at 50, the chunk is the
        // 41 bytes from 7 to 47, and the CRLF at 48 is left out.
        if (from > 0)
            chunks.append(request.body.mid(from, start - from - 2)); // without the CRLF before the boundary
        // Skips the two bytes after the delimiter: the CRLF before a part's headers, or the two
        // dashes of the closing delimiter.
        from = start + boundary.size() + 2;
    }
    // If the sender's boundary also occurred inside the picture, the picture would be cut there
    // and the count would no longer be two.
    if (chunks.size() != 2)
        return parts;
    // Cuts a part at its first blank line. The prefix is removed by length, so Content-Type has to
    // be the part's one header; later blank lines stay in the content.
    auto split = [](const QByteArray &chunk, QByteArray &contentType, QByteArray &content) {
        const qsizetype end = chunk.indexOf("\r\n\r\n");
        contentType = chunk.left(end).mid(QByteArray("Content-Type: ").size());
        content = chunk.mid(end + 4);
    };
    QByteArray metadata;
    split(chunks[0], parts.metadataType, metadata);
    // With exceptions turned off, malformed metadata becomes a discarded JSON value, and the
    // comparison in the test fails instead of the parser throwing.
    parts.metadata = Json::parse(metadata.toStdString(), nullptr, false);
    split(chunks[1], parts.fileType, parts.file);
    return parts;
}

class StorageUploadTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(server.start(), 0); }

    StorageOptions options()
    {
        StorageOptions o;
        // The server's base address already ends with a slash, so none is put before the version
        // segment.
        o.baseUrl = server.baseUrl() + QStringLiteral("v0/");
        o.bucket = kBucket;
        o.idToken = []() -> QCoro::Task<QString> { co_return QStringLiteral("user-token"); };
        return o;
    }

    // Keeps a plain pointer to the uploader, which therefore has to outlive the upload. The clock
    // returns the given moment on each call, which lets a test work out the exact storage path.
    ImageUploadServices signedIn(StorageUploader &storage, QDateTime now)
    {
        ImageUploadServices services;
        services.currentUserId = [] { return QStringLiteral("uid42"); };
        services.storage = &storage;
        services.now = [now] { return now; };
        return services;
    }

    QString objects() const { return QStringLiteral("/v0/b/") + kBucket + QStringLiteral("/o"); }

    RecordingHttpServer server;
};

TEST_F(StorageUploadTest, UploadsUnderTheUsersDatedPathWithMetadataAndReturnsTheDownloadAddress)
{
    // Echoes the name from the query as the stored name, and offers two tokens in one
    // comma-separated string; the address must use the first.
    server.on(QStringLiteral("POST"), objects(), [](const RecordedRequest &request) {
        const Json stored{{"name", queryValue(request, QStringLiteral("name")).toStdString()},
                          {"bucket", kBucket.toStdString()},
                          {"downloadTokens", "dl-token-1,dl-token-2"}};
        return ScriptedReply::json(200, QByteArray::fromStdString(stored.dump()));
    });
    RestStorageUploader storage(options());
    // The first moment of a year, local time.
    const QDateTime newYear(QDate(2025, 1, 1), QTime(0, 0, 0), Qt::LocalTime);

    const QString address =
        runTask(uploadImage(ImageFile{{}, QStringLiteral("shelf.png"), kPicture}, signedIn(storage, newYear)));

    // The picked file is called shelf.png, yet the path ends in .jpg and the declared type is
    // image/jpeg: neither follows the file's own name.
    const QString path = QStringLiteral("uid42/2025/1/1/%1.jpg").arg(newYear.toMSecsSinceEpoch());
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest &request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(queryValue(request, QStringLiteral("name")), path);
    EXPECT_EQ(request.header("Authorization"), "Firebase user-token");
    EXPECT_EQ(request.header("X-Goog-Upload-Protocol"), "multipart");

    const MultipartBody body = readMultipart(request);
    EXPECT_TRUE(body.metadataType.startsWith("application/json"));
    // Compared as parsed JSON, so key order and spacing in the sent metadata don't matter.
    EXPECT_EQ(body.metadata, Json::parse(QStringLiteral(R"({"name": "%1", "contentType": "image/jpeg",
        "contentLanguage": "en", "metadata": {"activity": "image"}})")
                                             .arg(path)
                                             .toStdString()));
    EXPECT_EQ(body.fileType, "image/jpeg");
    EXPECT_EQ(body.file, kPicture);

    // The object name is a single path segment here, so its slashes are escaped as well:
    // uid42/2025 becomes uid42%2F2025.
    EXPECT_EQ(address, server.baseUrl() + QStringLiteral("v0/b/demo-pos.appspot.com/o/") +
                           QString::fromLatin1(QUrl::toPercentEncoding(path)) +
                           QStringLiteral("?alt=media&token=dl-token-1"));
}

TEST(ImageStoragePathTest, WritesTheLocalDateWithoutLeadingZeros)
{
    const struct
    {
        QDateTime now;
        const char *folders;
    } cases[] = {
        {QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0), Qt::LocalTime), "u/2025/1/1/"},
        {QDateTime(QDate(2025, 3, 7), QTime(9, 5, 3, 7), Qt::LocalTime), "u/2025/3/7/"},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999), Qt::LocalTime), "u/2024/12/31/"},
    };
    for (const auto &c : cases) {
        // The milliseconds depend on the machine's time zone, since the dates are local, so the
        // expected number is computed rather than written out.
        EXPECT_EQ(imageStoragePath(QStringLiteral("u"), c.now),
                  QString::fromLatin1(c.folders) + QString::number(c.now.toMSecsSinceEpoch()) + QStringLiteral(".jpg"));
    }
}

TEST_F(StorageUploadTest, ReadsTheDownloadTokenFromTheObjectWhenTheUploadReplyHasNone)
{
    const QDateTime now(QDate(2025, 6, 30), QTime(12, 0), Qt::LocalTime);
    const QString path = imageStoragePath(QStringLiteral("uid42"), now);
    server.on(QStringLiteral("POST"), objects(),
              ScriptedReply::json(200, QStringLiteral(R"({"name": "%1"})").arg(path).toUtf8()));
    // This GET is answered at the escaped object name; a request that left the slashes plain would
    // address a different path.
    const QString object = objects() + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(path));
    server.on(QStringLiteral("GET"), object, ScriptedReply::json(200, R"({"downloadTokens": "later-token"})"));
    RestStorageUploader storage(options());

    const QString address =
        runTask(uploadImage(ImageFile{{}, QStringLiteral("a.jpg"), kPicture}, signedIn(storage, now)));

    // The base address ends with a slash and the object path starts with one, so one of them is
    // chopped off.
    EXPECT_EQ(address, server.baseUrl().chopped(1) + object + QStringLiteral("?alt=media&token=later-token"));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].header("Authorization"), "Firebase user-token");
}

TEST_F(StorageUploadTest, RaisesTheStorageServicesMessage)
{
    server.on(QStringLiteral("POST"), objects(),
              ScriptedReply::json(403, R"({"error": {"code": 403, "message": "Permission denied."}})"));
    RestStorageUploader storage(options());
    try {
        runTask(uploadImage(ImageFile{{}, QStringLiteral("a.jpg"), kPicture},
                            signedIn(storage, QDateTime::currentDateTime())));
        FAIL() << "no error";
    } catch (const std::exception &error) {
        EXPECT_EQ(errorMessage(error), "Permission denied.");
    }
}

// A reply whose body never ends is dropped at the reply limit instead of growing memory without bound.
TEST_F(StorageUploadTest, AReplyThatNeverEndsIsAbortedAtTheSizeLimit)
{
    qputenv("POS_MAX_REPLY_BYTES", QByteArray::number(test::kTestReplyLimit));
    // The guard also runs when a failed assertion returns early, so the small limit doesn't leak
    // into later tests.
    const auto restore = qScopeGuard([] { qunsetenv("POS_MAX_REPLY_BYTES"); });
    test::EndlessReplyServer endless;
    ASSERT_NE(endless.start(), 0);
    StorageOptions endlessOptions = options();
    endlessOptions.baseUrl = endless.baseUrl() + QStringLiteral("v0/");
    RestStorageUploader storage(endlessOptions);
    try {
        runTask(uploadImage(ImageFile{{}, QStringLiteral("a.jpg"), kPicture},
                            signedIn(storage, QDateTime::currentDateTime())));
        FAIL() << "no error";
    } catch (const CloudError &error) {
        EXPECT_EQ(error.code(), "reply-too-large");
        EXPECT_EQ(error.message(), "The server's reply is larger than 1 MB and was not read");
    }
    // It hung up on the first byte past the limit, without the rest of the body: it never held more.
    EXPECT_TRUE(test::waitUntil([&] { return endless.hungUp(); }));
}

TEST(ApiImageUploadTest, TakesTheBackendRoadWithoutASignedInUser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("receipt.jpg"));
    {
        // The inner scope closes the file, which flushes the bytes to disk before the upload reads
        // them.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(kPicture);
    }

    // Three outcomes: a success with an address, a refusal whose own message is raised, and a
    // reported success without the result key, which must still be an error.
    const struct
    {
        ApiImageUploadResult reply;
        const char *address; // nullptr: raises `error`
        const char *error;
    } cases[] = {
        {{true, QStringLiteral("Success"), Json{{"result", "https://cdn.example/p.jpg"}}},
         "https://cdn.example/p.jpg",
         nullptr},
        {{false, QStringLiteral("Something went wrong. Please try again."), Json{{"result", nullptr}}},
         nullptr,
         "Something went wrong. Please try again."},
        {{true, QStringLiteral("Success"), Json{{"other", 1}}}, nullptr, "The upload reply has no picture address"},
    };
    for (const auto &c : cases) {
        QByteArray sentBytes;
        QString sentName;
        ImageUploadServices services;
        // The empty id selects the backend road; no storage uploader is set in these services.
        services.currentUserId = [] { return QString(); };
        // The reply is copied into the callback, while the sent bytes and name go out by reference
        // to this iteration's variables for the checks below.
        services.postUploadImage = [&, reply = c.reply](QByteArray bytes,
                                                        QString name) -> QCoro::Task<ApiImageUploadResult> {
            sentBytes = bytes;
            sentName = name;
            co_return reply;
        };
        // Has a path but no bytes, the reverse of the storage tests, so the content has to be
        // loaded from disk.
        const ImageFile picked{file, QStringLiteral("receipt.jpg"), {}};
        if (c.address) {
            EXPECT_EQ(runTask(uploadImage(picked, services)), QString::fromUtf8(c.address));
        } else {
            try {
                runTask(uploadImage(picked, services));
                // Unlike FAIL, this doesn't return from the test, so the remaining cases still
                // run.
                ADD_FAILURE() << "no error for " << c.error;
            } catch (const std::exception &error) {
                EXPECT_STREQ(error.what(), c.error);
            }
        }
        // Checked after the error cases too: there the picture was posted first, and the error
        // came from the reply.
        EXPECT_EQ(sentBytes, kPicture) << "the bytes are read from the file";
        EXPECT_EQ(sentName, "receipt.jpg");
    }
}

} // namespace
} // namespace pos
