#include "screen/self_checkout/ai_assistant/assistant_html.h"

#include "platform/on_demand_library.h"
#include "pos/gumbo_soname.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSet>

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace pos {

namespace {

// The parser's memory, all given back at once when the parse is dropped: the parser's own clean-up walks the tree
// by recursion, which a deep enough answer would take past the stack. It also bounds the parse: an HTML5 parser
// reopens every formatting element still open at each new paragraph, so a few thousand tags can make millions of
// elements (time and memory with the product of two counts). Past its budget the parse is abandoned (the parser
// holds nothing but this memory, so leaving it midway loses nothing) and the answer is shown as text.
class ParseArena
{
public:
    explicit ParseArena(std::size_t budget)
        : m_budget(budget)
    {
    }
    ParseArena(const ParseArena &) = delete;
    ParseArena &operator=(const ParseArena &) = delete;
    ~ParseArena()
    {
        for (void *block : m_blocks)
            std::free(block);
    }

    static void *allocate(void *userdata, size_t size)
    {
        auto *arena = static_cast<ParseArena *>(userdata);
        const std::size_t wanted = size == 0 ? 1 : size;
        const bool room = wanted <= arena->m_budget - std::min(arena->m_budget, arena->m_used);
        void *block = room ? std::malloc(wanted) : nullptr;
        if (block) {
            try {
                arena->m_blocks.push_back(block);
            } catch (const std::bad_alloc &) {
                std::free(block);
                block = nullptr;
            }
        }
        // Nothing may be thrown through the parser's frames: it is left by the escape its caller set.
        if (!block && arena->m_escape)
            std::longjmp(*arena->m_escape, 1);
        arena->m_used += block ? wanted : 0;
        return block;
    }
    // What the parser frees mid-parse (a grown buffer's old copy) goes with the rest.
    static void deallocate(void *, void *) {}

    std::size_t used() const { return m_used; }
    void setEscape(std::jmp_buf *escape) { m_escape = escape; }

private:
    const std::size_t m_budget;
    std::size_t m_used = 0;
    std::jmp_buf *m_escape = nullptr;
    std::vector<void *> m_blocks;
};

// The parser's memory for an answer: room for every answer of the chat (a few hundred bytes an element, and text),
// never the millions of elements a crafted one would make.
std::size_t parseBudget(qsizetype utf8Bytes)
{
    return std::size_t(4) * 1024 * 1024 + std::size_t(64) * std::size_t(std::max<qsizetype>(0, utf8Bytes));
}

// The filtered form may be this much larger than the answer (escapes and closing tags) before it is shown as text.
qsizetype outputBound(qsizetype inputSize)
{
    return 64 * 1024 + 16 * inputSize;
}

// More tags than any answer of the chat holds: past this the answer is shown as text. Some of the parser's steps
// scan the stack of open elements for every tag, so its time grows with the square of the nesting.
constexpr qsizetype kMaxTags = 5000;

qsizetype tagCount(const QString &html)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i + 1 < html.size(); ++i) {
        if (html.at(i) == QLatin1Char('<')) {
            const char16_t next = html.at(i + 1).unicode();
            if (next == u'/' || (next < 128 && std::isalpha(int(next))))
                ++count;
        }
    }
    return count;
}

// Gumbo is loaded for the first answer that needs it (platform/on_demand_library.h), not at every start.
struct Gumbo
{
    const GumboOptions *kGumboDefaultOptions = nullptr;
    decltype(&::gumbo_parse_with_options) gumbo_parse_with_options = nullptr;
    decltype(&::gumbo_normalized_tagname) gumbo_normalized_tagname = nullptr;
    decltype(&::gumbo_get_attribute) gumbo_get_attribute = nullptr;
};

