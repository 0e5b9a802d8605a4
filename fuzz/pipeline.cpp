// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// One input through the whole page pipeline: parsing, every preparation step (with a search term
// taken from the input), the renderer pass, setHtml and QTextDocument's layout 900 px wide.
//
// The input's first line, up to 32 characters, is the search term; the rest is the page.

#include "app/features/html_view/html_renderer.h"
#include "app/features/html_view/html_view_controller.h"
#include "app/shared/services/asset_loader.h"
#include "app/utils/theme.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <QUrl>

#include <cstdint>
#include <memory>

namespace {

QGuiApplication &application()
{
    static int argc = 1;
    static char name[] = "pipeline";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

} // namespace

#ifdef QLY_FUZZ_STRUCTURED
#include "shapes.h"

#include <cstring>
#include <random>

// libFuzzer's own mutations rarely build deep or repetitive markup; half of the time this one
// writes a hostile shape instead (nesting of every element kind, runs of one element, spacers,
// attributes, text without breaks, a term matching everywhere), of a random size up to the
// largest input, or splices a shape into the input.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t *data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t *data, std::size_t size, std::size_t maxSize, unsigned seed)
{
    std::mt19937 random(seed);
    if (random() % 2 == 0 || maxSize < 64)
        return LLVMFuzzerMutate(data, size, maxSize);
    static const char *const elements[] = {"div",    "span", "table><tr><td", "ul><li", "b",    "a href=\"1\"",
                                           "font",   "p",    "blockquote",    "svg",    "math", "select><option",
                                           "dl><dt", "em",   "object"};
    const auto &shapes = qly::shapes::all();
    QByteArray made;
    const std::size_t bytes = 64 + random() % (maxSize - 63);
    switch (random() % 3) {
    case 0: { // a known shape
        const auto &shape = shapes[random() % shapes.size()];
        made = QByteArray(shape.term ? shape.term : "") + '\n' + shape.make(qsizetype(bytes)).toUtf8();
        break;
    }
    case 1: { // deep nesting of one element kind
        const QByteArray open = QByteArray("<") + elements[random() % std::size(elements)] + ">";
        while (std::size_t(made.size()) + std::size_t(open.size()) < bytes)
            made += open;
        break;
    }
    default: { // the input with a run of one piece of it spliced in
        const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
        const qsizetype from = input.isEmpty() ? 0 : qsizetype(random() % std::size_t(input.size()));
        const QByteArray piece = input.mid(from, 1 + qsizetype(random() % 32));
        made = input.left(from);
        while (!piece.isEmpty() && std::size_t(made.size()) + std::size_t(piece.size()) < bytes)
            made += piece;
    }
    }
    const std::size_t length = std::min(maxSize, std::size_t(made.size()));
    std::memcpy(data, made.constData(), length);
    return length;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    application();
    static const auto assets = std::make_shared<qly::AssetLoader>(QStringLiteral(QLY_FUZZ_ASSET_DIR));
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype newline = input.indexOf(QLatin1Char('\n'));
    std::optional<QString> term;
    QString html = input;
    if (newline >= 0 && newline <= 32) {
        term = input.left(newline);
        html = input.mid(newline + 1);
    }
    const qly::ColorScheme &scheme = qly::AppTheme::lightScheme();
    // As the page view does: the preparation with the renderer's conversion (on a worker there).
    const qly::PreparedPage prepared = qly::preparePage(qly::PageKind::topic, html, term, scheme, assets.get());
    const qly::RenderedPage &page = *prepared.rendered;

    // QTextDocument is given the page as the view gives it.
    QTextDocument document;
    for (auto it = page.images.constBegin(); it != page.images.constEnd(); ++it)
        document.addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    document.setDefaultStyleSheet(page.styleSheet);
    document.setHtml(page.html);
    document.setTextWidth(900);
    volatile qreal height = document.size().height();
    (void)height;
    return 0;
}
