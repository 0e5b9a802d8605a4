// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "html_view.h"
#include "app/shared/services/translation_service.h"
#include "app/shared/workspace/workspace.h"
#include "app/utils/exception.h"
#include "app/utils/theme.h"
#include "app/utils/zone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace qly {

namespace {

// Words that keep to one line while there is room and wrap only when the line is narrower: a
// wrapping QLabel otherwise asks for a width of its own guess and wraps early.
class OneLineWhileRoomLabel final : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        return {fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2, QLabel::sizeHint().height()};
    }
};

} // namespace

HtmlView::HtmlView(ProviderContainer container, PageKey key, QString html, PageLinks links,
                   DesktopHtmlView::ControllerCallback onController, QWidget *parent)
    : QWidget(parent), m_container(std::move(container)), m_key(key), m_html(std::move(html)),
      m_links(std::move(links)), m_onController(std::move(onController))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    show(m_html); // until a translation arrives, the text as it is
    // Every shown page follows the workspace's language.
    m_languageWatch = m_container.read(workspaceProvider)->watchWorkspace([this](const WorkspaceState &state) {
        const std::optional<QString> code = state.translation ? std::optional<QString>(state.translation->code)
                                                              : std::nullopt;
        if (state.translation)
            m_languageName = state.translation->language;
        // A new language, or the same one to be tried again: chosen again, or translated since
        // by another page.
        if (code != m_language ||
            (code && m_unavailable && !m_container.read(translationOutageProvider)->failing(*code)))
            setLanguage(code);
    });
}

void HtmlView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (std::exchange(m_languageStale, false))
        setLanguage(m_language);
}

void HtmlView::setHtml(const QString &html)
{
    if (html == m_html)
        return;
    m_html = html;
    setLanguage(m_language);
}

void HtmlView::setLanguage(const std::optional<QString> &code)
{
    m_language = code;
    const quint64 request = ++m_request;
    if (!code || *code == QLatin1String("en")) {
        show(m_html);
        showTranslatedLine(std::nullopt);
        showUnavailableLine(std::nullopt);
        return;
    }
    if (!isVisible()) {
        m_languageStale = true; // only the page the reader sees asks the service
        return;
    }
    auto failures = m_container.read(translationOutageProvider);
    if (failures->failing(*code)) {
        // The service failed for this language a moment ago: the original, until the reader
        // asks again, rather than one more failure per page.
        show(m_html);
        showTranslatedLine(std::nullopt);
        if (!m_unavailable)
            showUnavailableLine(QString());
        return;
    }
    // While the request runs the page keeps what it shows.
    auto translator = m_container.read(googleTranslateServiceProvider);
    QPointer<HtmlView> self(this);
    spawn([](QPointer<HtmlView> view, std::shared_ptr<GoogleTranslateService> service,
             std::shared_ptr<TranslationOutage> outage, QString language, QString html, quint64 asked) -> QCoro::Task<> {
        try {
            const QString translated = co_await service->translate(language, html);
            outage->clear();
            if (view && view->m_request == asked) {
                view->show(translated);
                view->showUnavailableLine(std::nullopt);
                view->showTranslatedLine(language);
            }
        } catch (...) {
            const QString reason = qly::errorText(std::current_exception());
            outage->failed(language);
            if (view && view->m_request == asked) {
                view->show(view->m_html);
                view->showTranslatedLine(std::nullopt);
                view->showUnavailableLine(reason);
            }
        }
    }(self, translator, failures, *code, m_html, request));
}

