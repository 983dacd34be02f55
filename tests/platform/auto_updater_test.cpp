/*
 * Tests the updater from version comparison up to starting an installer. Feeds are parsed into
 * items, the newest usable one is picked, its file is downloaded and checked against a DSA
 * signature, and the result goes to a launcher. The updater tests run this chain against a
 * loopback HTTP server, with a prompt and a launcher that record what they were given in logs
 * shared with the test. The DSA keys are made once per process and reused. Tests that change
 * environment variables restore them through a scoped helper, because the environment is shared by
 * the whole process.
 */
#include "platform/appcast.h"
#include "platform/auto_updater.h"
#include "platform/update_signature.h"

#include "support/recording_http_server.h"
#include "support/run_task.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/dsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <gtest/gtest.h>

#include <memory>

using namespace pos;
using namespace pos::test;

namespace {

// Deleter that lets unique_ptr own an OpenSSL key, so early returns and failed assertions do not
// leak it.
struct PkeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
// The same for a key context, which is released separately from the key it produces.
struct PkeyCtxFree
{
    void operator()(EVP_PKEY_CTX *ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

// Writes the public half as PEM text through an in-memory BIO, which avoids a temporary file.
QByteArray publicPem(EVP_PKEY *key)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char *data = nullptr;
    // data now points into memory that the BIO owns. The bytes must be copied into pem before
    // BIO_free, or the pointer would dangle.
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(size));
    BIO_free(bio);
    return pem;
}

// Makes a new key pair from existing domain parameters, which is quick compared with making the
// parameters. Returns an empty pointer when a step fails.
Pkey keyFromParameters(EVP_PKEY *parameters)
{
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, parameters, nullptr));
    EVP_PKEY *key = nullptr;
    // The null test comes first, so the calls after it do not run without a context.
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &key) != 1)
        return {};
    return Pkey(key);
}

// Two DSA 2048 key pairs: the publisher's, whose public half the updater trusts, and a stranger's. Making the
// domain parameters takes seconds, so it happens once for the whole executable.
struct SigningKeys
{
    Pkey publisher;
    Pkey stranger;
    QByteArray publisherPem;
    QByteArray strangerPem;

    // Returns the one shared set. A function-local static is initialised on first use and just
    // once, even if several threads arrive together.
    static const SigningKeys &get()
    {
        static const SigningKeys keys = [] {
            SigningKeys made;
            PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "DSA", nullptr));
            EVP_PKEY *parameters = nullptr;
            // The steps depend on each other in this order, and each reports success as 1. If one
            // fails, the rest are skipped and both keys stay empty.
            if (ctx && EVP_PKEY_paramgen_init(ctx.get()) == 1 &&
                EVP_PKEY_CTX_set_dsa_paramgen_bits(ctx.get(), 2048) == 1 &&
                EVP_PKEY_paramgen(ctx.get(), &parameters) == 1) {
                // Takes ownership of the parameters, which are freed at the end of this block
                // after both keys have been made from them.
                Pkey owned(parameters);
                made.publisher = keyFromParameters(owned.get());
                // The stranger's key shares the publisher's parameters, so the two differ in the
                // key pair and not in size or kind.
                made.stranger = keyFromParameters(owned.get());
            }
            // On failure both PEM texts stay empty. Tests assert that publisherPem is not empty
            // before they rely on the keys.
            if (made.publisher && made.stranger) {
                made.publisherPem = publicPem(made.publisher.get());
                made.strangerPem = publicPem(made.stranger.get());
            }
            return made;
        }();
        return keys;
    }
};

// What a publisher does: DSA with SHA-1 over the file's SHA-1 digest, in base64.
QString sign(const QByteArray &file, EVP_PKEY *key)
{
    // This digest is the message handed to the signer, which hashes it once more with SHA-1. What
    // is signed is thus the SHA-1 of the file's SHA-1.
    const QByteArray digest = QCryptographicHash::hash(file, QCryptographicHash::Sha1);
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    size_t length = 0;
    QByteArray signature;
    // The first EVP_DigestSign call has no buffer and only asks for the largest possible size. The
    // second one signs and sets length to the real size. An encoded DSA signature can be shorter
    // than the maximum, so the array is cut to fit afterwards. If signing fails the result is
    // empty text.
    if (EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, key) == 1 &&
        EVP_DigestSign(ctx, nullptr, &length, reinterpret_cast<const unsigned char *>(digest.constData()),
                       size_t(digest.size())) == 1) {
        signature.resize(qsizetype(length));
        if (EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &length,
                           reinterpret_cast<const unsigned char *>(digest.constData()), size_t(digest.size())) == 1)
            signature.resize(qsizetype(length));
        else
            signature.clear();
    }
    EVP_MD_CTX_free(ctx);
    return QString::fromLatin1(signature.toBase64());
}

// The same 70013 bytes on each call: 13 of text and 70000 from a fixed formula. A repeatable file
// lets a signature made in one place match bytes made in another.
QByteArray installerBytes()
{
    QByteArray bytes("MZ installer ");
    for (int i = 0; i < 70000; ++i)
        bytes.append(char(i * 31 % 251));
    return bytes;
}

// One feed entry to be written as XML. The fields are inserted without escaping, so they must
// already be valid in XML.
struct ItemXml
{
    QString version;
    QString url;
    // Without a value the attribute is left out altogether, which is not the same as an attribute
    // holding empty text.
    std::optional<QString> signature;
    // Zero leaves the length attribute out, so the feed announces no size.
    qint64 length = 0;
    QString extra; // further children of the item
};

QByteArray feedXml(const QList<ItemXml> &items)
{
    QString xml = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
<channel><title>Updates</title>
)");
    for (const ItemXml &item : items) {
        // The three values are filled in with one call to arg, so a percent sign followed by a
        // digit inside one of them is not taken for another placeholder. The version is used
        // twice, in the title and on the enclosure.
        xml += QStringLiteral("<item><title>Version %1</title>%2<enclosure url=\"%3\" sparkle:version=\"%1\" "
                              "type=\"application/octet-stream\"")
                   .arg(item.version, item.extra, item.url);
        if (item.length > 0)
            xml += QStringLiteral(" length=\"%1\"").arg(item.length);
        if (item.signature)
            xml += QStringLiteral(" sparkle:dsaSignature=\"%1\"").arg(*item.signature);
        xml += QStringLiteral("/></item>\n");
    }
    xml += QStringLiteral("</channel></rss>\n");
    return xml.toUtf8();
}

