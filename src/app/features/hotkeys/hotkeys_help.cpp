// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "hotkeys_help.h"
#include "hotkeys_actions_intents.h"
#include "app/utils/platform.h"
#include "app/utils/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <vector>

namespace qly {

namespace {
QLabel *keyCap(const QString &text, QWidget *parent)
{
    auto *cap = new QLabel(text, parent);
    cap->setFont(AppTheme::pixelFont(13, QFont::Bold));
    cap->setObjectName(QStringLiteral("keyCap"));
    cap->setStyleSheet(QStringLiteral("#keyCap { background: %1; border-radius: 5px; padding: 3px 6px; }")
                           .arg(AppTheme::scheme().surface.name()));
    auto *shadow = new QGraphicsDropShadowEffect(cap);
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 1.5);
    shadow->setColor(QColor(0, 0, 0, 90));
    cap->setGraphicsEffect(shadow);
    return cap;
}
} // namespace

HotKeysHelp::HotKeysHelp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hotKeysHelp"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The intents in the order of their first binding, each with all its bindings.
    std::vector<std::type_index> order;
    std::map<std::type_index, QList<QList<Qt::Key>>> bindings;
    for (const ShortcutEntry &entry : helpShortcutsMap(currentOS() == OS::macos)) {
        if (!bindings.count(entry.intent))
            order.push_back(entry.intent);
        bindings[entry.intent].append(entry.keys);
    }
    // Each entry: a bullet, then its label above its key caps, so the help fits a narrow panel.
    for (const std::type_index &intent : order) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *bullet = new QLabel(QStringLiteral("\u2022"), this);
        QFont large = AppTheme::font();
        large.setPixelSize(16);
        bullet->setFont(large);
        row->addWidget(bullet, 0, Qt::AlignTop);
        row->addSpacing(4);
        auto *block = new QVBoxLayout;
        block->setSpacing(4);
        auto *label = new QLabel(intentLabel(intent), this);
        label->setWordWrap(true);
        block->addWidget(label);
        // One line per binding ("or" before the second and later ones): a row of every binding's
        // caps would be wider than the panel.
        QStringList combos;
        const QList<QList<Qt::Key>> &keys = bindings[intent];
        for (qsizetype i = 0; i < keys.size(); ++i) {
            auto *caps = new QHBoxLayout;
            caps->setSpacing(4);
            if (i > 0)
                caps->addWidget(new QLabel(QStringLiteral("or"), this));
            QStringList names;
            for (Qt::Key key : keys.at(i)) {
                caps->addWidget(keyCap(keyLabel(key), this));
                names << keyLabel(key);
            }
            combos << names.join(QLatin1Char('+'));
            caps->addStretch(1);
            block->addLayout(caps);
        }
        row->addLayout(block, 1);
        m_entries << intentLabel(intent) + QStringLiteral(": ") + combos.join(QStringLiteral(", "));
        column->addLayout(row);
    }
}

} // namespace qly
