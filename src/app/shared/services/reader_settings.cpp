// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "reader_settings.h"
#include "local_storage.h"
#include "app/utils/logger.h"
#include "app/utils/zone.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace qly {

ReaderSettings::ReaderSettings(std::shared_ptr<LocalStorage> storage) : m_storage(std::move(storage)) {}

const QList<int> &ReaderSettings::textSizeSteps()
{
    static const QList<int> steps{50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
    return steps;
}

QCoro::Task<> ReaderSettings::load()
{
    if (std::exchange(m_loaded, true))
        co_return;
    auto storage = m_storage;
    try {
        const QVariant size = co_await storage->get(LocalStorageKeys::textSize);
        bool isNumber = false;
        const int percent = size.toString().toInt(&isNumber);
        if (isNumber && percent >= minimumTextSize && percent <= maximumTextSize)
            m_textSize = percent;
        m_fullWidth = co_await storage->getBool(LocalStorageKeys::fullWidth, false);
        const int width = (co_await storage->get(LocalStorageKeys::sideBarWidth)).toString().toInt(&isNumber);
        if (isNumber && width >= 200 && width <= 2000)
            m_sideBarWidth = width;
        m_reopenTabs = co_await storage->getBool(LocalStorageKeys::reopenTabs, false);
        m_theme = themeFrom(co_await storage->get(LocalStorageKeys::theme));
        if (m_reopenTabs) {
            // {"topics": [ids], "selected": page}; anything else keeps nothing.
            const QVariant kept = co_await storage->get(LocalStorageKeys::openTabs);
            const QJsonObject object = QJsonDocument::fromJson(kept.toString().toUtf8()).object();
            KeptTabs tabs;
            bool whole = object.value(QStringLiteral("topics")).isArray() &&
                         object.value(QStringLiteral("selected")).isDouble();
            for (const QJsonValue &id : object.value(QStringLiteral("topics")).toArray()) {
                whole = whole && id.isDouble() && id.toDouble() == std::floor(id.toDouble()) && id.toDouble() > 0;
                tabs.topics << static_cast<qint64>(id.toDouble());
            }
            tabs.selectedPage = object.value(QStringLiteral("selected")).toInt(-1);
            if (whole && tabs.selectedPage >= 0 && tabs.selectedPage <= tabs.topics.size() && tabs.topics.size() <= 500)
                m_keptTabs = tabs;
        }
    } catch (...) {
        logError(QStringLiteral("The reading settings could not be read; the defaults apply"), std::current_exception());
    }
    m_listeners.notify();
}

void ReaderSettings::setTextSize(int percent)
{
    percent = std::clamp(percent, minimumTextSize, maximumTextSize);
    if (percent == m_textSize)
        return;
    m_textSize = percent;
    spawn(m_storage->setJson(LocalStorageKeys::textSize, QString::number(percent)));
    m_listeners.notify();
}

void ReaderSettings::stepTextSize(int direction)
{
    if (direction == 0)
        return setTextSize(normalTextSize);
    const QList<int> &steps = textSizeSteps();
    if (direction > 0) {
        const auto next = std::upper_bound(steps.begin(), steps.end(), m_textSize);
        setTextSize(next == steps.end() ? maximumTextSize : *next);
    } else {
        const auto below = std::lower_bound(steps.begin(), steps.end(), m_textSize);
        setTextSize(below == steps.begin() ? minimumTextSize : *(below - 1));
    }
}

void ReaderSettings::setFullWidth(bool fullWidth)
{
    if (fullWidth == m_fullWidth)
        return;
    m_fullWidth = fullWidth;
    spawn(m_storage->set(LocalStorageKeys::fullWidth, fullWidth));
    m_listeners.notify();
}

QString ReaderSettings::themeFrom(const QVariant &stored)
{
    const QString text = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
    return text == QLatin1String("light") || text == QLatin1String("dark") ? text : QStringLiteral("system");
}

QString ReaderSettings::themeAtStart(const QVariantMap &preferences)
{
    return themeFrom(preferences.value(storedKey(LocalStorageKeys::theme)));
}

void ReaderSettings::setTheme(const QString &theme)
{
    const QString chosen = themeFrom(theme);
    if (chosen == m_theme)
        return;
    m_theme = chosen;
    spawn(m_storage->setJson(LocalStorageKeys::theme, chosen));
    m_listeners.notify();
}

void ReaderSettings::setSideBarWidth(int width)
{
    width = std::clamp(width, 200, 2000);
    if (width == m_sideBarWidth)
        return;
    m_sideBarWidth = width;
    spawn(m_storage->setJson(LocalStorageKeys::sideBarWidth, QString::number(width)));
}

void ReaderSettings::setReopenTabs(bool reopen)
{
    if (reopen == m_reopenTabs)
        return;
    m_reopenTabs = reopen;
    spawn(m_storage->set(LocalStorageKeys::reopenTabs, reopen));
    if (!reopen) {
        m_keptTabs = {};
        spawn(m_storage->remove(LocalStorageKeys::openTabs));
    }
    m_listeners.notify();
}

void ReaderSettings::keepTabs(const KeptTabs &tabs)
{
    if (!m_reopenTabs || tabs == m_keptTabs)
        return;
    m_keptTabs = tabs;
    QJsonArray topics;
    for (qint64 id : tabs.topics)
        topics.append(static_cast<double>(id));
    const QJsonObject object{{QStringLiteral("topics"), topics}, {QStringLiteral("selected"), tabs.selectedPage}};
    spawn(m_storage->setJson(LocalStorageKeys::openTabs,
                             QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))));
}

Subscription ReaderSettings::watch(std::function<void()> listener)
{
    return m_listeners.add(std::move(listener));
}

const Provider<ReaderSettings> readerSettingsProvider{
    QStringLiteral("readerSettingsProvider"),
    [](Ref &ref) { return std::make_shared<ReaderSettings>(ref.watch(localStorageProvider)); }};

} // namespace qly
