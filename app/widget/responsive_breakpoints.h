#pragma once

// The named width bands the layouts test the window against.

#include <QList>
#include <QString>

#include <limits>
#include <optional>

class QWidget;

namespace pos {

inline const QString MOBILE_SMALL = QStringLiteral("MOBILE_SMALL");
inline const QString MOBILE_MEDIUM = QStringLiteral("MOBILE_MEDIUM");
inline const QString TABLET = QStringLiteral("TABLET");
inline const QString LAPTOP = QStringLiteral("LAPTOP");
inline const QString LAPTOP_LARGE = QStringLiteral("LAPTOP_LARGE");
inline const QString DESKTOP = QStringLiteral("DESKTOP");
inline const QString DESKTOP_LARGE = QStringLiteral("DESKTOP_LARGE");

struct Breakpoint
{
    // Logical pixels, both ends included; the last band has no upper end.
    int start = 0;
    int end = std::numeric_limits<int>::max();
    QString name;

    bool operator==(const Breakpoint &) const = default;
};

// The seven bands in order of width.
const QList<Breakpoint> &responsiveBreakpoints();

// The bands as seen at one width. A width is smaller than a band below its first value, larger than a band above
// its last value, and between A and B from A's first value to B's last value. Unknown names throw
// std::invalid_argument.
class ResponsiveBreakpoints
{
public:
    explicit ResponsiveBreakpoints(int width);

    // The bands at the width of `widget`'s window (its own width when it has no window).
    static ResponsiveBreakpoints of(const QWidget *widget);

    int screenWidth() const { return m_width; }
    // The band holding the width (the first band for a negative width).
    const Breakpoint &breakpoint() const;

    bool equals(const QString &name) const;
    bool smallerThan(const QString &name) const;
    bool largerThan(const QString &name) const;
    bool between(const QString &first, const QString &last) const;
    bool smallerOrEqualTo(const QString &name) const { return !largerThan(name); }
    bool largerOrEqualTo(const QString &name) const { return !smallerThan(name); }

    bool isMobile() const { return smallerOrEqualTo(MOBILE_MEDIUM); }
    bool isTablet() const { return equals(TABLET); }
    bool isDesktop() const { return largerOrEqualTo(LAPTOP); }

private:
    int m_width;
};

// The band called `name`; throws std::invalid_argument for any other name.
const Breakpoint &breakpointNamed(const QString &name);

} // namespace pos
