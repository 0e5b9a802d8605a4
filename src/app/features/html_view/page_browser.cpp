// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "page_browser.h"
#include "html_renderer.h"
#include "app/utils/text_marks.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace qly {

PageBrowser::PageBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(12, 0, 12, 0); // room beside the text; the scroll bar stays at the edge
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    setCursorWidth(0); // the page is read, not written: no blinking caret
    m_baseFont = font();
    updateMeasure();
}

void PageBrowser::setTextScale(int percent)
{
    if (percent == m_textScale)
        return;
    m_textScale = percent;
    QFont scaled = m_baseFont;
    if (m_baseFont.pointSizeF() > 0)
        scaled.setPointSizeF(m_baseFont.pointSizeF() * percent / 100.0);
    else
        scaled.setPixelSize(std::max(1, m_baseFont.pixelSize() * percent / 100));
    setFont(scaled);
    scalePictures();
    updateMeasure();
}

void PageBrowser::setFullWidth(bool fullWidth)
{
    if (fullWidth == m_fullWidth)
        return;
    m_fullWidth = fullWidth;
    updateMeasure();
}

void PageBrowser::updateMeasure()
{
    // About 85 characters of body text (measured on a sentence, spaces and all: a typeface's
    // average character is wider than its text's); a narrower page wraps at its own width.
    static const QString sample = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    const int measure = qRound(QFontMetricsF(font()).horizontalAdvance(sample) / static_cast<double>(sample.size()) *
                               85);
    const bool limit = !m_fullWidth && measure < viewport()->width();
    if (!limit) {
        if (lineWrapMode() != QTextEdit::WidgetWidth)
            setLineWrapMode(QTextEdit::WidgetWidth);
        return;
    }
    if (lineWrapMode() != QTextEdit::FixedPixelWidth)
        setLineWrapMode(QTextEdit::FixedPixelWidth);
    if (lineWrapColumnOrWidth() != measure)
        setLineWrapColumnOrWidth(measure);
}

void PageBrowser::scalePictures()
{
    // Each picture keeps the size the page gave it as a property and is drawn at that size
    // times the scale. At 100 % a page just set needs nothing.
    constexpr int naturalSize = QTextFormat::UserProperty + 1;
    const double factor = m_textScale / 100.0;
    QTextCursor edit(document());
    bool editing = false;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            QVariant natural = image.property(naturalSize);
            if (!natural.isValid()) {
                if (m_textScale == 100)
                    continue;
                natural = QSizeF(image.width(), image.height());
                image.setProperty(naturalSize, natural);
            }
            const QSizeF size = natural.toSizeF() * factor;
            if (qFuzzyCompare(image.width(), size.width()) && qFuzzyCompare(image.height(), size.height()))
                continue;
            image.setWidth(size.width());
            image.setHeight(size.height());
            if (!std::exchange(editing, true))
                edit.beginEditBlock();
            edit.setPosition(fragment.position());
            edit.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            edit.setCharFormat(image);
        }
    }
    if (editing)
        edit.endEditBlock();
}

void PageBrowser::wheelEvent(QWheelEvent *event)
{
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        m_wheelSteps = 0;
        QTextBrowser::wheelEvent(event);
        return;
    }
    // A notch is 120 eighths of a degree; a smooth wheel adds up to one.
    m_wheelSteps += event->angleDelta().y();
    while (std::abs(m_wheelSteps) >= 120) {
        const int direction = m_wheelSteps > 0 ? 1 : -1;
        m_wheelSteps -= direction * 120;
        Q_EMIT textSizeStep(direction);
    }
    event->accept();
}

void PageBrowser::keyPressEvent(QKeyEvent *event)
{
    // QTextEdit's own zoom would change only this page, and forget it.
    if (event->matches(QKeySequence::ZoomIn)) {
        Q_EMIT textSizeStep(1);
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::ZoomOut)) {
        Q_EMIT textSizeStep(-1);
        event->accept();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

void PageBrowser::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    updateMeasure();
}

