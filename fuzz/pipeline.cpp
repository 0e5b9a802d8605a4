// One input through the whole page pipeline: parsing, every preparation step (with a search term
// taken from the input), the renderer pass, and the text engine's layout 900 px wide.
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
    qly::DesktopHtmlViewController controller(qly::PageKey{qly::PageKind::topic, 1});
    controller.prepare(html, term, scheme);
    const qly::RenderedPage page = qly::renderPage(controller.state(), scheme, assets.get());

    QTextDocument document;
    for (auto it = page.images.constBegin(); it != page.images.constEnd(); ++it)
        document.addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    document.setHtml(page.html);
    document.setTextWidth(900);
    volatile qreal height = document.size().height();
    (void)height;
    return 0;
}
