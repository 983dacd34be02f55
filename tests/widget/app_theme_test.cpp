/*
 * Checks the application's look: the colours derived from one seed, the text styles, the choice of
 * font, and the theme as applied to real widgets. Colours are measured by lightness and hue
 * instead of being compared with fixed values, so the tests state the relations between roles. The
 * tests that touch fonts and widgets need a running QApplication, and the one that applies the
 * theme puts the old settings back.
 */
#include "widget/app_theme.h"

#include "support/log_capture.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>

namespace pos {
namespace {

TEST(AppTheme, SchemeTonesFollowTheSeedAtTheirLightness)
{
    const AppColorScheme &s = appColorScheme();
    struct ToneCase
    {
        const char *role;
        QColor color;
        // The lightness wanted, from 0 for black to 100 for white.
        double tone;
    };
    const ToneCase cases[] = {
        {"primary", s.primary, 40},
        {"onPrimary", s.onPrimary, 100},
        {"primaryContainer", s.primaryContainer, 90},
        {"onPrimaryContainer", s.onPrimaryContainer, 10},
        {"secondary", s.secondary, 40},
        {"error", s.error, 40},
        {"surface", s.surface, 98},
        {"onSurface", s.onSurface, 10},
        {"onSurfaceVariant", s.onSurfaceVariant, 30},
        {"outline", s.outline, 50},
        {"outlineVariant", s.outlineVariant, 80},
    };
    // A tolerance of 1 leaves room for rounding, since a colour that goes through 8-bit channels
    // seldom hits a tone exactly.
    for (const ToneCase &c : cases)
        EXPECT_NEAR(lightnessOf(c.color), c.tone, 1.0) << c.role;

    // Blue roles stay blue; the error role is red.
    const double seedHue = labHueOf(QColor::fromRgba(kAppSeedColor));
    EXPECT_NEAR(labHueOf(s.primary), seedHue, 2);
    EXPECT_NEAR(labHueOf(s.primaryContainer), seedHue, 2);
    EXPECT_NEAR(labHueOf(s.secondary), seedHue, 2);
    // A wide gap between the channels, so a near-grey result would fail even if its hue were
    // right.
    EXPECT_GT(s.primary.blue(), s.primary.red() + 60);
    EXPECT_GT(s.error.red(), s.error.blue() + 60);
    EXPECT_EQ(s.divider, s.outlineVariant);
    EXPECT_EQ(s.onPrimary, QColor(Qt::white));
}

TEST(AppTheme, ToneColorStaysInsideTheDisplayableRange)
{
    // A chroma no sRGB colour has at that tone is lowered, never wrapped into another hue.
    const QColor seed = QColor::fromRgba(kAppSeedColor);
    // The tones stay clear of both ends, because close to black or white there is too little
    // colour left to measure a hue.
    for (double tone : {5.0, 20.0, 50.0, 80.0, 95.0}) {
        // With chroma 200 out of reach, lightness and hue must hold and chroma is what gives way.
        const QColor c = toneColor(seed, 200, tone);
        EXPECT_NEAR(lightnessOf(c), tone, 1.0) << tone;
        EXPECT_GE(c.blue(), c.red()) << tone;
        EXPECT_NEAR(labHueOf(c), labHueOf(seed), 2) << tone;
    }
    // At tone 0 and 100 just one colour is possible, so seed and chroma no longer matter.
    EXPECT_EQ(toneColor(seed, 50, 0), QColor(Qt::black));
    EXPECT_EQ(toneColor(seed, 50, 100), QColor(Qt::white));
}

TEST(AppTheme, TextStylesCarryTheirSizesAndLetterSpacing)
{
    const AppTextTheme t = appTextTheme();
    for (const QFont *font : {&t.titleMedium, &t.bodyLarge, &t.bodyMedium}) {
        // Absolute spacing adds a fixed width between letters. With percentage spacing the same
        // 1.0 would mean one percent of the normal width.
        EXPECT_EQ(font->letterSpacingType(), QFont::AbsoluteSpacing);
        EXPECT_DOUBLE_EQ(font->letterSpacing(), 1.0);
    }
    EXPECT_DOUBLE_EQ(t.titleLarge.letterSpacing(), 0.0);
    EXPECT_EQ(t.titleLarge.pixelSize(), 22);
    EXPECT_EQ(t.titleMedium.pixelSize(), 16);
    EXPECT_EQ(t.titleMedium.weight(), QFont::Medium);
    EXPECT_EQ(t.bodyMedium.pixelSize(), 14);
    EXPECT_EQ(t.headlineSmall.pixelSize(), 24);
    EXPECT_EQ(t.labelLarge.weight(), QFont::Medium);
    EXPECT_EQ(t.bodyLarge.family(), appFontFamily());
}

TEST(AppTheme, LoadsTheInstalledFontOrFallsBackToTheSystemSans)
{
    // The expected result depends on the machine, so the test first looks for the font file
    // itself, in either format, in each directory.
    bool installed = false;
    for (const QString &dir : appFontDirectories())
        installed = installed || QFile::exists(dir + QStringLiteral("/Inter-Regular.otf")) ||
                    QFile::exists(dir + QStringLiteral("/Inter-Regular.ttf"));
    const QString family = appFontFamily();
    if (installed) {
        EXPECT_EQ(family, QStringLiteral("Inter"));
        // QFontInfo reports the font really in use, while QFont only repeats the family asked for,
        // so this shows that the file was loaded.
        EXPECT_EQ(QFontInfo(QFont(family)).family(), QStringLiteral("Inter"));
    } else {
        EXPECT_EQ(family, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    }
}

TEST(AppTheme, ApplyGivesTheApplicationPaletteFontAndStyleSheet)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // The application object is shared with other tests in the process, so its look is saved here
    // and restored at the end.
    const QPalette palette = app->palette();
    const QFont font = app->font();
    const QString sheet = app->styleSheet();

    applyAppTheme(*app);
    const AppColorScheme &s = appColorScheme();
    // Created after the theme is applied, and given no style of its own, so what it shows is
    // inherited from the application.
    QLabel label(QStringLiteral("Sign in"));
    EXPECT_EQ(label.palette().color(QPalette::Highlight), s.primary);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), s.onSurface);
    EXPECT_EQ(label.font().family(), appFontFamily());
    EXPECT_DOUBLE_EQ(label.font().letterSpacing(), 1.0);
    EXPECT_TRUE(app->styleSheet().contains(s.primary.name()));

