// The chat's HTML filter, plain text and time stamps.

#include "screen/self_checkout/ai_assistant/assistant_html.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <string>

namespace pos {
namespace {

TEST(AssistantHtml, TheFilterKeepsOnlyItsTagsAndEscapesEverythingElse)
{
    struct Row
    {
        const char *html;
        const char *clean;
    };
    const Row rows[] = {
        {R"~(<p onclick="steal()">Hi <b>there</b></p>)~", "<p>Hi <b>there</b></p>"},
        // Inside the body a script is its text; before any content the parser puts it in the head, which is dropped.
        {R"~(<p>a</p><script>alert("x")</script>)~", "<p>a</p>alert(&quot;x&quot;)"},
        {R"~(<script>alert("x")</script>)~", ""},
        {R"~(<a href="https://shop.example/?a=1&b=2" target="_blank" onmouseover="x()">Shop</a>)~",
         R"~(<a href="https://shop.example/?a=1&amp;b=2">Shop</a>)~"},
        {R"~(<img src="https://tracker.example/p.png" onerror="x()">)~", ""},
        {R"~(<div><span style="color:red">red</span> &lt;tag&gt;</div>)~", "<span>red</span> &lt;tag&gt;"},
        {"1 < 2 <i>yes</i>", "1 &lt; 2 <i>yes</i>"},
        {"<ul><li>One<li>Two</ul><br>", "<ul><li>One</li><li>Two</li></ul><br>"},
        {R"~(<a href="javascript:alert(1)">x</a>)~", R"~(<a href="javascript:alert(1)">x</a>)~"},
        {R"~(<p title="a&quot;><script>">t</p>)~", "<p>t</p>"},
        {"<style>p{}</style><p>after</p>", "<p>after</p>"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.html);
        EXPECT_EQ(sanitizeHtml(QString::fromUtf8(row.html)), QString::fromUtf8(row.clean));
    }
}

TEST(AssistantHtml, ADeepAnswerIsShownFilteredOrAsTextWithoutCrashing)
{
    const auto nested = [](int depth) {
        return QStringLiteral("<p>") + QStringLiteral("<span>").repeated(depth) + QStringLiteral("x & y");
    };
    // Deep, but within what is filtered: every element kept and closed in order.
    EXPECT_EQ(sanitizeHtml(nested(4000)), QStringLiteral("<p>") + QStringLiteral("<span>").repeated(4000) +
                                              QStringLiteral("x &amp; y") + QStringLiteral("</span>").repeated(4000) +
                                              QStringLiteral("</p>"));
    EXPECT_EQ(stripHtml(nested(4000)), QStringLiteral("x & y"));
    // Far deeper than any answer: shown as its text, escaped.
    EXPECT_EQ(sanitizeHtml(nested(20000)), QStringLiteral("x &amp; y"));
    EXPECT_EQ(stripHtml(nested(20000)), QStringLiteral("x & y"));
    // Closing tags count as much as opening ones.
    EXPECT_EQ(sanitizeHtml(QStringLiteral("</b>").repeated(20000) + QStringLiteral("<b>ok</b>")), QStringLiteral("ok"));
}

TEST(AssistantHtml, FormattingReopenedAtEveryParagraphIsBoundedByTheAnswersSize)
{
    // An HTML5 parser reopens each formatting element still open at every new paragraph: 2,000 open bold elements
    // and 2,000 paragraphs (4,000 tags, 29 KB) would make about four million elements. The answer is shown as its
    // text instead, in time and memory in line with its size.
    const auto reopened = [](int bold, int paragraphs) {
        QString html = QStringLiteral("<p>");
        for (int i = 0; i < bold; ++i)
            html += QStringLiteral("<b id=%1>").arg(i);
        return html + QStringLiteral("<p>x").repeated(paragraphs);
    };
    const QString answer = reopened(2000, 2000);
    QElapsedTimer clock;
    clock.start();
    const QString filtered = sanitizeHtml(answer);
    const QString plain = stripHtml(answer);
    ::testing::Test::RecordProperty("filterMs", std::to_string(clock.elapsed()));
    EXPECT_EQ(filtered, QStringLiteral("x").repeated(2000));
    EXPECT_EQ(plain, QStringList(2000, QStringLiteral("x")).join(QLatin1Char(' ')));

    // A few reopened elements are filtered as any answer is.
    EXPECT_EQ(
        sanitizeHtml(reopened(2, 3)),
        QStringLiteral("<p><b><b></b></b></p><p><b><b>x</b></b></p><p><b><b>x</b></b></p><p><b><b>x</b></b></p>"));
    EXPECT_EQ(stripHtml(reopened(2, 3)), QStringLiteral("xxx"));
}

TEST(AssistantHtml, PlainTextLooksLikeHtmlAndTimes)
{
    EXPECT_EQ(stripHtml(QStringLiteral("<p>Two <b>red</b> cases</p><script>x</script>")),
              QStringLiteral("Two red casesx"));
    EXPECT_TRUE(looksLikeHtml(QStringLiteral("see < b >this")));
    EXPECT_TRUE(looksLikeHtml(QStringLiteral("<p>")));
    EXPECT_FALSE(looksLikeHtml(QStringLiteral("1 < 2 and 3 > 2")));
    EXPECT_FALSE(looksLikeHtml(QStringLiteral("<3 you>")));
    EXPECT_EQ(formatChatTime(QTime(0, 5)), QStringLiteral("12:05 AM"));
    EXPECT_EQ(formatChatTime(QTime(12, 30)), QStringLiteral("12:30 PM"));
    EXPECT_EQ(formatChatTime(QTime(13, 7)), QStringLiteral("1:07 PM"));
    EXPECT_EQ(formatChatTime(QTime(11, 59)), QStringLiteral("11:59 AM"));
}

} // namespace
} // namespace pos