void HtmlView::showUnavailableLine(const std::optional<QString> &reason)
{
    m_unavailable = reason.has_value();
    if (!reason) {
        if (m_unavailableLine)
            m_unavailableLine->hide();
        return;
    }
    if (!m_unavailableLine) {
        m_unavailableLine = new QFrame(this);
        m_unavailableLine->setObjectName(QStringLiteral("translationUnavailable"));
        const ColorScheme &scheme = AppTheme::scheme();
        m_unavailableLine->setStyleSheet(
            QStringLiteral("#translationUnavailable { background: %1; }"
                           "#translationUnavailable QLabel { color: %2; }"
                           "#translationUnavailable QPushButton { border: none; padding: 0 2px; color: %3; "
                           "text-decoration: underline; background: transparent; }"
                           "#translationUnavailable QPushButton:focus, #translationUnavailable QPushButton:hover "
                           "{ background: %4; }")
                .arg(scheme.errorContainer.name(), scheme.onErrorContainer.name(), scheme.primary.name(),
                     AppTheme::tintAlpha(scheme.onErrorContainer, 0.12).name(QColor::HexArgb)));
        auto *row = new QHBoxLayout(m_unavailableLine);
        row->setContentsMargins(22, 6, 12, 6);
        row->setSpacing(6);
        m_unavailableText = new OneLineWhileRoomLabel(m_unavailableLine);
        m_unavailableText->setWordWrap(true);
        row->addWidget(m_unavailableText);
        auto *retry = new QPushButton(QStringLiteral("Retry"), m_unavailableLine);
        retry->setObjectName(QStringLiteral("retryTranslation"));
        retry->setCursor(Qt::PointingHandCursor);
        row->addWidget(retry);
        row->addWidget(new QLabel(QStringLiteral("\u00B7"), m_unavailableLine));
        auto *original = new QPushButton(QStringLiteral("Show original"), m_unavailableLine);
        original->setObjectName(QStringLiteral("showOriginal"));
        original->setCursor(Qt::PointingHandCursor);
        row->addWidget(original);
        // The actions right after the words, clear of the page's toolbar at the right.
        row->addStretch(1);
        connect(retry, &QPushButton::clicked, this, [this] {
            // The language chosen again: every page showing this line asks once more.
            const WorkspaceState state = m_container.read(workspaceProvider)->workspaceState();
            if (state.translation)
                m_container.read(workspaceProvider)->translate(*state.translation);
        });
        connect(original, &QPushButton::clicked, this, [this] {
            m_container.read(workspaceProvider)->translate(Translation{QStringLiteral("English"), QStringLiteral("en")});
        });
        static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_unavailableLine);
    }
    m_unavailableText->setText(QStringLiteral("Translation into %1 is not available right now.")
                                   .arg(m_languageName.value_or(m_language.value_or(QString()))));
    // The service's own words, for whoever wants to know why.
    if (!reason->isEmpty())
        m_unavailableLine->setToolTip(*reason);
    m_unavailableLine->show();
}

void HtmlView::showTranslatedLine(const std::optional<QString> &code)
{
    if (!code) {
        if (m_translatedLine)
            m_translatedLine->hide();
        return;
    }
    if (!m_translatedLine) {
        m_translatedLine = new QLabel(this);
        m_translatedLine->setObjectName(QStringLiteral("translatedLine"));
        m_translatedLine->setTextFormat(Qt::RichText);
        m_translatedLine->setContentsMargins(22, 6, 12, 6);
        const ColorScheme &scheme = AppTheme::scheme();
        m_translatedLine->setStyleSheet(QStringLiteral("#translatedLine { background: %1; color: %2; }")
                                            .arg(scheme.secondaryContainer.name(), scheme.onSecondaryContainer.name()));
        connect(m_translatedLine, &QLabel::linkActivated, this, [this] {
            // Back to the original, for every page, as the language menu's English would.
            m_container.read(workspaceProvider)->translate(Translation{QStringLiteral("English"), QStringLiteral("en")});
        });
        static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_translatedLine);
    }
    m_translatedLine->setText(
        QStringLiteral("Machine translated from English, <a href=\"original\" style=\"color: %1\">show original</a>")
            .arg(AppTheme::scheme().primary.name()));
    m_translatedLine->setToolTip(QStringLiteral("Shown in the language with the code \"%1\"").arg(*code));
    m_translatedLine->show();
}

void HtmlView::show(const QString &text)
{
    Q_EMIT textShown(text);
    if (m_page) {
        m_page->setText(text);
        m_page->show();
        return;
    }
    m_page = new DesktopHtmlView(m_container, m_key, text, m_links, m_onController, this);
    layout()->addWidget(m_page);
}

} // namespace qly
