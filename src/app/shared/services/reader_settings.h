#pragma once

#include "providers/provider.h"
#include "providers/subscription.h"
#include "providers/task.h"

#include <QList>

#include <functional>
#include <memory>

namespace qly {

class LocalStorage;

// How the reader likes the topic pages: the size of their text and whether the text runs the
// page's full width. Kept in the preference store; a stored value of the wrong kind or out of
// range counts as not stored.
class ReaderSettings final {
public:
    explicit ReaderSettings(std::shared_ptr<LocalStorage> storage);

    // Reads what is stored (once; later calls return at once).
    QCoro::Task<> load();

    static constexpr int minimumTextSize = 50;
    static constexpr int maximumTextSize = 300;
    static constexpr int normalTextSize = 100;
    // The sizes the steps go through, in per cent.
    static const QList<int> &textSizeSteps();

    int textSize() const { return m_textSize; }
    // Held to 50..300 %, stored, and told to every watcher.
    void setTextSize(int percent);
    // One step up (direction > 0) or down (< 0) from the current size; 0 goes back to 100 %.
    void stepTextSize(int direction);

    bool fullWidth() const { return m_fullWidth; }
    void setFullWidth(bool fullWidth);

    // Called after every change (and once when what is stored has been read).
    Subscription watch(std::function<void()> listener);

private:
    void changed();

    std::shared_ptr<LocalStorage> m_storage;
    int m_textSize = normalTextSize;
    bool m_fullWidth = false;
    bool m_loaded = false;
    ListenerList<> m_listeners;
};

extern const Provider<ReaderSettings> readerSettingsProvider;

} // namespace qly
