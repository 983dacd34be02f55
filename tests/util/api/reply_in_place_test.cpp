// A succeeding reply's result is read in place from the reply's bytes. Whatever the body, what a screen reads from
// it (the record, or the failure and its message) and the value it builds from it must be what the core gave when
// it decoded the body and built the JSON tree of every reply.

#include "util/api/api_core.h"

#include "model/model_fixture.h"
#include "support/isolated/isolated_test.h"
#include "support/recording_http_server.h"
#include "support/run_task.h"

#include "model/json.h"
#include "model/json_element.h"
#include "model/product/product_model.h"
#include "model/product/product_scan_model.h"
#include "model/sales_model_api.h"
#include "util/clock.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <typeinfo>

using namespace pos;
using namespace pos::api;
using pos::test::ScriptedReply;

namespace {

class FixedClock
{
public:
    FixedClock() { Clock::setNowMsForTesting(1'700'000'000'000); }
    ~FixedClock() { Clock::setNowMsForTesting(std::nullopt); }
};

std::string failure(const std::exception &error)
{
    return std::string("failed ") + typeid(error).name() + ": " + error.what();
}

// The result as the core read every reply before: the body decoded as UTF-8, parsed into the tree, the object's
// "result" taken; nothing when the body is no JSON object.
std::optional<Json> resultThroughTree(const QByteArray &body)
{
    Json object;
    try {
        object = parseJson(QString::fromUtf8(body).toStdString());
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!object.is_object())
        return std::nullopt;
    const auto result = object.find("result");
    return result == object.end() ? Json() : *result;
}

// The reply read by the core and the record read from its value, against the same through the tree: refused alike,
// the same value, and the same record or the same failure.
template<typename R, typename Describe>
void expectSameReply(const QByteArray &contentType, const QByteArray &body, Describe describe)
{
    const std::optional<Json> expected = resultThroughTree(body);
    std::optional<ApiResponse> response;
    try {
        response = _chechResponseStatus(HttpReply{200, contentType, body});
    } catch (const ApiParseError &) {
    }
    ASSERT_EQ(response.has_value(), expected.has_value()) << body.left(300).toStdString();
    if (!response)
        return;
    EXPECT_EQ(response->status, ApiResponseStatus::success);
    EXPECT_EQ(response->data.isNull(), expected->is_null());
    std::string inPlace;
    std::string fromTree;
    try {
        inPlace = describe(R::fromValue(response->data));
    } catch (const std::exception &error) {
        inPlace = failure(error);
    }
    try {
        fromTree = describe(R::fromJson(*expected));
    } catch (const std::exception &error) {
        fromTree = failure(error);
    }
    ASSERT_EQ(inPlace, fromTree) << body.left(300).toStdString();
    // The tree a screen builds from the value is the one the core built.
    ASSERT_EQ(response->data.get(), *expected) << body.left(300).toStdString();
}

template<typename R>
std::string dumped(const R &record)
{
    return "read " + record.toJson().dump();
}

std::string scanned(const ProductScanModel &scan)
{
    std::string text = "read " + scan.barcode.toStdString() + " " + std::to_string(int(scan.resultType));
    if (scan.product)
        text += " " + scan.product->toJson().dump();
    if (scan.productBatch)
        text += " " + scan.productBatch->toJson().dump();
    if (scan.globalInventory)
        text += " " + scan.globalInventory->toJson().dump();
    text += " " + scan.serialNumberSelected.value_or(QStringLiteral("-")).toStdString();
    return text + " " + std::to_string(scan.serialNumberIndex.value_or(-1));
}

QByteArray replyOf(const Json &result)
{
    return QByteArray::fromStdString(Json{{"result", result}, {"page", 1}}.dump());
}

Json scanFixture()
{
    return Json{{"barcode", "356938035643817"},
                {"resultType", "SKU"},
                {"product", test::loadModelJson("products_page.json")["products"][0]},
                {"productBatch", test::loadModelJson("product_batch.json")},
                {"serialNumberSelected", "356938035643817"},
                {"serialNumberIndex", 0}};
}

TEST(ApiReplyInPlace, TheHotRepliesReadInPlaceAsThroughTheTree)
{
    const FixedClock clock;
    const QByteArray bundle = replyOf(test::loadModelJson("posted_bundle.json"));
    const QByteArray page = replyOf(test::loadModelJson("products_page.json"));
    const QByteArray scan = replyOf(scanFixture());
    for (const QByteArray &contentType :
         {QByteArray("application/json"), QByteArray("application/json; charset=UTF-8")}) {
        SCOPED_TRACE(contentType.toStdString());
        expectSameReply<SalesModelAPI>(contentType, bundle, dumped<SalesModelAPI>);
        expectSameReply<ProductsModel>(contentType, page, dumped<ProductsModel>);
        expectSameReply<ProductScanModel>(contentType, scan, scanned);
        // In place indeed: no tree was built for them.
        EXPECT_NE(_chechResponseStatus(HttpReply{200, contentType, bundle}).data.element(), nullptr);
    }
    // A charset other than UTF-8 is decoded first, as before, and built.
    const ApiResponse latin1 = _chechResponseStatus(HttpReply{200, "application/json; charset=ISO-8859-1", bundle});
    EXPECT_EQ(latin1.data.element(), nullptr);
    EXPECT_TRUE(SalesModelAPI::fromValue(latin1.data) ==
                SalesModelAPI::fromJson(parseJson(bundle.toStdString())["result"]));
}

// Bodies with bytes changed, inserted or dropped (invalid UTF-8 among them, which the core reads as before, each bad
// byte replaced): refused alike, or read alike.
TEST(ApiReplyInPlace, MutatedRepliesReadAsThroughTheTree)
{
    const FixedClock clock;
    const std::string bodies[] = {replyOf(test::loadModelJson("posted_bundle.json")).toStdString(),
                                  replyOf(test::loadModelJson("products_page.json")).toStdString(),
                                  replyOf(scanFixture()).toStdString()};
    std::mt19937 random(20261218);
    for (int round = 0; round < 200; ++round) {
        for (int which = 0; which < 3; ++which) {
            const QByteArray body = QByteArray::fromStdString(test::mutatedText(bodies[which], random));
            if (which == 0)
                expectSameReply<SalesModelAPI>("application/json", body, dumped<SalesModelAPI>);
            else if (which == 1)
                expectSameReply<ProductsModel>("application/json", body, dumped<ProductsModel>);
            else
                expectSameReply<ProductScanModel>("application/json", body, scanned);
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

// Results of every kind, the result absent, a key "result" given twice, a body that is not an object, the texts
// simdjson reads otherwise ("-0", a whole number past 64 bits): the value is the tree's.
TEST(ApiReplyInPlace, EveryKindOfResultIsTheTreesValue)
{
    const QByteArray bodies[] = {
        R"({"result":null})",
        R"({"page":2})",
        R"({"result":[1,-2,2.5,"x",true,{"a":[]}]})",
        R"({"result":"first","result":{"last":1}})",
        R"({"result":-0})",
        R"({"result":123456789012345678901234567890})",
        "\xEF\xBB\xBF{\"result\":\"after a byte-order mark\"}",
        R"({"result":"\u00e9\ud83d\ude00"})",
        "{\"result\":\"bad \xC3 byte\"}",
        R"([{"result":1}])",
        R"({"result":1)",
        "",
    };
    for (const QByteArray &body : bodies) {
        SCOPED_TRACE(body.toStdString());
        const std::optional<Json> expected = resultThroughTree(body);
        std::optional<ApiResponse> response;
        try {
            response = _chechResponseStatus(HttpReply{200, "application/json", body});
        } catch (const ApiParseError &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QStringLiteral("The server's reply (status 200)")));
        }
        ASSERT_EQ(response.has_value(), expected.has_value());
        if (!response)
            continue;
        EXPECT_EQ(response->data.get(), *expected);
        EXPECT_EQ(response->data.isNull(), expected->is_null());
        // Copies share the value, and compare equal to one held as a tree.
        const JsonValue copy = response->data;
        EXPECT_EQ(copy, JsonValue(*expected));
        EXPECT_EQ(&copy.get(), &response->data.get());
    }
}

// Text laid out so that its last byte is the last one before a page that may not be read: reading past it crashes
// (the parser is a library the sanitizer build does not watch, so this is what sees such a read).
class TextBeforeAGuardPage
{
public:
    explicit TextBeforeAGuardPage(const std::string &text)
        : m_page(std::size_t(sysconf(_SC_PAGESIZE)))
        , m_bytes(((text.size() + m_page - 1) / m_page + 1) * m_page)
    {
        void *mapped = mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        m_mapped = static_cast<char *>(mapped);
        char *guard = m_mapped + m_bytes - m_page;
        if (mprotect(guard, m_page, PROT_NONE) != 0) {
            munmap(m_mapped, m_bytes);
            throw std::bad_alloc();
        }
        m_text = guard - text.size();
        std::memcpy(m_text, text.data(), text.size());
    }
    ~TextBeforeAGuardPage() { munmap(m_mapped, m_bytes); }
    TextBeforeAGuardPage(const TextBeforeAGuardPage &) = delete;
    TextBeforeAGuardPage &operator=(const TextBeforeAGuardPage &) = delete;

    const char *data() const { return m_text; }

private:
    std::size_t m_page;
    std::size_t m_bytes;
    char *m_mapped = nullptr;
    char *m_text = nullptr;
};

// However the body's bytes are held, a reply reads as through the tree and its text is read only where its buffer
// has room: with room past its end that holds bytes which would continue the text (as a body that grew as it came
// in is left), with free space before it and none after, over raw bytes right before a page that may not be read,
// and empty with room. (The reply holds a copy, so each body is shared as it is read.)
TEST(ApiReplyInPlace, ABodyReadsAsThroughTheTreeHoweverItsBytesAreHeld)
{
    const FixedClock clock;
    const std::string texts[] = {
        replyOf(test::loadModelJson("posted_bundle.json")).toStdString(),
        R"({"result":"first","result":{"last":"x"}})",
        R"({"result":-0})",
        R"({"result":123456789012345678901234567890})",
        "\xEF\xBB\xBF{\"result\":\"after a byte-order mark\"}",
        R"({"result":{"a":[1,"two"]})",
        R"({"result":"open)",
    };
    const QByteArray junk = QByteArray("9]}\"e5,").repeated(int(kJsonTextRoom));
    const auto withRoom = [&junk](const std::string &text) {
        QByteArray body;
        body.reserve(qsizetype(text.size()) + junk.size());
        body.append(text.data(), qsizetype(text.size()));
        body.append(junk.constData(), junk.size());
        body.chop(junk.size());
        return body;
    };
    const auto withSpaceBefore = [](const std::string &text) {
        QByteArray body = QByteArray::fromStdString(std::string(2 * kJsonTextRoom, ' ') + text);
        body.remove(0, 2 * qsizetype(kJsonTextRoom));
        return body;
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        const std::optional<Json> expected = resultThroughTree(QByteArray::fromStdString(text));
        const TextBeforeAGuardPage raw(text);
        const QByteArray roomy = withRoom(text);
        const QByteArray spaced = withSpaceBefore(text);
        QByteArray roomyCopy = roomy;
        QByteArray spacedCopy = spaced;
        ASSERT_GE(roomyCopy.data_ptr().freeSpaceAtEnd(), qsizetype(kJsonTextRoom));
        ASSERT_GE(spacedCopy.data_ptr().freeSpaceAtBegin(), qsizetype(kJsonTextRoom));
        ASSERT_EQ(spacedCopy.data_ptr().freeSpaceAtEnd(), 0);
        const struct
        {
            const char *held;
            QByteArray body;
        } bodies[] = {
            {"with room", roomy},
            {"with space before only", spaced},
            {"over raw bytes", QByteArray::fromRawData(raw.data(), qsizetype(text.size()))},
        };
        for (const auto &[held, body] : bodies) {
            SCOPED_TRACE(held);
            ASSERT_EQ(body.toStdString(), text);
            std::optional<ApiResponse> response;
            try {
                response = _chechResponseStatus(HttpReply{200, "application/json", body});
            } catch (const ApiParseError &) {
            }
            ASSERT_EQ(response.has_value(), expected.has_value());
            if (response) {
                EXPECT_EQ(response->data.get(), *expected);
            }
        }
    }
    QByteArray emptyWithRoom;
    emptyWithRoom.reserve(qsizetype(kJsonTextRoom));
    for (const QByteArray &empty : {QByteArray(), emptyWithRoom})
        EXPECT_THROW(_chechResponseStatus(HttpReply{200, "application/json", empty}), ApiParseError);
}

class ApiReplyInPlaceCall : public pos::test::IsolatedTest
{
protected:
    ApiResponse get(const QString &path) { return pos::test::runTask(_makeRequest(Request::get, path)); }
};

// Through the network: two replies held at once keep their own values (the second is parsed while the first still
// holds the parser kept for the next reply), and each value outlives the reply it came from.
TEST_F(ApiReplyInPlaceCall, RepliesHeldAtOnceKeepTheirOwnValues)
{
    const FixedClock clock;
    const Json bundle = test::loadModelJson("posted_bundle.json");
    const Json page = test::loadModelJson("products_page.json");
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/bundle"), ScriptedReply::json(200, replyOf(bundle)));
    apiServer.on(QStringLiteral("GET"), QStringLiteral("/page"), ScriptedReply::json(200, replyOf(page)));
    JsonValue first = get(QStringLiteral("bundle")).data;
    const ApiResponse second = get(QStringLiteral("page"));
    ASSERT_NE(first.element(), nullptr);
    ASSERT_NE(second.data.element(), nullptr);
    EXPECT_TRUE(SalesModelAPI::fromValue(first) == SalesModelAPI::fromJson(bundle));
    EXPECT_TRUE(ProductsModel::fromValue(second.data) == ProductsModel::fromJson(page));
    // Once the first is let go, the next reply reads as well.
    first = JsonValue();
    const ApiResponse third = get(QStringLiteral("bundle"));
    EXPECT_TRUE(SalesModelAPI::fromValue(third.data) == SalesModelAPI::fromJson(bundle));
    EXPECT_TRUE(ProductsModel::fromValue(second.data) == ProductsModel::fromJson(page));
}

} // namespace
