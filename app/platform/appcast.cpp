/*
 * Parses the update feed and picks the release to offer. Appcast::parse walks the XML from the
 * root through the channel to its items and keeps every item, even unusable ones; newestUpdate
 * later filters them by version, download address and system version. The helpers share one stream
 * reader, and each must leave it at the end of the element it was given, or the caller's loop
 * loses its place. Versions are compared as lists of numbers.
 */
#include "platform/appcast.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QXmlStreamReader>

namespace pos {

namespace {

Q_LOGGING_CATEGORY(lcAppcast, "pos.update.appcast")

const QString kSparkleNamespace = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");
const QString kSparklePrefix = QStringLiteral("sparkle");

// Longest number part we accept; keeps every part inside quint64.
constexpr int kMaxPartDigits = 18;

// Appends to the list, so the build number can follow the release parts. On failure the parts read
// so far stay in the list, and the caller has to discard it.
bool parseParts(QStringView text, QList<quint64> &parts)
{
    for (QStringView part : text.split(u'.')) {
        // Splitting keeps empty parts, so "", "1..2" and "1." all fail here.
        if (part.isEmpty() || part.size() > kMaxPartDigits)
            return false;
        for (QChar c : part) {
            // Compares with the ASCII digits because QChar::isDigit would also accept digits of
            // other scripts. After this check and the length limit, the conversion below cannot
            // fail.
            if (c < u'0' || c > u'9')
                return false;
        }
        parts.append(part.toULongLong());
    }
    return true;
}

bool isSparkle(QStringView namespaceUri, QStringView qualifiedName)
{
    // Some feeds bind the prefix to another address; the prefix is what their authors mean.
    return namespaceUri == kSparkleNamespace || qualifiedName.startsWith(kSparklePrefix + u':');
}

// Gives an empty string both when the attribute is absent and when it is blank; readItem relies on
// that to fall back to the child elements.
QString sparkleAttribute(const QXmlStreamAttributes &attributes, QStringView localName)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.name() == localName && isSparkle(attribute.namespaceUri(), attribute.qualifiedName()))
            return attribute.value().toString().trimmed();
    }
    return {};
}

// An attribute without a prefix has no namespace, even under a default one, so a prefixed
// attribute with the same local name is not picked up.
QString plainAttribute(const QXmlStreamAttributes &attributes, QStringView localName)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.name() == localName && attribute.namespaceUri().isEmpty())
            return attribute.value().toString().trimmed();
    }
    return {};
}

std::optional<qint64> parseLength(const QString &text)
{
    bool ok = false;
    const qint64 length = text.toLongLong(&ok);
    // "0", "-5" and "12 kB" all end up as no length.
    if (!ok || length <= 0)
        return std::nullopt;
    return length;
}

QString elementText(QXmlStreamReader &xml)
{
    // Reads up to the element's end tag, as the callers' loops need. Text inside child elements is
    // dropped: "New <b>big</b> version" loses the word "big".
    return xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
}