void PageBrowser::mousePressEvent(QMouseEvent *event)
{
    m_swallowRelease = false;
    if (event->button() == Qt::LeftButton) {
        m_pressGlobal = event->globalPosition();
        m_pressClock.start();
    }
    const QString link = anchorAt(event->position().toPoint());
    const bool newTab = event->button() == Qt::MiddleButton ||
                        (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier));
    if (!link.isEmpty() && newTab) {
        m_newTabPress = link; // neither a selection nor a tap
        event->accept();
        return;
    }
    m_newTabPress.clear();
    QTextBrowser::mousePressEvent(event);
}

void PageBrowser::mouseReleaseEvent(QMouseEvent *event)
{
    if (std::exchange(m_swallowRelease, false)) {
        event->accept(); // the double click's own release: the base would count a third tap
        return;
    }
    if (!m_newTabPress.isEmpty()) {
        const QString pressed = std::exchange(m_newTabPress, QString());
        if (anchorAt(event->position().toPoint()) == pressed)
            Q_EMIT linkToNewTab(pressed);
        event->accept();
        return;
    }
    QTextBrowser::mouseReleaseEvent(event);
}

void PageBrowser::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QString link = anchorAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && !link.isEmpty()) {
        // QTextBrowser would select the link's word and never report the second click.
        m_swallowRelease = true;
        event->accept();
        Q_EMIT linkDoubleClicked(link);
        return;
    }
    QTextBrowser::mouseDoubleClickEvent(event);
}

void PageBrowser::setTopMargin(int top)
{
    m_topMargin = top;
    applyTopMargin();
}

void PageBrowser::applyTopMargin()
{
    QTextFrameFormat format = document()->rootFrame()->frameFormat();
    format.setTopMargin(document()->documentMargin() + m_topMargin);
    document()->rootFrame()->setFrameFormat(format);
}

QVariant PageBrowser::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::ImageResource && name.scheme() == QLatin1String("qly-image"))
        return m_images.value(name.toString());
    if (type == QTextDocument::ImageResource)
        return QImage(); // pictures come only through the page's own rule
    return QTextBrowser::loadResource(type, name);
}

std::optional<DesktopHtmlViewController::TextPoint> PageBrowser::textPoint(int position) const
{
    ensureIndexed();
    // The last marker at or before the position; of two at one position (a run that drew
    // nothing), the later one.
    auto after = std::upper_bound(m_markers.begin(), m_markers.end(), position,
                                  [](int p, const std::pair<int, std::size_t> &m) { return p < m.first; });
    if (after == m_markers.begin())
        return std::nullopt;
    const auto &[at, marker] = *std::prev(after);
    // The renderer's break opportunities are not part of the page's text.
    return DesktopHtmlViewController::TextPoint{
        marker, m_rawText.mid(at, position - at).remove(QChar(RenderedPage::breakOpportunity))};
}

void PageBrowser::indexUnselectable()
{
    m_indexed = false;
    m_unselectable.clear();
    m_markers.clear();
    m_rawText.clear();
}

void PageBrowser::ensureIndexed() const
{
    if (std::exchange(m_indexed, true))
        return;
    m_rawText = document()->toRawText();
    const QString start = QString::fromLatin1(RenderedPage::unselectableStart);
    const QString end = QString::fromLatin1(RenderedPage::unselectableEnd);
    int open = -1; // where the current unselectable run began, or -1
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // A block marked whole: everything but its links is one run after another.
        const bool whole = block.userState() == RenderedPage::unselectableBlockState;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QStringList names = format.anchorNames();
            for (const QString &name : names)
                if (const auto marker = TextStream::markerIndex(name))
                    m_markers.emplace_back(fragment.position(), *marker);
            if (whole) {
                const bool link = !format.anchorHref().isEmpty();
                if (link && open >= 0) {
                    m_unselectable.emplace_back(open, fragment.position());
                    open = -1;
                } else if (!link && open < 0) {
                    open = fragment.position();
                }
                continue;
            }
            if (names.contains(end) && open >= 0) {
                m_unselectable.emplace_back(open, fragment.position());
                open = -1;
            }
            if (names.contains(start))
                open = fragment.position();
        }
        // setHtml drops an anchor name after the last character of a block: the run ends with its
        // block.
        if (open >= 0) {
            m_unselectable.emplace_back(open, block.position() + block.length() - 1);
            open = -1;
        }
    }
    std::sort(m_markers.begin(), m_markers.end());
}

