#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_renderer.h"
#include "app/features/html_view/html_view_controller.h"
#include "app/features/html_view/page_builder.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/services/local_db_p.h"
#include "app/utils/html_document.h"
#include "app/utils/theme.h"
#include "support/content_fixture.h"
#include "support/test_support.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// A format's properties. Object numbers are the engine's handles, given in the order it made
// the objects: they are shown renumbered in the order they are met, `objects` keeping the count.
QString describeFormat(const QTextFormat &format, QHash<int, int> &objects)
{
    QString out;
    QDebug d(&out);
    d.nospace();
    const auto properties = format.properties();
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (it.key() == QTextFormat::ObjectIndex) {
            // The engine's reader numbers each picture as an object of its own, with nothing
            // behind the number; a picture is drawn by its kind and name.
            if (!format.isImageFormat()) {
                const int index = it.value().toInt();
                d << "object=" << objects.value(index, -1 - int(objects.size()));
                if (!objects.contains(index))
                    objects.insert(index, int(objects.size()));
                d << " ";
            }
            continue;
        }
        d << Qt::hex << it.key() << Qt::dec << "=" << it.value() << " ";
    }
    return out;
}

// Everything the engine holds of a page: its frames and tables, blocks and fragments, with every
// property of every format.
QString describe(const QTextDocument &document)
{
    QStringList lines;
    QHash<int, int> objects;
    auto describeFormat = [&objects](const QTextFormat &format) { return ::describeFormat(format, objects); };
    std::function<void(QTextFrame *, int)> frame = [&](QTextFrame *f, int depth) {
        const QString indent(depth * 2, QLatin1Char(' '));
        lines << indent + "frame " + describeFormat(f->frameFormat());
        if (auto *table = qobject_cast<QTextTable *>(f))
            lines << indent + QString("table %1x%2").arg(table->rows()).arg(table->columns());
        for (auto it = f->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                frame(child, depth + 1);
                continue;
            }
            const QTextBlock block = it.currentBlock();
            lines << indent + QString("block state=%1 list=%2 ").arg(block.userState()).arg(block.textList() ? describeFormat(block.textList()->format()) : "-") +
                         describeFormat(block.blockFormat()) + "| " + describeFormat(block.charFormat());
            for (auto f2 = block.begin(); !f2.atEnd(); ++f2)
                lines << indent + "  [" + f2.fragment().text() + "] " + describeFormat(f2.fragment().charFormat());
        }
    };
    frame(document.rootFrame(), 0);
    return lines.join('\n');
}

QString firstDifference(const QString &a, const QString &b)
{
    const QStringList x = a.split('\n'), y = b.split('\n');
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i)
        if (x.value(i) != y.value(i))
            return QString("line %1:\n  before: %4\n  read:  %2\n  built: %3").arg(i).arg(x.value(i), y.value(i), x.value(i - 1));
    return {};
}

// The page as the engine reads its whole HTML, and as the builder gives it (empty when the builder
// is not used for it, or gives up).
struct BothWays {
    QString read;
    QString built;
    bool usable = false;
    bool filled = false;
};

BothWays bothWays(const RenderedPage &page)
{
    BothWays result;
    QTextDocument read;
    read.setDocumentMargin(10);
    read.setDefaultStyleSheet(page.styleSheet);
    read.setHtml(page.html);
    result.read = describe(read);
    result.usable = page.builder && page.builder->usable();
    if (!result.usable)
        return result;
    QTextDocument made;
    made.setDocumentMargin(10);
    made.setDefaultStyleSheet(page.styleSheet);
    made.setHtml(page.builder->skeleton());
    result.filled = page.builder->fill(made);
    if (result.filled)
        result.built = describe(made);
    return result;
}

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(PageBuilder, EveryShippedTopicComesOutAsItsWholeHtmlMakesIt)
{
    // Every block, table, list and fragment, with every property of every format, as the engine's
    // reading of the page's whole HTML gives it; in the dark scheme for every tenth topic.
    const test::ShippedTopics shipped;
    const DbRows &rows = shipped.rows;
    ASSERT_GT(rows.size(), 4000);
    int filled = 0;
    QStringList differ;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const DbRow &row = rows[i];
        const ColorScheme &scheme = i % 10 == 0 ? AppTheme::darkScheme() : AppTheme::lightScheme();
        const PreparedPage page =
            preparePage(PageKind::topic, test::ShippedTopics::text(row), QString("the"), scheme, shipped.assets.get());
        ASSERT_TRUE(page.rendered);
        const BothWays both = bothWays(*page.rendered);
        if (!both.filled)
            continue;
        ++filled;
        if (both.read != both.built && differ.size() < 5)
            differ << test::ShippedTopics::title(row) + "\n" + firstDifference(both.read, both.built);
    }
    EXPECT_TRUE(differ.isEmpty()) << differ.join("\n").toStdString();
    EXPECT_EQ(filled, rows.size()) << "every shipped topic is built";
}

