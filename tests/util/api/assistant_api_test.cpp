// The assistant and the picture upload against the loopback dedicated server: the assistant's request with its
// trimmed question and the last eight earlier turns; the upload as one "image" part typed image/jpeg with the
// credential in the query only, and the upload's own reply mapping.

#include "util/api/assistant_api.h"

#include "emulators/auth_emulator.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "util/api/api_core.h"
#include "util/api/endpoint_fixture.h"

#include <QLoggingCategory>

#include "model/json.h"

using namespace pos;
using namespace pos::api;
using namespace pos::test;

namespace {

// One part of a multipart body: its header lines and its bytes.
struct FormPart
{
    // Kept in arrival order with duplicates, so a test can count the header lines as well as look
    // one up.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Returns the value of the first header with this name, ignoring case, as header names are
    // case-insensitive. A missing header gives an empty array, the same as a header with an empty
    // value.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

// Splits a multipart/form-data body by the boundary its Content-Type names; a malformed body gives no parts.
QList<FormPart> formParts(const QByteArray &contentType, const QByteArray &body)
{
    // Walks the body delimiter by delimiter. Parts are returned only once the closing delimiter is
    // reached, so a body cut off after a good part still gives an empty list, and the callers'
    // check for exactly one part fails.
    QByteArray boundary;
    for (const QByteArray &parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        if (trimmed.startsWith("boundary=")) {
            boundary = trimmed.mid(9);
            // The boundary may be quoted in the Content-Type, but the quotes are not part of the
            // delimiter in the body.
            if (boundary.startsWith('"') && boundary.endsWith('"'))
                boundary = boundary.mid(1, boundary.size() - 2);
        }
    }
    QList<FormPart> parts;
    if (boundary.isEmpty())
        return parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        // What follows the delimiter decides its role: "--" closes the body, a line break opens
        // another part, and anything else is malformed.
        qsizetype start = at + delimiter.size();
        if (body.mid(start, 2) == "--")
            return parts; // the closing delimiter
        if (body.mid(start, 2) != "\r\n")
            return {};
        start += 2;
        // The line break before a delimiter belongs to the delimiter, not to the part. Searching
        // for both together keeps that break out of the body and lets a picture contain "\r\n--"
        // without being cut there.
        const qsizetype next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            return {};
        const QByteArray raw = body.mid(start, next - start);
        // The first blank line ends the headers. Later ones are content, so binary data holding
        // the same four bytes stays whole.
        const qsizetype headerEnd = raw.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return {};
        FormPart part;
        // Splitting at '\n' leaves a '\r' on the lines, which trimming the value removes. Only the
        // first colon separates, so a value may contain more of them.
        for (const QByteArray &line : raw.left(headerEnd).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                part.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        part.body = raw.mid(headerEnd + 4);
        parts.append(part);
        // Skips the line break that was matched along with the delimiter, so that the position is
        // again on the leading dashes, as it was for the first part.
        at = next + 2;
    }
    // Reached only when the body holds no delimiter at all; every other ending returns from inside
    // the loop.
    return {};
}

using ApiLogCapture = pos::test::LogCapture;

// Bytes that a text-minded encoder would damage: a line break, a zero, a dash run like a boundary, high bytes.
const QByteArray kPicture = QByteArray("\xFF\xD8\xFF\xE0\r\n--\0\x01\x80\xFF\xD9", 14);

class AssistantApiTest : public EndpointTest
{
};

TEST_F(AssistantApiTest, TheAssistantGetsTheTrimmedQuestionOnTheDedicatedServer)
{
    const QList<AssistantTurn> history{{"user", "What is in stock?"}, {"assistant", "Three phones."}};
    // Written out as JSON text rather than built from the turns above, so the expected field names
    // and roles don't depend on the code under test.
    const Json turns = Json::parse(
        R"([{"role":"user","content":"What is in stock?"},{"role":"assistant","content":"Three phones."}])");
    // The first row passes no mode and expects "user"; the second names "kiosk". Only the outer
    // whitespace of the question goes, the space inside "Which ones?" stays. An empty history is
    // still expected as an empty array, not as a missing field.
    expectWireTable({
        {"askAIAssistant",
         [&] { return askAIAssistant(history, " \n Which ones?\t\n", "store&1", "Europe/London"); },
         "POST",
         Server::dedicated,
         "chatbot/v4",
         {},
         ExpectedBody::exactJson({{"storeId", "store&1"},
                                  {"question", "Which ones?"},
                                  {"timezone", "Europe/London"},
                                  {"conversationHistory", turns},
                                  {"mode", "user"}})},
        {"askAIAssistant, kiosk",
         [&] { return askAIAssistant({}, "Hello", "store&1", "UTC", "kiosk"); },
         "POST",
         Server::dedicated,
         "chatbot/v4",
         {},
         ExpectedBody::exactJson({{"storeId", "store&1"},
                                  {"question", "Hello"},
                                  {"timezone", "UTC"},
                                  {"conversationHistory", Json::array()},
                                  {"mode", "kiosk"}})},
    });
}

TEST_F(AssistantApiTest, TheHistorySentKeepsTheLastEightEarlierTurnsWithoutTheQuestionOrThePlaceholder)
{
    QList<AssistantTurn> conversation;
    for (int i = 1; i <= 12; ++i)
        conversation.append(AssistantTurn{i % 2 ? "user" : "assistant", QStringLiteral("turn %1").arg(i)});
    // An earlier asking of the same question, the question just added, and the dialog's placeholder.
    conversation.insert(3, AssistantTurn{"user", "Best seller?"});
    conversation.append(AssistantTurn{"user", " Best seller? "});
    conversation.append(AssistantTurn{"assistant", QStringLiteral("Thinking…")});
    // The same text from the assistant is kept: only the user's own asking is left out.
    conversation.insert(10, AssistantTurn{"assistant", "Best seller?"});

    // The conversation now has 16 turns. The user's two askings, one of them padded with spaces,
    // and the placeholder drop out, leaving 13. The last eight of those begin at "turn 6" and
    // include the assistant's "Best seller?" between turns 9 and 10. Cutting to eight before
    // filtering would leave fewer than eight.
    const QList<AssistantTurn> history =
        assistantHistory(conversation, QStringLiteral("Best seller?"), QStringLiteral("Thinking…"));
    const RecordedCall call =
        callAndRecord([&] { return askAIAssistant(history, "Best seller?", "store 1", "Europe/London"); });

    const Json sent = Json::parse(call.request.body.toStdString());
    QStringList contents;
    for (const auto &turn : sent.at("conversationHistory"))
        contents.append(QString::fromStdString(turn.at("content").get<std::string>()));
    EXPECT_EQ(contents,
              (QStringList{"turn 6", "turn 7", "turn 8", "turn 9", "Best seller?", "turn 10", "turn 11", "turn 12"}));

    // Fewer than eight go as they are; the kiosk has no placeholder to drop.
    EXPECT_EQ(assistantHistory({{"user", "hi"}, {"assistant", "Thinking…"}}, "next"),
              (QList<AssistantTurn>{{"user", "hi"}, {"assistant", "Thinking…"}}));
}

TEST_F(AssistantApiTest, TheUploadSendsOneImagePartWithTheCredentialInTheQueryOnly)
{
    dedicatedServer.on("POST", "/staffs/upload-image",
                       ScriptedReply::json(200, R"({"result":"https://127.0.0.1/pictures/p1.jpg"})"));
    const RecordedCall call = callAndRecord([&] { return postUploadImage(kPicture, QStringLiteral("shelf.png")); });

    ASSERT_EQ(call.server, Server::dedicated);
    const RecordedRequest &request = call.request;
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/staffs/upload-image");
    // This test signs nobody in: the credential is empty, yet both parameters are still sent, with
    // the mode "jwt". Once a user is signed in the mode is "id_token", as the emulator test below
    // expects.
    EXPECT_EQ(request.query, "authorization=&authorizationMode=jwt");
    EXPECT_FALSE(request.hasHeader("Authorization"));
    EXPECT_FALSE(request.hasHeader("AuthorizationMode"));
    EXPECT_FALSE(request.hasHeader("Accept"));
    const QByteArray contentType = request.header("Content-Type");
    EXPECT_TRUE(contentType.startsWith("multipart/form-data")) << contentType.toStdString();

    const QList<FormPart> parts = formParts(contentType, request.body);
    // Has to be an assertion that stops the test, because the lines below index the first part.
    ASSERT_EQ(parts.size(), 1) << request.body.toStdString();
    EXPECT_EQ(parts[0].header("Content-Disposition"), R"(form-data; name="image"; filename="shelf.png")");
    // A PNG still goes as image/jpeg: the backend stores every picture so.
    EXPECT_EQ(parts[0].header("Content-Type"), "image/jpeg");
    EXPECT_EQ(parts[0].body, kPicture);

    // The upload keeps the whole reply as data, its "result" the address.
    EXPECT_TRUE(call.response.isSuccess());
    EXPECT_EQ(call.response.message, "Success");
    EXPECT_EQ(call.response.data.get(), Json::parse(R"({"result":"https://127.0.0.1/pictures/p1.jpg"})"));
}

TEST_F(AssistantApiTest, AFileNameCannotBreakOutOfItsPartHeader)
{
    // Only the recorded request matters here, so no reply is scripted. The name holds a quote,
    // which could end the filename early, and line breaks, which could start a header of their
    // own.
    const RecordedCall call = callAndRecord(
        [&] { return postUploadImage(kPicture, QStringLiteral("a\"b\r\nContent-Type: text/html\r\n.jpg")); });
    const QList<FormPart> parts = formParts(call.request.header("Content-Type"), call.request.body);
    ASSERT_EQ(parts.size(), 1) << call.request.body.toStdString();
    // The quote becomes %22 and each line break %0D%0A, while the colon, slash and spaces stay as
    // they are.
    EXPECT_EQ(parts[0].header("Content-Disposition"),
              R"(form-data; name="image"; filename="a%22b%0D%0AContent-Type: text/html%0D%0A.jpg")");
    EXPECT_EQ(parts[0].header("Content-Type"), "image/jpeg");
    // The count is needed as well: header() returns the first match, so a second Content-Type
    // further down would go unnoticed by the check above.
    EXPECT_EQ(parts[0].headers.size(), 2);
}

TEST_F(AssistantApiTest, TheUploadMapsItsReplyItself)
{
    struct Case
    {
        const char *name;
        int status;
        QByteArray body;
        ApiResponseStatus expected;
        QString message;
        // A null here stands for an empty reply body, which is expected to give null data and not
        // a parse error.
        Json data;
    };
    const QString generic = QStringLiteral("Something went wrong. Please try again.");
    const Case cases[] = {
        {"200 with an empty body", 200, "", ApiResponseStatus::success, "Success", nullptr},
        {"200 with a list", 200, "[1,2]", ApiResponseStatus::success, "Success", Json::parse("[1,2]")},
        {"201 is no success", 201, R"({"result":"stored"})", ApiResponseStatus::failure, generic,
         Json::parse(R"({"result":"stored"})")},
        // Unlike the request core, the backend's own text is not passed on.
        {"403", 403, R"({"result":"Not allowed"})", ApiResponseStatus::failure, generic,
         Json::parse(R"({"result":"Not allowed"})")},
        {"422", 422, R"({"result":"Too big"})", ApiResponseStatus::failure, generic,
         Json::parse(R"({"result":"Too big"})")},
        {"500 with an empty body", 500, "", ApiResponseStatus::failure, generic, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Scripted anew for the same path in each round, so the loop relies on the newest reply
        // being the one served.
        dedicatedServer.on("POST", "/staffs/upload-image", ScriptedReply::json(c.status, c.body));
        const RecordedCall call = callAndRecord([&] { return postUploadImage(kPicture, QStringLiteral("p.jpg")); });
        EXPECT_EQ(call.response.status, c.expected);
        EXPECT_EQ(call.response.message, c.message);
        EXPECT_EQ(call.response.data.get(), c.data);
    }

    // A body that is neither empty nor JSON is not mapped to a failure response: the task throws,
    // and the caller has to catch it.
    ScriptedReply html;
    html.body = "<html>oops</html>";
    html.contentType = "text/html";
    dedicatedServer.on("POST", "/staffs/upload-image", html);
    EXPECT_THROW(runTask(postUploadImage(kPicture, QStringLiteral("p.jpg"))), ApiParseError);
}

// A signed-in administrator's ID token, against the sign-in emulator.
class AssistantApiAuthEmulatorTest : public AssistantApiTest
{
protected:
    // The base fixture is set up first. A failed assertion in SetUp makes GoogleTest skip the test
    // body, so without the emulator the test is reported as failed and never runs half prepared.
    void SetUp() override
    {
        AssistantApiTest::SetUp();
        ASSERT_TRUE(useAuthEmulator()) << kNoAuthEmulator;
    }
};

TEST_F(AssistantApiAuthEmulatorTest, TheUploadCarriesTheSignedInTokenInItsQueryAndNeverLogsIt)
{
    // The address is unique so that an account left in the emulator by another run cannot make the
    // sign-up fail.
    runTask(auth.createUserWithEmailAndPassword(uniqueEmail(QStringLiteral("upload")), QStringLiteral("secret1")));
    const QString idToken = runTask(auth.idToken(false));
    // An empty token would spoil the log checks below, since every string contains the empty
    // string.
    ASSERT_FALSE(idToken.isEmpty());

    // Must exist before the upload starts, and is created after the sign-in so that it covers the
    // upload's own lines.
    ApiLogCapture log("pos.api", ApiLogCapture::EveryLine);
    const RecordedCall call = callAndRecord([&] { return postUploadImage(kPicture, QStringLiteral("p.jpg")); });
    EXPECT_EQ(call.request.queryItems(),
              (QList<QPair<QString, QString>>{{"authorization", idToken}, {"authorizationMode", "id_token"}}));
    EXPECT_FALSE(call.request.hasHeader("Authorization"));
    // Shows that the request was logged and captured at all; without it the two checks below would
    // also pass on an empty log.
    EXPECT_TRUE(log.all().contains(QStringLiteral("staffs/upload-image"))) << log.all().toStdString();
    EXPECT_FALSE(log.all().contains(idToken)) << log.all().toStdString();
    // The token travels in the query, so a logged URL could hold it in its percent-encoded form,
    // which the plain search may miss.
    EXPECT_FALSE(log.all().contains(encodeComponent(idToken)));
}

} // namespace