void PageBrowser::visitSelection(const std::function<void(int from, QStringView text)> &part,
                                 const std::function<void()> &cut) const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    ensureIndexed();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from >= to)
                continue;
            if (!fragment.charFormat().anchorHref().isEmpty()) {
                cut(); // links are not part of the selection
                continue;
            }
            const QString text = fragment.text();
            // Marked runs (references, data) split the fragment's selected part. The runs are
            // in document order and do not overlap: start at the first that ends after `from`.
            int at = from;
            auto run = std::upper_bound(m_unselectable.begin(), m_unselectable.end(), at,
                                        [](int position, const std::pair<int, int> &r) { return position < r.second; });
            for (; run != m_unselectable.end() && run->first < to; ++run) {
                const auto &[runStart, runEnd] = *run;
                if (runEnd <= at)
                    continue;
                if (runStart > at)
                    part(at, QStringView(text).mid(at - fragment.position(), runStart - at));
                cut();
                at = std::max(at, runEnd);
            }
            if (at < to)
                part(at, QStringView(text).mid(at - fragment.position(), to - at));
        }
        cut();
    }
}

QString PageBrowser::selectedPageText() const
{
    QStringList runs;
    QString current;
    visitSelection([&](int, QStringView text) { current += text; },
                   [&] {
                       const QString run = current.simplified();
                       if (!run.isEmpty())
                           runs << run;
                       current.clear();
                   });
    return runs.join(QLatin1Char(' '))
        .replace(QChar(0x2029), QLatin1Char(' '))
        .replace(QChar::Nbsp, QLatin1Char(' '))
        .remove(QChar(RenderedPage::breakOpportunity));
}

QString PageBrowser::selectedPageHtml() const
{
    // The same parts as the plain text, each with its own formatting, one space between runs.
    QTextDocument copy;
    QTextCursor out(&copy);
    bool cutBefore = false;
    visitSelection(
        [&](int from, QStringView text) {
            if (std::exchange(cutBefore, false) && !out.atStart())
                out.insertText(QStringLiteral(" "));
            QTextCursor part(document());
            part.setPosition(from);
            part.setPosition(from + static_cast<int>(text.size()), QTextCursor::KeepAnchor);
            out.insertFragment(QTextDocumentFragment(part));
        },
        [&] { cutBefore = true; });
    if (copy.isEmpty())
        return {};
    if (!m_sourceTitle.isEmpty()) {
        out.insertBlock();
        out.insertText(sourceLine());
    }
    return copy.toHtml().remove(QChar(RenderedPage::breakOpportunity));
}

QString PageBrowser::sourceLine() const
{
    return QStringLiteral("\u2014 %1, Quillory").arg(m_sourceTitle);
}

QMimeData *PageBrowser::createMimeDataFromSelection() const
{
    // The text, and as its last line where it comes from; the HTML flavour keeps its bold and
    // italic runs.
    auto *mime = new QMimeData;
    const QString text = selectedPageText();
    if (text.isEmpty() || m_sourceTitle.isEmpty()) {
        mime->setText(text);
        return mime;
    }
    mime->setText(text + QLatin1Char('\n') + sourceLine());
    mime->setHtml(selectedPageHtml());
    return mime;
}

} // namespace qly