TEST(PageBuilder, UnusualAndHostilePagesComeOutAsTheirWholeHtmlMakesThem)
{
    // The fuzz corpus, and the shapes whose reading the builder follows: white space, names and
    // ids, an element's own text and the text after an element inside it, links and pictures.
    QStringList pages;
    const QString corpus = QStringLiteral(QLY_TEST_SOURCE_DIR "/fuzz/corpus");
    for (const QString &name : QDir(corpus).entryList({"*.html"}, QDir::Files))
        pages << readFile(corpus + "/" + name);
    pages << R"(<p>  lead <b> bold </b>  run	of
 space&nbsp;&nbsp;kept </p><p>a<span> </span> b</p>)"
          << R"(<h2 id="top"><a name="top"></a><a name="qly-t-0"></a>Title <span id="s">span</span> tail</h2>)"
          << R"(<p><a name="n"></a><a href="u">Link</a> text <a name="m"></a><img src="x.png"> after</p>)"
          << R"(<p><span style="background-color:#ff0">a<b>b</b>c</span> <sup>2</sup><sub>x</sub> <font color="red">f</font> <code>c</code></p>)"
          << R"(<table><tr><td style="background-color: #eee; font-style: italic">own<b>b</b>after</td><th>head</th></tr></table>)"
          << R"(<div class="ref-container"><p>References</p><ol><li id="ref1"><a href="7">Book</a> p. 1</li><li>two</li></ol></div>)"
          << R"(<div><div><p class="reference">deep <i>note</i></p></div><p>after</p></div>)"
          << R"(<p><a href="x"><img src="x.png"> <b>image link</b></a></p>)"
          << QString(R"(<p>%1</p>)").arg(QString(300, QChar(u'w')))
          // Blocks the engine may put elsewhere than the tree does, or into one another.
          << R"(<table><caption>cap</caption><tfoot><tr><td>foot</td></tr></tfoot><tbody><tr><td rowspan="2">body</td><td>b</td></tr><tr><td>c</td></tr></tbody></table>)"
          << R"(<span><p>in a span</p> after</span><ul><li><p>one</p><p>two</p></li></ul>)";
    int filled = 0;
    for (const QString &html : pages) {
        for (const ColorScheme &scheme : {AppTheme::lightScheme(), AppTheme::darkScheme()}) {
            const RenderedPage page = renderPage(html, scheme, nullptr);
            const BothWays both = bothWays(page);
            if (!both.filled)
                continue;
            ++filled;
            EXPECT_EQ(both.read, both.built) << html.left(300).toStdString() << "\n"
                                             << firstDifference(both.read, both.built).toStdString();
        }
    }
    EXPECT_GT(filled, pages.size()) << "most of these pages are built";
}

TEST(PageBuilder, APageItCannotFollowIsLeftToTheWholeHtml)
{
    // A page holding private-use characters itself has no skeleton; a paragraph that ends in a
    // name (which the engine would pass on to the next block) makes fill() give up.
    const RenderedPage placeholder = renderPage(QString("<p>a %1 b</p><p>c</p>").arg(QChar(0xE123)), AppTheme::lightScheme(), nullptr);
    ASSERT_TRUE(placeholder.builder);
    EXPECT_FALSE(placeholder.builder->usable());
    const BothWays endsInAName = bothWays(renderPage(R"(<p>text<a name="n"></a></p><p>next</p>)", AppTheme::lightScheme(), nullptr));
    EXPECT_TRUE(endsInAName.usable);
    EXPECT_FALSE(endsInAName.filled);
}

TEST(PageBuilder, TheViewGivesTheEngineItsPageAsTheWholeHtmlWould)
{
    // Through the view: the page is built, laid out at the view's width once it is whole, and
    // holds what the engine's reading of the rendered HTML holds.
    test::ContentFixture f(R"sql(INSERT INTO xenon_data (id, parent, title, body) VALUES
        (100, 0, 'Kale', '<p>Kale is a <a href="101">cabbage</a> with curly leaves.<a href="#ref1">[1]</a></p>');)sql");
    const QString html = R"(<h2 id="topic-name">Kale</h2><p>Kale is a <a href="101">cabbage</a>, <b>the</b> leaf.<a href="#ref1">[1]</a></p>)"
                         R"(<div class="zmralsoknown">Also known as: borecole</div><p class="zmrbullet1"><span class="bullet_black">&nbsp;</span>Leaf</p>)"
                         R"(<p class="reference">Source: <a href="reference:1">Book</a></p>)"
                         R"(<div class="ref-container"><ol><li><a id="ref1" href="7">WordNet 3.0</a></li></ol></div>)";
    DesktopHtmlView view(f.container, PageKey{PageKind::topic, 100}, html);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return !view.renderedHtml().isEmpty(); }));
    const QTextDocument *shown = view.browser()->document();
    EXPECT_GT(shown->pageSize().width(), 0) << "the page size is given back";
    EXPECT_GT(shown->size().height(), 100);
    QTextDocument read;
    read.setDocumentMargin(10);
    read.setDefaultStyleSheet(shown->defaultStyleSheet());
    read.setHtml(view.renderedHtml());
    // The view moves the root frame's top edge down; everything inside is compared.
    QString a = describe(read), b = describe(*shown);
    a = a.mid(a.indexOf('\n'));
    b = b.mid(b.indexOf('\n'));
    EXPECT_EQ(a, b) << firstDifference(a, b).toStdString();
    EXPECT_TRUE(b.contains("[Kale is a ]")) << b.toStdString();
    // The engine's reader numbers each picture; the builder's pictures carry no number.
    bool picture = false;
    for (QTextBlock block = shown->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                picture = true;
                EXPECT_FALSE(it.fragment().charFormat().hasProperty(QTextFormat::ObjectIndex)) << "the page was built";
            }
    EXPECT_TRUE(picture);
}