// What the prompt was asked and told, and the answer it is to give. It lives outside the prompt
// because the updater owns that object, and the test still has to look inside.
struct PromptLog
{
    bool answer = true;
    QList<AppcastItem> asked;
    QStringList upToDate;
    QStringList errors;
};

// Stands in for the user: it answers at once from the log and opens no window, so the updater's
// flow can be tested without a dialog.
class RecordingPrompt : public UpdatePrompt
{
public:
    explicit RecordingPrompt(std::shared_ptr<PromptLog> log)
        : m_log(std::move(log))
    {
    }
    QCoro::Task<bool> askToInstall(const AppcastItem &item, const QString &) override
    {
        m_log->asked.append(item);
        co_return m_log->answer;
    }
    void showUpToDate(const QString &currentVersion) override { m_log->upToDate.append(currentVersion); }
    void showError(const QString &message) override { m_log->errors.append(message); }

private:
    std::shared_ptr<PromptLog> m_log;
};

// The launcher's counterpart to PromptLog; succeed sets what launch() will report.
struct LaunchLog
{
    bool succeed = true;
    QStringList paths;
    QList<QByteArray> contents; // the file as it was when it was handed over
};

class RecordingLauncher : public InstallerLauncher
{
public:
    explicit RecordingLauncher(std::shared_ptr<LaunchLog> log)
        : m_log(std::move(log))
    {
    }
    bool launch(const QString &installerPath) override
    {
        m_log->paths.append(installerPath);
        QFile file(installerPath);
        // The file is read right here because the updater deletes it when launch() reports
        // failure, and a later look could find nothing. An unreadable file is recorded as empty
        // contents, so paths and contents keep the same length.
        m_log->contents.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        return m_log->succeed;
    }

private:
    std::shared_ptr<LaunchLog> m_log;
};

ScriptedReply fileReply(const QByteArray &body)
{
    ScriptedReply reply;
    reply.body = body;
    reply.contentType = "application/octet-stream";
    return reply;
}

// The status can be set so that a test can serve an error page in place of a feed.
ScriptedReply feedReply(const QByteArray &body, int status = 200)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = "application/rss+xml";
    return reply;
}

// Counts requests whose path matches exactly, which lets a test show that a download did or did
// not take place.
int requestsFor(const RecordingHttpServer &server, const QString &path)
{
    int count = 0;
    for (const RecordedRequest &request : server.requests())
        count += request.path == path ? 1 : 0;
    return count;
}

// The path of a file of `contents` made in `dir`; empty when it cannot be written.
QString writtenFile(const QTemporaryDir &dir, const char *name, const QByteArray &contents)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    // A short write counts as failure as well as a file that will not open. The file is closed
    // when the function returns, so the caller finds the full contents on disk.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return {};
    return path;
}

