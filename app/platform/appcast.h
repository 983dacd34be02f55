#pragma once

// The update feed: an RSS 2.0 document whose items each describe one release, with the installer as the item's
// enclosure. The release's attributes use the appcast conventions of the "sparkle" XML namespace:
//
//   <item>
//     <title>Version 1.8.1</title>
//     <sparkle:releaseNotesLink>https://example.com/notes/1.8.1.html</sparkle:releaseNotesLink>
//     <sparkle:minimumSystemVersion>10.0.0</sparkle:minimumSystemVersion>
//     <enclosure url="https://example.com/setup-1.8.1.exe" length="1234" type="application/octet-stream"
//                sparkle:version="1.8.1+81" sparkle:shortVersionString="1.8.1"
//                sparkle:dsaSignature="MC0CFQ..."/>
//   </item>
//
// sparkle:version, sparkle:shortVersionString, sparkle:releaseNotesLink and sparkle:minimumSystemVersion may also be
// child elements of the item; the enclosure's attribute wins when both are given.

#include <QList>
#include <QString>
#include <QUrl>

#include <compare>
#include <optional>
#include <stdexcept>

namespace pos {

// A release version "1.8.0" or "1.8.0+80": dotted numbers and an optional build number after "+". The build number
// counts as the fourth part, as in the executable's numeric version, so "1.8.0+80" is "1.8.0.80". Missing parts are
// zero ("1.8" is "1.8.0"). Parts compare as numbers, never as text ("1.10.0" is newer than "1.9.9").
class UpdateVersion
{
public:
    // Nothing when the text is not such a version (letters, empty parts, a pre-release tag).
    static std::optional<UpdateVersion> parse(const QString &text);

    std::strong_ordering operator<=>(const UpdateVersion &other) const;
    bool operator==(const UpdateVersion &other) const;

private:
    QList<quint64> m_parts;
};

// <0, 0 or >0 as `a` is older than, the same as or newer than `b`; nothing when either is not a version.
std::optional<int> compareVersions(const QString &a, const QString &b);

// A feed that cannot be read: not XML, not an RSS document, or no channel.
class AppcastError : public std::runtime_error
{
public:
    explicit AppcastError(const QString &message);
    QString message() const { return QString::fromStdString(what()); }
};

struct AppcastItem
{
    QString title;
    QString description;
    QString pubDate;
    // Compared with the running version.
    QString version;
    // Shown to the user; the version when the feed gives none.
    QString shortVersionString;
    QUrl releaseNotesLink;
    QString minimumSystemVersion;

    // The enclosure. The address is resolved against the feed's own address.
    QUrl url;
    std::optional<qint64> length; // nothing when absent, unreadable or 0
    QString type;
    QString dsaSignature; // base64, as the feed gives it

    QString displayVersion() const { return shortVersionString.isEmpty() ? version : shortVersionString; }
    bool operator==(const AppcastItem &) const = default;
};

struct Appcast
{
    QString title;
    // Every item of the channel, in the feed's order, usable or not.
    QList<AppcastItem> items;

    // Throws AppcastError when the document cannot be read.
    static Appcast parse(const QByteArray &document, const QUrl &feedUrl = {});

    // The newest item that is newer than `currentVersion` and can be installed here: its version can be compared,
    // its enclosure is an http(s) address, and its minimum system version (when given) can be read and is not
    // above `systemVersion` (an empty or unreadable system version does not hold an item back). Of equal versions
    // the first in the feed wins. Throws AppcastError when `currentVersion` is not a version.
    std::optional<AppcastItem> newestUpdate(const QString &currentVersion, const QString &systemVersion = {}) const;
};

} // namespace pos
