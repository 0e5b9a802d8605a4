// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "theme.h"

#include <QGuiApplication>
#include "hct.h"
#include "logger.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>

namespace qly {

namespace {

// The tone each role takes from its palette; the light and the dark scheme differ only here.
struct RoleTones {
    int accent, onAccent, container, onContainer;
    int background, onBackground, surfaceVariant, onSurfaceVariant, outline, outlineVariant;
    int inverseSurface, onInverseSurface, inversePrimary;
};

ColorScheme fromSeed(QRgb seed, const RoleTones &t)
{
    const Hct hct = Hct::fromRgb(seed);
    const TonalPalette primary(hct.hue, std::max(hct.chroma, 48.0));
    const TonalPalette secondary(hct.hue, 16.0);
    const TonalPalette tertiary(hct.hue + 60.0, 24.0);
    const TonalPalette neutral(hct.hue, 4.0);
    const TonalPalette neutralVariant(hct.hue, 8.0);
    const TonalPalette error(25.0, 84.0);
    auto c = [](const TonalPalette &palette, int tone) { return QColor::fromRgb(palette.tone(tone)); };

    ColorScheme s;
    s.primary = c(primary, t.accent);
    s.onPrimary = c(primary, t.onAccent);
    s.primaryContainer = c(primary, t.container);
    s.onPrimaryContainer = c(primary, t.onContainer);
    s.secondary = c(secondary, t.accent);
    s.onSecondary = c(secondary, t.onAccent);
    s.secondaryContainer = c(secondary, t.container);
    s.onSecondaryContainer = c(secondary, t.onContainer);
    s.tertiary = c(tertiary, t.accent);
    s.onTertiary = c(tertiary, t.onAccent);
    s.tertiaryContainer = c(tertiary, t.container);
    s.onTertiaryContainer = c(tertiary, t.onContainer);
    s.error = c(error, t.accent);
    s.onError = c(error, t.onAccent);
    s.errorContainer = c(error, t.container);
    s.onErrorContainer = c(error, t.onContainer);
    s.background = c(neutral, t.background);
    s.onBackground = c(neutral, t.onBackground);
    s.surface = c(neutral, t.background);
    s.onSurface = c(neutral, t.onBackground);
    s.surfaceVariant = c(neutralVariant, t.surfaceVariant);
    s.onSurfaceVariant = c(neutralVariant, t.onSurfaceVariant);
    s.outline = c(neutralVariant, t.outline);
    s.outlineVariant = c(neutralVariant, t.outlineVariant);
    s.shadow = c(neutral, 0);
    s.scrim = c(neutral, 0);
    s.inverseSurface = c(neutral, t.inverseSurface);
    s.onInverseSurface = c(neutral, t.onInverseSurface);
    s.inversePrimary = c(primary, t.inversePrimary);
    s.surfaceTint = s.primary;
    return s;
}

} // namespace

ColorScheme ColorScheme::lightFromSeed(QRgb seed)
{
    return fromSeed(seed, RoleTones{40, 100, 90, 10, 99, 10, 90, 30, 50, 80, 20, 95, 80});
}

ColorScheme ColorScheme::darkFromSeed(QRgb seed)
{
    // The same tonal palettes; the dark roles take their other tones.
    return fromSeed(seed, RoleTones{80, 20, 30, 90, 10, 90, 30, 80, 60, 30, 90, 20, 40});
}

const ColorScheme &AppTheme::lightScheme()
{
    static const ColorScheme scheme = ColorScheme::lightFromSeed(seed);
    return scheme;
}

const ColorScheme &AppTheme::darkScheme()
{
    static const ColorScheme scheme = ColorScheme::darkFromSeed(seed);
    return scheme;
}

namespace {
bool darkChosen = false;
}

const ColorScheme &AppTheme::scheme()
{
    return darkChosen ? darkScheme() : lightScheme();
}

bool AppTheme::isDark()
{
    return darkChosen;
}

void AppTheme::setDark(bool dark)
{
    darkChosen = dark;
}

AppTheme::Mode AppTheme::modeFromText(const QString &text)
{
    if (text == QLatin1String("light"))
        return Mode::light;
    if (text == QLatin1String("dark"))
        return Mode::dark;
    return Mode::system;
}

bool AppTheme::systemPrefersDark()
{
    // Qt 6.4 has no colour scheme hint: the desktop's own palette (before the program sets its
    // own) tells, where the platform theme gives one; else light.
    if (!qGuiApp)
        return false;
    const QPalette desktop = QGuiApplication::palette();
    return desktop.color(QPalette::Window).lightness() < 128 && desktop.color(QPalette::WindowText).lightness() > 128;
}

} // namespace qly

