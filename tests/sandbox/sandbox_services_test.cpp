// The sandbox's other addresses through the application's own clients: a picture uploaded to storage comes back
// from its download address (and not with another token), a crash report is kept, the update feed never offers
// a newer version, what the seeded terminal prints is saved by the loopback printer, and the store's listings
// answer the administrator's endpoint calls (search, category, another store refused).

#include "loopback_printer.h"
#include "model/terminal.h"
#include "platform/appcast.h"
#include "platform/crash_reporter.h"
#include "platform/storage_upload.h"
#include "print/printer_transport.h"
#include "sandbox/sandbox_fixture.h"
#include "sandbox_seed.h"
#include "sandbox_store.h"
#include "support/loopback_printer.h"
#include "support/run_task.h"
#include "util/api/customer_api.h"
#include "util/api/product_api.h"
#include "util/api/terminal_api.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>

#include "model/json.h"

#include <memory>

namespace pos::test {
namespace {

// Exercises the sandbox server's storage, crash report, update feed, printer and listing endpoints
// through the application's own client classes, so a mismatch between the two sides shows here.
// The fixture supplies the running server and a home directory. Each test drives a client to
// completion with runTask or waitUntil, then checks the reply, the server's store or the files
// written. Work that finishes after the call returns has to be waited for before it is asserted.
// Fetched and fetch cover the plain HTTP reads for which the tests use no client class.
struct Fetched
{
    int status = 0;
    QByteArray body;
};

// Blocks until the reply has finished. A request that gets no HTTP answer yields status 0, because
// the missing attribute converts to 0. The reply is declared after the manager, so it is destroyed
// first.
Fetched fetch(const QUrl &url)
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    waitUntil([&] { return reply->isFinished(); });
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

// Adds nothing to SandboxTest; the subclass only gives these tests a suite name of their own to be
// listed and filtered by.
class SandboxServicesAuthEmulator : public SandboxTest
{
};

TEST_F(SandboxServicesAuthEmulator, StorageCrashReportsAndTheUpdateFeedAnswerTheApplicationsClients)
{
    StorageOptions storage;
    storage.baseUrl = server->storageUrl();
    storage.bucket = QStringLiteral("demo-pos.appspot.com");
    RestStorageUploader uploader(storage);
    // Bytes that are not valid UTF-8, a line break and text resembling a multipart boundary: an
    // upload that is decoded as text or split on dashes would come back changed.
    const QByteArray picture("\xff\xd8\xff\xe0 not really a jpeg \r\n--boundary-like-- \x00\x01", 40);
    const QString address = runTask(uploader.upload(QStringLiteral("uid-1/2026/12/15/1.jpg"), picture, {}));
    const Fetched download = fetch(QUrl(address));
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, picture);
    // Only the token differs from the address that just worked, so the 403 can come from nothing
    // but the token check.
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
    // captureException hands back nothing to wait on, so the test polls the store until the report
    // has arrived.
    EXPECT_TRUE(waitUntil([&] { return !server->store().all(QStringLiteral("CrashReport")).isEmpty(); }));

