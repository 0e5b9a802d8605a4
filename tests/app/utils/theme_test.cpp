#include "app/utils/extensions.h"
#include "app/utils/hct.h"
#include "app/utils/theme.h"
#include "app/features/html_view/desktop_html_view.h"
#include "support/test_support.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qly;

TEST(AppTheme, TheLightSchemeIsGeneratedFromTheSeed)
{
    const ColorScheme &s = AppTheme::lightScheme();
    const std::pair<const char *, QColor> cases[] = {
        {"#6b5f00", s.primary},         {"#ffffff", s.onPrimary},     {"#f8e467", s.primaryContainer},
        {"#655f41", s.secondary},       {"#416651", s.tertiary},      {"#ba1a1a", s.error},
        {"#fffbff", s.background},      {"#fffbff", s.surface},       {"#1d1c16", s.onBackground},
        {"#1d1c16", s.onSurface},       {"#e9e2d0", s.surfaceVariant}, {"#7b7768", s.outline},
    };
    for (const auto &[expected, actual] : cases)
        EXPECT_EQ(toHex(actual), expected);
}

TEST(AppTheme, FieldsAreOutlinedButTheReadingPageStaysFlatWhenFocused)
{
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(AppTheme::styleSheet());
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new QPlainTextEdit(&window);
        auto *page = new PageBrowser(&window);
        layout->addWidget(field);
        layout->addWidget(page);
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(test::waitUntil([&] { return window.isVisible(); }));
        EXPECT_GT(field->frameWidth(), 0) << "a field has its outline";
        EXPECT_EQ(page->frameWidth(), 0);
        EXPECT_EQ(page->contentsRect(), page->rect());
        const QRect viewport = page->viewport()->geometry();
        page->setFocus();
        ASSERT_TRUE(test::waitUntil([&] { return page->hasFocus(); }));
        EXPECT_EQ(page->frameWidth(), 0) << "no outline appears on focus";
        EXPECT_EQ(page->viewport()->geometry(), viewport) << "the text does not move on focus";
    }
    qApp->setStyleSheet(before);
}

TEST(Hct, RoundTripsColoursThroughHueChromaAndTone)
{
    for (QRgb rgb : {0xFFD1CBB8u, 0xFF4285F4u, 0xFFBA1A1Au, 0xFF00FF00u, 0xFF123456u}) {
        const Hct hct = Hct::fromRgb(rgb);
        const QRgb back = Hct::toRgb(hct.hue, hct.chroma, hct.tone);
        EXPECT_LE(std::abs(qRed(back) - qRed(rgb)), 1) << std::hex << rgb;
        EXPECT_LE(std::abs(qGreen(back) - qGreen(rgb)), 1) << std::hex << rgb;
        EXPECT_LE(std::abs(qBlue(back) - qBlue(rgb)), 1) << std::hex << rgb;
    }
    EXPECT_EQ(Hct::toRgb(120, 50, 0), qRgb(0, 0, 0));
    EXPECT_EQ(Hct::toRgb(120, 50, 100), qRgb(255, 255, 255));
}
