/*
 * Derives the application's look from one seed colour. The seed's hue is measured in CIE Lab, and
 * palettes of fixed hue and chroma are sampled at chosen lightness values to fill the colour
 * scheme. The widget palette and the style sheet both read that one cached scheme, so they agree
 * with each other. Fonts come from a family that is looked up once and then styled by size, weight
 * and spacing. applyAppTheme() puts palette, body font and style sheet on the application.
 */
#include "widget/app_theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pos {

namespace {

// l runs from 0 (black) to 100 (white); a and b are signed, and both at zero mean grey. Hue is the
// angle of (a, b) and chroma its length.
struct Lab
{
    double l = 0;
    double a = 0;
    double b = 0;
};

// D65 white.
constexpr double kXn = 0.95047;
constexpr double kYn = 1.0;
constexpr double kZn = 1.08883;
// Where labF() changes from a straight line to the cube root. Both give 6/29 at the cube of this
// value, so the curve has no jump.
constexpr double kDelta = 6.0 / 29.0;

// Undoes the sRGB transfer curve, since the matrices below hold only for linear light: 0.5 becomes
// about 0.214.
double linearOf(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double gammaOf(double linear)
{
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

double labF(double t)
{
    return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
}

double labFInverse(double t)
{
    // The argument is already a result of labF(), so the limit is kDelta itself and not its cube.
    return t > kDelta ? t * t * t : 3 * kDelta * kDelta * (t - 4.0 / 29.0);
}

Lab labOf(QColor color)
{
    const double r = linearOf(color.redF());
    const double g = linearOf(color.greenF());
    const double b = linearOf(color.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    // Dividing by the white point makes white come out as 1, 1, 1, hence l = 116 - 16 = 100 with a
    // and b at about 0. Black gives 4/29 each, hence l = 0.
    const double fx = labF(x / kXn);
    const double fy = labF(y / kYn);
    const double fz = labF(z / kZn);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// Linear sRGB of a Lab colour; channels outside 0..1 mean the colour is out of gamut.
std::array<double, 3> linearRgbOf(const Lab &lab)
{
    const double fy = (lab.l + 16) / 116;
    const double fx = fy + lab.a / 500;
    const double fz = fy - lab.b / 200;
    const double x = kXn * labFInverse(fx);
    const double y = kYn * labFInverse(fy);
    const double z = kZn * labFInverse(fz);
    return {3.2404542 * x - 1.5371385 * y - 0.4985314 * z, -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
            0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
}

bool inGamut(const std::array<double, 3> &rgb)
{
    // Rounded matrix factors can push a colour on the edge slightly out: 1.00005 still passes,
    // 1.001 does not.
    constexpr double kSlack = 1e-4;
    return std::all_of(rgb.begin(), rgb.end(), [](double c) { return c >= -kSlack && c <= 1 + kSlack; });
}

QColor colorOf(const std::array<double, 3> &rgb)
{
    // The slack of inGamut() lets through values such as -0.00005, so channels are held to 0..1
    // before the curve and again after it.
    const auto channel = [](double linear) { return std::clamp(gammaOf(std::clamp(linear, 0.0, 1.0)), 0.0, 1.0); };
    return QColor::fromRgbF(float(channel(rgb[0])), float(channel(rgb[1])), float(channel(rgb[2])));
}

double hueOf(QColor color)
{
    const Lab lab = labOf(color);
    // Radians from -pi to pi. For a grey both parts are near zero, so the angle means little.
    return std::atan2(lab.b, lab.a);
}

double chromaOf(QColor color)
{
    const Lab lab = labOf(color);
    return std::hypot(lab.a, lab.b);
}

QColor colorAt(double hue, double chroma, double tone)
{
    // At both ends of the lightness scale hue and chroma no longer matter, so the search below is
    // skipped.
    if (tone <= 0)
        return QColor(Qt::black);
    if (tone >= 100)
        return QColor(Qt::white);
    const auto at = [&](double c) { return linearRgbOf({tone, c * std::cos(hue), c * std::sin(hue)}); };
    if (inGamut(at(chroma)))
        return colorOf(at(chroma));
    // The most colourful colour of that tone and hue that sRGB can show.
    double low = 0;
    double high = chroma;
    // Bisection: low stays inside the gamut and high outside. From chroma 48 the first try is 24;
    // if that fits, the next is 36, else 12. Thirty halvings leave a gap far too small to see, and
    // low is used because it is the side known to fit.
    for (int i = 0; i < 30; ++i) {
        const double mid = (low + high) / 2;
        (inGamut(at(mid)) ? low : high) = mid;
    }
    return colorOf(at(low));
}

// One hue and chroma sampled at any tone. The chroma is an upper limit, as colorAt() lowers it
// where sRGB cannot show it.
struct Palette
{
    double hue;
    double chroma;
    QColor tone(double t) const { return colorAt(hue, chroma, t); }
};

constexpr double kDegree = std::numbers::pi / 180;

} // namespace

QColor toneColor(QColor hueOf_, double chroma, double tone)
{
    // Only the hue of the given colour counts; its own chroma and lightness are ignored.
    return colorAt(hueOf(hueOf_), chroma, tone);
}

double lightnessOf(QColor color)
{
    return labOf(color).l;
}

double labHueOf(QColor color)
{
    const double degrees = hueOf(color) / kDegree;
    // atan2 yields negative angles for half of the circle: -90 becomes 270.
    return degrees < 0 ? degrees + 360 : degrees;
}

AppColorScheme colorSchemeFromSeed(QColor seed)
{
    const double hue = hueOf(seed);
    // A dull seed is raised to chroma 48 and a stronger one keeps its own: 20 becomes 48, 70 stays
    // 70.
    const Palette primary{hue, std::max(chromaOf(seed), 48.0)};
    const Palette secondary{hue, 16};
    // The sum may pass pi without wrapping, because colorAt() uses it only in cos and sin.
    const Palette tertiary{hue + 60 * kDegree, 24};
    const Palette neutral{hue, 4};
    const Palette neutralVariant{hue, 8};
    // The error hue comes from a fixed red, so errors look alike whatever the seed.
    const Palette error{hueOf(QColor(0xB3, 0x26, 0x1E)), 84};

    AppColorScheme s;
    // The distance in tone between a fill and its text carries the contrast: 40 goes with 100, and
    // 90 with 10. Keep the pairs apart when changing a tone.
    s.primary = primary.tone(40);
    s.onPrimary = primary.tone(100);
    s.primaryContainer = primary.tone(90);
    s.onPrimaryContainer = primary.tone(10);
    s.secondary = secondary.tone(40);
    s.onSecondary = secondary.tone(100);
    s.secondaryContainer = secondary.tone(90);
    s.onSecondaryContainer = secondary.tone(10);
    s.tertiary = tertiary.tone(40);
    s.onTertiary = tertiary.tone(100);
    s.tertiaryContainer = tertiary.tone(90);
    s.onTertiaryContainer = tertiary.tone(10);
    s.error = error.tone(40);
    s.onError = error.tone(100);
    s.errorContainer = error.tone(90);
    s.onErrorContainer = error.tone(10);
    s.background = neutral.tone(98);
    s.onBackground = neutral.tone(10);
    s.surface = neutral.tone(98);
    s.onSurface = neutral.tone(10);
    s.surfaceVariant = neutralVariant.tone(90);
    s.onSurfaceVariant = neutralVariant.tone(30);
    s.surfaceContainerLowest = neutral.tone(100);
    s.surfaceContainerLow = neutral.tone(96);
    s.surfaceContainer = neutral.tone(94);
    s.surfaceContainerHigh = neutral.tone(92);
    s.surfaceContainerHighest = neutral.tone(90);
    s.outline = neutralVariant.tone(50);
    s.outlineVariant = neutralVariant.tone(80);
    // Copies a field set just above, so it has to stay after outlineVariant.
    s.divider = s.outlineVariant;
    s.shadow = neutral.tone(0);
    s.scrim = neutral.tone(0);
    s.inverseSurface = neutral.tone(20);
    s.onInverseSurface = neutral.tone(95);
    s.inversePrimary = primary.tone(80);
    return s;
}

const AppColorScheme &appColorScheme()
{
    static const AppColorScheme scheme = colorSchemeFromSeed(QColor::fromRgba(kAppSeedColor));
    return scheme;
}

QStringList appFontDirectories()
{
    QStringList dirs;
    // The program's own directory is known only once an application object exists. The order of
    // the list is the order of preference.
    if (QCoreApplication::instance())
        dirs << QCoreApplication::applicationDirPath() + QStringLiteral("/fonts");
    dirs << QStringLiteral("/usr/share/fonts/opentype/inter") << QStringLiteral("/usr/share/fonts/truetype/inter");
    return dirs;
}

QString appFontFamily()
{
    // Runs once and keeps its result, so the first call has to come after the QApplication is
    // created; Qt's font database needs it.
    static const QString family = [] {
        QString loaded;
        const QStringList files{QStringLiteral("Inter-Regular"), QStringLiteral("Inter-Italic"),
                                QStringLiteral("Inter-Medium"), QStringLiteral("Inter-SemiBold"),
                                QStringLiteral("Inter-Bold")};
        for (const QString &dirPath : appFontDirectories()) {
            const QDir dir(dirPath);
            for (const QString &file : files) {
                for (const char *ext : {".otf", ".ttf"}) {
                    const QString path = dir.filePath(file + QLatin1String(ext));
                    if (!QFile::exists(path))
                        continue;
                    const int id = QFontDatabase::addApplicationFont(path);
                    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
                    // Each file found is registered, so that the real weights and italics are
                    // available, but the first family name reported is the one kept. A file Qt
                    // rejects gives id -1 and no family.
                    if (!families.isEmpty() && loaded.isEmpty())
                        loaded = families.first();
                }
            }
            // The first directory that yields a family ends the search, so copies from different
            // places are not mixed.
            if (!loaded.isEmpty())
                return loaded;
        }
        const QString fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        qDebug() << "application font not found, using" << fallback;
        return fallback;
    }();
    return family;
}

AppTextTheme appTextTheme()
{
    const QString family = appFontFamily();
    const auto style = [&](int pixelSize, QFont::Weight weight, double letterSpacing) {
        QFont font(family);
        // Sizes are in pixels, which leaves the font's point size unset; scaledFont() depends on
        // that to choose its branch.
        font.setPixelSize(pixelSize);
        font.setWeight(weight);
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
        return font;
    };
    AppTextTheme t;
    t.displayLarge = style(57, QFont::Normal, -0.25);
    t.displayMedium = style(45, QFont::Normal, 0);
    t.displaySmall = style(36, QFont::Normal, 0);
    t.headlineLarge = style(32, QFont::Normal, 0);
    t.headlineMedium = style(28, QFont::Normal, 0);
    t.headlineSmall = style(24, QFont::Normal, 0);
    t.titleLarge = style(22, QFont::Normal, 0);
    t.titleMedium = style(16, QFont::Medium, 1.0);
    t.titleSmall = style(14, QFont::Medium, 0.1);
    t.bodyLarge = style(16, QFont::Normal, 1.0);
    t.bodyMedium = style(14, QFont::Normal, 1.0);
    t.bodySmall = style(12, QFont::Normal, 0.4);
    t.labelLarge = style(14, QFont::Medium, 0.1);
    t.labelMedium = style(12, QFont::Medium, 0.5);
    t.labelSmall = style(11, QFont::Medium, 0.5);
    return t;
}

QPalette appPalette()
{
    const AppColorScheme &s = appColorScheme();
    QPalette p;
    p.setColor(QPalette::Window, s.surface);
    p.setColor(QPalette::WindowText, s.onSurface);
    p.setColor(QPalette::Base, s.surfaceContainerLowest);
    p.setColor(QPalette::AlternateBase, s.surfaceContainerLow);
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::PlaceholderText, s.onSurfaceVariant);
    p.setColor(QPalette::Button, s.surfaceContainerLow);
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::BrightText, s.onError);
    p.setColor(QPalette::Highlight, s.primary);
    p.setColor(QPalette::HighlightedText, s.onPrimary);
    p.setColor(QPalette::Link, s.primary);
    p.setColor(QPalette::LinkVisited, s.tertiary);
    p.setColor(QPalette::ToolTipBase, s.inverseSurface);
    p.setColor(QPalette::ToolTipText, s.onInverseSurface);
    // The bevel roles run from light to dark, at tones 100, 92, 80, 50 and 0.
    p.setColor(QPalette::Light, s.surfaceContainerLowest);
    p.setColor(QPalette::Midlight, s.surfaceContainerHigh);
    p.setColor(QPalette::Mid, s.outlineVariant);
    p.setColor(QPalette::Dark, s.outline);
    p.setColor(QPalette::Shadow, s.shadow);
    QColor disabled = s.onSurface;
    disabled.setAlphaF(0.38f);
    // setColor() without a group sets all groups, so the disabled colours must be written after
    // the general ones.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

QString appStyleSheet()
{
    const AppColorScheme &s = appColorScheme();
    const auto hex = [](const QColor &c) { return c.name(QColor::HexRgb); };
    // A single arg() call fills %1 to %8 in argument order. %5, the primary colour, serves both
    // the selection and the focus border.
    return QStringLiteral("QToolTip { color: %1; background-color: %2; border: none; padding: 4px; }\n"
                          "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit {"
                          " border: 1px solid %3; border-radius: 4px; padding: 4px 6px; background-color: %4;"
                          " selection-background-color: %5; selection-color: %6; }\n"
                          "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus,"
                          " QSpinBox:focus, QDoubleSpinBox:focus, QDateEdit:focus { border: 2px solid %5; }\n"
                          "QLineEdit:disabled, QComboBox:disabled { color: %7; border-color: %8; }\n")
        .arg(hex(s.onInverseSurface), hex(s.inverseSurface), hex(s.outline), hex(s.surfaceContainerLowest),
             hex(s.primary), hex(s.onPrimary), hex(s.onSurfaceVariant), hex(s.outlineVariant));
}

void applyAppTheme(QApplication &app)
{
    app.setPalette(appPalette());
    app.setFont(appTextTheme().bodyMedium);
    // For the widgets named in the sheet its rules override the palette set above.
    app.setStyleSheet(appStyleSheet());
}

QFont scaledFont(QFont font, double factor)
{
    // Qt reports -1 for the size unit a font does not use. A 14 pixel font at factor 1.25 gives
    // 17.5, rounded to 18; the minimum of 1 keeps a tiny factor from asking for size 0.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * factor))));
    return font;
}

} // namespace pos
