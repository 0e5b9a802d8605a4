// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/html_view/html_renderer.h"
#include "app/features/html_view/html_view_controller.h"
#include "app/shared/services/asset_loader.h"
#include "app/utils/bullet_images.h"
#include "app/utils/constants.h"
#include "app/utils/extensions.h"
#include "app/utils/html_document.h"
#include "app/utils/html_styles.h"
#include "app/utils/theme.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace qly;

namespace {
// Splits on the literal tag text: everything after the first opening body tag, then what precedes
// the next closing one. A body tag with attributes would not match, and the result would be empty.
QString body(const QString &document)
{
    return document.section("<body>", 1).section("</body>", 0, 0);
}
} // namespace

TEST(HtmlDocument, KeepsTheBulletFormThroughParseAndSerialise)
{
    // The entity inside the span has to come back as an entity. addImageToBullet compares exact
    // text, and a raw U+00A0 in that place is not replaced.
    const QString bullet = R"(<p class="zmrbullet1"><span class="bullet_green">&nbsp;</span><a href="12">Kale</a></p>)";
    const QString written = HtmlDocument::parse(bullet).serialize();
    EXPECT_EQ(written, "<html><head></head><body>" + bullet + "</body></html>");
    // Escaping on the way out depends on where the text stands: quotes inside an attribute value
    // become entities again, as do the less-than sign and the ampersand in text.
    EXPECT_EQ(HtmlDocument::parse(R"(<p title="a &quot;b&quot; &amp; c">x &lt; y &amp; z</p>)").serialize(),
              R"(<html><head></head><body><p title="a &quot;b&quot; &amp; c">x &lt; y &amp; z</p></body></html>)");
    // Malformed markup is repaired, never rejected.
    EXPECT_EQ(body(HtmlDocument::parse("<p><b>unclosed <i>tags</p><div>").serialize()),
              "<p><b>unclosed <i>tags</i></b></p><div></div>");
    // An unknown element is kept, its unquoted attribute value gains quotes, and the void br
    // element gets no closing tag.
    EXPECT_EQ(body(HtmlDocument::parse("<custom-tag x=1>t</custom-tag><br>").serialize()),
              R"(<custom-tag x="1">t</custom-tag><br>)");
}

TEST(HtmlPreparation, TheBulletPlaceholderBecomesAPictureOnlyInItsExactForm)
{
    // The input is UTF-8 because one row holds a real U+00A0 character. Each row marked false
    // departs from the accepted form in one respect: an extra attribute, a leading space, the raw
    // character for the entity, single quotes, or another bullet's class.
    struct Case {
        const char *input;
        bool replaced;
    };
    const Case cases[] = {
        {R"(<span class="bullet_red">&nbsp;</span>)", true},
        {R"(<span class="bullet_red" title="x">&nbsp;</span>)", false},
        {R"(<span class="bullet_red"> &nbsp;</span>)", false},
        {"<span class=\"bullet_red\">\u00A0</span>", false},
        {R"(<span class='bullet_red'>&nbsp;</span>)", false},
        {R"(<span class="bullet_green">&nbsp;</span>)", false},
    };
    for (const Case &c : cases) {
        const QString out = addImageToBullet("bullet_red", QString::fromUtf8(c.input), "IMG");
        // Together the two checks allow two outcomes and no third: the complete picture tag, or
        // the input returned character for character. A partial replacement fails both ways.
        EXPECT_EQ(out == R"(<img src="IMG" id="bullet_red">)", c.replaced) << c.input;
        EXPECT_EQ(out == QString::fromUtf8(c.input), !c.replaced) << c.input;
    }
}

TEST(HtmlPreparation, OneCharacterTermsMarkNothingButStillGiveAWholeDocument)
{
    // The letter "l" begins both "liver" and "lungs", so a missing length limit would show up here
    // as marks. The result has to equal the one for no term at all, with html, head and body
    // supplied around the bare paragraph.
    DesktopHtmlViewController controller(PageKey{PageKind::topic, 1});
    controller.init("<p>liver and lungs</p>");
    EXPECT_EQ(controller.highlightSearch(QString("l")), "<html><head></head><body><p>liver and lungs</p></body></html>");
    EXPECT_EQ(controller.highlightSearch(std::nullopt), "<html><head></head><body><p>liver and lungs</p></body></html>");
}