    app->setStyleSheet(sheet);
    app->setFont(font);
    app->setPalette(palette);
}

// Scaling a font keeps the unit it is sized in: the text styles are sized in pixels, and scaling their point size
// (-1) asked for a size below zero.
TEST(AppTheme, ScaledFontsKeepTheirUnitAndNeverGoBelowOne)
{
    // A size of 0 in points means the font is set in pixels, and -1 marks the unit that is not
    // checked.
    struct Case
    {
        double points;
        int pixels;
        double factor;
        double wantPoints;
        int wantPixels;
    };
    // Pixel sizes are whole numbers: 14 × 0.85 is 11.9 and becomes 12. The last case gives 1 ×
    // 0.1, which would round to 0, and is held at 1.
    for (const Case &c :
         {Case{10, 0, 1.3, 13, -1}, Case{0, 14, 0.85, -1, 12}, Case{0, 20, 2, -1, 40}, Case{0, 1, 0.1, -1, 1}}) {
        SCOPED_TRACE(c.factor);
        QFont font;
        if (c.points > 0)
            font.setPointSizeF(c.points);
        else
            font.setPixelSize(c.pixels);
        const QFont scaled = scaledFont(font, c.factor);
        if (c.wantPoints > 0)
            EXPECT_DOUBLE_EQ(scaled.pointSizeF(), c.wantPoints);
        else
            EXPECT_EQ(scaled.pixelSize(), c.wantPixels);
    }
    // Goes through a real label as well, because the complaint about a bad size comes from Qt as a
    // log line and not as a return value.
    QFont pixels;
    pixels.setPixelSize(14);
    QLabel label;
    label.setFont(pixels);
    // Capturing starts before the scaled font is set, so a warning given during that call is
    // caught.
    test::LogCapture log("qt.qpa.fonts", test::LogCapture::EveryLine);
    label.setFont(scaledFont(label.font(), 0.85));
    EXPECT_FALSE(log.all().contains(QStringLiteral("Point size <= 0"))) << log.all().toStdString();
}

} // namespace
} // namespace pos