    const Fetched feed = fetch(QUrl(server->updateFeedUrl()));
    // Asserted rather than expected, since parsing the body of a failed reply would say nothing
    // about the feed.
    ASSERT_EQ(feed.status, 200);
    const Appcast appcast = Appcast::parse(feed.body, QUrl(server->updateFeedUrl()));
    // Asks as a very old version: with 0.0.1 installed, practically any release offered by the
    // feed would count as newer.
    EXPECT_FALSE(appcast.newestUpdate(QStringLiteral("0.0.1")).has_value());
}

TEST_F(SandboxServicesAuthEmulator, TheStoresListingsAnswerTheAdministratorsCalls)
{
    using namespace pos::api;
    signInAdministrator();
    // Checks the reply and its paging fields, then returns one entry for each record under key. It
    // uses EXPECT with an early return because the ASSERT macros can't be used in a function that
    // returns a value. A failed reply gives an empty list, which the callers' counts then reject
    // as well.
    const auto names = [](const ApiResponse &reply, const char *key) {
        EXPECT_EQ(reply.status, ApiResponseStatus::success) << key << ": " << reply.message.toStdString();
        QStringList out;
        if (reply.status != ApiResponseStatus::success)
            return out;
        const Json &data = reply.data.get();
        EXPECT_TRUE(data["page"].is_number_integer() && data["itemsPerPage"].is_number_integer()) << data.dump();
        // Customers may carry firstName instead of name. A record with neither still adds an empty
        // string, so the size stays the number of records.
        for (const Json &record : data[key])
            out.append(QString::fromStdString(record.value("name", record.value("firstName", std::string()))));
        return out;
    };
    EXPECT_EQ(names(runTask(getProduct(0, QString(), sandbox::kStoreId)), "products").size(), 12);
    EXPECT_EQ(names(runTask(getProduct(0, QStringLiteral("charger"), sandbox::kStoreId)), "products"),
              QStringList{QStringLiteral("Fast Charger 20W")});
    ProductFilter accessories;
    // The category has to be set before its id can be written through the arrow.
    accessories.category = CategoryModel();
    accessories.category->id = QStringLiteral("c-accessories");
    const QStringList inCategory = names(runTask(getProduct(0, QString(), sandbox::kStoreId, accessories)), "products");
    // Checks both sides: a filter that was ignored would let Aurora in, and one that matched
    // nothing would lose the cable.
    EXPECT_TRUE(inCategory.contains(QStringLiteral("USB-C Cable 1m")) && !inCategory.contains(QStringLiteral("Aurora")))
        << inCategory.join(QLatin1String(", ")).toStdString();
    EXPECT_GE(names(runTask(getCategory(0, QString(), sandbox::kStoreId)), "categories").size(), 3);
    EXPECT_EQ(names(runTask(getTerminal(QString(), sandbox::kStoreId)), "terminals").size(), 1);
    EXPECT_GE(
        names(runTask(getCustomer(QStringLiteral("name"), 0, QString(), QStringLiteral("asc"), sandbox::kStoreId)),
              "customers")
            .size(),
        1);
    // Read directly rather than through names, which expects success.
    EXPECT_EQ(runTask(getProduct(0, QString(), QStringLiteral("s-other"))).status, ApiResponseStatus::failure);
}

TEST_F(SandboxServicesAuthEmulator, TheLoopbackPrinterSavesEachDocumentTheSeededTerminalPrints)
{
    setPrinterConnectGuard(loopbackOnlyPrinterGuard);
    const TerminalModel terminal =
        TerminalModel::fromJson(*server->store().get(QStringLiteral("Terminal"), sandbox::kTerminalId));
    // The spy is attached before anything is printed, so that neither document's signal can be
    // missed.
    QSignalSpy saved(&server->printer(), &sandbox::LoopbackPrinter::documentSaved);
    // The length is given because the text ends in a zero byte belonging to the cut command;
    // without it the array would stop before that byte.
    const QByteArray receipt("\x1b@receipt line\n\x1dV\x00", 19);
    const QByteArray label("^XA^FDlabel^FS^XZ");
    runTask(printNetworkPrinter(receipt, terminal, PaperSize::mm80, PrinterPurpose::Reciept));
    runTask(printNetworkPrinter(label, terminal, PaperSize::mm80, PrinterPurpose::Label));
    // Reset before the assertions, as a failing ASSERT leaves the test at once and the guard would
    // stay set for later tests.
    setPrinterConnectGuard({});
    EXPECT_TRUE(toasts.messages().isEmpty()) << toasts.messages().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(waitUntil([&] { return saved.size() == 2; }));

    // One file a document, each holding the bytes sent (an ESC/POS document closed by the initialise command).
    QList<QByteArray> files;
    for (const QList<QVariant> &signal : std::as_const(saved)) {
        QFile file(signal.first().toString());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_TRUE(file.fileName().startsWith(home.filePath(QStringLiteral("sandbox/printed/"))));
        files.append(file.readAll());
    }
    // value() gives an empty array when a file is missing, so the check fails instead of reading
    // out of range.
    EXPECT_TRUE(files.value(0).startsWith(receipt));
    EXPECT_TRUE(files.value(1).startsWith(label));
}

} // namespace
} // namespace pos::test