TEST(HtmlPreparation, ACapitalisedTermMarksBothCasesAsWrittenWithoutTouchingAttributes)
{
    DesktopHtmlViewController controller(PageKey{PageKind::topic, 1});
    // The word stands in four kinds of place: an attribute value, paragraph text in three
    // spellings, the front of a longer word, and text outside any block. The last stays unmarked,
    // as does the image path.
    controller.init(R"(<p><img src="Images/liver.png"/>The Liver: a liver, LIVERs.</p>loose liver text)");
    // The span wraps the page's own spelling, not the term's. In "LIVERs" five letters are wrapped
    // and the final s stays outside.
    EXPECT_EQ(
        body(controller.highlightSearch(QString("LIVER"))),
        R"(<p><img src="Images/liver.png">The <span class="search-match">Liver</span>: a <span class="search-match">liver</span>, )"
        R"(<span class="search-match">LIVER</span>s.</p>loose liver text)");
}

TEST(HtmlPreparation, SearchMarksBeginWordsAndAreNotTheReadersHighlight)
{
    // A mark needs the term to begin a word, not to fill it: "in" marks the front of "inner" but
    // skips the one inside "protein". The fallback to matches inside words is decided for the
    // whole page. In the last row the second paragraph has a word starting with "liver", so
    // "delivery" in the first paragraph stays plain.
    struct Case {
        const char *text, *term, *marked;
    } cases[] = {
        {"<p>protein in inner tissue</p>", "in",
         R"(<p>protein <span class="search-match">in</span> <span class="search-match">in</span>ner tissue</p>)"},
        {"<p>Vitamin C and vitamin c2, not provitamin</p>", "vitamin c",
         R"(<p><span class="search-match">Vitamin C</span> and <span class="search-match">vitamin c</span>2, not provitamin</p>)"},
        {"<p>the liver's lobes (liver)</p>", "liver",
         R"(<p>the <span class="search-match">liver</span>'s lobes (<span class="search-match">liver</span>)</p>)"},
        // Where the term begins no word, the search found it inside words: marked there.
        {"<p>Care after delivery, <b>deliveries</b>.</p>", "liver",
         R"(<p>Care after de<span class="search-match">liver</span>y, <b>de<span class="search-match">liver</span>ies</b>.</p>)"},
        {"<p>delivery</p><p>the liver</p>", "liver",
         R"(<p>delivery</p><p>the <span class="search-match">liver</span></p>)"},
    };
    for (const Case &c : cases) {
        // A new controller for each row, so no text or marks from one row can reach the next.
        DesktopHtmlViewController controller(PageKey{PageKind::topic, 1});
        controller.init(c.text);
        EXPECT_EQ(body(controller.highlightSearch(QString(c.term))), c.marked) << c.term;
    }
    // The reader's own highlights and the search marks can appear on the same page, so their
    // styles must differ for the two to be told apart.
    EXPECT_NE(styleForClass("search-match", AppTheme::lightScheme()),
              styleForClass("highlight", AppTheme::lightScheme()));
}

TEST(HtmlPreparation, PatternCharactersInTheTermAreLiteralText)
{
    DesktopHtmlViewController controller(PageKey{PageKind::topic, 1});
    controller.init(R"(<p>Vitamin (B12) + C. [x] a\b</p>)");
    // Read as patterns these would behave differently: "[x]" would match a bare x, and ".*" would
    // match everything. The text ".*" does not occur on the page, so it must mark nothing. As it
    // comes last on a shared controller, it also shows that marks from the earlier terms are not
    // carried over.
    for (const QString term : {"(B12)", "+ C.", "[x]", "a\\b", ".*"}) {
        const QString marked = controller.highlightSearch(term);
        if (term == ".*")
            EXPECT_FALSE(marked.contains("search-match"));
        else
            EXPECT_TRUE(marked.contains(R"(<span class="search-match">)" + term.toHtmlEscaped() + "</span>"))
                << term.toStdString() << " in " << marked.toStdString();
    }
}

