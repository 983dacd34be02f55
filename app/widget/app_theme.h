#pragma once

// The application's one light theme: a tonal colour scheme seeded from the brand blue, the text styles the screens
// use, and the application font.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace pos {

// The brand blue every scheme colour is derived from.
inline constexpr QRgb kAppSeedColor = 0xFF0D47A1;

// The light scheme's roles. Tones are taken on the CIE L* scale with the seed's hue kept, an approximation of the
// usual tonal palettes that is close enough for a single light theme.
struct AppColorScheme
{
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor background;
    QColor onBackground;
    QColor surface;
    QColor onSurface;
    QColor surfaceVariant;
    QColor onSurfaceVariant;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor outline;
    QColor outlineVariant;
    QColor divider;
    QColor shadow;
    QColor scrim;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;

    bool operator==(const AppColorScheme &) const = default;
};

// The light scheme of any seed colour.
AppColorScheme colorSchemeFromSeed(QColor seed);
// The application's scheme (seeded from kAppSeedColor).
const AppColorScheme &appColorScheme();

// The colour of `tone` (0 black .. 100 white, CIE L*) at the hue of `hueOf` with the given chroma, the chroma
// lowered as far as needed to stay within sRGB.
QColor toneColor(QColor hueOf, double chroma, double tone);
// The CIE L* of a colour (0..100).
double lightnessOf(QColor color);
// The CIE LCh hue of a colour in degrees (0..360).
double labHueOf(QColor color);

// The named text styles. Sizes in logical pixels; titleMedium, bodyLarge and bodyMedium have a letter spacing of 1.0.
struct AppTextTheme
{
    QFont displayLarge;
    QFont displayMedium;
    QFont displaySmall;
    QFont headlineLarge;
    QFont headlineMedium;
    QFont headlineSmall;
    QFont titleLarge;
    QFont titleMedium;
    QFont titleSmall;
    QFont bodyLarge;
    QFont bodyMedium;
    QFont bodySmall;
    QFont labelLarge;
    QFont labelMedium;
    QFont labelSmall;
};

// The text styles in the application font.
AppTextTheme appTextTheme();

// Loads the application font family (Inter) from the installed font files once and returns its family name; the
// system's sans-serif family when no file can be loaded. Needs a QGuiApplication.
QString appFontFamily();
// The folders searched for the font files: beside the program ("fonts"), then the system font folders.
QStringList appFontDirectories();

// The palette and the base style sheet of the scheme.
QPalette appPalette();
QString appStyleSheet();

// Gives the application the palette, the font (bodyMedium) and the base style sheet.
void applyAppTheme(QApplication &app);

// `font` `factor` times as large, in the unit it is sized in: the text styles are sized in pixels, whose point size
// reads -1, and scaling that would ask for a size below zero.
QFont scaledFont(QFont font, double factor);

} // namespace pos
