#include "theme.h"

#include <QGuiApplication>
#include "hct.h"
#include "logger.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>

namespace qly {

ColorScheme ColorScheme::lightFromSeed(QRgb seed)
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
    s.primary = c(primary, 40);
    s.onPrimary = c(primary, 100);
    s.primaryContainer = c(primary, 90);
    s.onPrimaryContainer = c(primary, 10);
    s.secondary = c(secondary, 40);
    s.onSecondary = c(secondary, 100);
    s.secondaryContainer = c(secondary, 90);
    s.onSecondaryContainer = c(secondary, 10);
    s.tertiary = c(tertiary, 40);
    s.onTertiary = c(tertiary, 100);
    s.tertiaryContainer = c(tertiary, 90);
    s.onTertiaryContainer = c(tertiary, 10);
    s.error = c(error, 40);
    s.onError = c(error, 100);
    s.errorContainer = c(error, 90);
    s.onErrorContainer = c(error, 10);
    s.background = c(neutral, 99);
    s.onBackground = c(neutral, 10);
    s.surface = c(neutral, 99);
    s.onSurface = c(neutral, 10);
    s.surfaceVariant = c(neutralVariant, 90);
    s.onSurfaceVariant = c(neutralVariant, 30);
    s.outline = c(neutralVariant, 50);
    s.outlineVariant = c(neutralVariant, 80);
    s.shadow = c(neutral, 0);
    s.scrim = c(neutral, 0);
    s.inverseSurface = c(neutral, 20);
    s.onInverseSurface = c(neutral, 95);
    s.inversePrimary = c(primary, 80);
    s.surfaceTint = s.primary;
    return s;
}

ColorScheme ColorScheme::darkFromSeed(QRgb seed)
{
    // The same tonal palettes as the light scheme; the dark roles take their other tones.
    const Hct hct = Hct::fromRgb(seed);
    const TonalPalette primary(hct.hue, std::max(hct.chroma, 48.0));
    const TonalPalette secondary(hct.hue, 16.0);
    const TonalPalette tertiary(hct.hue + 60.0, 24.0);
    const TonalPalette neutral(hct.hue, 4.0);
    const TonalPalette neutralVariant(hct.hue, 8.0);
    const TonalPalette error(25.0, 84.0);
    auto c = [](const TonalPalette &palette, int tone) { return QColor::fromRgb(palette.tone(tone)); };

    ColorScheme s;
    s.primary = c(primary, 80);
    s.onPrimary = c(primary, 20);
    s.primaryContainer = c(primary, 30);
    s.onPrimaryContainer = c(primary, 90);
    s.secondary = c(secondary, 80);
    s.onSecondary = c(secondary, 20);
    s.secondaryContainer = c(secondary, 30);
    s.onSecondaryContainer = c(secondary, 90);
    s.tertiary = c(tertiary, 80);
    s.onTertiary = c(tertiary, 20);
    s.tertiaryContainer = c(tertiary, 30);
    s.onTertiaryContainer = c(tertiary, 90);
    s.error = c(error, 80);
    s.onError = c(error, 20);
    s.errorContainer = c(error, 30);
    s.onErrorContainer = c(error, 90);
    s.background = c(neutral, 10);
    s.onBackground = c(neutral, 90);
    s.surface = c(neutral, 10);
    s.onSurface = c(neutral, 90);
    s.surfaceVariant = c(neutralVariant, 30);
    s.onSurfaceVariant = c(neutralVariant, 80);
    s.outline = c(neutralVariant, 60);
    s.outlineVariant = c(neutralVariant, 30);
    s.shadow = c(neutral, 0);
    s.scrim = c(neutral, 0);
    s.inverseSurface = c(neutral, 90);
    s.onInverseSurface = c(neutral, 20);
    s.inversePrimary = c(primary, 40);
    s.surfaceTint = s.primary;
    return s;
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

QString AppTheme::modeText(Mode mode)
{
    switch (mode) {
    case Mode::light:
        return QStringLiteral("light");
    case Mode::dark:
        return QStringLiteral("dark");
    case Mode::system:
        break;
    }
    return QStringLiteral("system");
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

QString AppTheme::styleSheet()
{
    const ColorScheme &s = scheme();
    // Outlined text fields: 8 px corners, 16 px / 12 px inset; the border follows the state. Only the
    // field classes: the reading page is a text edit too and stays flat.
    return QStringLiteral(
               "QLineEdit, QPlainTextEdit {"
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
        .arg(rgba(s.onBackground, 0.12), rgba(s.onBackground), rgba(s.primaryContainer), rgba(s.primary),
             rgba(s.error), rgba(s.onInverseSurface), rgba(s.inverseSurface));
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
