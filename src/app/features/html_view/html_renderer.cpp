#include "html_renderer.h"
#include "app/shared/services/asset_loader.h"
#include "app/utils/constants.h"
#include "app/utils/exception.h"
#include "app/utils/extensions.h"
#include "app/utils/html_document.h"
#include "app/utils/html_styles.h"
#include "app/utils/theme.h"

#include <QPainter>

namespace qly {

QString styleForClass(const QString &classAttribute, const ColorScheme &scheme)
{
    const QStringList classes = classAttribute.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (classes.contains(QLatin1String("highlight")))
        return QStringLiteral("background-color: #ff0; color: #000");
    if (classes.contains(QLatin1String("bold")))
        return QStringLiteral("font-weight: bold");
    if (classes.contains(QLatin1String("italic")))
        return QStringLiteral("font-style: italic");
    if (classes.contains(QLatin1String("strikethrough")))
        return QStringLiteral("text-decoration: line-through");
    if (classes.contains(QLatin1String("underline")))
        return QStringLiteral("text-decoration: underline");
    const auto it = htmlStyles().constFind(classAttribute);
    if (it == htmlStyles().constEnd())
        return {};
    const QString tint = toHex(surfaceTintColor(scheme));
    const QString onSurface = toHex(scheme.onSurface);
    QStringList declarations;
    for (const auto &[property, raw] : *it) {
        QString value = raw;
        value.replace(QStringLiteral("#424242"), tint).replace(QStringLiteral("on-surface"), onSurface);
        value.remove(QStringLiteral("!important"));
        // The text engine knows background colours by their long name.
        const QString name = property == QLatin1String("background") ? QStringLiteral("background-color") : property;
        declarations << name + QStringLiteral(": ") + value;
    }
    return declarations.join(QStringLiteral("; "));
}

namespace {

QImage padded(const QImage &image, const QMarginsF &margins)
{
    const QMargins m = margins.toMargins();
    if (m.isNull())
        return image;
    QImage result(image.width() + m.left() + m.right(), image.height() + m.top() + m.bottom(),
                  QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter p(&result);
    p.drawImage(m.left(), m.top(), image);
    return result;
}

bool insideLinkOrExcluded(const HtmlNode *node)
{
    for (const HtmlNode *n = node; n; n = n->parent)
        if (n->isElement("a"))
            return true;
    return false;
}

// Marks the text under an element that must not be selected: a named anchor before it and one
// after it. The text engine gives a name to the next character, so the two names delimit the run.
void markUnselectable(HtmlNode &element)
{
    for (std::size_t i = 0; i < element.children.size(); ++i) {
        HtmlNode &child = *element.children[i];
        if (child.isElement("a"))
            continue; // links are excluded already
        if (child.kind == HtmlNode::Kind::element) {
            markUnselectable(child);
            continue;
        }
        if (child.kind != HtmlNode::Kind::text || child.text.isEmpty())
            continue;
        auto start = HtmlNode::element(QStringLiteral("a"));
        start->setAttribute(QStringLiteral("name"), QString::fromLatin1(RenderedPage::unselectableStart));
        auto end = HtmlNode::element(QStringLiteral("a"));
        end->setAttribute(QStringLiteral("name"), QString::fromLatin1(RenderedPage::unselectableEnd));
        start->parent = &element;
        end->parent = &element;
        element.children.insert(element.children.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(end));
        element.children.insert(element.children.begin() + static_cast<std::ptrdiff_t>(i), std::move(start));
        i += 2;
    }
}

QString declaration(const QString &style, const QString &property)
{
    for (const QString &part : style.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.section(QLatin1Char(':'), 0, 0).trimmed();
        if (name == property)
            return part.section(QLatin1Char(':'), 1).trimmed();
    }
    return {};
}

void boxIntoTable(HtmlNode &element)
{
    const QString style = element.attribute(QStringLiteral("style"));
    const QString background = declaration(style, QStringLiteral("background-color"));
    const QString border = declaration(style, QStringLiteral("border"));
    const QString padding = declaration(style, QStringLiteral("padding")).section(QLatin1Char(' '), 0, 0);
    auto table = HtmlNode::element(QStringLiteral("table"));
    table->setAttribute(QStringLiteral("width"), QStringLiteral("100%"));
    table->setAttribute(QStringLiteral("cellspacing"), QStringLiteral("0"));
    table->setAttribute(QStringLiteral("cellpadding"), QString::number(padding.isEmpty() ? 8 : QString(padding).remove(QStringLiteral("px")).toInt()));
    table->setAttribute(QStringLiteral("bgcolor"), background);
    if (!border.isEmpty()) {
        table->setAttribute(QStringLiteral("border"), QStringLiteral("1"));
        table->setAttribute(QStringLiteral("style"), QStringLiteral("border-collapse: collapse; border-style: solid; border-color: %1; margin-top: 6px; margin-bottom: 10px")
                                                         .arg(border.section(QLatin1Char(' '), -1)));
    } else {
        table->setAttribute(QStringLiteral("border"), QStringLiteral("0"));
        table->setAttribute(QStringLiteral("style"), QStringLiteral("margin-top: 6px; margin-bottom: 10px"));
    }
    auto row = HtmlNode::element(QStringLiteral("tr"));
    auto cell = HtmlNode::element(QStringLiteral("td"));
    cell->setAttribute(QStringLiteral("style"), style);
    for (auto &child : element.children) {
        child->parent = cell.get();
        cell->children.push_back(std::move(child));
    }
    element.children.clear();
    row->append(std::move(cell));
    table->append(std::move(row));
    // The block keeps its place (and id) but now holds only the table.
    element.tag = QStringLiteral("div");
    element.removeAttribute(QStringLiteral("style"));
    element.append(std::move(table));
}

} // namespace

RenderedPage renderPage(const QString &preparedHtml, const ColorScheme &scheme, AssetLoader *assets)
{
    RenderedPage page;
    HtmlDocument document = HtmlDocument::parse(QString(preparedHtml).remove(QStringLiteral("\\r")));
    std::vector<HtmlNode *> pictures;
    std::vector<HtmlNode *> unselectable;
    std::vector<HtmlNode *> withIds;
    document.body()->forEachElement([&](HtmlNode &element) {
        const QString cls = element.attribute(QStringLiteral("class"));
        if (!cls.isEmpty()) {
            const QString extra = styleForClass(cls, scheme);
            if (!extra.isEmpty()) {
                const QString own = element.attribute(QStringLiteral("style"));
                element.setAttribute(QStringLiteral("style"), own.isEmpty() ? extra : own + QStringLiteral("; ") + extra);
            }
        }
        if (element.isElement("p") || element.hasClass(QStringLiteral("zmrbullet1")) ||
            element.hasClass(QStringLiteral("listcross"))) {
            for (const auto &child : element.children) {
                if (child->kind != HtmlNode::Kind::element)
                    continue;
                if (child->isElement("img") && child->hasAttribute(QStringLiteral("src")))
                    pictures.push_back(child.get());
                break; // only the first child element counts
            }
        }
        if (element.hasClass(QStringLiteral("reference")) || element.hasClass(QStringLiteral("data")))
            unselectable.push_back(&element);
        if (element.hasAttribute(QStringLiteral("id")))
            withIds.push_back(&element);
    });

    int counter = 0;
    for (HtmlNode *img : pictures) {
        const QString src = img->attribute(QStringLiteral("src"));
        QImage image;
        if (const auto bytes = maybeDecodeImage(src); bytes && image.loadFromData(*bytes)) {
            // shown at its natural size
        } else if (assets) {
            try {
                image.loadFromData(assets->loadNow(src));
                if (!image.isNull())
                    image = image.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            } catch (const AppException &) {
                image = QImage();
            }
        }
        if (image.isNull()) {
            img->setAttribute(QStringLiteral("data-drawn"), QStringLiteral("none"));
            continue;
        }
        const QString id = img->attribute(QStringLiteral("id"));
        image = padded(image, id.isEmpty() ? QMarginsF() : getMarginFromCss(id));
        const QString address = QStringLiteral("qly-image:%1").arg(counter++);
        page.images.insert(address, image);
        img->attributes.clear();
        img->setAttribute(QStringLiteral("src"), address);
        img->setAttribute(QStringLiteral("width"), QString::number(image.width()));
        img->setAttribute(QStringLiteral("height"), QString::number(image.height()));
        img->setAttribute(QStringLiteral("data-drawn"), QStringLiteral("yes"));
    }
    // Other pictures draw nothing.
    std::vector<HtmlNode *> stray;
    document.body()->forEachElement([&](HtmlNode &element) {
        if (element.isElement("img") && element.attribute(QStringLiteral("data-drawn")) != QLatin1String("yes"))
            stray.push_back(&element);
    });
    for (HtmlNode *img : stray)
        img->parent->take(img);
    document.body()->forEachElement([](HtmlNode &element) { element.removeAttribute(QStringLiteral("data-drawn")); });

    // The text engine draws no borders or padding around paragraphs and divisions; a boxed block
    // (the "also known as" box, side notes) becomes a one-cell table, which it does draw.
    std::vector<HtmlNode *> boxed;
    document.body()->forEachElement([&](HtmlNode &element) {
        if (!element.isElement("div") && !element.isElement("p"))
            return;
        const QString style = element.attribute(QStringLiteral("style"));
        if (style.contains(QLatin1String("background-color")) &&
            (style.contains(QLatin1String("padding")) || style.contains(QLatin1String("border"))))
            boxed.push_back(&element);
    });
    for (HtmlNode *element : boxed)
        boxIntoTable(*element);

    for (HtmlNode *element : unselectable)
        if (!insideLinkOrExcluded(element))
            markUnselectable(*element);
    for (HtmlNode *element : withIds) {
        const QString id = element->attribute(QStringLiteral("id"));
        if (element->isElement("a")) {
            element->setAttribute(QStringLiteral("name"), id);
        } else {
            auto anchor = HtmlNode::element(QStringLiteral("a"));
            anchor->setAttribute(QStringLiteral("name"), id);
            anchor->parent = element;
            element->children.insert(element->children.begin(), std::move(anchor));
        }
    }
    page.html = document.serialize();
    return page;
}

} // namespace qly