// Expects the reader on the item's start tag and returns with it on the end tag. Each branch has
// to consume its element in full; otherwise the loop would take that element's children for
// children of the item.
AppcastItem readItem(QXmlStreamReader &xml, const QUrl &feedUrl)
{
    AppcastItem item;
    QString itemVersion;
    QString itemShortVersion;
    bool haveEnclosure = false;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        const bool sparkle = isSparkle(xml.namespaceUri(), xml.qualifiedName());
        if (!sparkle && xml.namespaceUri().isEmpty() && name == u"title") {
            item.title = elementText(xml);
        } else if (!sparkle && xml.namespaceUri().isEmpty() && name == u"description") {
            item.description = elementText(xml);
        } else if (!sparkle && xml.namespaceUri().isEmpty() && name == u"pubDate") {
            item.pubDate = elementText(xml);
        } else if (!sparkle && xml.namespaceUri().isEmpty() && name == u"enclosure" && !haveEnclosure) {
            const QXmlStreamAttributes attributes = xml.attributes();
            const QString url = plainAttribute(attributes, u"url");
            if (!url.isEmpty()) {
                // Set only once an address is found, so an enclosure without one does not block a
                // later one. After that, further enclosures fall to the last branch and are
                // skipped.
                haveEnclosure = true;
                // A relative address such as "setup.exe" is taken from the feed's own folder.
                item.url = feedUrl.resolved(QUrl(url));
                item.length = parseLength(plainAttribute(attributes, u"length"));
                item.type = plainAttribute(attributes, u"type");
                item.version = sparkleAttribute(attributes, u"version");
                item.shortVersionString = sparkleAttribute(attributes, u"shortVersionString");
                item.dsaSignature = sparkleAttribute(attributes, u"dsaSignature");
            }
            xml.skipCurrentElement();
        } else if (sparkle && name == u"version") {
            itemVersion = elementText(xml);
        } else if (sparkle && name == u"shortVersionString") {
            itemShortVersion = elementText(xml);
        } else if (sparkle && name == u"releaseNotesLink") {
            item.releaseNotesLink = feedUrl.resolved(QUrl(elementText(xml)));
        } else if (sparkle && name == u"minimumSystemVersion") {
            item.minimumSystemVersion = elementText(xml);
        } else {
            xml.skipCurrentElement();
        }
    }
    // Settled after the loop because the child elements may come before or after the enclosure.
    // The enclosure's value stands unless it is empty.
    if (item.version.isEmpty())
        item.version = itemVersion;
    if (item.shortVersionString.isEmpty())
        item.shortVersionString = itemShortVersion;
    return item;
}

void readChannel(QXmlStreamReader &xml, const QUrl &feedUrl, Appcast &appcast)
{
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri().isEmpty() && xml.name() == u"item")
            appcast.items.append(readItem(xml, feedUrl));
        else if (xml.namespaceUri().isEmpty() && xml.name() == u"title")
            appcast.title = elementText(xml);
        else
            xml.skipCurrentElement();
    }
}

QString xmlFailure(const QXmlStreamReader &xml)
{
    return QStringLiteral("%1 (line %2, column %3)")
        .arg(xml.errorString())
        .arg(xml.lineNumber())
        .arg(xml.columnNumber());
}

// Also rejects a relative address that could not be resolved because no feed address was given: it
// has neither scheme nor host.
bool isInstallableAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

} // namespace

std::optional<UpdateVersion> UpdateVersion::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype plus = trimmed.indexOf(u'+');
    const QStringView release = plus < 0 ? QStringView(trimmed) : QStringView(trimmed).left(plus);
    UpdateVersion version;
    if (!parseParts(release, version.m_parts))
        return std::nullopt;
    if (plus >= 0) {
        // Pads the release to three parts so that the build number lands in fourth place: "1.8+80"
        // becomes 1, 8, 0, 80. Without this it would be 1, 8, 80 and rank above "1.8.1".
        while (version.m_parts.size() < 3)
            version.m_parts.append(0);
        // The build goes through the same parser, so a bare trailing "+" or a second "+" makes the
        // whole text unreadable.
        if (!parseParts(QStringView(trimmed).mid(plus + 1), version.m_parts))
            return std::nullopt;
    }
    return version;
}

std::strong_ordering UpdateVersion::operator<=>(const UpdateVersion &other) const
{
    const qsizetype count = std::max(m_parts.size(), other.m_parts.size());
    for (qsizetype i = 0; i < count; ++i) {
        // The shorter version is read as if it went on with zeros, so "1.8" equals "1.8.0" and is
        // older than "1.8.0+80".
        const quint64 mine = i < m_parts.size() ? m_parts[i] : 0;
        const quint64 theirs = i < other.m_parts.size() ? other.m_parts[i] : 0;
        if (mine != theirs)
            return mine <=> theirs;
    }
    return std::strong_ordering::equal;
}

bool UpdateVersion::operator==(const UpdateVersion &other) const
{
    // Goes through the ordering because comparing the lists directly would tell "1.8" from
    // "1.8.0".
    return (*this <=> other) == std::strong_ordering::equal;
}

