// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/features/annotations/annotation.h"
#include "app/utils/html_document.h"
#include "html_renderer.h"
#include "page_preparation.h"
#include "app/utils/text_marks.h"
#include "providers/provider.h"
#include "providers/state_notifier.h"

#include <QHashFunctions>
#include <QString>

#include "providers/task.h"

#include <functional>
#include <optional>
#include <vector>

namespace qly {

class AssetLoader;
struct ColorScheme;

// What a page controller offers: the selection callback and scrolling to an anchor.
class HtmlViewController {
public:
    virtual ~HtmlViewController() = default;

    // Receives the selected text (empty for none) and whether to scroll to it.
    std::function<void(const QString &text, bool scrollTo)> onSelectionChanged;
    virtual void scrollTo(const QString &anchorId) = 0;

    // Reads the page template and the style sheet once, so that later reads come from the cache.
    static QCoro::Task<> loadCSSIntoDevice(std::shared_ptr<AssetLoader> assets);
};

// A page's kind (topic or reference) and id: their ids are separate number spaces, so a page is
// known by both.
struct PageKey {
    PageKind kind = PageKind::topic;
    qint64 id = 0;
    friend bool operator==(const PageKey &, const PageKey &) = default;
};
inline std::size_t qHash(const PageKey &key, std::size_t seed = 0)
{
    return qHashMulti(seed, static_cast<int>(key.kind), key.id);
}

// Prepares the HTML of one topic or reference for the renderer and carries the page's scroll
// and selection callbacks. Its state is the prepared HTML, published once per preparation run.
class DesktopHtmlViewController final : public HtmlViewController, public StateNotifier<QString> {
public:
    explicit DesktopHtmlViewController(PageKey key) : StateNotifier(QString()), m_key(key) {}

    // The preparation's bounds (page_preparation.h), under the names the views use.
    static constexpr int maximumSearchMarks = qly::maximumSearchMarks;
    static constexpr qsizetype maximumPageText = qly::maximumPageText;

    const PageKey &key() const { return m_key; }
    // The search marks of the last preparation run.
    int searchMarks() const { return m_marked; }
    const QString &html() const { return m_html; }
    const HtmlDocument *document() const { return m_document ? &*m_document : nullptr; }

    // One preparation run here and now (preparePage without the renderer); the result becomes
    // the state in one step.
    void prepare(const QString &input, const std::optional<QString> &searchTerm, const ColorScheme &scheme);
    // Takes a preparation run's result (made on a worker) as the state.
    void adopt(PreparedPage page);
    // The renderer's conversion that came with the state `prepared`, once.
    std::optional<RenderedPage> takeRendered(const QString &prepared);
    bool tooLarge() const { return m_tooLarge; }

    // The steps of a run. None of them publishes.
    void init(const QString &html);
    // The parsed page, serialised, with every occurrence of the term (two characters or more)
    // marked in the elements of the body.
    QString highlightSearch(const std::optional<QString> &term) const;

    void setSelection(const std::optional<QString> &text);

    // Marks. A topic page shows a lead (its heading) and then its stored body; only the body is
    // written back. Each prepared topic page carries text markers, and the view reports where the
    // selection starts and ends as points on them.
    struct TextPoint {
        std::size_t marker = 0;
        QString drawn; // the text drawn from the marker up to the point
    };
    void setStoredText(const QString &lead, const QString &body);
    void setSelectionPoints(std::optional<std::pair<TextPoint, TextPoint>> points);
    // The stored body with the selection marked for the annotation (its type's class, its id), or
    // nothing when there is no selection on the stored text.
    std::optional<QString> addAnnotation(const Annotation &annotation) const;
    // The stored body without the marks of that annotation, or nothing when it has none.
    std::optional<QString> removeAnnotation(qint64 annotationId) const;
    // What marks the selection in whatever body is stored when the mark is written: nothing when
    // there is no selection on the page as stored. The marker refuses a stored body other than
    // the one this page shows (the selection's place would be another text's).
    std::optional<BodyMarker> selectionMarker(AnnotationType type) const;
    // The ids of the marks of that kind that enclose the whole selection.
    QList<qint64> marksAroundSelection(AnnotationType type) const;
    // The ids of the marks whose text takes in the point (what lies under the pointer), of any
    // kind; none where the page does not show the text as stored.
    QList<qint64> marksAt(const TextPoint &point) const;

    void scrollTo(const QString &anchorId) override;
    void addScrollListener(std::function<void(const QString &)> listener);
    void dispose() override;

    std::size_t scrollListenerCount() const { return m_scrollListeners.size(); }
    const std::optional<QString> &pendingScrollTarget() const { return m_pendingScroll; }

private:
    // The stored body as a document: the page's text parsed whole, the lead's nodes taken out.
    std::optional<HtmlDocument> storedDocument() const;

    PageKey m_key;
    int m_marked = 0;
    bool m_tooLarge = false;
    std::optional<RenderedPage> m_rendered;
    QString m_html;
    QString m_input;               // the text of the last preparation run
    TextStream m_stream;           // its text stream, with its markers
    std::optional<QString> m_lead; // set for pages whose body is stored
    QString m_body;
    std::optional<std::pair<qsizetype, qsizetype>> m_selection;
    // The marks around the selection as (id, class attribute), read once per selection: the
    // context menu asks for each kind of mark.
    mutable std::optional<QList<std::pair<QString, QString>>> m_around;
    std::optional<HtmlDocument> m_document;
    std::vector<std::function<void(const QString &)>> m_scrollListeners;
    std::optional<QString> m_pendingScroll;
};

extern const AutoDisposeFamily<PageKey, DesktopHtmlViewController> desktopHtmlViewControllerProvider;

} // namespace qly
