// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "html_view_controller.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QTextBrowser>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qly {

// The QTextBrowser of a page: serves the page's inline pictures and leaves unselectable text
// (links, references, data) out of what is reported and copied.
class PageBrowser final : public QTextBrowser {
    Q_OBJECT
public:
    explicit PageBrowser(QWidget *parent = nullptr);

    void setImages(QHash<QString, QImage> images) { m_images = std::move(images); }
    // The selected text without its unselectable parts; the parts around them are joined by a space.
    QString selectedPageText() const;
    // The same selection as HTML with its character formats, and the source line when known.
    QString selectedPageHtml() const;
    // The title a copy names as its source ("\u2014 <title>, Quillory" as its last line); none
    // leaves the copy without it.
    void setSourceTitle(const QString &title) { m_sourceTitle = title; }
    // The text's size in per cent of the normal size (its inline pictures grow with it).
    void setTextScale(int percent);
    int textScale() const { return m_textScale; }
    // Whether the text runs the page's full width, or keeps to a comfortable measure (about 85
    // characters of body text) at its left edge.
    void setFullWidth(bool fullWidth);
    // The width the text keeps to, 0 when it runs the full width.
    int measure() const { return lineWrapMode() == QTextEdit::FixedPixelWidth ? lineWrapColumnOrWidth() : 0; }
    // Gives the page's pictures their size at the current scale; called after new content is set.
    void scalePictures();
    QVariant loadResource(int type, const QUrl &name) override;
    // Room above the text inside the page (it scrolls with the text); kept across new content.
    void setTopMargin(int top);
    void applyTopMargin();
    // Called after new content is set: the runs of text that must not be selected, and the text
    // markers, are found again when a selection first asks for them (a long page is not held up).
    void indexUnselectable();
    // Where a document position lies relative to the last text marker at or before it.
    std::optional<DesktopHtmlViewController::TextPoint> textPoint(int position) const;
    // Where the last left press went down, on the screen, and whether that was less than `ms`
    // milliseconds ago.
    QPointF lastPressGlobal() const { return m_pressGlobal; }
    bool pressedWithin(int ms) const { return m_pressClock.isValid() && m_pressClock.elapsed() < ms; }

Q_SIGNALS:
    // The second click of a double click landed on a link (its word is not selected).
    void linkDoubleClicked(const QString &address);
    // A middle click or a Ctrl+click on a link: it opens on a new tab at once.
    void linkToNewTab(const QString &address);
    // Ctrl with the wheel, or a zoom key: one step up (> 0) or down (< 0).
    void textSizeStep(int direction);

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Calls `part` for each selected part that belongs to the page's text, in order, and `cut`
    // where a left-out part (a link, a reference) or a block's end comes between two.
    void visitSelection(const std::function<void(int from, QStringView text)> &part,
                        const std::function<void()> &cut) const;
    QString sourceLine() const;
    void updateMeasure();
    QString m_sourceTitle;
    int m_textScale = 100;
    bool m_fullWidth = false;
    QFont m_baseFont;
    int m_wheelSteps = 0; // the wheel's turn not yet counted as a step, in eighths of a degree
    QHash<QString, QImage> m_images;
    void ensureIndexed() const;
    mutable bool m_indexed = false;
    mutable std::vector<std::pair<int, int>> m_unselectable;    // [start, end) document positions
    mutable std::vector<std::pair<int, std::size_t>> m_markers; // (document position, marker), in order
    mutable QString m_rawText;                                  // the document's text, by position
    int m_topMargin = 0;
    QString m_newTabPress; // the link a middle or Ctrl press went down on
    QPointF m_pressGlobal;
    QElapsedTimer m_pressClock;
    bool m_swallowRelease = false; // the release of a double click that a link took
};

} // namespace qly
