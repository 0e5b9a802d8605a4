// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"
#include "providers/subscription.h"
#include "providers/task.h"

#include <QList>
#include <QVariantMap>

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

    // The theme chosen on the Settings panel: "system", "light" or "dark". The application root
    // applies it at once; at the next start it is read by `themeAtStart`, before any view is made.
    QString theme() const { return m_theme; }
    void setTheme(const QString &theme);
    // Reads the stored choice from the preference store directly, before anything else starts.
    static QString themeAtStart(const QVariantMap &preferences);
    // "light" or "dark" as stored; anything else (another kind of value too) is "system".
    static QString themeFrom(const QVariant &stored);

    // The side bar's width as the reader last dragged it (300 until then; 200 to 2000 px).
    int sideBarWidth() const { return m_sideBarWidth; }
    void setSideBarWidth(int width);

    // Whether the tabs open at the end come back on the next start (off by default).
    bool reopenTabs() const { return m_reopenTabs; }
    // Turned off, the kept tabs are forgotten.
    void setReopenTabs(bool reopen);
    // The topics of the tabs kept at the end, in order, and the page that was selected (0 the
    // navigator). Stored only while reopenTabs is on; a stored value of the wrong shape is none.
    struct KeptTabs {
        QList<qint64> topics;
        int selectedPage = 0;
        friend bool operator==(const KeptTabs &, const KeptTabs &) = default;
    };
    const KeptTabs &keptTabs() const { return m_keptTabs; }
    void keepTabs(const KeptTabs &tabs);

    // Called after every change (and once when what is stored has been read).
    Subscription watch(std::function<void()> listener);

private:
    void changed();

    std::shared_ptr<LocalStorage> m_storage;
    int m_textSize = normalTextSize;
    bool m_fullWidth = false;
    bool m_reopenTabs = false;
    int m_sideBarWidth = 300;
    QString m_theme = QStringLiteral("system");
    KeptTabs m_keptTabs;
    bool m_loaded = false;
    ListenerList<> m_listeners;
};

extern const Provider<ReaderSettings> readerSettingsProvider;

} // namespace qly
