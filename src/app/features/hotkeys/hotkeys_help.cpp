#include "hotkeys_help.h"
#include "hotkeys_actions_intents.h"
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
    QFont font = AppTheme::font();
    font.setPixelSize(13);
    font.setWeight(QFont::Bold);
    cap->setFont(font);
    cap->setObjectName(QStringLiteral("keyCap"));
    cap->setStyleSheet(QStringLiteral("#keyCap { background: %1; border-radius: 5px; padding: 3px 8px; }")
                           .arg(AppTheme::lightScheme().surface.name()));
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
    for (const ShortcutEntry &entry : globalShortcutsMap()) {
        if (!bindings.count(entry.intent))
            order.push_back(entry.intent);
        bindings[entry.intent].append(entry.keys);
    }
    for (const std::type_index &intent : order) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *bullet = new QLabel(QStringLiteral("\u2022"), this);
        QFont large = AppTheme::font();
        large.setPixelSize(16);
        bullet->setFont(large);
        row->addWidget(bullet);
        row->addSpacing(8);
        auto *label = new QLabel(intentLabel(intent), this);
        label->setWordWrap(true);
        row->addWidget(label, 1);
        QStringList combos;
        const QList<QList<Qt::Key>> &keys = bindings[intent];
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (i > 0)
                row->addWidget(new QLabel(QStringLiteral("or"), this));
            QStringList caps;
            for (Qt::Key key : keys.at(i)) {
                row->addWidget(keyCap(keyLabel(key), this));
                caps << keyLabel(key);
            }
            combos << caps.join(QLatin1Char('+'));
        }
        m_entries << intentLabel(intent) + QStringLiteral(": ") + combos.join(QStringLiteral(", "));
        column->addLayout(row);
    }
}

HotKeysSettings::HotKeysSettings(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("Hotkeys"), this);
    QFont font = AppTheme::font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    column->addWidget(title);
    column->addWidget(new HotKeysHelp(this));
}

} // namespace qly
