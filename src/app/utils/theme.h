// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace qly {

// The colours of a Material-style scheme.
struct ColorScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor background, onBackground, surface, onSurface;
    QColor surfaceVariant, onSurfaceVariant, outline, outlineVariant;
    QColor shadow, scrim, inverseSurface, onInverseSurface, inversePrimary;
    QColor surfaceTint; // invalid when the scheme has none

    // Generated from a seed through tonal palettes of its hue and chroma.
    static ColorScheme lightFromSeed(QRgb seed);
    // The dark roles of the same palettes (light tones on dark surfaces).
    static ColorScheme darkFromSeed(QRgb seed);
};

// The application's one theme.
class AppTheme final {
public:
    static constexpr QRgb seed = 0xFFD1CBB8;

    static const ColorScheme &lightScheme();
    static const ColorScheme &darkScheme();
    // The scheme the program shows: chosen once at start, before any view is made.
    static const ColorScheme &scheme();
    static bool isDark();
    static void setDark(bool dark);
    // The reader's choice, as stored ("system", "light", "dark"; anything else is "system").
    enum class Mode { system, light, dark };
    static Mode modeFromText(const QString &text);
    // Whether the desktop shows dark colours, where Qt can tell.
    static bool systemPrefersDark();
    // Palette, typeface and style sheet for the whole application.
    static QPalette palette();
    static QFont font(qreal pointSize = 10, int weight = QFont::Normal);
    // The typeface at a size in pixels, as the widgets' own styles give their text.
    static QFont pixelFont(int pixels, int weight = QFont::Normal);
    // The large title style of panel and page titles: 22 pixels, regular weight.
    static QFont largeTitle();
    static QString styleSheet();
    // Registers the typefaces of the asset folder's "fonts" folder; a missing or broken one is
    // logged and the system's typeface stands in.
    static void loadTypefaces(const QString &assetDirectory);
    // Applies palette, typeface and style sheet to the application.
    static void applyTo(QApplication &app);

    // The colour with the given opacity.
    static QColor tintAlpha(const QColor &color, double opacity);
    static QString fontFamily() { return QStringLiteral("Poppins"); }
};

} // namespace qly
