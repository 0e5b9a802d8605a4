// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// Hostile and damaged page text: every input goes through without a crash, a hang or a memory
// blow-up, and the serialiser writes what the HTML standard writes.

#include "app/features/html_view/html_renderer.h"
#include "app/features/html_view/html_view_controller.h"
#include "app/shared/services/asset_loader.h"
#include "app/utils/html_bounds.h"
#include "app/utils/html_document.h"
#include "app/utils/theme.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>
#include <gumbo.h>

#include <map>
#include <string_view>

using namespace qly;

namespace {

// Feeds damaged and oversized markup to the stages a page passes through: bounding the source,
// parsing, serialising, preparing and rendering. Inputs that could crash or hang run in a child
// process, while the others run here and are compared with exact expected text. The bounding pass
// is also checked against gumbo itself, on listed shapes and on generated text, because its cuts
// are right only if it sees the same tags as the parser. The helpers at the top cut out the body,
// make one round trip and build long inputs.
QString body(const QString &document)
{
    return document.section("<body>", 1).section("</body>", 0, 0);
}

// One trip through the parser and the serialiser. Applying it to its own output shows whether the
// written markup parses back to something that is written the same way.
QString once(const QString &html)
{
    return HtmlDocument::parse(html).serialize();
}

// Reserves the full length first, so that tens of thousands of appends do not reallocate the
// string again and again.
QString repeated(const QString &piece, int times)
{
    QString out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Runs the whole pipeline (the fuzzing entry point) on the input in a child process with a time
// and memory guard, so that a crash, a hang or a blow-up fails this test instead of the suite.
void expectGoesThrough(const char *name, const QByteArray &input)
{
    // The folder and its file are removed when this function returns, which is after the child has
    // ended or been killed.
    QTemporaryDir dir;
    QFile file(dir.filePath("input.html"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(input);
    file.close();
    QProcess child;
    // Error output is merged into standard output, so that readAll() in the messages below also
    // shows what the child wrote on its way down.
    child.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments;
#ifdef QLY_TEST_SANITIZED
    // The system's font library keeps what it loaded until exit; the child's errors are what counts.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    child.setProcessEnvironment(environment);
#else
    // Only builds without sanitizers get the memory cap: AddressSanitizer reserves far more
    // address space than the program itself uses.
    arguments << "--max-memory-mb"
              << "2048";
#endif
    arguments << file.fileName();
    child.start(QStringLiteral(QLY_PIPELINE_REPLAY), arguments);
    // Stops here if the child could not start, since its exit status and code would then say
    // nothing about the input.
    ASSERT_TRUE(child.waitForStarted()) << name;
    const bool finished = child.waitForFinished(60000);
    if (!finished)
        child.kill();
    EXPECT_TRUE(finished) << name << ": the pipeline did not finish in a minute";
    // Two different endings are told apart: a child killed by a crash has no normal exit status,
    // while one that stops itself with an error exits normally with a nonzero code. Only the last
    // 2000 characters of output are shown.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << name << ": " << child.readAll().right(2000).toStdString();
    EXPECT_EQ(child.exitCode(), 0) << name << ": " << child.readAll().right(2000).toStdString();
}

} // namespace

TEST(HostileHtml, PicturesThatLeaveTheTreeAreNeverReadAgain)
{
    // Stray pictures with ids, classes and in bullets: they go before the id and selection passes.
    const char *inputs[] = {
        R"(<img id="x">)",
        R"(<img class="data">)",
        R"(<p><img id="x" src="Images/missing.png">x</p>)",
        R"(<li><span class="bullet_red">&nbsp;</span>Kale</li>)",
        R"(<div class="reference"><img class="data" id="y"><p class="data">n<img id="z"></p></div>)",
    };
    auto assets = std::make_shared<AssetLoader>(test::buildAssetDirectory());
    for (const char *input : inputs) {
        // A new controller for each input, so that nothing prepared from one page reaches the
        // next. The search term is passed so that the pictures are also gone by the time matches
        // are looked for.
        DesktopHtmlViewController controller(PageKey{PageKind::topic, 1});
        controller.prepare(QString::fromUtf8(input), QString("ka"), AppTheme::lightScheme());
        const RenderedPage page = renderPage(controller.state(), AppTheme::lightScheme(), assets.get());
        // Looks for any picture tag at all: neither the stray pictures nor the one whose file is
        // missing may reach the rendered page.
        EXPECT_FALSE(page.html.contains("<img")) << input << " -> " << page.html.toStdString();
        EXPECT_FALSE(page.html.contains(R"(name="x")")) << input << ": a removed picture's id leaves no anchor";
    }
}

TEST(HostileHtml, PicturePathsStayInsideTheAssetFolder)
{
    auto assets = std::make_shared<AssetLoader>(test::buildAssetDirectory());
    struct Case {
        const char *src;
        bool drawn;
    };
    // Paths are accepted with or without the leading "assets/". In "assets/Images/../../radon0.12"
    // the first ".." undoes Images and the second leaves the asset folder, so the name is refused
    // although it starts inside. Reading /dev/zero would never reach an end, and "assets/Images"
    // is a folder, not a file.
    const Case cases[] = {
        {"assets/Images/leaf.png", true},
        {"Images/leaf.png", true},
        {"../../../../../../../dev/zero", false},
        {"assets/../../../../etc/passwd", false},
        {"/dev/zero", false},
        {"/etc/passwd", false},
        {"file:///etc/passwd", false},
        {"qrc:/x.png", false},
        {"assets/Images/../../radon0.12", false},
        {"assets/Images", false},
        {"assets/Images/missing.png", false},
        {"AAAA!!!!", false}, // neither base64 nor a file
    };
    for (const Case &c : cases) {
        const RenderedPage page = renderPage(QString(R"(<p><img src="%1">x</p>)").arg(QString::fromUtf8(c.src)),
                                             AppTheme::lightScheme(), assets.get());
        // Each source stands alone in its page, so one entry in images means it was drawn and an
        // empty list means it was refused.
        EXPECT_EQ(page.images.size(), c.drawn ? 1 : 0) << c.src;
    }
    // Asks the loader directly as well, so that the limit is shown to hold there and not only in
    // the renderer.
    EXPECT_EQ(assets->loadContentPicture("../../../../../../../dev/zero"), std::nullopt);
    // 6,291,456 letters, all from the base64 alphabet and a multiple of four in number, so the
    // text is well-formed base64. It would decode to 4,718,592 bytes.
    const QString huge = QString(R"(<p><img src="%1">x</p>)").arg(QString(6 * 1024 * 1024, QLatin1Char('A')));
    EXPECT_TRUE(renderPage(huge, AppTheme::lightScheme(), assets.get()).images.isEmpty())
        << "oversized base64 draws nothing";
}

// The pictures of every topic opened are kept only up to the loader's budget, the least recently
// used leaving first; a picture larger than the budget is read but not kept.
TEST(HostileHtml, KeptPicturesStayWithinTheBudget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir("Images");
    // Two pictures of 400 KB fit the loader's budget of 1024 KB and a third does not: 800 against
    // 1200. The big one, three times the size, is over the budget by itself.
    const qsizetype size = 400 * 1024;
    for (const QString name : {"a", "b", "c", "big"}) {
        QFile file(dir.path() + "/Images/" + name + ".png");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The files hold one repeated letter and no real PNG data: this test looks at byte counts
        // alone.
        file.write(QByteArray(name == QLatin1String("big") ? 3 * size : size, name.at(0).toLatin1()));
    }
    auto assets = std::make_shared<AssetLoader>(dir.path(), 1024 * 1024);
    // The order matters: reading a a second time makes b the least recently used, so b leaves when
    // c arrives. Without that second read, a would leave instead.
    for (const char *picture :
         {"assets/Images/a.png", "assets/Images/b.png", "assets/Images/a.png", "assets/Images/c.png"})
        ASSERT_EQ(assets->loadContentPicture(picture).value_or(QByteArray()).size(), size) << picture;
    EXPECT_EQ(assets->cachedBytes(), 2 * size) << "b, the least recently used, left for c";
    // The big picture must still be returned in full, and a and c must not be dropped to make room
    // for something that cannot be kept anyway.
    EXPECT_EQ(assets->loadContentPicture("assets/Images/big.png").value_or(QByteArray()).size(), 3 * size);
    EXPECT_EQ(assets->cachedBytes(), 2 * size) << "larger than the budget: read, not kept";
    // With the files gone, a picture can come only from what the loader has kept, so each load
    // below tells whether its picture was still held.
    for (const QString name : {"a", "b", "c"})
        QFile::remove(dir.path() + "/Images/" + name + ".png");
    EXPECT_TRUE(assets->loadContentPicture("assets/Images/a.png")) << "kept";
    EXPECT_TRUE(assets->loadContentPicture("assets/Images/c.png")) << "kept";
    EXPECT_FALSE(assets->loadContentPicture("assets/Images/b.png")) << "let go, and gone from the disk";
}

TEST(HostileHtml, CrashesHangsAndBlowUpsAreGone)
{
    struct Case {
        const char *name;
        QByteArray input;
    };
    // Each input makes one kind of work grow: nesting depth, requested lengths, attributes in a
    // single tag, raw text that nothing ends, or marks and pictures scattered through a long page.
    // A stage that recurses once per level, or rescans the rest of the text for every tag, would
    // overflow its stack or run out of time here.
    const Case cases[] = {
        {"picture of /dev/zero", R"(<p><img src="../../../../../../../dev/zero"></p>)"},
        {"40,000 unclosed spans", repeated("<span>", 40000).toUtf8()},
        {"100,000 nested closed spans", (repeated("<span>", 100000) + "x" + repeated("</span>", 100000)).toUtf8()},
        {"10,000 nested table cells", repeated("<table><tr><td>", 10000).toUtf8()},
        {"a padding of 10^8 pixels",
         R"(<div style="background-color: #eee; padding: 100000000px">boxed</div><table cellpadding="99999999"><tr><td colspan="100000">x</td></tr></table>)"},
        {"a style sheet asking for lengths without end",
         "<style>p { padding: 100000000px; font-size: 99999999px } td { padding: 99999999px }</style>"
         "<p>x</p><table><tr><td>y</td></tr></table><svg><style>p { margin: 99999999px }</style></svg>"},
        {"names with markup characters in them",
         R"(<a href="1">Kale</a<<<<<><table><tr><td><ta<svgF<div style="background-color:#eee;padding:5px">)"
         R"(<p id="table><tr><td><table><tr><td>">x</p><b g:5px"="">y</b>)"},
        {"1 MB of broken closing tags", repeated("<i>b</i</b>&nbsp;", 64000).toUtf8()},
        {"a tag of 60,000 attributes the text ends inside", "<p " + repeated("data-x1\"v\" ", 60000).toUtf8()},
        {"markup inside an xmp that nothing ends", ("<xmp>" + repeated("<select><option>", 60000)).toUtf8()},
        {"an end tag of 60,000 attributes", "<p>x</p " + repeated("data-x1=\"v\" ", 60000).toUtf8() + ">"},
        {"deep nesting after markup that only looks like raw text or a comment",
         ("<noscript>" + repeated("<span>", 40000) + "<!-->" + repeated("<div>", 40000) + "<svg><style>" +
          repeated("<p><b>", 20000) + "<select><style></select>" + repeated("<table><tr><td>", 5000))
             .toUtf8()},
        {"1 MB of marked runs and stray pictures, term le",
         ("le\n" + repeated(R"(<p class="data">lemon <img id="x"> leek</p><span class="reference">le</span>)", 12000))
             .toUtf8()},
    };
    // A fatal failure inside the helper returns only from the helper, so the remaining cases still
    // run and are reported under their own names.
    for (const Case &c : cases)
        expectGoesThrough(c.name, c.input);
}

TEST(HostileHtml, DeepTreesAreFlattenedBelowTheDepthLimit)
{
    // Far deeper than any limit, yet built as a single chain, so the deepest path can be followed
    // without searching the tree.
    const int depth = 100000;
    const QString html = repeated("<span>", depth) + "core" + repeated("</span>", depth);
    const HtmlDocument document = HtmlDocument::parse(html);
    int deepest = 0;
    int level = 0;
    // Follows the last child down and counts the nodes that have children, starting with the body.
    // For a body holding one span with text the count is 2: body, span, then the text ends the
    // loop. It is a loop and not a recursion, so the test's own stack does not depend on the
    // depth.
    for (const HtmlNode *node = document.body(); node && !node->children.empty(); node = node->children.back().get())
        deepest = ++level;
    EXPECT_LE(deepest, HtmlDocument::maxDepth);
    EXPECT_TRUE(document.serialize().contains("core")) << "the content of flattened elements is kept";
    // Fifty levels come back character for character, which shows that flattening starts only
    // beyond the limit.
    const QString shallow = repeated("<span>", 50) + "core" + repeated("</span>", 50);
    EXPECT_EQ(body(once(shallow)), shallow) << "below the limit nothing changes";
}

TEST(HtmlSerialiser, WritesWhatTheStandardWritesInEveryNamespace)
{
    struct Case {
        const char *input;
        const char *expected; // the body
    };
    // Checked against an independent implementation of the standard's parser and serialiser,
    // except for plaintext (below).
    const Case cases[] = {
        {"<svg><style>&lt;img src=x onerror=alert(1)&gt;</style></svg>",
         "<svg><style>&lt;img src=x onerror=alert(1)&gt;</style></svg>"},
        {"<svg><input>x</input></svg>", "<svg><input>x</input></svg>"},
        {"<svg><a xlink:href=\"#x\" xml:lang=\"en\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">t</a></svg>",
         "<svg><a xlink:href=\"#x\" xml:lang=\"en\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">t</a></svg>"},
        {"<svg viewBox=\"0 0 1 1\"><foreignObject><p>x</p></foreignObject><clipPath></clipPath><linearGradient/></svg>",
         "<svg viewBox=\"0 0 1 1\"><foreignObject><p>x</p></foreignObject><clipPath></clipPath><linearGradient></linearGradient></svg>"},
        {"<math><mi definitionURL=\"x\">y</mi><script>1<2</script></math>",
         "<math><mi definitionURL=\"x\">y</mi><script>1&lt;2</script></math>"},
        {"<p><basefont><bgsound><frame><keygen>x</p>", "<p><basefont><bgsound><keygen>x</p>"},
        {"<\u00c4BC>x</\u00c4BC><Custom-Tag Attr=1>t</Custom-Tag>",
         "&lt;\u00c4BC&gt;x<!--\u00c4BC--><custom-tag attr=\"1\">t</custom-tag>"},
        {"<Custom\u00c4x>t</Custom\u00c4x>", "<custom\u00c4x>t</custom\u00c4x>"},
        {"<xmp><b>&</xmp><noembed><b></noembed><iframe><u></iframe>",
         "<xmp><b>&</xmp><noembed><b></noembed><iframe><u></iframe>"},
        {"<table><tr><td>a<td>b</table>", "<table><tbody><tr><td>a</td><td>b</td></tr></tbody></table>"},
        {"<a title=\"q&quot;\u00A0<>\">x\u00A0&lt;&gt;&amp;</a>",
         "<a title=\"q&quot;&nbsp;<>\">x&nbsp;&lt;&gt;&amp;</a>"},
        {"<svg><title><b>x</b></title><desc>&lt;</desc></svg>", "<svg><title><b>x</b></title><desc>&lt;</desc></svg>"},
        {"<svg><![CDATA[a<b]]></svg>", "<svg>a&lt;b</svg>"},
        // Nothing ends plaintext, so nothing is written after it (no end tags either).
        {"<plaintext>a</plaintext><b>c", "<plaintext>a</plaintext><b>c"},
    };
    for (const Case &c : cases) {
        // The whole document is kept here, not just its body, because the second round trip below
        // must read exactly what the first one wrote.
        const QString first = once(QString::fromUtf8(c.input));
        // After plaintext the document simply ends.
        const QString written = first.contains("</body>") ? body(first) : first.section("<body>", 1);
        EXPECT_EQ(written, QString::fromUtf8(c.expected)) << c.input;
        EXPECT_EQ(once(first), first) << c.input << ": a second round trip changes nothing";
    }
}

TEST(HtmlSerialiser, TheListedInputsComeBackTheSameFromASecondRoundTrip)
{
    // No expected text is given, only that a second trip changes nothing. For the deep inputs this
    // means that whatever the first trip flattens leaves a tree the second finds within the
    // limits. The nested tables also gain a tbody each, so 300 of them make 1,200 levels.
    const QString inputs[] = {
        R"(<img id="x">)",
        R"(<p><img id="x" src="Images/missing.png">x</p>)",
        R"(<li><span class="bullet_red">&nbsp;</span>Kale</li>)",
        R"(<p><img src="../../../../../../../dev/zero"></p>)",
        repeated("<span>", 10000),
        repeated("<table><tr><td>", 300) + "x",
        R"(<div style="background-color: #eee; padding: 100000000px">x</div>)",
        R"(<svg><style>&lt;img src=x onerror=alert(1)&gt;</style></svg>)",
        R"(<svg><input>x</input></svg>)",
        R"(<plaintext><b>x</b></plaintext>)",
        repeated("<span>", 300) + "deep",
    };
    for (const QString &input : inputs) {
        const QString first = once(input);
        // Only the first 80 characters are shown on failure, since some inputs run to tens of
        // thousands.
        EXPECT_EQ(once(first), first) << input.left(80).toStdString();
    }
}

TEST(HtmlPreparation, SpacerRemovalMatchesThePatternOnAnyText)
{
    // The one-pass removal gives what the pattern "<[^>]*>&nbsp;<[^>]*>" gives.
    static const QRegularExpression spacer(QStringLiteral("<[^>]*>&nbsp;<[^>]*>"));
    // Besides whole tags and spacers there are lone brackets and a "&nbsp" without its semicolon,
    // so that many texts come close to the pattern without matching it.
    const QString pieces[] = {"<", ">", "a", "&nbsp;", "<b>", "</i>", " ", "&nbsp"};
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator random(11);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // From 0 to 11 pieces, so the empty text is covered as well.
        const int length = static_cast<int>(random.bounded(12));
        for (int i = 0; i < length; ++i)
            text += pieces[random.bounded(static_cast<int>(std::size(pieces)))];
        // Matches do not overlap. In "<b>&nbsp;<b>&nbsp;</i>" the first match uses up the second
        // "<b>", so "&nbsp;</i>" stays. In "a<<b>&nbsp;</i>" the match begins at the first "<",
        // since [^>] accepts a second one, and only "a" is left. remove() changes its string in
        // place, hence the copy.
        EXPECT_EQ(fixHtml(text, AppTheme::lightScheme()), QString(text).remove(spacer)) << text.toStdString();
    }
}

TEST(HostileHtml, TheParsersInputIsBoundedAndOrdinaryMarkupPassesUnchanged)
{
    // Very small bounds, four open elements and two unclosed formatting elements, let short inputs
    // show where the cuts fall.
    const auto bound = [](const QString &html) { return boundNesting(html, 4, 2); };
    struct Case {
        const char *name;
        QString input;
        QString expected;
    };
    // Only start tags are cut; text stays. Of six nested divs the first four are kept and the "x"
    // still follows. With three divs open and a fourth closed again, the next div takes the free
    // place and is kept. Stray end tags must not push the count below zero, or the fifth div after
    // them would get through. A b and an i left open outlast their paragraphs, so the u that
    // follows is the third and goes.
    const Case cases[] = {
        {"shallow markup", "<div><p>a <b>b</b></p><ul><li>x<li>y</ul></div>",
         "<div><p>a <b>b</b></p><ul><li>x<li>y</ul></div>"},
        {"deep nesting cut at the bound", "<div><div><div><div><div><div>x", "<div><div><div><div>x"},
        {"closed elements make room again", "<div><div><div><div></div><div>x", "<div><div><div><div></div><div>x"},
        {"implied ends keep paragraphs and items flat", "<p>a<p>b<p>c<p>d<p>e<ul><li>1<li>2<li>3<li>4<li>5",
         "<p>a<p>b<p>c<p>d<p>e<ul><li>1<li>2<li>3<li>4<li>5"},
        {"formatting left open is capped", "<p><b>1</p><p><i>2</p><p><u>3</p>", "<p><b>1</p><p><i>2</p><p>3</p>"},
        {"closed formatting does not count", "<b>1</b><i>2</i><u>3</u><s>4</s>", "<b>1</b><i>2</i><u>3</u><s>4</s>"},
        {"markup in comments, scripts and quotes is text",
         "<!--<div><div><div><div><div>--><script><div><div><div><div><div></script><p title=\"<div><div><div>\">x</p>",
         "<!--<div><div><div><div><div>--><script><div><div><div><div><div></script><p title=\"<div><div><div>\">x</p>"},
        {"void elements open nothing", "<br><br><br><br><br><img><hr><div>x</div>",
         "<br><br><br><br><br><img><hr><div>x</div>"},
        {"stray end tags change nothing", "</div></div></span><div><div><div><div><div>x",
         "</div></div></span><div><div><div><div>x"},
        {"the document's own tags open nothing", "<html><head></head><body><body><body><body><body><div><div>x",
         "<html><head></head><body><body><body><body><body><div><div>x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bound(c.input), c.expected) << c.name;
    // Attributes beyond the 64th are left out of their tag.
    QString attributes;
    // Numbered from a0 to a69, so the 64 that stay are a0 to a63, and a64 is the first one to look
    // for.
    for (int i = 0; i < 70; ++i)
        attributes += QString(" a%1=\"%1\"").arg(i);
    // The bounds of 256 and 8 are out of reach for a single paragraph, so anything missing was cut
    // by the attribute limit.
    const QString bounded = boundNesting("<p" + attributes + ">x</p>", 256, 8);
    EXPECT_TRUE(bounded.contains("a63=\"63\"") && !bounded.contains("a64=")) << bounded.toStdString();
    EXPECT_TRUE(bounded.endsWith(">x</p>"));
    // End tags and tags the text ends inside are compared attribute by attribute all the same.
    EXPECT_EQ(boundNesting("<p>x</p" + attributes + ">y", 256, 8).count("a64"), 0);
    // The text ends inside this tag, after more attributes than are kept, so the tag goes entirely
    // and the output stops at "y".
    EXPECT_EQ(boundNesting("<p>x</p>y<p" + attributes, 256, 8), "<p>x</p>y");
    // The first 100 characters hold 13 whole attributes and the start of another: ten of 7
    // characters, three of 9, and 3 left over. That is well under 64, so even an unfinished tag is
    // left alone.
    const QString unended = "<p>x</p>y<p" + attributes.left(100);
    EXPECT_EQ(boundNesting(unended, 256, 8), unended) << "a few attributes are left as they are";
    // A self-closing SVG element opens nothing, with its attributes cut or not.
    const QString shapes = repeated("<svg><g" + attributes + "/>", 300);
    // The svg elements are never closed, so 300 of them run past the bound of 256, yet every
    // "<g/>" must stay because it opens nothing. Cutting its attributes must therefore keep the
    // "/" before the ">".
    const QString cut = boundNesting(shapes, 256, 8);
    EXPECT_EQ(cut.count("/>"), 300) << cut.left(600).toStdString();
}

namespace {

// What gumbo, the parser itself, read as tags in an ASCII text: every element it made from a tag
// (with where that tag's "<" is) and every end tag that closed one; and the stretches it read as
// nothing but text or as a comment.
struct ParsersReading {
    struct Tag {
        // True also for an element that the parser made from an end tag, as it does for a "</p>"
        // with no paragraph open.
        bool endTag;
        GumboTag tag;
        // A byte offset into the UTF-8 text. It equals the index in the QString only while the
        // text is pure ASCII.
        qsizetype offset;
    };
    std::vector<Tag> tags;
    std::vector<std::pair<qsizetype, qsizetype>> text;     // [from, to): characters alone
    std::vector<std::pair<qsizetype, qsizetype>> comments; // [from, to): a whole comment
};

// Gumbo's string pieces point into the buffer it was given, so subtracting the buffer's start
// turns them into offsets. The buffer must stay unchanged until the walk is over.
ParsersReading parsersReading(const QByteArray &utf8)
{
    ParsersReading reading;
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), std::size_t(utf8.size()));
    // An explicit stack replaces recursion. Tags are therefore collected out of text order, which
    // does no harm because each is looked up by its offset.
    std::vector<const GumboNode *> pending{output->root};
    while (!pending.empty()) {
        const GumboNode *node = pending.back();
        pending.pop_back();
        if (node->type == GUMBO_NODE_ELEMENT) {
            const GumboElement &element = node->v.element;
            GumboStringPiece start = element.original_tag;
            // The parser's record of a tag begins with a "</>" it dropped just before it.
            while (start.length > 3 && std::string_view(start.data, 3) == "</>") {
                // For "</><b>" at the start of the text the record begins at 0; stepping over
                // three characters puts the offset on the "<" of "<b>".
                start.data += 3;
                start.length -= 3;
            }
            // An element with an empty record was added by the parser itself, such as a head or
            // body the text never mentions, and has no tag to compare.
            if (start.length > 0)
                reading.tags.push_back({start.data[1] == '/', element.tag, start.data - utf8.constData()});
            // An end tag is recorded on every element it closes, whatever its name.
            GumboStringPiece end = element.original_end_tag;
            while (end.length > 3 && std::string_view(end.data, 3) == "</>") {
                end.data += 3;
                end.length -= 3;
            }
            // GUMBO_TAG_LAST stands for a name that is not compared: one "</div>" can also close
            // the elements still open inside it. The same end tag may be listed more than once.
            if (end.length > 0)
                reading.tags.push_back({true, GUMBO_TAG_LAST, end.data - utf8.constData()});
            for (unsigned i = 0; i < element.children.length; ++i)
                pending.push_back(static_cast<const GumboNode *>(element.children.data[i]));
        } else if (node->type == GUMBO_NODE_COMMENT) {
            const GumboStringPiece &span = node->v.text.original_text;
            reading.comments.push_back(
                {span.data - utf8.constData(), span.data - utf8.constData() + qsizetype(span.length)});
        } else if (node->type != GUMBO_NODE_DOCUMENT && node->type != GUMBO_NODE_TEMPLATE) {
            // Text that spans exactly its own characters had no tag in it.
            const GumboStringPiece &span = node->v.text.original_text;
            // Text with a character reference in it is left out: "a&amp;b" is read as "a&b" and no
            // longer equals its own source. Only stretches that are certain to be plain characters
            // go into the comparison.
            if (span.data && QByteArray(span.data, qsizetype(span.length)) == QByteArray(node->v.text.text))
                reading.text.push_back(
                    {span.data - utf8.constData(), span.data - utf8.constData() + qsizetype(span.length)});
        }
        if (node->type == GUMBO_NODE_DOCUMENT)
            for (unsigned i = 0; i < node->v.document.children.length; ++i)
                pending.push_back(static_cast<const GumboNode *>(node->v.document.children.data[i]));
    }
    // From here on no node may be touched. The reading holds offsets and tag values but no
    // pointers into the parser's output.
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return reading;
}

// Compares the bounding pass's reading of `html` with the parser's: each tag the parser made an
// element of or closed one with is a tag of the same name for the pass, and the pass sees no tag
// where the parser read plain text or a comment.
void expectTheSameTags(const QString &html)
{
    const QByteArray utf8 = html.toUtf8();
    // Beyond ASCII one character takes several bytes, so the parser's byte offsets would no longer
    // match the pass's string indexes.
    ASSERT_EQ(utf8.size(), html.size()) << "offsets are compared on ASCII text";
    const std::vector<HtmlTagToken> scanned = scanHtmlTags(html);
    const ParsersReading parser = parsersReading(utf8);
    // The map points into scanned, which must not grow or move while the map is in use.
    std::map<qsizetype, const HtmlTagToken *> byOffset;
    for (const HtmlTagToken &tag : scanned)
        byOffset[tag.offset] = &tag;
    for (const ParsersReading::Tag &tag : parser.tags) {
        const auto found = byOffset.find(tag.offset);
        // A fatal check, because the next line dereferences the iterator.
        ASSERT_NE(found, byOffset.end()) << "the parser reads a tag at " << tag.offset << " in " << html.toStdString();
        const HtmlTagToken &token = *found->second;
        EXPECT_EQ(token.endTag, tag.endTag) << tag.offset << " in " << html.toStdString();
        // Tags the parser does not know keep their own names; the pass must not give one a known name.
        if (!tag.endTag) {
            // Gumbo maps any name it does not know to one shared value, so two unknown names count
            // as equal here, but a known name against an unknown one does not.
            EXPECT_EQ(gumbo_tagn_enum(token.name.toUtf8().constData(), unsigned(token.name.toUtf8().size())), tag.tag)
                << token.name.toStdString() << " at " << tag.offset << " in " << html.toStdString();
        }
    }
    // The other direction: the pass may report a tag that the parser dropped, such as a stray end
    // tag, but not one inside plain text or a comment. Text includes its first character; for a
    // comment the check starts just after its opening "<".
    for (const HtmlTagToken &token : scanned) {
        for (const auto &[from, to] : parser.text)
            EXPECT_FALSE(token.offset >= from && token.offset < to)
                << "a tag for the pass, text for the parser, at " << token.offset << " in " << html.toStdString();
        for (const auto &[from, to] : parser.comments)
            EXPECT_FALSE(token.offset > from && token.offset < to)
                << "a tag for the pass, a comment for the parser, at " << token.offset << " in " << html.toStdString();
    }
}

} // namespace

TEST(HostileHtml, TheBoundingPassReadsTagsAsTheParserDoes)
{
    // Each group aims at one rule of the HTML tokenizer. A vertical tab is not white space in
    // HTML, so "<div\v>" has a name longer than div. After "<script><!--<script>" the first
    // "</script>" ends only the inner script, so the "<b>" behind it is still text. Inside SVG and
    // MathML, style is an ordinary element and the tags in it count, until foreignObject or a
    // similar element returns to the HTML rules.
    const char *const shapes[] = {
        // tag names end only at white space, "/" or ">"
        "<i>b</i</b>&nbsp;<i>c</i</b>d",
        "<b>x</b\v>y</b>",
        "<div\v>x</div\v>y",
        "<i>a</i/>b</I >c",
        "<b>x</b x=\"</b>\">y",
        "<p>a</p<p>b</p>",
        "<a<b>x</a<b>y",
        "<td<tr>x",
        // attributes and quotes
        "<div \"x>\"<div>y</div>",
        "<div a=\"x>\"><b>y</b></div>",
        "<div a='>'b>x</div>",
        "<div a=b\"c>d\">x</div>",
        "<div a = \"1\" b='2'c=3/>x</div>",
        "<div ===><i>x</i></div>",
        "<div a=\"x\"b><i>y</i></div>",
        // comments, bogus comments and declarations
        "<!--><div>x</div>-->",
        "<!---><div>x</div>",
        "<!----><div>x</div>",
        "<!-- a --!><div>x</div>",
        "<!-- --!-><div>x</div>-->",
        "<!-- - -- ---><b>x</b>",
        "<!doctype html><div>x</div>",
        "<!DOCTYPE x \"a>b\"><i>y</i>",
        "<?xml a><b>x</b>",
        "</ div><b>x</b>",
        "</1><b>x</b>",
        "</><b>x</b>",
        "<!x<div>y><b>z</b>",
        "<![CDATA[<div>]]><b>x</b>",
        "<svg><![CDATA[<div>]]></svg><b>x</b>",
        // raw text, RCDATA and script data
        "<style><div></styles><b></style><i>x</i>",
        "<title><b></title ><i>x</i>",
        "<textarea></textarea\v><b></textarea>x",
        "<xmp><b></XMP><i>x</i>",
        "<script><b></script/><i>x</i>",
        "<script><!--<script></script><b>x</script>--></script><i>y</i>",
        "<script><!--<script>--></script><i>x</i>",
        "<script><!--></script><i>x</i>",
        "<script><!--<scripts></script><i>x</i>",
        "<noscript><b>x</b></noscript>",
        "<iframe><b></iframe><i>x</i>",
        "<noembed><b></noembed><i>x</i>",
        "<plaintext><b>x</b>",
        // SVG and MathML
        "<svg><style><b>x</b></style></svg>",
        "<svg><title><style><b></style></title></svg><i>x</i>",
        "<svg><foreignObject><style><b></style></foreignObject></svg>",
        "<math><mi><style><b></style></mi></math><i>x</i>",
        "<math><annotation-xml encoding=\"text/html\"><style><b></style></annotation-xml></math>",
        "<math><annotation-xml><style><b></style></annotation-xml></math>",
        "<svg><script><b>x</b></script></svg>",
        "<svg><g/><div><style><b></style></div></svg>",
        "<svg><font color=red><style><b></style>",
        "<svg><font><style><b></style>",
        "<svg><plaintext><b>x</b></plaintext></svg><i>y</i>",
        // select and frameset, which ignore most tags
        "<select><style><div>x</style></select><i>y</i>",
        "<select><textarea><b></textarea></select>",
        "<select><template><style><b></style></template></select>",
        "<div><select></div><style><b></style>",
        "<table><tr><td><select><td><style><b></style>",
        "<table><template><select><td><style><b></style>",
        "<select><script></script><option><style><b></style>",
    };
    for (const char *shape : shapes)
        expectTheSameTags(QString::fromLatin1(shape));

    // And on generated text made of the pieces those shapes are made of.
    const char *const pieces[] = {"<",          "</",          ">",       "/",         "i",
                                  "b",          "div",         "x",       " ",         "\v",
                                  "\"",         "'",           "=",       "-",         "!",
                                  "<!--",       "-->",         "--!>",    "<!",        "<?",
                                  "<script>",   "</script>",   "<style>", "</style>",  "<svg>",
                                  "</svg>",     "<math>",      "<mi>",    "<![CDATA[", "]]>",
                                  "<textarea>", "</textarea>", "<title>", "<select>",  "</select>",
                                  "<template>", "<p>",         "<table>", "<td>",      "<foreignObject>",
                                  "<noscript>", "<plaintext>", "<body>",  "<head>",    "<b>",
                                  "</b>",       "<i>",         "</i>"};
    // Seeded with a constant, so that a text which fails once fails on every run.
    QRandomGenerator random(38);
    for (int round = 0; round < 4000; ++round) {
        QString text;
        // Between 1 and 14 pieces: long enough for one construct to open inside another, short
        // enough to read in a failure message.
        const int length = 1 + static_cast<int>(random.bounded(14));
        for (int i = 0; i < length; ++i)
            text += QString::fromLatin1(pieces[random.bounded(static_cast<int>(std::size(pieces)))]);
        expectTheSameTags(text);
        // HasFailure() covers the whole test, so a listed shape that failed above also ends this
        // loop after its first round.
        if (HasFailure())
            break; // one failing text says enough
    }
}

TEST(HostileHtml, BrokenClosingTagsLeaveTheirElementsOpenAndBounded)
{
    // "</i<" is the end tag "i<", which closes nothing: every "<i>" stays open, and the bound on
    // unclosed formatting elements applies to them.
    const QString page = repeated("<i>b</i</b>&nbsp;", 1000);
    // None of the 1000 "<i>" is ever closed, so just as many survive as the bound allows. The text
    // and the broken end tags around the dropped ones stay where they are.
    const QString bounded = boundNesting(page, HtmlDocument::maxSourceDepth, HtmlDocument::maxUnclosedFormatting);
    EXPECT_EQ(bounded.count("<i>"), HtmlDocument::maxUnclosedFormatting);
    EXPECT_EQ(bounded.count("</i</b>&nbsp;"), 1000) << "only the start tags go";
    // The space ends the name, so "</i >" does close its element. No more than one i is open at a
    // time, the stray "</b>" changes nothing, and the page passes unchanged.
    const QString kept = repeated("<i>b</i ></b>&nbsp;", 1000);
    EXPECT_EQ(boundNesting(kept, HtmlDocument::maxSourceDepth, HtmlDocument::maxUnclosedFormatting), kept);

    // Whether an end tag closes its element, for the pass and for the parser.
    const QString endTags[] = {"</i</b>", "</i<>",           "</i\v>",     "</i >",  "</I>",   "</i/>",
                               "</i/x>",  "</i x=\"</b>\">", "</i\t>",     "</i\f>", "</i\r>", "</i\n>",
                               "</ix>",   "</i\u00a0>",      "</i\u0130>", "</ i>"};
    for (const QString &end : endTags) {
        // The end tag under test starts at offset 4, after "<i>" and "a". Any character beyond
        // ASCII comes later, so that offset is right for every entry. The "Z" shows where the text
        // after the tag ends up.
        const QString html = "<i>a" + end + "Z";
        bool closedForThePass = false;
        // The name is compared in lower case, so the pass must report "</I>" as "i". With "</ix>"
        // or a no-break space after the i, the name is a different one and must not match.
        for (const HtmlTagToken &token : scanHtmlTags(html))
            closedForThePass |= token.endTag && token.offset == 4 && token.name == "i";
        const QByteArray utf8 = html.toUtf8();
        GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(),
                                                       std::size_t(utf8.size()));
        bool insideForTheParser = false;
        // Each entry carries along whether an i element lies above that node, which spares
        // climbing back through the parents.
        std::vector<std::pair<const GumboNode *, bool>> pending{{output->root, false}};
        while (!pending.empty()) {
            const auto [node, inI] = pending.back();
            pending.pop_back();
            // Searches within the text, because an end tag that is ignored may leave "a" and "Z"
            // joined in one node.
            if (node->type == GUMBO_NODE_TEXT && std::string_view(node->v.text.text).find('Z') != std::string_view::npos)
                insideForTheParser = inI;
            if (node->type == GUMBO_NODE_ELEMENT)
                for (unsigned i = 0; i < node->v.element.children.length; ++i)
                    pending.push_back({static_cast<const GumboNode *>(node->v.element.children.data[i]),
                                       inI || node->v.element.tag == GUMBO_TAG_I});
        }
        gumbo_destroy_output(&kGumboDefaultOptions, output);
        // The two must agree: if the end tag closed the element, the parser has put "Z" outside
        // every i.
        EXPECT_EQ(closedForThePass, !insideForTheParser) << end.toStdString();
    }
}

TEST(HostileHtml, RawTextReachesQTextDocumentAsText)
{
    // setHtml reads no element's text as raw: markup in an xmp's text would become its
    // tags. The text of xmp and plaintext is shown preformatted; that of iframe, noembed and
    // noframes, which a browser does not show, is gone.
    auto assets = std::make_shared<AssetLoader>(test::buildAssetDirectory());
    // The plaintext comes last because everything after it, end tags included, would become its
    // text.
    const RenderedPage page = renderPage(
        "<p>a</p><xmp><b>x</b></xmp><iframe><i>y</i></iframe><noembed><u>z</u></noembed>"
        "<noframes><s>w</s></noframes><plaintext><em>v</em>",
        AppTheme::lightScheme(), assets.get());
    EXPECT_TRUE(page.html.contains("<pre>&lt;b&gt;x&lt;/b&gt;</pre>")) << page.html.toStdString();
    EXPECT_TRUE(page.html.contains("<pre>&lt;em&gt;v&lt;/em&gt;")) << page.html.toStdString();
    // The single letters are the text of the hidden elements and occur nowhere else in the input's
    // body. The search is limited to the rendered body, since the head may contain them for other
    // reasons.
    for (const char *gone : {"<xmp", "<plaintext", "iframe", "noembed", "noframes", "<i>", "y", "z", "w"})
        EXPECT_FALSE(body(page.html).contains(gone)) << gone << " in " << page.html.toStdString();
    QTextDocument document;
    document.setHtml(page.html);
    // The final check uses Qt's own reader: the escaped markup must come out as the visible
    // characters "<b>x</b>" and not as a bold "x".
    EXPECT_TRUE(document.toPlainText().contains("<b>x</b>")) << document.toPlainText().toStdString();
}
