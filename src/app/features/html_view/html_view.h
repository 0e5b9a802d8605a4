// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "desktop_html_view.h"
#include "providers/provider.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace qly {

// The translation stage: shows the text, or its translation while a target language is chosen.
class HtmlView final : public QWidget {
    Q_OBJECT
public:
    HtmlView(ProviderContainer container, PageKey key, QString html, PageLinks links = {},
             DesktopHtmlView::ControllerCallback onController = {}, QWidget *parent = nullptr);

    // The workspace's language changed: translate again (none shows the text unchanged).
    void setLanguage(const std::optional<QString> &code);
    // New text for the same page (a mark changed it): shown, or translated, where the reader is.
    void setHtml(const QString &html);
    DesktopHtmlView *page() const { return m_page; }
    // The line over a translated page ("Machine translated from English, show original"), if shown.
    QLabel *translatedLine() const { return m_translatedLine; }
    // The line over the original when its translation failed ("Translation into Spanish is not
    // available right now. Retry · Show original"), if made; hidden while not in use.
    QFrame *unavailableLine() const { return m_unavailableLine; }

Q_SIGNALS:
    // The text the page shows now: the text given, or its translation.
    void textShown(const QString &text);

protected:
    // A page hidden behind another translates only once it is shown.
    void showEvent(QShowEvent *event) override;

private:
    void show(const QString &text);
    void showTranslatedLine(const std::optional<QString> &code);
    // With a reason (empty when the failure was an earlier page's), shows the line; none hides it.
    void showUnavailableLine(const std::optional<QString> &reason);

    ProviderContainer m_container;
    PageKey m_key;
    QString m_html;
    PageLinks m_links;
    DesktopHtmlView::ControllerCallback m_onController;
    QPointer<DesktopHtmlView> m_page;
    quint64 m_request = 0;
    std::optional<QString> m_language;
    bool m_languageStale = false; // a language was chosen while the page was hidden
    QPointer<QLabel> m_translatedLine;
    QPointer<QFrame> m_unavailableLine;
    QLabel *m_unavailableText = nullptr;
    bool m_unavailable = false;
    std::optional<QString> m_languageName; // the chosen language's name, for the line
    Subscription m_languageWatch;
};

} // namespace qly
