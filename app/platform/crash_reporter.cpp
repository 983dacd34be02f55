#include "platform/crash_reporter.h"

#include "config/build_config.h"
#include "model/json_value.h"
#include "platform/cloud_service.h"
#include "util/credential_keys.h"

#include <QDateTime>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUuid>

#include "model/json.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace pos {

namespace {

const QString kFiltered = QStringLiteral("[Filtered]");
const char *const kClientName = "marvessa-native";

bool isCredentialKey(const QString &key)
{
    return pos::isCredentialKey(QStringView(key));
}

bool isAuthScheme(QStringView word)
{
    for (const char *scheme : {"bearer", "basic", "firebase", "token"}) {
        if (word.compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool endsUnquotedValue(QChar c)
{
    return c.isSpace() || QStringView(u"&,;}])\"'\\<>").contains(c);
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The character that a percent escape at `at` ("%3D") stands for, or a null one.
QChar percentEscapeAt(const QString &text, qsizetype at)
{
    if (at < 0 || at + 2 >= text.size() || text[at] != QLatin1Char('%'))
        return {};
    const int high = hexValue(text[at + 1]);
    const int low = hexValue(text[at + 2]);
    return high < 0 || low < 0 ? QChar() : QChar(char16_t(high * 16 + low));
}

// The length of the key-value separator at `at`: ':' or '=', written as is or percent-encoded; 0 when none is.
qsizetype separatorAt(const QString &text, qsizetype at)
{
    if (text[at] == QLatin1Char(':') || text[at] == QLatin1Char('='))
        return 1;
    const QChar escaped = percentEscapeAt(text, at);
    return escaped == QLatin1Char(':') || escaped == QLatin1Char('=') ? 3 : 0;
}

// The length of a quote written at `at` (", ', \" inside JSON text, %22 or %27 in an encoded address); 0 when none.
qsizetype quoteAt(const QString &text, qsizetype at)
{
    if (at >= text.size())
        return 0;
    if (text[at] == QLatin1Char('"') || text[at] == QLatin1Char('\''))
        return 1;
    if (QStringView(text).mid(at).startsWith(u"\\\""))
        return 2;
    const QChar escaped = percentEscapeAt(text, at);
    return escaped == QLatin1Char('"') || escaped == QLatin1Char('\'') ? 3 : 0;
}

// The length of a closing quote that ends just before `end`; 0 when none does.
qsizetype quoteBefore(const QString &text, qsizetype end)
{
    if (end >= 3 && quoteAt(text, end - 3) == 3)
        return 3;
    if (end >= 2 && quoteAt(text, end - 2) == 2)
        return 2;
    if (end >= 1 && quoteAt(text, end - 1) == 1)
        return 1;
    return 0;
}

// The end of a list or map written in the text from `start` (its opening bracket), brackets inside quotes aside.
qsizetype bracketedEnd(const QString &text, qsizetype start)
{
    const qsizetype n = text.size();
    int depth = 0;
    QChar quote;
    for (qsizetype i = start; i < n; ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            quote = c;
        else if (c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        else if ((c == QLatin1Char(']') || c == QLatin1Char('}')) && --depth == 0)
            return i + 1;
    }
    return n;
}

// The end of the value that starts at `start`: a quoted value up to its closing quote (the quote written as the
// value's own opening one is: \" inside JSON text, %22 in an encoded address), a list or map up to its closing
// bracket, an unquoted one up to the next separator, or with `spaced` up to the next separator or key past its
// blanks ("nameOnCard=ANN SMITH"). Sets `valueStart` past an opening quote.
qsizetype valueEnd(const QString &text, qsizetype start, qsizetype &valueStart, bool spaced)
{
    const qsizetype n = text.size();
    if (const qsizetype quote = quoteAt(text, start); quote > 1) {
        valueStart = start + quote;
        const QString closing = text.mid(start, quote);
        const qsizetype end = text.indexOf(closing, valueStart, Qt::CaseInsensitive);
        return end < 0 ? n : end;
    }
    if (start < n && (text[start] == QLatin1Char('"') || text[start] == QLatin1Char('\''))) {
        const QChar quote = text[start];
        valueStart = start + 1;
        qsizetype i = valueStart;
        while (i < n && text[i] != quote)
            i += text[i] == QLatin1Char('\\') ? 2 : 1;
        return std::min(i, n);
    }
    valueStart = start;
    // A PIN given as a list goes whole.
    if (start < n && (text[start] == QLatin1Char('[') || text[start] == QLatin1Char('{')))
        return bracketedEnd(text, start);
    // A word of the value: up to a separator, written as is or percent-encoded ("%26" in an address).
    // A blank written as "%20" stays inside the value: in an address it is part of it ("staff%20secret").
    const auto wordEnd = [&](qsizetype i) {
        while (i < n && !endsUnquotedValue(text[i])) {
            const QChar escaped = percentEscapeAt(text, i);
            if (!escaped.isNull() && endsUnquotedValue(escaped) && !escaped.isSpace())
                break;
            ++i;
        }
        return i;
    };
    const auto digitsOnly = [&](qsizetype from, qsizetype to) {
        if (from >= to)
            return false;
        for (qsizetype at = from; at < to; ++at) {
            if (!text[at].isDigit() && text[at] != QLatin1Char('-'))
                return false;
        }
        return true;
    };
    qsizetype i = wordEnd(start);
    // Digits in groups ("4111 1111 1111 1111"): the groups after the first are the same number.
    qsizetype group = start;
    while (digitsOnly(group, i) && i + 1 < n && text[i] == QLatin1Char(' ') && text[i + 1].isDigit()) {
        const qsizetype next = wordEnd(i + 1);
        if (!digitsOnly(i + 1, next))
            break;
        group = i + 1;
        i = next;
    }
    // "authorization=Bearer abc": the credential is the word after the scheme.
    if (isAuthScheme(QStringView(text).mid(start, i - start))) {
        qsizetype j = i;
        while (j < n && text[j] == QLatin1Char(' '))
            ++j;
        if (j < n && j > i && !endsUnquotedValue(text[j]))
            i = wordEnd(j);
    }
    while (spaced) {
        qsizetype j = i;
        while (j < n && (text[j] == QLatin1Char(' ') || text[j] == QLatin1Char('\t')))
            ++j;
        if (j == i || j >= n || endsUnquotedValue(text[j]))
            break;
        const qsizetype k = wordEnd(j);
        bool nextKey = false;
        for (qsizetype at = j; at < k && !nextKey; ++at)
            nextKey = separatorAt(text, at) > 0;
        if (nextKey)
            break;
        i = k;
    }
    return i;
}

bool isKeyCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// Whether the key written just before `end` (a separator; closing quotes and white space skipped) names a
// credential: one word ("newPassword", "staff_pin") or, written with spaces, a phrase ("Account number"). `spaced`
// says whether its value is a name, which may hold blanks.
bool credentialKeyBefore(const QString &text, qsizetype end, bool *spaced = nullptr, bool *wholeLine = nullptr)
{
    qsizetype i = end;
    for (;;) {
        if (i > 0 && (text[i - 1].isSpace() || text[i - 1] == QLatin1Char('\\'))) {
            --i;
        } else if (const qsizetype quote = quoteBefore(text, i); quote > 0) {
            i -= quote;
        } else {
            break;
        }
    }
    const qsizetype keyEnd = i;
    while (i > 0 && isKeyCharacter(text[i - 1]))
        --i;
    if (i == keyEnd)
        return false;
    const QStringView key = QStringView(text).mid(i, keyEnd - i);
    QStringList words = keyWords(key);
    const auto found = [&] {
        if (spaced)
            *spaced = words.contains(QLatin1String("name"));
        // A cookie header's value is every cookie up to the end of its line ("a=1; b=2").
        if (wholeLine)
            *wholeLine = words.contains(QLatin1String("cookie")) || words.contains(QLatin1String("cookies"));
        return true;
    };
    if (pos::isCredentialKey(key))
        return found();
    for (int more = 0; more < 2; ++more) {
        qsizetype wordEnd = i;
        while (wordEnd > 0 && (text[wordEnd - 1] == QLatin1Char(' ') || text[wordEnd - 1] == QLatin1Char('\t')))
            --wordEnd;
        qsizetype wordStart = wordEnd;
        while (wordStart > 0 && text[wordStart - 1].isLetter())
            --wordStart;
        if (wordEnd == i || wordStart == wordEnd)
            break;
        words = keyWords(QStringView(text).mid(wordStart, wordEnd - wordStart)) + words;
        i = wordStart;
    }
    return endsInCredentialPhrase(words) && found();
}

// Whether the ',' at `at` follows the first text of a list (["Authorization", "Bearer abc"]): a header given as a
// pair.
bool pairKeyBefore(const QString &text, qsizetype at)
{
    qsizetype i = at;
    while (i > 0 && text[i - 1].isSpace())
        --i;
    const qsizetype closing = quoteBefore(text, i);
    if (closing == 0)
        return false;
    i -= closing;
    while (i > 0 && isKeyCharacter(text[i - 1]))
        --i;
    const qsizetype opening = quoteBefore(text, i);
    if (opening == 0)
        return false;
    i -= opening;
    while (i > 0 && text[i - 1].isSpace())
        --i;
    return i > 0 && text[i - 1] == QLatin1Char('[');
}

// The end of the line that `from` stands in: a line break, written as is or escaped inside JSON text ("\\n"), or the
// closing quote of the text it is part of.
qsizetype lineEnd(const QString &text, qsizetype from)
{
    const qsizetype n = text.size();
    for (qsizetype i = from; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('"'))
            return i;
        if (c == QLatin1Char('\\') && i + 1 < n &&
            (text[i + 1] == QLatin1Char('n') || text[i + 1] == QLatin1Char('r') || text[i + 1] == QLatin1Char('"')))
            return i;
    }
    return n;
}

bool hasDigit(QStringView text)
{
    for (QChar c : text) {
        if (c.isDigit())
            return true;
    }
    return false;
}

// Values after a credential key and any separator ("key=value", "key: value", "key:\tvalue", "key => value",
// JSON's "key": "value", "key%3Dvalue" in an encoded address, ["key", "value"]), whatever white space stands around
// the separator; and a value with a digit after a credential key and white space alone ("PIN 4321 rejected").
QString scrubKeyValues(const QString &text)
{
    QString out;
    qsizetype copied = 0;
    const qsizetype n = text.size();
    for (qsizetype at = 0; at < n; ++at) {
        qsizetype separator = separatorAt(text, at);
        const bool blankOnly = separator == 0 && text[at].isSpace() && at > 0 && isKeyCharacter(text[at - 1]);
        if (separator == 0 && !blankOnly) {
            if (text[at] != QLatin1Char(',') || !pairKeyBefore(text, at))
                continue;
            separator = 1;
        }
        bool spaced = false;
        bool wholeLine = false;
        if (!credentialKeyBefore(text, at, &spaced, &wholeLine))
            continue;
        qsizetype i = at + separator;
        while (i < n && (text[i] == QLatin1Char('>') || separatorAt(text, i) > 0))
            i += separatorAt(text, i) > 0 ? separatorAt(text, i) : 1;
        while (i < n && text[i].isSpace())
            ++i;
        // "password = x": the separator after the blanks takes it from here.
        if (blankOnly && (i >= n || separatorAt(text, i) > 0 || text[i] == QLatin1Char('>')))
            continue;
        qsizetype start = i;
        qsizetype end = valueEnd(text, i, start, spaced);
        if (wholeLine && start == i && end > start)
            end = lineEnd(text, start);
        if (end <= start || (blankOnly && !hasDigit(QStringView(text).mid(start, end - start))))
            continue;
        out += QStringView(text).mid(copied, start - copied);
        out += kFiltered;
        copied = end;
        at = end - 1;
    }
    out += QStringView(text).mid(copied);
    return out;
}

QString eventId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

CrashReporter *g_installedCrashReporter = nullptr;

} // namespace

namespace {

bool passesLuhn(const QString &digits)
{
    int sum = 0;
    bool twice = false;
    for (qsizetype i = digits.size(); i-- > 0;) {
        int d = digits[i].unicode() - '0';
        if (twice && (d *= 2) > 9)
            d -= 9;
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

// Card numbers standing alone: 16 to 19 digits in a row, or written in groups ("4111 1111 1111 1111",
// "3714-496353-98431"), that pass the card check digit. (An IMEI is 15 digits in a row: it stays.)
QString maskCardNumbers(const QString &text)
{
    static const QRegularExpression card(
        QStringLiteral(R"((?<!\w)(?:\d{4}(?:[ -]\d{4}){2}[ -]\d{1,7}|\d{4}[ -]\d{6}[ -]\d{4,5}|\d{16,19})(?!\w))"));
    QString out;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator it = card.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString digits = match.captured();
        digits.remove(QLatin1Char(' '));
        digits.remove(QLatin1Char('-'));
        if (digits.size() < 13 || digits.size() > 19 || !passesLuhn(digits))
            continue;
        out += QStringView(text).mid(copied, match.capturedStart() - copied);
        out += kFiltered;
        copied = match.capturedEnd();
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

// A private key in PEM form, whole (to the end of the text when its end line is missing).
QString maskPrivateKeys(const QString &text)
{
    if (!text.contains(QLatin1String("PRIVATE KEY")))
        return text;
    static const QRegularExpression block(
        QStringLiteral(R"(-----BEGIN [A-Z0-9 ]*PRIVATE KEY-----[\s\S]*?(?:-----END [A-Z0-9 ]*PRIVATE KEY-----|$))"));
    QString out = text;
    out.replace(block, kFiltered);
    return out;
}

QString scrubText(const QString &text, int depth);

// Base64 text whose decoding is text that holds a credential ("cGluPTEyMzQ=" is "pin=1234"): masked whole. Runs that
// decode to anything else (ids, hashes, binary) stay as they are.
QString maskEncodedCredentials(const QString &text, int depth)
{
    static const QRegularExpression run(
        QStringLiteral(R"((?<![A-Za-z0-9+/_=-])[A-Za-z0-9+/_-]{8,}={0,2}(?![A-Za-z0-9+/_=-]))"));
    QString out;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator it = run.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QByteArray encoded = match.captured().toLatin1();
        const bool urlSafe = encoded.contains('-') || encoded.contains('_');
        const auto decoded = QByteArray::fromBase64Encoding(
            encoded, (urlSafe ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding) |
                         QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty())
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString plain = utf8(decoded.decoded);
        if (utf8.hasError())
            continue;
        bool readable = true;
        for (QChar c : plain) {
            if (!c.isPrint() && !c.isSpace()) {
                readable = false;
                break;
            }
        }
        if (!readable || scrubText(plain, depth + 1) == plain)
            continue;
        out += QStringView(text).mid(copied, match.capturedStart() - copied);
        out += kFiltered;
        copied = match.capturedEnd();
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

QString scrubText(const QString &text, int depth)
{
    static const QRegularExpression bearer(QStringLiteral(R"((\bbearer\s+)[A-Za-z0-9\-._~+/]+=*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // A web token, its signature part or not ("eyJhbGciOi...eyJzdWIi..." alone is a readable claim set).
    static const QRegularExpression webToken(
        QStringLiteral(R"(\beyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+(?:\.[A-Za-z0-9_-]*)?)"));
    // The user-info of an address ("https://user:pw@host"), and a bare "user:secret@host".
    static const QRegularExpression addressUser(QStringLiteral(R"(\b([A-Za-z][A-Za-z0-9+.\-]*://)[^\s/?#@]*@)"));
    static const QRegularExpression bareUser(QStringLiteral(R"((?<![\w.+%\-:/@])[\w.+%\-]+:[^\s/?#@:'"]+@(?=[\w\[]))"));
    QString scrubbed = maskPrivateKeys(text);
    scrubbed.replace(addressUser, QStringLiteral("\\1"));
    scrubbed.replace(bareUser, QString());
    scrubbed = scrubKeyValues(scrubbed);
    scrubbed.replace(bearer, QStringLiteral("\\1") + kFiltered);
    scrubbed.replace(webToken, kFiltered);
    scrubbed = maskCardNumbers(scrubbed);
    // What is encoded is looked into once, and what that holds encoded once more: never deeper.
    if (depth < 2)
        scrubbed = maskEncodedCredentials(scrubbed, depth);
    return scrubbed;
}

} // namespace

QString scrubCredentials(const QString &text)
{
    return scrubText(text, 0);
}

Json scrubCredentialData(const Json &data)
{
    if (data.is_string())
        return scrubCredentials(QString::fromStdString(data.get<std::string>())).toStdString();
    if (data.is_array()) {
        // A pair whose first text names a credential (["Authorization", "Bearer abc"]): the rest is its value.
        const bool pair = !data.empty() && data.front().is_string() &&
                          isCredentialKey(QString::fromStdString(data.front().get<std::string>()));
        Json list = Json::array();
        for (const Json &element : data)
            list.push_back(pair && !list.empty() ? Json(kFiltered.toStdString()) : scrubCredentialData(element));
        return list;
    }
    if (data.is_object()) {
        Json map = Json::object();
        for (auto it = data.begin(); it != data.end(); ++it) {
            if (isCredentialKey(QString::fromStdString(it.key())))
                map[it.key()] = kFiltered.toStdString();
            else
                map[it.key()] = scrubCredentialData(it.value());
        }
        return map;
    }
    return data;
}

QString exceptionTypeName(const std::exception &error)
{
    const char *mangled = typeid(error).name();
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return name;
}

std::optional<CrashReportDsn> CrashReportDsn::parse(const QString &dsn)
{
    const QUrl url(dsn.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host().isEmpty() || url.userName().isEmpty())
        return std::nullopt;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    CrashReportDsn parsed;
    parsed.projectId = path.mid(slash + 1);
    if (parsed.projectId.isEmpty())
        return std::nullopt;
    parsed.publicKey = url.userName();
    parsed.secretKey = url.password();
    QUrl store;
    store.setScheme(url.scheme());
    store.setHost(url.host());
    store.setPort(url.port());
    store.setPath(path.left(slash) + QStringLiteral("/api/") + parsed.projectId + QStringLiteral("/store/"));
    parsed.storeUrl = store;
    return parsed;
}

CrashReporter::~CrashReporter() = default;

CrashReporterOptions CrashReporterOptions::fromBuild()
{
    CrashReporterOptions options;
    options.dsn = config::crashReportDsn();
    options.release = config::appVersion();
    return options;
}

HttpCrashReporter::HttpCrashReporter(CrashReporterOptions options)
    : m_options(std::move(options))
    , m_dsn(CrashReportDsn::parse(m_options.dsn))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    if (!m_dsn && !m_options.dsn.trimmed().isEmpty())
        qDebug() << "Crash reports are off: the crash-report address is not valid";
}

HttpCrashReporter::~HttpCrashReporter() = default;

Json HttpCrashReporter::baseEvent(const char *level) const
{
    Json event;
    event["event_id"] = eventId().toStdString();
    event["timestamp"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    event["level"] = level;
    event["platform"] = "native";
    event["release"] = m_options.release.toStdString();
    event["sdk"] = {{"name", kClientName}, {"version", m_options.release.toStdString()}};
    return event;
}

void HttpCrashReporter::captureException(const QString &type, const QString &value, const JsonValue &extra)
{
    if (!isEnabled())
        return;
    Json event = baseEvent("error");
    event["exception"] = {{"values", Json::array({{{"type", scrubCredentials(type).toStdString()},
                                                   {"value", scrubCredentials(value).toStdString()}}})}};
    if (extra.get().is_object() && !extra.get().empty())
        event["extra"] = scrubCredentialData(extra.get());
    send(event);
}

void HttpCrashReporter::captureMessage(const QString &formatted, const QString &message, const QString &level,
                                       const QMap<QString, QString> &tags)
{
    if (!isEnabled())
        return;
    Json event = baseEvent(level.isEmpty() ? "info" : level.toUtf8().constData());
    event["message"] = {{"formatted", scrubCredentials(formatted).toStdString()},
                        {"message", scrubCredentials(message).toStdString()}};
    if (!tags.isEmpty()) {
        Json tagMap = Json::object();
        for (auto it = tags.cbegin(); it != tags.cend(); ++it)
            tagMap[it.key().toStdString()] = scrubCredentials(it.value()).toStdString();
        event["tags"] = tagMap;
    }
    send(event);
}

void HttpCrashReporter::send(const Json &event)
{
    QNetworkRequest request(m_dsn->storeUrl);
    prepareForReplyLimit(request);
    request.setTransferTimeout(cloud::kTransferTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QString auth = QStringLiteral("Sentry sentry_version=7, sentry_client=%1/%2, sentry_timestamp=%3, sentry_key=%4")
                       .arg(QLatin1String(kClientName), m_options.release)
                       .arg(QDateTime::currentSecsSinceEpoch())
                       .arg(m_dsn->publicKey);
    if (!m_dsn->secretKey.isEmpty())
        auth += QStringLiteral(", sentry_secret=") + m_dsn->secretKey;
    request.setRawHeader("X-Sentry-Auth", auth.toUtf8());

    QNetworkReply *reply = m_network->post(request, QByteArray::fromStdString(event.dump()));
    // The answer is never read, but the network layer would keep a body without end all the same.
    const std::shared_ptr<ReplyBody> body = cloud::readBodyWithinLimit(reply);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, body] {
        const bool tooLarge = body->tooLarge;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (tooLarge || reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
            const QString error = tooLarge      ? cloud::replyTooLargeMessage()
                                  : status == 0 ? reply->errorString()
                                                : QStringLiteral("the service answered with status %1").arg(status);
            qDebug().noquote() << QStringLiteral("Failed to report error to Sentry: ") + error;
        }
        reply->deleteLater();
    });
}

CrashReporter &crashReporter()
{
    if (g_installedCrashReporter)
        return *g_installedCrashReporter;
    // Lives until the process ends: reports may be sent until the very last moment.
    static HttpCrashReporter *fromBuild = new HttpCrashReporter;
    return *fromBuild;
}

void setCrashReporter(CrashReporter *reporter)
{
    g_installedCrashReporter = reporter;
}

} // namespace pos
