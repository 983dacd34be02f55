#include "screen/self_checkout/ai_assistant/assistant_html.h"

#include <QRegularExpression>
#include <QSet>

#include <gumbo.h>

#include <memory>

namespace pos {

namespace {

struct GumboDeleter
{
    void operator()(GumboOutput *output) const
    {
        if (output)
            gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
};
using Parsed = std::unique_ptr<GumboOutput, GumboDeleter>;

Parsed parse(const QByteArray &utf8)
{
    return Parsed(gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size())));
}

const GumboNode *findBody(const GumboNode *node)
{
    if (!node || node->type != GUMBO_NODE_ELEMENT)
        return nullptr;
    if (node->v.element.tag == GUMBO_TAG_BODY)
        return node;
    const GumboVector &children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        if (const GumboNode *body = findBody(static_cast<const GumboNode *>(children.data[i])))
            return body;
    return nullptr;
}

QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString tagName(const GumboNode *node)
{
    return QString::fromUtf8(gumbo_normalized_tagname(node->v.element.tag));
}

bool allowedTag(const QString &tag)
{
    static const QSet<QString> allowed{QStringLiteral("p"),      QStringLiteral("br"),   QStringLiteral("b"),
                                       QStringLiteral("strong"), QStringLiteral("i"),    QStringLiteral("em"),
                                       QStringLiteral("u"),      QStringLiteral("ul"),   QStringLiteral("ol"),
                                       QStringLiteral("li"),     QStringLiteral("span"), QStringLiteral("a")};
    return allowed.contains(tag);
}

void serialize(const GumboNode *node, QString &out);

void serializeChildren(const GumboNode *node, QString &out)
{
    const GumboVector &children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        serialize(static_cast<const GumboNode *>(children.data[i]), out);
}

void serialize(const GumboNode *node, QString &out)
{
    switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
        out += escapeText(QString::fromUtf8(node->v.text.text));
        return;
    case GUMBO_NODE_COMMENT:
        // A comment renders as nothing; its text can hold no markup that would.
        return;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        const QString tag = tagName(node);
        if (tag.isEmpty() || !allowedTag(tag)) {
            // The element goes, its content stays in its place.
            serializeChildren(node, out);
            return;
        }
        out += QLatin1Char('<') + tag;
        if (tag == QLatin1String("a")) {
            if (const GumboAttribute *href = gumbo_get_attribute(&node->v.element.attributes, "href"))
                out += QStringLiteral(" href=\"") + escapeText(QString::fromUtf8(href->value)) + QLatin1Char('"');
        }
        out += QLatin1Char('>');
        if (tag == QLatin1String("br"))
            return;
        serializeChildren(node, out);
        out += QStringLiteral("</") + tag + QLatin1Char('>');
        return;
    }
    case GUMBO_NODE_DOCUMENT: {
        const GumboVector &children = node->v.document.children;
        for (unsigned i = 0; i < children.length; ++i)
            serialize(static_cast<const GumboNode *>(children.data[i]), out);
        return;
    }
    }
}

void textContent(const GumboNode *node, QString &out)
{
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
        out += QString::fromUtf8(node->v.text.text);
        return;
    }
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE && node->type != GUMBO_NODE_DOCUMENT)
        return;
    const GumboVector &children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        textContent(static_cast<const GumboNode *>(children.data[i]), out);
}

QString withoutTags(const QString &html, const QString &replacement)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    QString out = html;
    out.replace(tags, replacement);
    return out;
}

} // namespace

QString sanitizeHtml(const QString &html)
{
    const Parsed output = parse(html.toUtf8());
    if (!output || !output->root)
        return withoutTags(html, QString());
    QString out;
    if (const GumboNode *body = findBody(output->root))
        serializeChildren(body, out);
    else
        serialize(output->document, out);
    return out;
}

QString stripHtml(const QString &html)
{
    const Parsed output = parse(html.toUtf8());
    const GumboNode *body = output ? findBody(output->root) : nullptr;
    if (!body)
        return withoutTags(html, QStringLiteral(" "));
    QString out;
    textContent(body, out);
    return out.trimmed();
}

bool looksLikeHtml(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("<\\s*[a-zA-Z]+[^>]*>"));
    return pattern.match(text).hasMatch();
}

QString formatChatTime(const QTime &time)
{
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

} // namespace pos