TEST(HtmlPreparation, FixHtmlAdaptsColoursPathsSpacesAndSpacers)
{
    // A reference page: its text reaches fixHtml as it came (a topic page's carries markers).
    DesktopHtmlViewController controller(PageKey{PageKind::reference, 1});
    const ColorScheme &scheme = AppTheme::lightScheme();
    // Each fragment exercises one adaptation, and prepare runs them all in one call. No search
    // term is passed, so no marks mix with the results checked below.
    controller.prepare(R"(<p style="color:#FFFFFF">a</p><p style="color:#ffffff">b</p>)"
                       R"(<img src="Images/a%20b.png"><img src="assets/Images/c.png">)"
                       R"(<p>&nbsp;</p><p><b>one</b>&nbsp;<i>two</i></p>)"
                       R"(<p class="zmrbullet1"><span class="bullet_green">&nbsp;</span>Kale</p>)",
                       std::nullopt, scheme);
    const QString out = controller.state();
    // The upper-case spelling of white is replaced by the scheme's text colour. The next check
    // pins that the match is case-sensitive.
    EXPECT_TRUE(out.contains("color:" + toHex(scheme.onBackground))) << out.toStdString();
    EXPECT_TRUE(out.contains("color:#ffffff")) << "lower-case white stays";
    // Two changes meet in this path: "%20" becomes a real space, and "assets/" is put in front of
    // "Images/a b.png".
    EXPECT_TRUE(out.contains(R"(src="assets/Images/a b.png")"));
    EXPECT_TRUE(out.contains(R"(src="assets/assets/Images/c.png")")) << "the prefix is added even when present";
    // A paragraph holding nothing but the entity is dropped whole. In the following check the
    // closing b tag, the entity and the opening i tag go together, which joins the two words.
    EXPECT_FALSE(out.contains("<p>&nbsp;</p>"));
    EXPECT_TRUE(out.contains("<p><b>onetwo</i></p>")) << out.toStdString();
    // The bullet placeholder holds the same entity as the spacers, yet it survives their removal
    // and becomes the picture.
    EXPECT_TRUE(
        out.contains(QString(R"(<img src="%1" id="bullet_green">Kale)").arg(QString::fromLatin1(bulletGreenImage))));
    EXPECT_EQ(controller.html(), out);
}

TEST(HtmlPreparation, EarlyScrollRequestsWaitForTheFirstListener)
{
    DesktopHtmlViewController controller(PageKey{PageKind::topic, 1});
    // With no listener there is a single waiting slot, not a queue: "ref2" overwrites "first",
    // which is then never delivered.
    controller.scrollTo("first");
    controller.scrollTo("ref2");
    EXPECT_EQ(controller.pendingScrollTarget(), QString("ref2"));
    QStringList a, b;
    // The waiting target is delivered during registration itself; the list is checked straight
    // afterwards with no event loop run in between. Delivery also empties the slot.
    controller.addScrollListener([&](const QString &id) { a << id; });
    EXPECT_EQ(a, QStringList{"ref2"}) << "the later request replaced the earlier";
    EXPECT_EQ(controller.pendingScrollTarget(), std::nullopt);
    // The second listener arrives after the slot was emptied, so it receives nothing old. From
    // here on a request goes to both listeners at once.
    controller.addScrollListener([&](const QString &id) { b << id; });
    controller.scrollTo("topic-name");
    EXPECT_EQ(a, (QStringList{"ref2", "topic-name"}));
    EXPECT_EQ(b, QStringList{"topic-name"});
    // The listeners hold references to a and b, which are destroyed before the controller because
    // they are declared after it. Disposing drops both listeners first.
    controller.dispose();
    EXPECT_EQ(controller.scrollListenerCount(), 0u);
}

TEST(HtmlPreparation, SelectionReportsReachTheInstalledCallback)
{
    DesktopHtmlViewController controller(PageKey{PageKind::topic, 1});
    controller.setSelection(QString("nothing installed")); // no callback: nothing happens
    QStringList seen;
    // The callback's second argument is ignored; the text alone is recorded.
    controller.onSelectionChanged = [&](const QString &text, bool) { seen << text; };
    controller.setSelection(QString("liver"));
    controller.setSelection(std::nullopt);
    // The selection made before the callback was installed is not replayed, unlike an early scroll
    // request. A cleared selection arrives as empty text; QString equality treats null and empty
    // alike, so either form passes.
    EXPECT_EQ(seen, (QStringList{"liver", ""}));
}

