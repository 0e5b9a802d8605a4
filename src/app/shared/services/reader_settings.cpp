#include "reader_settings.h"
#include "local_storage.h"
#include "app/utils/logger.h"
#include "app/utils/zone.h"

#include <algorithm>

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

Subscription ReaderSettings::watch(std::function<void()> listener)
{
    return m_listeners.add(std::move(listener));
}

const Provider<ReaderSettings> readerSettingsProvider{QStringLiteral("readerSettingsProvider"), [](Ref &ref) {
    return std::make_shared<ReaderSettings>(ref.watch(localStorageProvider));
}};

} // namespace qly
