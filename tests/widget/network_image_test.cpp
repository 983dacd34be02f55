/*
 * Loads pictures into NetworkImage widgets from local test servers and checks the state reached,
 * the pixels drawn and how many requests arrived. The widgets share one process-wide
 * NetworkImageCache, so the fixture resets its memory and gives it a fresh disk directory before
 * each test. Loading runs on the event loop: a test registers the reply, makes the widget, then
 * waits until settled() holds before it reads the result.
 */
#include "widget/network_image.h"

#include "support/endless_reply_server.h"
#include "support/recording_http_server.h"
#include "support/run_task.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace pos::test {
namespace {

using namespace std::chrono_literals;

// PNG is lossless, so a test can compare a drawn pixel with `color` exactly.
QByteArray pngOf(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ScriptedReply pictureReply(QSize size, QColor color, std::chrono::milliseconds delay = 0ms)
{
    ScriptedReply reply;
    reply.body = pngOf(size, color);
    reply.contentType = "image/png";
    // Marks the picture as fresh for an hour, which lets a disk cache answer again without asking
    // the server.
    reply.headers = {{"Cache-Control", "max-age=3600"}};
    reply.delay = delay;
    return reply;
}

class NetworkImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // cache directory or a server.
        ASSERT_TRUE(cacheDir.isValid());
        ASSERT_NE(server.start(), 0);
        // The cache outlives each fixture; a picture left in memory could satisfy a load and spoil
        // the request counts.
        NetworkImageCache::instance().clearMemory();
        NetworkImageCache::instance().setDiskCacheDirectory(cacheDir.path());
    }

    // `path` goes without a leading slash, though replies are registered with one: "logo.png" here
    // reaches "/logo.png".
    QString address(const QString &path) const { return server.baseUrl() + path; }

    // Failure counts as settled too, so a wait ends early on a broken load; the caller must still
    // check which of the two states it got.
    static bool settled(const NetworkImage &image)
    {
        return image.state() == NetworkImage::State::loaded || image.state() == NetworkImage::State::failed;
    }

    QTemporaryDir cacheDir;
    RecordingHttpServer server;
};