// Restores an environment variable when the test ends.
class ScopedEnv
{
public:
    // The old state is captured in the initialisers, before the body overwrites the variable. The
    // name is kept as a pointer, so it must outlive the object; the callers pass string literals.
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // A variable that was not set is removed again rather than set to empty text. The
        // updater's key lookup tells those two states apart.
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// --- versions ---------------------------------------------------------------------------------------------------

TEST(UpdateVersion, ComparesPartsAsNumbersWithTheBuildNumberLast)
{
    struct Case
    {
        const char *a;
        const char *b;
        int expected;
    };
    // Missing parts count as zero, so 1.8 equals 1.8.0. The number after the plus is compared
    // after the main parts, whatever their count: 1.8+5 equals 1.8.0+5, and 1.8.0+999 is still
    // below 1.8.1. Parts compare as numbers, which puts 1.10.0 above 1.9.9.
    const Case cases[] = {
        {"1.8.0+80", "1.8.1", -1},    {"1.8.0+80", "1.8.0+81", -1}, {"1.10.0", "1.9.9", 1},
        {"1.8.0+100", "1.8.0+99", 1}, {"1.8.0+80", "1.8.0+80", 0},  {"1.8.0", "1.8.0+80", -1},
        {"1.8", "1.8.0", 0},          {"1.8.0+80", "1.8.0.80", 0},  {"1.8+5", "1.8.0+5", 0},
        {"2", "1.99.99+999", 1},      {"1.8.0+999", "1.8.1", -1},   {" 1.8.1 ", "1.8.1", 0},
        {"01.08", "1.8", 0},          {"1.2.10", "1.2.9", 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(compareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, so both directions of each pair are covered.
        EXPECT_EQ(compareVersions(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }

    // Text that does not fit the form gives no version at all, never a partial one. The last entry
    // is well formed, but its first part has 22 digits and would overflow a 64-bit integer.
    for (const char *bad : {"", "1..2", "1.8.0-beta", "v1.8", "1.8.0+", "+80", "1.8.x", "abc", "1.8.0+80+1", "1. 8",
                            "1234567890123456789012.0"}) {
        EXPECT_FALSE(UpdateVersion::parse(bad).has_value()) << bad;
        EXPECT_FALSE(compareVersions(bad, "1.0").has_value()) << bad;
    }
}

// --- the feed ---------------------------------------------------------------------------------------------------

TEST(Appcast, ReadsItemsFromEnclosuresAndItemElements)
{
    // The first item carries its version on the enclosure, the second in elements of its own, and
    // the third has no enclosure. The dc:creator element checks that unknown children are passed
    // over.
    const QByteArray xml = R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle" xmlns:dc="http://purl.org/dc/elements/1.1/">
  <channel>
    <title>marvessa updates</title>
    <item>
      <title>Version 1.8.1</title>
      <pubDate>Mon, 01 Jul 2024 10:00:00 +0000</pubDate>
      <description><![CDATA[<p>Fixes</p>]]></description>
      <sparkle:releaseNotesLink>notes/1.8.1.html</sparkle:releaseNotesLink>
      <sparkle:minimumSystemVersion>10.0.17763</sparkle:minimumSystemVersion>
      <dc:creator>ignored</dc:creator>
      <enclosure url="https://updates.example.com/setup-1.8.1.exe" length="12345" type="application/octet-stream"
                 sparkle:version="1.8.1+81" sparkle:shortVersionString="1.8.1"
                 sparkle:dsaSignature="MEUCIQ  Dabc=="/>
    </item>
    <item>
      <title>Version 1.9.0</title>
      <sparkle:version>1.9.0+90</sparkle:version>
      <sparkle:shortVersionString>1.9</sparkle:shortVersionString>
      <enclosure url="files/setup-1.9.0.exe" length="0" type="application/x-msdownload"/>
      <enclosure url="https://elsewhere.example.com/second.exe"/>
    </item>
    <item><title>News only</title></item>
  </channel>
</rss>)";
    const Appcast appcast = Appcast::parse(xml, QUrl("https://updates.example.com/feed/appcast.xml"));

    EXPECT_EQ(appcast.title, "marvessa updates");
    ASSERT_EQ(appcast.items.size(), 3);
    const AppcastItem &first = appcast.items[0];
    EXPECT_EQ(first.title, "Version 1.8.1");
    EXPECT_EQ(first.pubDate, "Mon, 01 Jul 2024 10:00:00 +0000");
    EXPECT_EQ(first.description, "<p>Fixes</p>");
    // A relative link is resolved against the feed's own address, so notes/1.8.1.html ends up
    // beneath /feed/.
    EXPECT_EQ(first.releaseNotesLink, QUrl("https://updates.example.com/feed/notes/1.8.1.html"));
    EXPECT_EQ(first.minimumSystemVersion, "10.0.17763");
    EXPECT_EQ(first.url, QUrl("https://updates.example.com/setup-1.8.1.exe"));
    EXPECT_EQ(first.length, 12345);
    EXPECT_EQ(first.type, "application/octet-stream");
    EXPECT_EQ(first.version, "1.8.1+81");
    EXPECT_EQ(first.shortVersionString, "1.8.1");
    // The parser keeps the blanks inside the signature; the signature check is what copes with
    // white space.
    EXPECT_EQ(first.dsaSignature, "MEUCIQ  Dabc==");

    const AppcastItem &second = appcast.items[1];
    EXPECT_EQ(second.version, "1.9.0+90");
    EXPECT_EQ(second.displayVersion(), "1.9");
    // The item has two enclosures and the first one counts. Its address is relative and resolves
    // like the notes link.
    EXPECT_EQ(second.url, QUrl("https://updates.example.com/feed/files/setup-1.9.0.exe"));
    // An announced length of 0 is read as not known, so it cannot be mistaken for an empty file.
    EXPECT_EQ(second.length, std::nullopt);
    EXPECT_TRUE(second.dsaSignature.isEmpty());

    // An item without an enclosure stays in the list with an empty address; leaving it out is the
    // job of newestUpdate().
    EXPECT_TRUE(appcast.items[2].url.isEmpty());
    EXPECT_TRUE(appcast.items[2].version.isEmpty());
}

TEST(Appcast, MalformedFeedsGiveAClearError)
{
    struct Case
    {
        const char *document;
        const char *expected;
    };
    // Some cases are less obvious than cut-off text: a sparkle: prefix that was never declared, a
    // second root element and an undefined entity all break well-formedness. An HTML page, such as
    // a proxy or maintenance notice, is reported with the name of its root element.
    const Case cases[] = {
        {"", "the document is empty"},
        {"this is not XML", "not an XML document"},
        {"<html><body>Service unavailable</body></html>", "not an RSS document (its root element is <html>)"},
        {"<rss version=\"2.0\"></rss>", "the RSS document has no channel"},
        {"<rss><channel><item><title>cut short", "not well-formed XML"},
        {"<rss><channel><item><enclosure url=\"x\" sparkle:version=\"1.9\"/></item></channel></rss>",
         "not well-formed XML"},
        {"<rss><channel></channel></rss><rss/>", "not well-formed XML"},
        {"<rss><channel><title>a &undefined; b</title></channel></rss>", "not well-formed XML"},
    };
    for (const Case &c : cases) {
        // Caught by hand because the message matters as well as the type. It is compared by its
        // start, since the parser's own details may follow.
        try {
            Appcast::parse(c.document);
            ADD_FAILURE() << "accepted: " << c.document;
        } catch (const AppcastError &error) {
            EXPECT_TRUE(error.message().startsWith(c.expected))
                << c.document << " -> " << error.message().toStdString();
        }
    }
}

TEST(Appcast, NewestUpdateSkipsWhatCannotBeInstalledHere)
{
    Appcast appcast;
    // Builds an item with just the fields that newestUpdate() has to weigh here; the system
    // requirement is empty unless given.
    auto item = [](QString version, QString url, QString minimumSystem = {}) {
        AppcastItem made;
        made.version = version;
        made.url = QUrl(url);
        made.minimumSystemVersion = minimumSystem;
        return made;
    };
    // Deliberately unsorted, so taking the first or last newer item would give the wrong result.
    // The higher versions each have an obstacle: 1.9.0 needs system 99.0, 1.10.0 has an ftp
    // address, and 1.9.5 has an address without a host.
    appcast.items = {
        item("1.8.0+79", "https://u.example.com/old.exe"),
        item("1.9.0", "https://u.example.com/needs-new-os.exe", "99.0"),
        item("1.8.2", "https://u.example.com/1.8.2.exe"),
        item("1.10.0", "ftp://u.example.com/1.10.0.exe"),
        item("1.8.10", "https://u.example.com/1.8.10.exe"),
        item("not a version", "https://u.example.com/x.exe"),
        item("1.8.10", "https://u.example.com/1.8.10-again.exe"),
        item("1.8.3", "https://u.example.com/odd-os.exe", "ten"),
        item("1.9.5", "/relative-without-host.exe"),
    };

    const std::optional<AppcastItem> onWindows10 = appcast.newestUpdate("1.8.0+80", "10.0.19045");
    ASSERT_TRUE(onWindows10.has_value());
    // 1.8.10 beats 1.8.2 because parts compare as numbers. It is listed twice, and the address
    // shows that the earlier of two equal versions is kept.
    EXPECT_EQ(onWindows10->url, QUrl("https://u.example.com/1.8.10.exe"));

    // An unknown system version holds nothing back.
    const std::optional<AppcastItem> unknownSystem = appcast.newestUpdate("1.8.0+80", "");
    ASSERT_TRUE(unknownSystem.has_value());
    // With no system version to compare, the requirement of 99.0 no longer excludes 1.9.0. The
    // higher 1.9.5 and 1.10.0 stay out because of their addresses.
    EXPECT_EQ(unknownSystem->version, "1.9.0");

    // An item equal to the running version is not an update, and what lies above it is unusable
    // here.
    EXPECT_FALSE(appcast.newestUpdate("1.9.0", "10.0").has_value());
    EXPECT_FALSE(appcast.newestUpdate("1.8.10", "10.0").has_value());
    // If the running version cannot be read, nothing can be called newer, so this is an error and
    // not an empty result.
    EXPECT_THROW(appcast.newestUpdate("dev build"), AppcastError);
}

// --- signatures -------------------------------------------------------------------------------------------------

TEST(UpdateSignature, OnlyTheMatchingSignatureUnderTheBuildKeyIsValid)
{
    const SigningKeys &keys = SigningKeys::get();
    // Key generation may have failed without a message; stopping here gives a clearer result than
    // a row of mismatches.
    ASSERT_FALSE(keys.publisherPem.isEmpty());
    EXPECT_EQ(EVP_PKEY_get_bits(keys.publisher.get()), 2048);
    QTemporaryDir dir;
    const QByteArray bytes = installerBytes();
    const QString path = dir.filePath("setup.exe");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    QByteArray flipped = bytes;
    // Changes a single bit and keeps the length, so the contents alone make the difference.
    flipped[1000] = char(flipped[1000] ^ 0x01);
    const QString good = sign(bytes, keys.publisher.get());
    ASSERT_FALSE(good.isEmpty());
    QString wrapped = good;
    // Breaks the base64 text after 64 characters at a time. Each inserted break adds two
    // characters, so the next position is 66 further on: 64, then 130.
    for (qsizetype at = 64; at < wrapped.size(); at += 66)
        wrapped.insert(at, QStringLiteral("\r\n"));

    // A real key of the wrong kind, which must be turned down as a key and not reported as a
    // mismatch.
    Pkey rsa(EVP_RSA_gen(1024));
    ASSERT_TRUE(rsa);

    struct Case
    {
        const char *name;
        QString signature;
        QByteArray key;
        SignatureCheck expected;
    };
    // The cases separate what is wrong with the signature from what is wrong with the key. Text
    // that is not base64 is malformed, while valid base64 that holds no signature counts as a
    // mismatch. White space alone is the same as no signature.
    const Case cases[] = {
        {"the publisher's signature", good, keys.publisherPem, SignatureCheck::Valid},
        {"wrapped base64", wrapped, keys.publisherPem, SignatureCheck::Valid},
        {"signed by another key", sign(bytes, keys.stranger.get()), keys.publisherPem, SignatureCheck::Mismatch},
        {"checked under another key", good, keys.strangerPem, SignatureCheck::Mismatch},
        {"signature of other contents", sign(flipped, keys.publisher.get()), keys.publisherPem,
         SignatureCheck::Mismatch},
        {"base64 of no signature", QStringLiteral("AAAAAAAA"), keys.publisherPem, SignatureCheck::Mismatch},
        {"no signature", QString(), keys.publisherPem, SignatureCheck::MissingSignature},
        {"blank signature", QStringLiteral("  \n "), keys.publisherPem, SignatureCheck::MissingSignature},
        {"garbage", QStringLiteral("!!not*base64!!"), keys.publisherPem, SignatureCheck::MalformedSignature},
        {"non-Latin text", QStringLiteral("MEUCIQ\u00e9\u4e2d=="), keys.publisherPem,
         SignatureCheck::MalformedSignature},
        {"no key", good, QByteArray(), SignatureCheck::NoPublicKey},
        {"a key that is no PEM", good, QByteArray("-----BEGIN PUBLIC KEY-----\nnonsense\n-----END PUBLIC KEY-----\n"),
         SignatureCheck::InvalidPublicKey},
        {"an RSA key", good, publicPem(rsa.get()), SignatureCheck::InvalidPublicKey},
    };
    // The null passed in the second loop stands for a crypto library that did not load. There an
    // empty key is still reported as such, but otherwise the missing library is reported before
    // the signature is looked at.
    for (const Case &c : cases)
        EXPECT_EQ(verifyUpdateSignature(path, c.signature, c.key), c.expected) << c.name;
    // Without libcrypto (the loader hands out no table) none of them is taken, and the log says why.
    for (const Case &c : cases)
        EXPECT_EQ(verifyUpdateSignature(nullptr, path, c.signature, c.key),
                  c.key.isEmpty() ? SignatureCheck::NoPublicKey : SignatureCheck::CryptoUnavailable)
            << c.name;
    // The text for the log names the library, so whoever reads it knows what to install.
    EXPECT_TRUE(signatureCheckText(SignatureCheck::CryptoUnavailable).contains(QLatin1String("libcrypto.so.3")));

    // The file on disk is what counts: one flipped byte and the publisher's signature no longer holds.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Opening for writing has emptied the file, so it now holds just the changed bytes.
    file.write(flipped);
    file.close();
    EXPECT_EQ(verifyUpdateSignature(path, good, keys.publisherPem), SignatureCheck::Mismatch);
    EXPECT_EQ(verifyUpdateSignature(dir.filePath("absent.exe"), good, keys.publisherPem),
              SignatureCheck::UnreadableFile);
}

TEST(UpdateSignature, AKeyFileInTheEnvironmentCountsOnlyWhereTheBuildLetsItReplaceTheKey)
{
    const SigningKeys &keys = SigningKeys::get();
    QTemporaryDir dir;
    const QString keyPath = writtenFile(dir, "update_key.pem", keys.publisherPem);
    ASSERT_FALSE(keyPath.isEmpty());
    // If the two keys were equal, the comparisons below could not tell which source had been used.
    ASSERT_NE(compiledUpdatePublicKeyPem(), keys.publisherPem);

    {
        // The braces end the override before the next one starts, so each block sees just its own
        // value.
        ScopedEnv env("POS_UPDATE_DSA_PUBLIC_KEY_FILE", keyPath.toLocal8Bit());
        EXPECT_EQ(updatePublicKeyPem(UpdateKeySource::compiled), compiledUpdatePublicKeyPem());
        EXPECT_EQ(updatePublicKeyPem(UpdateKeySource::environment), keys.publisherPem);
        // Called without a source, the function follows the build's setting, so the expected key
        // depends on how the tests were built.
        EXPECT_EQ(updatePublicKeyPem(),
                  updateKeySource() == UpdateKeySource::compiled ? compiledUpdatePublicKeyPem() : keys.publisherPem);
    }
    {
        ScopedEnv env("POS_UPDATE_DSA_PUBLIC_KEY_FILE", dir.filePath("missing.pem").toLocal8Bit());
        // A file that is named but cannot be read gives no key. It does not fall back to the
        // compiled one, so a mistake in the setting shows up as a missing key.
        EXPECT_TRUE(updatePublicKeyPem(UpdateKeySource::environment).isEmpty());
    }
    {
        ScopedEnv env("POS_UPDATE_DSA_PUBLIC_KEY_FILE", "");
        EXPECT_TRUE(updatePublicKeyPem(UpdateKeySource::environment).isEmpty());
    }
    // An empty variable still counts as set, as the block above shows; the compiled key returns
    // only when the variable is gone.
    qunsetenv("POS_UPDATE_DSA_PUBLIC_KEY_FILE");
    EXPECT_EQ(updatePublicKeyPem(UpdateKeySource::environment), compiledUpdatePublicKeyPem());
}

// --- the updater against a loopback feed ------------------------------------------------------------------------

class AutoUpdaterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(server.start(), 0);
        ASSERT_TRUE(downloads.isValid());
        ASSERT_FALSE(keys.publisherPem.isEmpty());
        updater.setFeedURL(server.baseUrl() + "appcast.xml");
        updater.setCurrentVersion("1.8.0+80");
        updater.setSystemVersion("10.0.19045");
        updater.setPublicKeyPem(keys.publisherPem);
        updater.setDownloadDirectory(downloads.path());
        // The updater owns the prompt, and the fixture keeps a share of the log. A test can
        // therefore change the answer or read the record at any time.
        updater.setPrompt(std::make_unique<RecordingPrompt>(prompt));
        updater.setLauncher(std::make_unique<RecordingLauncher>(launches));
    }

    // Publishes `file` as version 1.8.1 with the given signature (the publisher's when not given).
    void publish(const QByteArray &served, std::optional<QString> signature, qint64 length = 0)
    {
        // The feed also lists 1.8.0, which is below the running 1.8.0+80 and must not be picked. A
        // length of 0 means that the real size is announced. A signature of std::nullopt is passed
        // on to feedXml, which then writes no signature attribute.
        server.on("GET", "/appcast.xml",
                  feedReply(feedXml({{"1.8.0", server.baseUrl() + "downloads/old.exe", sign(payload, keyOf()), 0, {}},
                                     {"1.8.1",
                                      server.baseUrl() + "downloads/setup-1.8.1.exe",
                                      signature,
                                      length > 0 ? length : served.size(),
                                      {}}})));
        server.on("GET", "/downloads/setup-1.8.1.exe", fileReply(served));
    }
    EVP_PKEY *keyOf() const { return keys.publisher.get(); }
    // Hidden files are listed too, so a partial download under a dotted name would not go
    // unnoticed.
    QStringList downloadedFiles() const { return QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden); }

    const SigningKeys &keys = SigningKeys::get();
    const QByteArray payload = installerBytes();
    RecordingHttpServer server;
    QTemporaryDir downloads;
    // Members are destroyed in reverse order, so the updater goes before the download directory
    // and the server that it uses. The logs below go earlier still, but the prompt and launcher
    // hold shares of their own.
    AutoUpdater updater;
    std::shared_ptr<PromptLog> prompt = std::make_shared<PromptLog>();
    std::shared_ptr<LaunchLog> launches = std::make_shared<LaunchLog>();
};

TEST_F(AutoUpdaterTest, VerifiedUpdateIsOfferedDownloadedAndHandedToTheLauncher)
{
    publish(payload, sign(payload, keyOf()));

    // The whole chain runs inside this one call: fetch the feed, ask, download, verify, launch.
    const UpdateCheckResult result = runTask(updater.checkForUpdates(UpdateCheckMode::Foreground));

    EXPECT_EQ(result.status, UpdateCheckStatus::Launched) << result.message.toStdString();
    ASSERT_EQ(prompt->asked.size(), 1);
    EXPECT_EQ(prompt->asked[0].version, "1.8.1");
    EXPECT_TRUE(prompt->errors.isEmpty());
    EXPECT_TRUE(prompt->upToDate.isEmpty());
    ASSERT_EQ(launches->paths.size(), 1);
    const QString path = launches->paths[0];
    // The file must land directly in the configured directory, not in a subfolder or the system's
    // temporary folder.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(downloads.path()).absoluteFilePath());
    EXPECT_TRUE(path.endsWith(".exe")) << path.toStdString();
    // The contents were captured at hand-over, so this shows that the file was complete before the
    // launcher saw it.
    EXPECT_EQ(launches->contents[0], payload);
    // Left for the installer that runs from it.
    EXPECT_TRUE(QFile::exists(path));
    // One request for the feed and one for the installer, in that order; the older item's file is
    // not fetched.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].path, "/appcast.xml");
    EXPECT_EQ(server.requests()[1].path, "/downloads/setup-1.8.1.exe");
    EXPECT_FALSE(updater.isChecking());
    EXPECT_EQ(updater.lastResult().status, UpdateCheckStatus::Launched);
}

TEST_F(AutoUpdaterTest, UpdateThatFailsItsCheckIsRefusedDeletedAndNeverRun)
{
    QByteArray flipped = payload;
    // One bit in the middle of the file. The size stays the same, so the length check passes and
    // the signature has to catch it.
    flipped[payload.size() / 2] = char(flipped[payload.size() / 2] ^ 0x40);
    struct Case
    {
        const char *name;
        QByteArray served;
        std::optional<QString> signature;
        bool withKey;
        // The length the feed announces; 0 lets publish() announce the real size.
        qint64 length;
        const char *expected;
    };
    // Each case spoils one thing and leaves the rest correct, so the refusal can be laid to it.
    // The last one has a good signature, but the feed announces 70023 bytes and the server sends
    // 70013.
    const Case cases[] = {
        {"signed by another key", payload, sign(payload, keys.stranger.get()), true, 0,
         "The update could not be verified"},
        {"a flipped byte in the file", flipped, sign(payload, keyOf()), true, 0, "The update could not be verified"},
        {"no signature", payload, std::nullopt, true, 0, "The update could not be verified"},
        {"garbage base64", payload, QStringLiteral("%%%garbage%%%"), true, 0, "The update could not be verified"},
        {"no key in the build", payload, sign(payload, keyOf()), false, 0, "The update could not be verified"},
        {"shorter than announced", payload, sign(payload, keyOf()), true, payload.size() + 10,
         "The update could not be downloaded: it is not the size the feed announced"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        *prompt = PromptLog();
        *launches = LaunchLog();
        // The fixture is shared by the loop, so old requests must go or the count of one download
        // below would be wrong from the second case on.
        server.clearRequests();
        // An empty key stands for a build that has none; the update is then refused rather than
        // run unchecked.
        updater.setPublicKeyPem(c.withKey ? keys.publisherPem : QByteArray());
        publish(c.served, c.signature, c.length);

        const UpdateCheckResult result = runTask(updater.checkForUpdates(UpdateCheckMode::Background));

        EXPECT_EQ(result.status, UpdateCheckStatus::Failed);
        EXPECT_TRUE(result.message.startsWith(c.expected)) << result.message.toStdString();
        // The user accepted the update, so even a background check tells them.
        EXPECT_EQ(prompt->errors, QStringList{result.message});
        EXPECT_TRUE(launches->paths.isEmpty());
        // The file was really fetched once, so the empty directory below means that it was deleted
        // and not that it never arrived.
        EXPECT_EQ(requestsFor(server, "/downloads/setup-1.8.1.exe"), 1);
        EXPECT_TRUE(downloadedFiles().isEmpty()) << downloadedFiles().join(", ").toStdString();
    }
}

TEST_F(AutoUpdaterTest, AKeyNamedInTheEnvironmentDoesNotLetAStrangersUpdateRun)
{
    // A build that allows the override would take the key from the environment, and the stranger's
    // update would pass its check there.
    if (updateKeySource() != UpdateKeySource::compiled)
        GTEST_SKIP() << "this build is configured with POS_UPDATE_KEY_OVERRIDE";
    // Whoever can set the program's environment names a key of their own and signs their own "update" with it.
    QTemporaryDir dir;
    const QString keyPath = writtenFile(dir, "their_key.pem", keys.strangerPem);
    ASSERT_FALSE(keyPath.isEmpty());
    ScopedEnv env("POS_UPDATE_DSA_PUBLIC_KEY_FILE", keyPath.toLocal8Bit());
    publish(payload, sign(payload, keys.stranger.get()));

    // An updater as the application makes it: the key it checks with is whatever the build gives it.
    AutoUpdater started;
    // setPublicKeyPem() is left out on purpose. The fixture's updater has a key set by hand, which
    // would hide where the key comes from by default.
    started.setFeedURL(server.baseUrl() + "appcast.xml");
    started.setCurrentVersion("1.8.0+80");
    started.setSystemVersion("10.0.19045");
    started.setDownloadDirectory(downloads.path());
    started.setPrompt(std::make_unique<RecordingPrompt>(prompt));
    started.setLauncher(std::make_unique<RecordingLauncher>(launches));
    const UpdateCheckResult result = runTask(started.checkForUpdates(UpdateCheckMode::Background));

    EXPECT_EQ(result.status, UpdateCheckStatus::Failed);
    // The signature is correct under the key named in the environment, so a refusal here shows
    // that the variable was not used.
    EXPECT_TRUE(result.message.startsWith("The update could not be verified")) << result.message.toStdString();
    EXPECT_TRUE(launches->paths.isEmpty());
    EXPECT_TRUE(downloadedFiles().isEmpty());
}

TEST_F(AutoUpdaterTest, InstallerThatCannotStartIsDeleted)
{
    publish(payload, sign(payload, keyOf()));
    // The download is verified as usual; it is the launcher that will report failure.
    launches->succeed = false;

    const UpdateCheckResult result = runTask(updater.checkForUpdates());

    EXPECT_EQ(result.status, UpdateCheckStatus::Failed);
    EXPECT_EQ(prompt->errors, QStringList{"The update could not be started."});
    // The launcher was reached, so the file had passed its check. After a failed start nothing
    // needs it any more, unlike a successful one, where the installer runs from it.
    EXPECT_EQ(launches->paths.size(), 1);
    EXPECT_TRUE(downloadedFiles().isEmpty());
}

TEST_F(AutoUpdaterTest, DeclinedUpdateIsNotDownloaded)
{
    publish(payload, sign(payload, keyOf()));
    prompt->answer = false;

    const UpdateCheckResult result = runTask(updater.checkForUpdates());

    EXPECT_EQ(result.status, UpdateCheckStatus::Declined);
    ASSERT_TRUE(result.item.has_value());
    // The result still names the declined version, so the caller can tell what was turned down.
    EXPECT_EQ(result.item->version, "1.8.1");
    // The question comes before the download, so declining costs no more than the feed request.
    EXPECT_EQ(requestsFor(server, "/downloads/setup-1.8.1.exe"), 0);
    EXPECT_TRUE(launches->paths.isEmpty());
    EXPECT_TRUE(prompt->errors.isEmpty());
}

TEST_F(AutoUpdaterTest, NoUpdateIsToldOnlyInTheForeground)
{
    // None of the three is an update here: the first is older, the second is the running version,
    // and the third asks for system 11.0 while 10.0.19045 is set.
    server.on("GET", "/appcast.xml",
              feedReply(feedXml({{"1.8.0", server.baseUrl() + "a.exe", QStringLiteral("x"), 1, {}},
                                 {"1.8.0+80", server.baseUrl() + "b.exe", QStringLiteral("x"), 1, {}},
                                 {"1.9.0", server.baseUrl() + "c.exe", QStringLiteral("x"), 1,
                                  "<sparkle:minimumSystemVersion>11.0</sparkle:minimumSystemVersion>"}})));

    EXPECT_EQ(runTask(updater.checkForUpdates(UpdateCheckMode::Foreground)).status, UpdateCheckStatus::UpToDate);
    EXPECT_EQ(prompt->upToDate, QStringList{"1.8.0+80"});

    EXPECT_EQ(runTask(updater.checkForUpdates(UpdateCheckMode::Background)).status, UpdateCheckStatus::UpToDate);
    // The count is still one from the foreground check; the background check added nothing.
    EXPECT_EQ(prompt->upToDate.size(), 1);
    EXPECT_TRUE(prompt->asked.isEmpty());
    EXPECT_TRUE(prompt->errors.isEmpty());
    // Each check fetched the feed once, and no installer was requested.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(AutoUpdaterTest, FeedFailuresAreToldOnlyInTheForeground)
{
    // qCompress puts a four-byte length before the zlib data. Dropping those bytes leaves the form
    // that the deflate encoding uses. The blanks alone make 20971520 bytes once inflated.
    ScriptedReply compressedFeed = feedReply(qCompress("<rss>" + QByteArray(20 << 20, ' ') + "</rss>", 9).mid(4));
    compressedFeed.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate")));
    struct Case
    {
        ScriptedReply reply;
        const char *expected;
    };
    const Case cases[] = {
        {feedReply("<rss><channel><item>"), "The update feed could not be read: not well-formed XML"},
        {feedReply("<html><body>Maintenance</body></html>"), "The update feed could not be read: not an RSS document"},
        {feedReply("Not Found", 404), "The update feed could not be fetched: "},
        {feedReply("oops", 500), "The update feed could not be fetched: "},
        // 20 MB of XML in 20 KB: the feed's limit counts what it inflates to.
        {compressedFeed, "The update feed could not be read: it is too large."},
    };
    // Registering a reply for the same path again makes the server use the new one, so each case
    // replaces the last.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        server.on("GET", "/appcast.xml", c.reply);
        *prompt = PromptLog();

        const UpdateCheckResult background = runTask(updater.checkForUpdates(UpdateCheckMode::Background));
        EXPECT_EQ(background.status, UpdateCheckStatus::Failed);
        EXPECT_TRUE(background.message.startsWith(c.expected)) << background.message.toStdString();
        // The failure is in the returned result, but a check the user did not ask for stays quiet.
        EXPECT_TRUE(prompt->errors.isEmpty());

        const UpdateCheckResult foreground = runTask(updater.checkForUpdates(UpdateCheckMode::Foreground));
        EXPECT_EQ(foreground.status, UpdateCheckStatus::Failed);
        // The prompt shows the same text that the result carries, so log and dialog cannot
        // disagree.
        EXPECT_EQ(prompt->errors, QStringList{foreground.message});
        EXPECT_TRUE(prompt->asked.isEmpty());
    }
    // A server that is not there at all.
    *prompt = PromptLog();
    updater.setFeedURL("http://127.0.0.1:1/appcast.xml");
    // Called without a mode, the check shows its error, just as a foreground one does.
    EXPECT_EQ(runTask(updater.checkForUpdates()).status, UpdateCheckStatus::Failed);
    ASSERT_EQ(prompt->errors.size(), 1);
    EXPECT_TRUE(prompt->errors[0].startsWith("The update feed could not be fetched: "));
}

TEST_F(AutoUpdaterTest, ACheckStartedWhileOneRunsDoesNothing)
{
    ScriptedReply slow = feedReply(feedXml({}));
    // The delay keeps the first check busy long enough for the second one to meet it.
    slow.delay = std::chrono::milliseconds(300);
    server.on("GET", "/appcast.xml", slow);

    QCoro::Task<UpdateCheckResult> first = updater.checkForUpdates(UpdateCheckMode::Background);
    // True straight after the call and before anything waits for the task, so the check starts
    // running as soon as it is called.
    EXPECT_TRUE(updater.isChecking());
    // The second call returns without waiting for the first and does not touch the feed.
    EXPECT_EQ(runTask(updater.checkForUpdates(UpdateCheckMode::Foreground)).status, UpdateCheckStatus::AlreadyChecking);
    EXPECT_EQ(runTask(std::move(first)).status, UpdateCheckStatus::UpToDate);
    EXPECT_EQ(server.requests().size(), 1);
    // The first check was a background one, and the refused foreground check says nothing either.
    EXPECT_TRUE(prompt->upToDate.isEmpty());

    // Once it has finished the next check runs.
    EXPECT_EQ(runTask(updater.checkForUpdates()).status, UpdateCheckStatus::UpToDate);
    // The refusal leaves nothing behind that would block a later check.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(AutoUpdaterTest, StartUpChecksInTheForegroundAndSchedulesADailyCheck)
{
    server.on("GET", "/start/appcast.xml", feedReply(feedXml({})));
    const QString feed = server.baseUrl() + "start/appcast.xml";
    ScopedEnv env("POS_UPDATE_FEED_URL", feed.toUtf8());
    // Clears the address set by the fixture, so the one found below must come from the environment
    // variable.
    updater.setFeedURL({});

    configureAutoUpdaterAtStartUp(updater);

    EXPECT_EQ(updater.feedURL(), QUrl(feed));
    // The interval is in seconds: 24 * 60 * 60 = 86400.
    EXPECT_EQ(updater.scheduledCheckInterval(), 86400);
    EXPECT_TRUE(updater.isScheduledCheckActive());
    // The start-up call returns while its check is still under way, so the test waits for it
    // before reading the result.
    ASSERT_TRUE(waitUntil([&] { return !updater.isChecking(); }));
    EXPECT_EQ(updater.lastResult().status, UpdateCheckStatus::UpToDate);
    // The user is told about being up to date, which marks this check as a foreground one.
    EXPECT_EQ(prompt->upToDate, QStringList{"1.8.0+80"});
    EXPECT_EQ(server.requests().size(), 1);

    // The scheduled check is a background one: it asks the feed again and says nothing.
    updater.setScheduledCheckInterval(1);
    // The interval is now one second, so the second request should arrive well within the five
    // allowed.
    EXPECT_TRUE(server.waitForRequests(2, std::chrono::seconds(5)));
    ASSERT_TRUE(waitUntil([&] { return !updater.isChecking(); }));
    EXPECT_EQ(prompt->upToDate.size(), 1);

    // An interval of zero stops the schedule.
    updater.setScheduledCheckInterval(0);
    EXPECT_FALSE(updater.isScheduledCheckActive());
}

TEST_F(AutoUpdaterTest, EmptyFeedAddressTurnsChecksOff)
{
    // Blanks count as no address, so a setting with stray spaces turns checks off and does not
    // produce a fetch error.
    updater.setFeedURL("  ");
    EXPECT_EQ(runTask(updater.checkForUpdates()).status, UpdateCheckStatus::Disabled);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(prompt->errors.isEmpty());
    EXPECT_TRUE(prompt->upToDate.isEmpty());
}

#ifdef Q_OS_UNIX
// The real launcher: the verified download runs as a program of its own, and the application is asked to quit.
TEST_F(AutoUpdaterTest, DetachedLauncherRunsOnlyAStartableVerifiedInstaller)
{
    QTemporaryDir scratch;
    // The script creates this file when it runs, which is the evidence that a separate process was
    // started.
    const QString marker = scratch.filePath("installed");
    // The started program inherits the environment, and this is how the script learns where to
    // write.
    ScopedEnv env("POS_TEST_INSTALLER_MARKER", marker.toLocal8Bit());
    const QByteArray script = "#!/bin/sh\nprintf ran > \"$POS_TEST_INSTALLER_MARKER\"\n";
    int quits = 0;
    // The callback counts quit requests in place of ending the application, which here would end
    // the test run.
    updater.setLauncher(std::make_unique<DetachedInstallerLauncher>([&quits] { ++quits; }));

    server.on("GET", "/appcast.xml",
              feedReply(feedXml({{"1.9.0", server.baseUrl() + "setup.sh", sign(script, keyOf()), 0, {}}})));
    server.on("GET", "/setup.sh", fileReply(script));
    const UpdateCheckResult started = runTask(updater.checkForUpdates());
    EXPECT_EQ(started.status, UpdateCheckStatus::Launched) << started.message.toStdString();
    EXPECT_EQ(quits, 1);
    // The program runs detached, so the launch can be reported before the script has written its
    // marker.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); }));

    // Verified, but not a program the system can start.
    const QByteArray notAProgram = "\x01\x02 not a program";
    server.on("GET", "/appcast.xml",
              feedReply(feedXml({{"1.9.0", server.baseUrl() + "setup.bin", sign(notAProgram, keyOf()), 0, {}}})));
    server.on("GET", "/setup.bin", fileReply(notAProgram));
    // The script from the first part is still in the directory because a started installer is left
    // in place. The listing is therefore compared with this one and not with an empty one.
    const QStringList before = downloadedFiles();
    const UpdateCheckResult refused = runTask(updater.checkForUpdates());
    EXPECT_EQ(refused.status, UpdateCheckStatus::Failed);
    EXPECT_EQ(refused.message, "The update could not be started.");
    // Still one: the application must not be asked to quit when the installer did not start.
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(downloadedFiles(), before);
}
#endif

// --- the stand-in dialog ----------------------------------------------------------------------------------------

TEST(MessageBoxUpdatePrompt, AnswersWithTheButtonTheUserClicks)
{
    AppcastItem item;
    item.version = "1.8.1+81";
    item.shortVersionString = "1.8.1";
    item.releaseNotesLink = QUrl("https://updates.example.com/notes.html");
    // Both buttons go through the same steps, each with a new prompt and dialog.
    for (const auto &[button, expected] : {std::pair{"installUpdateButton", true}, {"notNowButton", false}}) {
        SCOPED_TRACE(button);
        MessageBoxUpdatePrompt prompt;
        // The task is held and not awaited yet, since it cannot finish until a button is clicked
        // further down.
        QCoro::Task<bool> answer = prompt.askToInstall(item, "1.8.0+80");
        QMessageBox *box = nullptr;
        // The dialog is found among the application's windows by its object name. Asking for a
        // visible one keeps a closed box from the earlier round from being picked up.
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == "updateAvailableDialog" && widget->isVisible())
                    box = qobject_cast<QMessageBox *>(widget);
            }
            return box != nullptr;
        }));
        // The text shows the short version 1.8.1 and not the full 1.8.1+81, while the running
        // version is shown as it was passed in.
        EXPECT_TRUE(box->informativeText().contains("Version 1.8.1 is available; you have version 1.8.0+80"));
        EXPECT_TRUE(box->informativeText().contains("https://updates.example.com/notes.html"));
        auto *clicked = box->findChild<QPushButton *>(button);
        // Ends the test before the click if no button has that object name, since a null widget
        // cannot be clicked.
        ASSERT_NE(clicked, nullptr);
        QTest::mouseClick(clicked, Qt::LeftButton);
        // After the click the task can complete, and its value tells which button was used.
        EXPECT_EQ(runTask(std::move(answer)), expected);
    }
}

} // namespace
