// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "translations_menu.h"
#include "app/shared/workspace/workspace.h"
#include "app/shared/services/translation_service.h"
#include "app/shared/views/circular_progress_indicator.h"
#include "app/utils/exception.h"
#include "app/utils/theme.h"

#include <QApplication>

#include <algorithm>
#include <QHBoxLayout>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

namespace qly {

namespace {
constexpr int languageRole = Qt::UserRole;
constexpr int codeRole = Qt::UserRole + 1;
constexpr int rowHeight = 32;
} // namespace

TranslationsMenu::TranslationsMenu(ProviderContainer container, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_container(std::move(container))
{
    setObjectName(QStringLiteral("translationsMenu"));
    const ColorScheme &scheme = AppTheme::scheme();
    setStyleSheet(QStringLiteral("#translationsMenu { background: %1; border: 1px solid %2; border-radius: 4px; }")
                      .arg(scheme.surface.name(), AppTheme::tintAlpha(scheme.outline, 0.4).name(QColor::HexArgb)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 4, 1, 4);
    m_list = new QListWidget(this);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; outline: none; }"
                                         "QListWidget::item { padding-left: 12px; color: %1; }"
                                         "QListWidget::item:hover { background: %2; }"
                                         "QListWidget::item:selected { background: %2; color: %1; }"
                                         "QListWidget::item:disabled { color: %3; }")
                              .arg(scheme.onSurface.name(),
                                   AppTheme::tintAlpha(scheme.onSurface, 0.08).name(QColor::HexArgb),
                                   scheme.onSurfaceVariant.name()));
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFocusPolicy(Qt::StrongFocus); // typing jumps, Enter chooses
    layout->addWidget(m_list);
    auto choose = [this](QListWidgetItem *item) {
        if (!item->data(codeRole).isValid() || !(item->flags() & Qt::ItemIsEnabled))
            return;
        const Translation chosen{item->data(languageRole).toString(), item->data(codeRole).toString()};
        hide();
        m_container.read(workspaceProvider)->translate(chosen);
    };
    connect(m_list, &QListWidget::itemClicked, this, choose);
    connect(m_list, &QListWidget::itemActivated, this, choose);
    m_availableWatch = m_container.listen(
        availableLanguagesProvider,
        [this](const AsyncValue<QStringList> &value) {
            m_available = value.hasValue() ? std::optional<QStringList>(value.value()) : std::nullopt;
            rebuild();
        },
        true);

    m_translationsWatch = m_container.listen(
        translationsProvider,
        [this](const AsyncValue<QList<Translation>> &value) {
            m_value = value;
            if (value.hasValue())
                m_translations = value.value();
            rebuild();
        },
        true);
    m_workspaceWatch = m_container.read(workspaceProvider)->watchWorkspace([this](const WorkspaceState &state) {
        if (state.translation != m_current) {
            m_current = state.translation;
            rebuild();
        }
    });
}

void TranslationsMenu::rebuild()
{
    m_list->clear();
    const ColorScheme &scheme = AppTheme::scheme();
    if (!m_translations.isEmpty()) {
        // What this machine translates first; the rest stays listed, but cannot be chosen.
        auto available = [this](const Translation &t) {
            return !m_available || t.code == QLatin1String("en") || m_available->contains(t.code);
        };
        QList<Translation> ordered = m_translations;
        std::stable_partition(ordered.begin(), ordered.end(), available);
        const QHash<QString, QString> through = m_container.read(googleTranslateServiceProvider)->reachedThrough();
        auto languageOf = [this](const QString &code) {
            for (const Translation &t : m_translations)
                if (t.code == code)
                    return t.language;
            return code;
        };
        for (const Translation &translation : ordered) {
            const auto via = through.constFind(translation.code);
            // A language the machine reaches only through another one says so, and what it costs.
            const QString label = via == through.cend() || !available(translation)
                                      ? translation.language
                                      : QStringLiteral("%1 (through %2)").arg(translation.language, languageOf(*via));
            auto *item = new QListWidgetItem(label, m_list);
            if (via != through.cend() && available(translation))
                item->setToolTip(QStringLiteral("Translated into %1 first, then into %2: expect a rougher text")
                                     .arg(languageOf(*via), translation.language));
            item->setData(languageRole, translation.language);
            item->setData(codeRole, translation.code);
            item->setSizeHint(QSize(width, rowHeight));
            if (!available(translation)) {
                item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
                item->setToolTip(
                    QStringLiteral("No translation into %1 is installed on this machine").arg(translation.language));
            }
            if (m_current && *m_current == translation) {
                item->setBackground(scheme.secondaryContainer);
                item->setForeground(scheme.onSecondaryContainer);
            }
        }
    } else {
        auto *item = new QListWidgetItem(m_list);
        item->setFlags(Qt::ItemIsEnabled);
        if (m_value.isLoading()) {
            item->setSizeHint(QSize(width, rowHeight + 8));
            auto *holder = new QWidget;
            auto *row = new QHBoxLayout(holder);
            row->setContentsMargins(12, 4, 12, 4);
            row->addWidget(new CircularProgressIndicator(24, 3, holder), 0, Qt::AlignCenter);
            m_list->setItemWidget(item, holder);
        } else if (m_value.hasError()) {
            item->setText(errorText(m_value.error()));
            item->setForeground(scheme.error);
            item->setSizeHint(QSize(width, rowHeight * 2));
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_list->setWordWrap(true);
        }
    }
    const int content = m_list->count() == 0 ? 0 : m_list->sizeHintForRow(0) * m_list->count();
    setFixedSize(width, std::min(maxHeight, content + 10));
    if (const int row = currentRow(); row >= 0)
        m_list->scrollToItem(m_list->item(row), QAbstractItemView::PositionAtCenter);
}

QStringList TranslationsMenu::labels() const
{
    QStringList labels;
    for (int i = 0; i < m_list->count(); ++i)
        labels << m_list->item(i)->text();
    return labels;
}

int TranslationsMenu::currentRow() const
{
    if (!m_current)
        return -1;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->data(codeRole).toString() == m_current->code &&
            m_list->item(i)->data(languageRole).toString() == m_current->language)
            return i;
    return -1;
}

void TranslationsMenu::open(QWidget *anchor)
{
    QPoint at = anchor->mapToGlobal(QPoint(anchor->width() - width, anchor->height()));
    if (const QScreen *screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width)));
        if (at.y() + height() > area.bottom())
            at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height());
    }
    move(at);
    show();
    m_list->setFocus(Qt::PopupFocusReason);
    if (const int row = currentRow(); row >= 0)
        m_list->scrollToItem(m_list->item(row), QAbstractItemView::PositionAtCenter);
}

} // namespace qly