TEST_F(NetworkImageTest, ShowsThePlaceholderUntilThePictureArrivesThenThePicture)
{
    server.on(QStringLiteral("GET"), QStringLiteral("/logo.png"), pictureReply({8, 6}, Qt::red, 300ms));
    NetworkImage image(address(QStringLiteral("logo.png")), QSize(50, 50));
    image.show();
    EXPECT_EQ(image.state(), NetworkImage::State::loading);
    // The placeholder's light grey while the reply is held back.
    EXPECT_EQ(image.grab().toImage().pixelColor(25, 25), QColor(0xee, 0xee, 0xee));

    ASSERT_TRUE(waitUntil([&] { return settled(image); }));
    EXPECT_EQ(image.state(), NetworkImage::State::loaded);
    // The picture keeps its own 8 by 6 pixels, although the widget is 50 by 50 and is filled with
    // red at its centre.
    EXPECT_EQ(image.image().size(), QSize(8, 6));
    EXPECT_EQ(image.grab().toImage().pixelColor(25, 25), QColor(Qt::red));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(NetworkImageTest, AGivenPictureIsFetchedOnceThenComesFromMemoryOrTheDiskCache)
{
    server.on(QStringLiteral("GET"), QStringLiteral("/a.png"), pictureReply({4, 4}, Qt::blue, 100ms));
    // Two images asking at the same time share one request.
    NetworkImage first(address(QStringLiteral("a.png")), QSize(20, 20));
    // Made before the event loop has run, so the first load cannot have finished yet.
    NetworkImage second(address(QStringLiteral("a.png")), QSize(20, 20));
    ASSERT_TRUE(waitUntil([&] { return settled(first) && settled(second); }));
    EXPECT_EQ(first.state(), NetworkImage::State::loaded);
    EXPECT_EQ(second.state(), NetworkImage::State::loaded);
    EXPECT_EQ(server.requests().size(), 1);

    // Decoded in memory: no waiting at all.
    NetworkImage third(address(QStringLiteral("a.png")), QSize(20, 20));
    // Checked without a wait: the state must already be loaded when the constructor returns.
    EXPECT_EQ(third.state(), NetworkImage::State::loaded);

    // Out of memory but on disk: still no second request.
    NetworkImageCache::instance().clearMemory();
    NetworkImage fourth(address(QStringLiteral("a.png")), QSize(20, 20));
    // Unlike the memory case, a load from disk is given time to finish.
    ASSERT_TRUE(waitUntil([&] { return settled(fourth); }));
    EXPECT_EQ(fourth.state(), NetworkImage::State::loaded);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(QDir(cacheDir.path()).isEmpty());
}

TEST_F(NetworkImageTest, FailuresShowTheErrorPictureAndOnlyWebAddressesAreFetched)
{
    server.on(QStringLiteral("GET"), QStringLiteral("/missing.png"),
              ScriptedReply::json(404, R"({"message":"not found"})"));
    // A reply that arrives but does not decode as a picture, whatever the ".png" in its path
    // promises.
    ScriptedReply notAPicture;
    notAPicture.body = "<html>hello</html>";
    notAPicture.contentType = "text/html";
    server.on(QStringLiteral("GET"), QStringLiteral("/page.png"), notAPicture);

    struct Case
    {
        QString address;
        // Whether a request should reach the server; the five rows with false must fail without
        // one.
        bool fetched;
    };
    const std::vector<Case> cases = {
        {address(QStringLiteral("missing.png")), true},
        {address(QStringLiteral("page.png")), true},
        {QStringLiteral("file:///etc/hostname"), false},
        {QStringLiteral("ftp://127.0.0.1/a.png"), false},
        {QStringLiteral("images/a.png"), false},
        {QStringLiteral("http://"), false},
        {QString(), false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.address.toStdString());
        // Drops the previous row's requests, so the count below belongs to this address alone.
        server.clearRequests();
        NetworkImage image(row.address, QSize(40, 40));
        ASSERT_TRUE(waitUntil([&] { return settled(image); }));
        EXPECT_EQ(image.state(), NetworkImage::State::failed);
        EXPECT_TRUE(image.image().isNull());
        EXPECT_EQ(server.requests().size(), row.fetched ? 1 : 0);
        // Not the placeholder's plain grey: the warning sign is drawn in the middle.
        const QImage shown = image.grab().toImage();
        bool marked = false;
        // Scans the middle row of the 40 by 40 widget from x = 10 to 29 and stops at the first
        // pixel that is not the placeholder's grey.
        for (int x = 10; x < 30 && !marked; ++x)
            marked = shown.pixelColor(x, 20) != QColor(0xee, 0xee, 0xee);
        EXPECT_TRUE(marked);
    }

    // Never given an address, it stays empty, whereas the empty address in the table above counts
    // as a failure.
    NetworkImage none;
    EXPECT_EQ(none.state(), NetworkImage::State::empty);
}

// A picture server sending without end: the download stops at the reply limit, long before the transfer time-out.
TEST_F(NetworkImageTest, APictureWhoseBodyNeverEndsFailsAtTheSizeLimit)
{
    // Plain, and compressed so that it inflates far past the limit (counted after decompression).
    const struct
    {
        EndlessReplyServer::Body body;
        qint64 limit;
    } cases[] = {{EndlessReplyServer::Body::blanks, kTestReplyLimit},
                 {EndlessReplyServer::Body::gzipBomb, kTestInflatedLimit}};
    for (const auto &c : cases) {
        // Set before the widget is made, so that its download runs under this limit. The guard
        // unsets it at the end of each pass, also when an ASSERT returns early, and so keeps it
        // from later tests.
        qputenv("POS_MAX_REPLY_BYTES", QByteArray::number(c.limit));
        const auto restore = qScopeGuard([] { qunsetenv("POS_MAX_REPLY_BYTES"); });
        // The plain body is one byte longer than the limit, the smallest size that must be
        // refused.
        EndlessReplyServer endless(c.body == EndlessReplyServer::Body::blanks ? c.limit + 1 : 1 << 20, 64 * 1024,
                                   c.body);
        ASSERT_NE(endless.start(), 0);

        NetworkImage image(endless.baseUrl() + QStringLiteral("huge.png"), QSize(40, 40));
        // Past the limit, then silence: only the client's limit ends the download.
        EXPECT_TRUE(waitUntil([&] { return endless.hungUp(); })) << int(c.body);
        ASSERT_TRUE(waitUntil([&] { return settled(image); })) << int(c.body);
        EXPECT_EQ(image.state(), NetworkImage::State::failed);
        EXPECT_TRUE(image.image().isNull());
    }
}

TEST_F(NetworkImageTest, ALateAnswerForAnEarlierAddressIsDropped)
{
    server.on(QStringLiteral("GET"), QStringLiteral("/slow.png"), pictureReply({3, 3}, Qt::red, 400ms));
    server.on(QStringLiteral("GET"), QStringLiteral("/fast.png"), pictureReply({5, 5}, Qt::green));
    NetworkImage image(address(QStringLiteral("slow.png")), QSize(20, 20));
    // Replaces the address while the first reply is still held back for 400 ms; the different
    // picture sizes, 3 by 3 and 5 by 5, tell which answer was kept.
    image.setAddress(address(QStringLiteral("fast.png")));
    ASSERT_TRUE(waitUntil([&] { return settled(image); }));
    // Both requests must have reached the server, or there would be no late answer to drop.
    ASSERT_TRUE(server.waitForRequests(2));
    // Give the slow reply time to arrive.
    QSignalSpy spy(&image, &NetworkImage::stateChanged);
    // The condition is never true, so this just runs the event loop for 600 ms, longer than the
    // slow reply's delay. The spy was made after the fast picture settled and so counts only
    // changes from here on.
    waitUntil([] { return false; }, 600ms);
    EXPECT_EQ(image.image().size(), QSize(5, 5));
    EXPECT_EQ(spy.count(), 0);
}

} // namespace
} // namespace pos::test