std::optional<int> compareVersions(const QString &a, const QString &b)
{
    const std::optional<UpdateVersion> left = UpdateVersion::parse(a);
    const std::optional<UpdateVersion> right = UpdateVersion::parse(b);
    if (!left || !right)
        return std::nullopt;
    const std::strong_ordering order = *left <=> *right;
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// The text is stored as UTF-8, which message() turns back into a QString.
AppcastError::AppcastError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

Appcast Appcast::parse(const QByteArray &document, const QUrl &feedUrl)
{
    if (document.trimmed().isEmpty())
        throw AppcastError(QStringLiteral("the document is empty"));
    QXmlStreamReader xml(document);
    Appcast appcast;
    if (!xml.readNextStartElement())
        throw AppcastError(QStringLiteral("not an XML document: %1").arg(xmlFailure(xml)));
    if (!xml.namespaceUri().isEmpty() || xml.name() != u"rss")
        throw AppcastError(QStringLiteral("not an RSS document (its root element is <%1>)").arg(xml.qualifiedName()));
    // Only the first channel is read; later ones are skipped like unknown elements.
    bool haveChannel = false;
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri().isEmpty() && xml.name() == u"channel" && !haveChannel) {
            haveChannel = true;
            readChannel(xml, feedUrl, appcast);
        } else {
            xml.skipCurrentElement();
        }
    }
    // Read to the end, so a document cut short or with trailing rubbish is not taken for a whole one.
    while (!xml.atEnd())
        xml.readNext();
    // The loops above simply stop at a syntax error, so this is where it surfaces. It is tested
    // before the missing channel, so a broken document is reported as broken and items read before
    // the error are not returned.
    if (xml.hasError())
        throw AppcastError(QStringLiteral("not well-formed XML: %1").arg(xmlFailure(xml)));
    if (!haveChannel)
        throw AppcastError(QStringLiteral("the RSS document has no channel"));
    return appcast;
}

std::optional<AppcastItem> Appcast::newestUpdate(const QString &currentVersion, const QString &systemVersion) const
{
    const std::optional<UpdateVersion> current = UpdateVersion::parse(currentVersion);
    if (!current)
        throw AppcastError(QStringLiteral("the running version \"%1\" cannot be compared").arg(currentVersion));
    // Nothing when the text is empty or unreadable, and the minimum system check below is then
    // passed over.
    const std::optional<UpdateVersion> system = UpdateVersion::parse(systemVersion);

    std::optional<AppcastItem> newest;
    std::optional<UpdateVersion> newestVersion;
    for (const AppcastItem &item : items) {
        const std::optional<UpdateVersion> version = UpdateVersion::parse(item.version);
        if (!version) {
            qCDebug(lcAppcast) << "skipping an item whose version cannot be read:" << item.version;
            continue;
        }
        // Strict on both sides: the running version is not offered again, and a later item of
        // equal version does not replace the one already found.
        if (*version <= *current || (newestVersion && *version <= *newestVersion))
            continue;
        if (!isInstallableAddress(item.url)) {
            qCDebug(lcAppcast) << "skipping version" << item.version << "without an http(s) download address";
            continue;
        }
        if (!item.minimumSystemVersion.isEmpty() && system) {
            const std::optional<UpdateVersion> minimum = UpdateVersion::parse(item.minimumSystemVersion);
            // A minimum that is given but cannot be read counts as not met.
            if (!minimum || *minimum > *system) {
                qCDebug(lcAppcast) << "skipping version" << item.version << "that needs system version"
                                   << item.minimumSystemVersion;
                continue;
            }
        }
        // Reached only by items that passed each check, so a newer release that was skipped does
        // not hide an older usable one. Running 1.8.0 with 1.9.0 lacking a download address and
        // 1.8.1 complete gives 1.8.1. Both variables must change together, as the next comparison
        // uses newestVersion.
        newest = item;
        newestVersion = version;
    }
    return newest;
}

} // namespace pos
