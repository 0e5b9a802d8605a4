// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "html_view_controller.h"
#include "app/features/annotations/annotation.h"
#include "app/shared/services/asset_loader.h"
#include "app/utils/exception.h"
#include "app/utils/extensions.h"
#include "app/utils/theme.h"
#include "html_renderer.h"

namespace qly {

// Turns a page's text into published HTML state and maps selections on the drawn page back to
// marks in the stored body. A preparation result enters through adopt, which publishes it after
// the other fields are set. Selection points become offsets into that run's text stream, and the
// marking methods use those offsets only while the prepared input equals lead plus stored body.
// Edits are returned as new body text for the caller to store; the members holding the page stay
// as they were. Scroll requests go to the registered listeners, or wait for the first one.
const AutoDisposeFamily<PageKey, DesktopHtmlViewController> desktopHtmlViewControllerProvider{
    [](Ref &ref, const PageKey &key) {
        auto controller = std::make_shared<DesktopHtmlViewController>(key);
        // The callback holds a weak reference so that it does not itself keep the controller
        // alive; if the controller is already gone there is nothing to dispose.
        ref.onDispose([weak = std::weak_ptr<DesktopHtmlViewController>(controller)] {
            if (auto alive = weak.lock())
                alive->dispose();
        });
        return controller;
    }};

QCoro::Task<> HtmlViewController::loadCSSIntoDevice(std::shared_ptr<AssetLoader> assets)
{
    // Read for the loader's cache alone; each page puts them together on its worker.
    co_await assets->loadString(QStringLiteral("assets/template.html"));
    co_await assets->loadString(QStringLiteral("assets/css.css"));
}

void DesktopHtmlViewController::prepare(const QString &input, const std::optional<QString> &searchTerm,
                                        const ColorScheme &scheme)
{
    adopt(preparePage(m_key.kind, input, searchTerm, scheme));
}

// The old selection is dropped because its offsets count characters of the previous stream.
// Publishing comes last, so that whoever reacts to the new state already finds the matching
// document, stream and rendering.
void DesktopHtmlViewController::adopt(PreparedPage page)
{
    m_input = std::move(page.input);
    m_html = std::move(page.html);
    m_document = std::move(page.document);
    m_stream = std::move(page.stream);
    m_marked = page.searchMarks;
    m_tooLarge = page.tooLarge;
    m_rendered = std::move(page.rendered);
    m_selection.reset();
    m_around.reset();
    setState(m_html);
}

// The text must equal the current HTML, so a caller still holding an earlier state gets nothing
// instead of a newer page's rendering. Taking it empties the member, and a second call returns
// nothing.
std::optional<RenderedPage> DesktopHtmlViewController::takeRendered(const QString &prepared)
{
    if (!m_rendered || prepared != m_html)
        return std::nullopt;
    return std::exchange(m_rendered, std::nullopt);
}

void DesktopHtmlViewController::init(const QString &html)
{
    m_html = html;
    m_document = HtmlDocument::parse(html);
}

// A missing or one-character term gives the page back without marks, from the document already
// parsed if there is one.
QString DesktopHtmlViewController::highlightSearch(const std::optional<QString> &term) const
{
    if (!term || term->size() < 2)
        return m_document ? m_document->serialize() : HtmlDocument::parse(m_html).serialize();
    // The marks go into a copy: the page's own document stays as the text came (anchor look-ups).
    HtmlDocument marked = HtmlDocument::parse(m_html);
    int count = 0;
    markBody(*marked.body(), *term, count);
    return marked.serialize();
}

void DesktopHtmlViewController::setSelection(const std::optional<QString> &text)
{
    if (onSelectionChanged)
        onSelectionChanged(text.value_or(QString()), false);
}

// The selection stays, but marking it requires the last prepared input to equal this lead plus
// this body.
void DesktopHtmlViewController::setStoredText(const QString &lead, const QString &body)
{
    m_lead = lead;
    m_body = body;
    m_around.reset();
}

void DesktopHtmlViewController::setSelectionPoints(std::optional<std::pair<TextPoint, TextPoint>> points)
{
    m_selection.reset();
    m_around.reset();
    if (!points)
        return;
    // Both ends are translated into offsets in the prepared stream. A negative start, or an end
    // not beyond the start (12 to 12, say), leaves the page with no selection.
    const qsizetype from = alignToStream(m_stream, points->first.marker, points->first.drawn);
    const qsizetype to = alignToStream(m_stream, points->second.marker, points->second.drawn);
    if (from >= 0 && to > from)
        m_selection = std::pair{from, to};
}

namespace {

// Takes the lead's nodes out of a parse of a page's text (lead and stored body).
void dropLead(HtmlDocument &document, const QString &lead)
{
    // The lead is parsed alone to count its top-level nodes. If it gives one heading and the whole
    // page has three nodes, the first goes and two stay. The minimum keeps the erase in bounds
    // when the page has fewer nodes than the lead.
    const std::size_t leadNodes = HtmlDocument::parse(lead).body()->children.size();
    auto &children = document.body()->children;
    children.erase(children.begin(),
                   children.begin() + static_cast<std::ptrdiff_t>(std::min(leadNodes, children.size())));
}

// The stored body with the range [from, to) of the page's stream marked for annotation `id`, or
// nothing when no mark lands on the body. A pure function: it runs where the mark is stored.
std::optional<QString> markedBody(const QString &lead, const QString &body, std::pair<qsizetype, qsizetype> range,
                                  const QString &cls, qint64 id)
{
    // The range counts from the start of the page, lead included, so the lead must be present
    // while the range is wrapped and may go only afterwards.
    HtmlDocument document = HtmlDocument::parse(lead + body);
    const QString idText = QString::number(id);
    wrapTextRange(*document.body(), range.first, range.second, [&] {
        auto mark = HtmlNode::element(QStringLiteral("span"));
        mark->setAttribute(QStringLiteral("class"), cls);
        mark->setAttribute(QString::fromLatin1(annotationIdAttribute), idText);
        return mark;
    });
    // The lead is not stored: its nodes go, and with them any mark that fell on it.
    dropLead(document, lead);
    bool marked = false;
    // Looked up after the lead is gone: a selection wholly inside the heading leaves no element
    // with this id, and the body is then not rewritten.
    document.body()->visitElements([&](const HtmlNode &element) {
        marked = marked || element.attribute(QString::fromLatin1(annotationIdAttribute)) == idText;
    });
    if (!marked)
        return std::nullopt;
    return storedBodyText(document);
}

} // namespace

std::optional<HtmlDocument> DesktopHtmlViewController::storedDocument() const
{
    if (!m_lead)
        return std::nullopt;
    HtmlDocument document = HtmlDocument::parse(*m_lead + m_body);
    dropLead(document, *m_lead);
    return document;
}

std::optional<QString> DesktopHtmlViewController::addAnnotation(const Annotation &annotation) const
{
    const std::optional<BodyMarker> marker = selectionMarker(annotation.type);
    if (!marker || !annotation.id)
        return std::nullopt;
    // The marker is run on the very body it was made from, so its check for a changed text passes
    // here.
    return (*marker)(m_body, *annotation.id);
}

std::optional<BodyMarker> DesktopHtmlViewController::selectionMarker(AnnotationType type) const
{
    // Only a selection on the page as stored (not a translation of it) can be marked.
    if (!m_lead || !m_selection || m_input != *m_lead + m_body)
        return std::nullopt;
    // Everything is captured by value, so the marker can run later, whatever the page's selection
    // has become by then.
    return BodyMarker([lead = *m_lead, shown = m_body, range = *m_selection,
                       cls = markClass(type)](const QString &stored, qint64 id) -> std::optional<QString> {
        if (stored != shown)
            throw AppException(QStringLiteral("The topic has changed since it was shown; select the text again"));
        return markedBody(lead, stored, range, cls, id);
    });
}

QList<qint64> DesktopHtmlViewController::marksAroundSelection(AnnotationType type) const
{
    QList<qint64> ids;
    if (!m_lead || !m_selection || m_input != *m_lead + m_body)
        return ids;
    if (!m_around) {
        // Marks of all kinds are kept, with their classes, so that asking for another kind needs
        // no second parse. A new selection, stored text or preparation run clears them.
        m_around.emplace();
        const HtmlDocument document = HtmlDocument::parse(m_input);
        const QString attribute = QString::fromLatin1(annotationIdAttribute);
        const QStringList enclosing = enclosingValues(*document.body(), m_selection->first, m_selection->second,
                                                      attribute);
        document.body()->visitElements([&](const HtmlNode &element) {
            if (enclosing.contains(element.attribute(attribute)))
                m_around->append({element.attribute(attribute), element.attribute(QStringLiteral("class"))});
        });
    }
    // Which of them are marks of this kind.
    const QString cls = markClass(type);
    // The class is compared as a whole word of the attribute. One annotation may be spread over
    // several elements, so its id is added once; an id that is not a number is skipped.
    for (const auto &[idText, classes] : *m_around) {
        bool ok = false;
        const qint64 id = idText.toLongLong(&ok);
        if (ok && classes.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(cls) && !ids.contains(id))
            ids << id;
    }
    return ids;
}

QList<qint64> DesktopHtmlViewController::marksAt(const TextPoint &point) const
{
    QList<qint64> ids;
    if (!m_lead || m_input != *m_lead + m_body)
        return ids;
    const qsizetype at = alignToStream(m_stream, point.marker, point.drawn);
    if (at < 0)
        return ids;
    const HtmlDocument document = HtmlDocument::parse(m_input);
    const auto ranges = rangesOfValues(*document.body(), QString::fromLatin1(annotationIdAttribute));
    // Both ends count: with marks at 10 to 14 and 14 to 20, the point 14 reports both ids and 21
    // neither.
    for (auto range = ranges.cbegin(); range != ranges.cend(); ++range) {
        bool ok = false;
        const qint64 id = range.key().toLongLong(&ok);
        // A point just after a mark's last character still touches it: that is where a pointer
        // over the right half of that character lands.
        if (ok && range.value().first <= at && at <= range.value().second)
            ids << id;
    }
    return ids;
}

std::optional<QString> DesktopHtmlViewController::removeAnnotation(qint64 annotationId) const
{
    std::optional<HtmlDocument> document = storedDocument();
    if (!document)
        return std::nullopt;
    // Nothing unwrapped means the body holds no such mark, and the caller gets nothing instead of
    // an unchanged text.
    if (unwrapElements(*document->body(), QString::fromLatin1(annotationIdAttribute), QString::number(annotationId)) ==
        0)
        return std::nullopt;
    return storedBodyText(*document);
}

void DesktopHtmlViewController::scrollTo(const QString &anchorId)
{
    if (m_scrollListeners.empty()) {
        m_pendingScroll = anchorId; // a later request replaces an earlier one
        return;
    }
    // Iterates over a copy, since a listener may add another or dispose the controller while it
    // runs.
    const auto listeners = m_scrollListeners;
    for (const auto &listener : listeners)
        listener(anchorId);
}

void DesktopHtmlViewController::addScrollListener(std::function<void(const QString &)> listener)
{
    m_scrollListeners.push_back(listener);
    // The waiting target is cleared before the call, so only the first listener to arrive receives
    // it.
    if (auto target = std::exchange(m_pendingScroll, std::nullopt))
        listener(*target);
}

void DesktopHtmlViewController::dispose()
{
    m_scrollListeners.clear();
    StateNotifier::dispose();
}

} // namespace qly