// Null when the parser cannot be loaded: answers are then shown as text, as one too large to parse is.
const Gumbo *gumbo()
{
    static const std::optional<Gumbo> loaded = []() -> std::optional<Gumbo> {
        static OnDemandLibrary library("gumbo", kPosGumboSoVersion);
        Gumbo api;
        if (POS_RESOLVE(library, api, kGumboDefaultOptions) && POS_RESOLVE(library, api, gumbo_parse_with_options) &&
            POS_RESOLVE(library, api, gumbo_normalized_tagname) && POS_RESOLVE(library, api, gumbo_get_attribute))
            return api;
        qWarning().noquote() << "The assistant's answers are shown without their markup:" << library.errorString();
        return std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}

struct Parse
{
    explicit Parse(std::size_t budget)
        : arena(budget)
    {
    }
    ParseArena arena;
    GumboOutput *output = nullptr;
};

// Runs the parser; false when it was abandoned past the arena's budget. Nothing here has a destructor, as the
// escape from the allocator jumps past this frame's own code.
bool runParser(const Gumbo *api, const GumboOptions *options, const char *text, size_t size, ParseArena *arena,
               GumboOutput **output)
{
    std::jmp_buf escape;
    arena->setEscape(&escape);
    if (setjmp(escape) != 0) {
        arena->setEscape(nullptr);
        return false;
    }
    *output = api->gumbo_parse_with_options(options, text, size);
    arena->setEscape(nullptr);
    return true;
}

// Null when the answer has too many tags to be parsed, or would make too large a tree.
std::unique_ptr<Parse> parse(const QString &html)
{
    const Gumbo *api = gumbo();
    if (api == nullptr || tagCount(html) > kMaxTags)
        return nullptr;
    const QByteArray utf8 = html.toUtf8();
    auto parsed = std::make_unique<Parse>(parseBudget(utf8.size()));
    GumboOptions options = *api->kGumboDefaultOptions;
    options.allocator = &ParseArena::allocate;
    options.deallocator = &ParseArena::deallocate;
    options.userdata = &parsed->arena;
    // The parser's errors are never read; each unclosed element's error keeps a copy of the whole stack of open
    // elements, memory and time with the square of the nesting.
    options.max_errors = 0;
    GumboOutput *output = nullptr;
    if (!runParser(api, &options, utf8.constData(), size_t(utf8.size()), &parsed->arena, &output)) {
        qDebug() << "An assistant answer would parse into more than" << parseBudget(utf8.size())
                 << "bytes: shown as text";
        return nullptr;
    }
    parsed->output = output;
    if (!parsed->output || !parsed->output->root)
        return nullptr;
    return parsed;
}

const GumboVector *childrenOf(const GumboNode *node)
{
    switch (node->type) {
    case GUMBO_NODE_DOCUMENT:
        return &node->v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        return &node->v.element.children;
    default:
        return nullptr;
    }
}

const GumboNode *child(const GumboVector &children, unsigned i)
{
    return static_cast<const GumboNode *>(children.data[i]);
}

// Every walk below keeps its own stack: an answer may nest as deep as it has tags.
const GumboNode *findBody(const GumboNode *root)
{
    std::vector<const GumboNode *> pending{root};
    while (!pending.empty()) {
        const GumboNode *node = pending.back();
        pending.pop_back();
        if (!node || node->type != GUMBO_NODE_ELEMENT)
            continue;
        if (node->v.element.tag == GUMBO_TAG_BODY)
            return node;
        const GumboVector &children = node->v.element.children;
        for (unsigned i = children.length; i-- > 0;)
            pending.push_back(child(children, i));
    }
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
    // Only ever asked about a parsed tree, so the parser is loaded.
    return QString::fromUtf8(gumbo()->gumbo_normalized_tagname(node->v.element.tag));
}

bool allowedTag(const QString &tag)
{
    static const QSet<QString> allowed{QStringLiteral("p"),      QStringLiteral("br"),   QStringLiteral("b"),
                                       QStringLiteral("strong"), QStringLiteral("i"),    QStringLiteral("em"),
                                       QStringLiteral("u"),      QStringLiteral("ul"),   QStringLiteral("ol"),
                                       QStringLiteral("li"),     QStringLiteral("span"), QStringLiteral("a")};
    return allowed.contains(tag);
}

// A node to write, or the end tag to close once its children are written.
struct Step
{
    const GumboNode *node = nullptr;
    QString closing;
};

// False when the filtered form grows past `bound` characters (it is then incomplete).
bool serializeChildren(const GumboNode *parent, QString &out, qsizetype bound)
{
    std::vector<Step> pending;
    const auto pushChildren = [&pending](const GumboNode *node) {
        if (const GumboVector *children = childrenOf(node))
            for (unsigned i = children->length; i-- > 0;)
                pending.push_back({child(*children, i), {}});
    };
    pushChildren(parent);
    while (!pending.empty()) {
        if (out.size() > bound)
            return false;
        Step step = std::move(pending.back());
        pending.pop_back();
        if (!step.node) {
            out += step.closing;
            continue;
        }
        const GumboNode *node = step.node;
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            out += escapeText(QString::fromUtf8(node->v.text.text));
            break;
        case GUMBO_NODE_COMMENT:
            // A comment renders as nothing; its text can hold no markup that would.
            break;
        case GUMBO_NODE_DOCUMENT:
            pushChildren(node);
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const QString tag = tagName(node);
            if (tag.isEmpty() || !allowedTag(tag)) {
                // The element goes, its content stays in its place.
                pushChildren(node);
                break;
            }
            out += QLatin1Char('<') + tag;
            if (tag == QLatin1String("a")) {
                if (const GumboAttribute *href = gumbo()->gumbo_get_attribute(&node->v.element.attributes, "href"))
                    out += QStringLiteral(" href=\"") + escapeText(QString::fromUtf8(href->value)) + QLatin1Char('"');
            }
            out += QLatin1Char('>');
            if (tag == QLatin1String("br"))
                break;
            pending.push_back({nullptr, QStringLiteral("</") + tag + QLatin1Char('>')});
            pushChildren(node);
            break;
        }
        }
    }
    return out.size() <= bound;
}

void textContent(const GumboNode *root, QString &out, qsizetype bound)
{
    std::vector<const GumboNode *> pending{root};
    while (!pending.empty() && out.size() <= bound) {
        const GumboNode *node = pending.back();
        pending.pop_back();
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
            out += QString::fromUtf8(node->v.text.text);
            continue;
        }
        if (const GumboVector *children = childrenOf(node))
            for (unsigned i = children->length; i-- > 0;)
                pending.push_back(child(*children, i));
    }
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
    const std::unique_ptr<Parse> parsed = parse(html);
    if (!parsed)
        return escapeText(withoutTags(html, QString()));
    QString out;
    const GumboNode *body = findBody(parsed->output->root);
    if (!serializeChildren(body ? body : parsed->output->document, out, outputBound(html.size())))
        return escapeText(withoutTags(html, QString()));
    return out;
}

QString stripHtml(const QString &html)
{
    const std::unique_ptr<Parse> parsed = parse(html);
    const GumboNode *body = parsed ? findBody(parsed->output->root) : nullptr;
    if (!body)
        return withoutTags(html, QStringLiteral(" ")).trimmed();
    // The text of the tree is the answer's own text, bar what the parser reopened: never much more.
    QString out;
    textContent(body, out, outputBound(html.size()));
    if (out.size() > outputBound(html.size()))
        return withoutTags(html, QStringLiteral(" ")).trimmed();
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