namespace qly {

namespace {
QString rgba(const QColor &color, double opacity = 1.0)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(opacity * color.alphaF(), 'f', 2));
}
} // namespace

QPalette AppTheme::palette()
{
    const ColorScheme &s = scheme();
    QPalette p;
    p.setColor(QPalette::Window, s.background);
    p.setColor(QPalette::WindowText, s.onBackground);
    p.setColor(QPalette::Base, s.surface);
    p.setColor(QPalette::AlternateBase, s.surfaceVariant);
    p.setColor(QPalette::Text, s.onBackground);
    p.setColor(QPalette::Button, s.surface);
    p.setColor(QPalette::ButtonText, s.primary);
    p.setColor(QPalette::Highlight, s.primaryContainer);
    p.setColor(QPalette::HighlightedText, s.onPrimaryContainer);
    p.setColor(QPalette::ToolTipBase, s.inverseSurface);
    p.setColor(QPalette::ToolTipText, s.onInverseSurface);
    p.setColor(QPalette::PlaceholderText, tintAlpha(s.onBackground, 0.6));
    p.setColor(QPalette::Link, s.primary);
    p.setColor(QPalette::BrightText, s.error);
    p.setColor(QPalette::Disabled, QPalette::Text, tintAlpha(s.onBackground, 0.38));
    p.setColor(QPalette::Disabled, QPalette::WindowText, tintAlpha(s.onBackground, 0.38));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, tintAlpha(s.onBackground, 0.38));
    return p;
}

QColor AppTheme::tintAlpha(const QColor &color, double opacity)
{
    QColor result = color;
    result.setAlphaF(static_cast<float>(opacity));
    return result;
}

QFont AppTheme::font(qreal pointSize, int weight)
{
    QFont font(fontFamily());
    font.setPointSizeF(pointSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QFont AppTheme::pixelFont(int pixels, int weight)
{
    QFont sized = font(10, weight);
    sized.setPixelSize(pixels);
    return sized;
}

QFont AppTheme::largeTitle()
{
    return pixelFont(22);
}

QString AppTheme::styleSheet()
{
    const ColorScheme &s = scheme();
    // Outlined text fields: 8 px corners, 16 px / 12 px inset; the border follows the state. Only the
    // field classes: the reading page is a text edit too and stays flat.
    return QStringLiteral("QLineEdit, QPlainTextEdit {"
                          " border: 1px solid %1; border-radius: 8px; padding: 12px 16px;"
                          " background: transparent; color: %2; selection-background-color: %3; }"
                          "QLineEdit:focus, QPlainTextEdit:focus { border: 2px solid %4; padding: 11px 15px; }"
                          "QLineEdit[error=\"true\"], QPlainTextEdit[error=\"true\"]"
                          " { border: 1px solid %5; }"
                          "QLineEdit[error=\"true\"]:focus, QPlainTextEdit[error=\"true\"]:focus"
                          " { border: 2px solid %5; }"
                          "QToolTip { color: %6; background: %7; border: none; padding: 4px 8px; border-radius: 4px; }"
                          // The keyboard's place on icon buttons, which draw no frame of their own.
                          "QToolButton:focus { border: 2px solid %4; border-radius: 6px; }")
        .arg(rgba(s.onBackground, 0.12), rgba(s.onBackground), rgba(s.primaryContainer), rgba(s.primary), rgba(s.error),
             rgba(s.onInverseSurface), rgba(s.inverseSurface));
}

void AppTheme::loadTypefaces(const QString &assetDirectory)
{
    const QDir fonts(assetDirectory + QStringLiteral("/fonts"));
    const QStringList files = fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files);
    if (files.isEmpty())
        logWarning(QStringLiteral("No typefaces in %1: the system's typeface is used").arg(fonts.path()));
    for (const QString &file : files)
        if (QFontDatabase::addApplicationFont(fonts.filePath(file)) < 0)
            logWarning(QStringLiteral("The typeface %1 could not be loaded").arg(fonts.filePath(file)));
}

void AppTheme::applyTo(QApplication &app)
{
    app.setPalette(palette());
    app.setFont(font());
    app.setStyleSheet(styleSheet());
}

} // namespace qly