TEST(HtmlStyles, TheTableAndItsMargins)
{
    // Pins the size of the style table: adding or removing an entry means changing this number
    // too.
    EXPECT_EQ(htmlStyles().size(), 71);
    // QMarginsF takes left, top, right, bottom, so this is 46 on the left and 20 on the right with
    // nothing above or below.
    EXPECT_EQ(getMarginFromCss("inner_bullet"), QMarginsF(46, 0, 20, 0));
    // The same two words in the other order give zero margins, so the name has to match as
    // written.
    EXPECT_EQ(getMarginFromCss("bullet_inner"), QMarginsF(0, 0, 0, 0));
    EXPECT_EQ(getMarginFromCss("bullet_green"), QMarginsF(11, 0, 20, 0));
    EXPECT_EQ(getMarginFromCss("qvx-back"), QMarginsF(0, 0, 0, 0)) << "\"-1%\" is not a number of pixels";
    EXPECT_EQ(getMarginFromCss("ref-container"), QMarginsF(0, 40, 0, 0));
    const auto small = htmlStyles().value("img-btn-small");
    // A declaration is stored as a property and its value as text, unit included, so "250" without
    // "px" would not be found.
    EXPECT_TRUE(small.contains(std::pair<QString, QString>{"width", "250px"}));
    EXPECT_TRUE(small.contains(std::pair<QString, QString>{"float", "left"}));
    EXPECT_TRUE(htmlStyles().value("img-btn").contains(std::pair<QString, QString>{"width", "400px"}));
}

TEST(HtmlStyles, MarksWinInOrderAndTableEntriesGetTheThemeColours)
{
    const ColorScheme &s = AppTheme::lightScheme();
    // One mark wins outright and the styles are not combined. Precedence is fixed and does not
    // follow the order in the attribute: highlight beats bold although it is written second, and
    // bold beats italic although italic is written first.
    EXPECT_EQ(styleForClass("bold highlight", s), "background-color: #ff0; color: #000");
    EXPECT_EQ(styleForClass("italic bold", s), "font-weight: bold");
    EXPECT_EQ(styleForClass("underline strikethrough", s), "text-decoration: line-through");
    // The button's background is computed from the scheme, the surface colour tinted at 0.5 with
    // the primary colour, so the test derives it the same way instead of fixing a hex value.
    EXPECT_TRUE(
        styleForClass("img-btn", s).contains("background-color: " + toHex(tintColor(s.surface, 0.5, s.primary))));
    EXPECT_TRUE(styleForClass("img-btn", s).contains("color: " + toHex(s.onSurface)));
    // Declarations are joined with a semicolon and a space, and their order is part of the
    // expected text.
    EXPECT_EQ(styleForClass("sidenote", s), "background-color: #FEEFB3; padding: 10px; font-style: italic");
    EXPECT_EQ(styleForClass("sidenote extra", s), "") << "the key is compared with the whole class attribute";
}

TEST(HtmlRenderer, LeadingPicturesBecomeImagesAndOtherPicturesDrawNothing)
{
    // renderPage gets the bare pointer, so this shared pointer has to stay alive across the call.
    auto assets = std::make_shared<AssetLoader>(test::buildAssetDirectory());
    // Five pictures in five blocks: the same bullet first and last, and one leaf picture in three
    // settings. The single arg call fills both places where the bullet's source stands.
    const QString html = QString(R"(<p class="zmrbullet1"><img src="%1" id="bullet_green"/>Kale</p>)"
                                 R"(<p><img src="assets/Images/leaf.png"/>Leaf</p>)"
                                 R"(<div><img src="assets/Images/leaf.png"/>no rule</div>)"
                                 R"(<p><b>x</b><img src="assets/Images/leaf.png"/></p>)"
                                 R"(<p class="zmrbullet1"><img src="%1" id="bullet_green"/>Chard</p>)")
                             .arg(QString::fromLatin1(bulletGreenImage));
    const RenderedPage page = renderPage(html, AppTheme::lightScheme(), assets.get());
    // Two entries serve all the pictures drawn, one for the bullet and one for the leaf. It is an
    // assertion because the lookups below depend on both being there.
    ASSERT_EQ(page.images.size(), 2);
    // The first picture among a paragraph's children leads it, wherever it stood.
    EXPECT_TRUE(page.html.contains(QRegularExpression(R"(<p><img src="qly-image:1"[^>]*><b>x</b></p>)")))
        << page.html.toStdString();
    // Keys are numbered in the order pictures are first met, so the bullet is 0 and the leaf is 1.
    const QImage bullet = page.images.value("qly-image:0");
    // The bullet itself is 16 by 16. Its left margin of 11 and right margin of 20 are painted into
    // the image, giving 47 by 16.
    EXPECT_EQ(bullet.size(), QSize(16 + 11 + 20, 16)) << "padded by the bullet's margins";
    // Column 0 falls in the 11-pixel left margin, so it must be transparent.
    EXPECT_EQ(bullet.pixelColor(0, 8).alpha(), 0);
    EXPECT_EQ(page.images.value("qly-image:1").size(), QSize(20, 20)) << "assets are shown at 20 x 20";
    // Five pictures went in and the one in the division was dropped, which leaves four tags: two
    // for the bullet and two for the leaf.
    EXPECT_EQ(page.html.count("<img"), 4);
    EXPECT_EQ(page.html.count("qly-image:0"), 2) << "a repeated bullet is decoded once and shared";
    EXPECT_FALSE(page.html.contains("assets/Images")) << "pictures outside the rule (the division's) are dropped";
}

