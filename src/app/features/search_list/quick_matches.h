// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/models/topic.h"
#include "providers/provider.h"
#include "providers/subscription.h"
#include "providers/task.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace qly {

class EventBus;
class LocalDb;
struct DbTable;

// The topics' titles and the index's words, held in memory, for the matches a search list shows
// at once while the query's own search is on its way: a keystroke's worth of work, never a
// query to the database. Built off the UI thread on first need, and again after every content
// update (until the new one is whole, the old one answers). Read on the UI thread only.
class QuickMatches final : public std::enable_shared_from_this<QuickMatches> {
public:
    // How well an entry answers a query, best first. A plural or singular form of the whole
    // entry (its words in brackets left aside) counts as the entry itself. Entries one or two
    // letters away from the query come only when nothing holds it.
    enum class Tier {
        title,
        synonym,
        titleStart,
        titleWordStart,
        titleContains,
        synonymStart,
        synonymWordStart,
        synonymContains,
        nearSpelling
    };

    // What the lookup reads: its entries, folded (case, accents, runs of spaces) and sorted, in
    // one text so that a query is found in all of them in one pass.
    struct Table {
        struct Entry {
            qint64 id;
            QString shown;
            bool synonym;
            qsizetype start; // in `text`
            qsizetype length;
        };
        QString text; // the folded entries, in order, each followed by '\n'
        std::vector<Entry> entries;
        std::vector<qsizetype> starts;
        // The folded entries without their bracketed words (views of `text`), and their entries.
        QHash<QStringView, std::vector<int>> byWhole;
    };

    QuickMatches(std::shared_ptr<LocalDb> db, std::shared_ptr<EventBus> bus);

    // Starts reading and building when nothing is built or being built; safe to call at will.
    void prepare();
    bool ready() const { return static_cast<bool>(m_table); }
    // Called whenever a new table is ready.
    Subscription watch(std::function<void()> onReady) { return m_listeners.add(std::move(onReady)); }

    // Up to `limit` topics for the query, best first, each topic once (a synonym's row shows the
    // synonym); none before the first table is ready, or for an empty query.
    QList<RawTopic> find(const QString &query, int limit = defaultLimit) const;
    static constexpr int defaultLimit = 60;
    // The index's way: up to `limit` entries (titles and synonyms, a topic under each of its
    // names) that start with the query, in the index list's order (by title, code unit by code
    // unit); none for an empty query.
    QList<RawTopic> startingWith(const QString &query, int limit) const;

    // The pieces, for tests and benchmarks.
    static QString fold(const QString &text);
    // The folded forms a reader may mean by a folded word or phrase: itself, its singular and
    // its plural forms (of its last word).
    static QStringList numberForms(const QString &folded);
    // `titles` and `index`: rows of (id, title).
    static std::shared_ptr<const Table> build(const DbTable &titles, const DbTable &index);
    static QList<RawTopic> find(const Table &table, const QString &query, int limit);
    static QList<RawTopic> startingWith(const Table &table, const QString &query, int limit);

private:
    QCoro::Task<> rebuild();

    std::shared_ptr<LocalDb> m_db;
    std::shared_ptr<const Table> m_table;
    bool m_building = false;
    bool m_stale = false; // a content update came while building: build again after
    ListenerList<> m_listeners;
    std::shared_ptr<std::weak_ptr<QuickMatches>> m_self; // for the update subscription
    Subscription m_updates;
};

extern const Provider<QuickMatches> quickMatchesProvider;

} // namespace qly
