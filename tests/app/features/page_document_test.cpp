// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_renderer.h"
#include "support/content_fixture.h"
#include "support/document_description.h"
#include "support/test_support.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace qly;

TEST(PageDocument, TheViewGivesQTextDocumentItsPageAsSetHtmlWould)
{
    // Through the view: the page is laid out at the view's width once it is whole, and holds what
    // QTextDocument::setHtml of the rendered HTML gives.
    test::ContentFixture f(R"sql(INSERT INTO xenon_data (id, parent, title, body) VALUES
        (100, 0, 'Kale', '<p>Kale is a <a href="101">cabbage</a> with curly leaves.<a href="#ref1">[1]</a></p>');)sql");
    const QString html =
        R"(<h2 id="topic-name">Kale</h2><p>Kale is a <a href="101">cabbage</a>, <b>the</b> leaf.<a href="#ref1">[1]</a></p>)"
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
    QString a = test::describe(read), b = test::describe(*shown);
    a = a.mid(a.indexOf('\n'));
    b = b.mid(b.indexOf('\n'));
    EXPECT_EQ(a, b) << test::firstDifference(a, b).toStdString();
    EXPECT_TRUE(b.contains("[Kale is a ]")) << b.toStdString();
    bool picture = false;
    for (QTextBlock block = shown->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            picture = picture || it.fragment().charFormat().isImageFormat();
    EXPECT_TRUE(picture);
}