TEST(HtmlRenderer, TablesOfFiguresAreRuledFullWidthWithTheFiguresRightAligned)
{
    // No asset loader is needed, since the page has no pictures. Two tables have the composition
    // class and one does not, which tests that the rules and widths depend on the class.
    const RenderedPage page = renderPage(
        R"(<table class="composition"><tbody><tr><th>Nutrient</th><th>Amount</th><th>SD</th></tr>)"
        R"(<tr><td>Iron</td><td>2.9&nbsp;mg</td><td>0.4</td></tr></tbody></table>)"
        R"(<table class="local-names"><tbody><tr><td>Hindi</td><td>Amla</td></tr></tbody></table>)"
        R"(<table class="composition"><tbody><tr><th>Plant food</th><th>Per 100 g</th></tr></tbody></table>)",
        AppTheme::lightScheme(), nullptr);
    const QString &html = page.html;
    EXPECT_EQ(html.count(R"(width="100%" cellspacing="0" cellpadding="3" border="1")"), 2) << html.toStdString();
    // With three columns the first takes 56 percent and the other two 22 each, which makes 100.
    // The first column holds names and is left-aligned; the figures after it are right-aligned.
    EXPECT_TRUE(html.contains(R"(<th align="left" bgcolor="#eeeeee" width="56%">Nutrient</th>)")) << html.toStdString();
    EXPECT_TRUE(html.contains(R"(<th align="right" bgcolor="#eeeeee" width="22%">Amount</th>)"));
    EXPECT_TRUE(
        html.contains(R"(<td align="left">Iron</td><td align="right">2.9&nbsp;mg</td><td align="right">0.4</td>)"));
    EXPECT_TRUE(html.contains(R"(<th align="left" bgcolor="#eeeeee" width="70%">Plant food</th>)"))
        << "two columns: 70 and 30";
    EXPECT_TRUE(html.contains(R"(<td>Hindi</td><td>Amla</td>)")) << "other tables keep their own layout";
}

// Lengths in the page's own styles are held to what a page can show; colours and names that hold
// digits are not lengths.
TEST(HtmlRenderer, StyleLengthsAreClampedAndColoursLeftAlone)
{
    // The limits are 2000 px in either direction and 100 em. Values within them, such as 1.5em,
    // come back with their spelling unchanged, and so does a percentage. In the mixed row the
    // margin alone is altered.
    const std::vector<std::pair<QString, QString>> cases{
        {"margin-left: 100000000px", "margin-left: 2000px"},
        {"font-size: 500em", "font-size: 100em"},
        {"margin-left: -9000px", "margin-left: -2000px"},
        {"font-size: 1.5em; width: 50%", "font-size: 1.5em; width: 50%"},
        {"color: #123456", "color: #123456"},
        {"color: #a12345; margin-top: 9000px", "color: #a12345; margin-top: 2000px"},
        {"border-bottom: 1px solid #999999", "border-bottom: 1px solid #999999"},
        {"font-family: Font2000000", "font-family: Font2000000"},
    };
    for (const auto &[style, expected] : cases) {
        // The style goes into a double-quoted attribute, so a new row must not contain double
        // quotes itself.
        const RenderedPage page = renderPage(R"(<p style=")" + style + R"(">x</p>)", AppTheme::lightScheme(), nullptr);
        EXPECT_TRUE(page.html.contains(R"(<p style=")" + expected + R"(">x</p>)"))
            << style.toStdString() << " gave " << page.html.toStdString();
    }
}

TEST(HtmlRenderer, BoxedBlocksBecomeOneCellTablesAndUnselectableTextIsBracketed)
{
    const RenderedPage page = renderPage(
        R"(<div class="zmralsoknown" id="aka"><b>Also known as:</b> veg</div><p class="data">42 mg</p><h2 id="topic-name">Kale</h2>)",
        AppTheme::lightScheme(), nullptr);
    // The division keeps its class and id, and the id is repeated as a named anchor placed before
    // the table, so the anchor marks the start of the box.
    EXPECT_TRUE(page.html.contains(
        R"(<div class="zmralsoknown" id="aka"><a name="aka"></a><table width="100%" cellspacing="0" cellpadding="10" bgcolor="#eee")"))
        << page.html.toStdString();
    // A block that is all unselectable text is marked whole, by a class whose rule gives it the
    // QTextBlock::userState; a run inside a line is bracketed by named anchors.
    EXPECT_TRUE(page.html.contains(R"(<p class="data qly-unselectable">42 mg</p>)")) << page.html.toStdString();
    // The block state is taken from the RenderedPage constant, so the style rule and code that
    // reads the state share one value.
    EXPECT_TRUE(page.styleSheet.contains(
        QStringLiteral(".qly-unselectable { -qt-user-state: %1 }").arg(RenderedPage::unselectableBlockState)))
        << page.styleSheet.toStdString();
    const RenderedPage inlined = renderPage(R"(<p>Iron <span class="data">42 mg</span> a day</p>)",
                                            AppTheme::lightScheme(), nullptr);
    // The anchors go just inside the span, tight around its text. The words on either side of it
    // remain selectable.
    EXPECT_TRUE(inlined.html.contains(
        R"(<a name="qly-unselectable-start"></a>42 mg<a name="qly-unselectable-end"></a></span> a day)"))
        << inlined.html.toStdString();
    // A heading with an id also gets a named anchor, without a table around it.
    EXPECT_TRUE(page.html.contains(R"(<h2 id="topic-name"><a name="topic-name"></a>Kale</h2>)"));

    // In a block with a break: text and the formatting around it make one run, a link or a break
    // ends it, and the block's end ends the last one.
    const RenderedPage reference = renderPage(
        R"(<p class="reference">Source of <span class="x">the</span> list:<br><a href="reference:1">Book</a>.</p>)",
        AppTheme::lightScheme(), nullptr);
    // Two runs come out of this paragraph. The first spans the inner span and closes before the
    // break; the link is left outside. The second is the lone full stop, which gets a start anchor
    // but no end anchor, so code reading the anchors must take the end of the block as the end of
    // a run.
    EXPECT_TRUE(reference.html.contains(
        R"(<p class="reference"><a name="qly-unselectable-start"></a>Source of <span class="x">the</span> list:)"
        R"(<a name="qly-unselectable-end"></a><br><a href="reference:1">Book</a><a name="qly-unselectable-start"></a>.</p>)"))
        << reference.html.toStdString();
    // The class rule is written when a whole block was marked. This page has bracketed runs alone,
    // so the rule is absent.
    EXPECT_FALSE(reference.styleSheet.contains("qly-unselectable"));
}

TEST(HtmlRenderer, TheDarkThemeTurnsThePagesLightBoxesDarkAndTheLightThemeKeepsThem)
{
    const ColorScheme &dark = AppTheme::darkScheme();
    const ColorScheme &light = AppTheme::lightScheme();
    // Class, what the light page shows, what the dark page shows instead.
    const std::tuple<QString, QString, QString> cases[] = {
        {"sidenote", "#FEEFB3", toHex(dark.tertiaryContainer)},
        {"zmralsoknown", "#eee", toHex(dark.surfaceVariant)},
    };
    for (const auto &[cls, lightColour, darkColour] : cases) {
        // Checking first that the light colour is present on the light page gives meaning to the
        // later check that it is absent on the dark one.
        EXPECT_TRUE(styleForClass(cls, light).contains(lightColour)) << cls.toStdString();
        const QString style = styleForClass(cls, dark);
        EXPECT_TRUE(style.contains(darkColour)) << cls.toStdString() << ": " << style.toStdString();
        EXPECT_FALSE(style.contains(lightColour)) << cls.toStdString();
    }
    const RenderedPage page = renderPage(
        R"(<table class="composition"><tbody><tr><th>Nutrient</th><th>Amount</th></tr></tbody></table>)", dark, nullptr);
    // Table heads get their colour as an attribute, not through styleForClass, so the dark
    // replacement is checked separately here.
    EXPECT_TRUE(page.html.contains(toHex(dark.surfaceVariant))) << "the figure table's head";
    EXPECT_FALSE(page.html.contains("#eeeeee"));
}

// A content picture is shown in a 20 by 20 square; one of other proportions keeps them inside it.
TEST(HtmlRenderer, AContentPictureOfOtherProportionsKeepsThemInItsSquare)
{
    // Declared before the loader, so the directory is removed after the loader is gone.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Images"));
    // Every pixel of the source is filled with opaque red, so any transparent pixel in the result
    // was added by the renderer.
    QImage wide(40, 20, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(dir.filePath("Images/wide.png")));
    // The loader's root stands for "assets" in the page: "assets/Images/wide.png" is found at
    // "Images/wide.png" under this directory.
    auto assets = std::make_shared<AssetLoader>(dir.path());
    const RenderedPage page = renderPage(R"(<p><img src="assets/Images/wide.png"/>Wide</p>)", AppTheme::lightScheme(),
                                         assets.get());
    ASSERT_EQ(page.images.size(), 1);
    const QImage shown = page.images.cbegin().value();
    EXPECT_EQ(shown.size(), QSize(20, 20));
    // Scaled by half, 40 by 20 becomes 20 by 10. Centred in 20 rows it covers rows 5 to 14, so
    // rows 1 and 18 lie in the empty bands and row 10 lies in the picture.
    EXPECT_EQ(shown.pixelColor(10, 1).alpha(), 0) << "above the picture: nothing";
    EXPECT_EQ(shown.pixelColor(10, 18).alpha(), 0) << "below it: nothing";
    EXPECT_EQ(shown.pixelColor(10, 10).red(), 255) << "the picture, 20 by 10, in the middle";
    EXPECT_EQ(shown.pixelColor(0, 10).red(), 255) << "as wide as the square";
}

// On a dark page a black bullet would vanish: it is drawn in the page's text colour there; a
// coloured one keeps its colour, and a light page keeps the black one.
TEST(HtmlRenderer, TheDarkThemeDrawsDarkPicturesInTheTextColour)
{
    // Average lightness, from 0 for black to 255 for white, over pixels more than about half
    // opaque. Transparent margins and faint edges are skipped, as they would distort the average.
    auto inkOf = [](const QImage &image) {
        long long lightness = 0, inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.alpha() > 128) {
                    lightness += c.lightness();
                    ++inked;
                }
        // Gives -1 when no pixel is opaque enough, which also avoids dividing by zero.
        return inked ? int(lightness / inked) : -1;
    };
    // Renders a page with one bullet and returns its picture, or a null image if none was
    // produced. The picture data comes from the tag itself, so no asset loader is passed.
    auto bullet = [](const char *image, const char *id, const ColorScheme &scheme) {
        const RenderedPage page = renderPage(QString(R"(<p class="zmrbullet1"><img src="%1" id="%2"/>Kale</p>)")
                                                 .arg(QString::fromLatin1(image), QString::fromLatin1(id)),
                                             scheme, nullptr);
        return page.images.isEmpty() ? QImage() : page.images.cbegin().value();
    };
    const QImage blackOnLight = bullet(bulletBlackImage, "bullet_black", AppTheme::lightScheme());
    const QImage blackOnDark = bullet(bulletBlackImage, "bullet_black", AppTheme::darkScheme());
    // A null image stops the test here, before its pixels are measured.
    ASSERT_FALSE(blackOnLight.isNull());
    ASSERT_FALSE(blackOnDark.isNull());
    EXPECT_LT(inkOf(blackOnLight), 60) << "black on a light page";
    EXPECT_GT(inkOf(blackOnDark), 150) << "light on a dark page";
    // Recolouring must not alter the dimensions, margins included, or text would shift between
    // themes.
    EXPECT_EQ(blackOnDark.size(), blackOnLight.size());
    const QImage greenOnLight = bullet(bulletGreenImage, "bullet_green", AppTheme::lightScheme());
    const QImage greenOnDark = bullet(bulletGreenImage, "bullet_green", AppTheme::darkScheme());
    // QImage equality also takes the pixel format into account. Converting both to one format
    // leaves the pixels as the thing compared.
    EXPECT_EQ(greenOnDark.convertToFormat(QImage::Format_ARGB32), greenOnLight.convertToFormat(QImage::Format_ARGB32))
        << "a coloured bullet stays as it is";
}
