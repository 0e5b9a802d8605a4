// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "search_list_state.h"
#include "app/utils/debouncer.h"
#include "providers/provider.h"
#include "providers/state_notifier.h"

#include <QString>

#include "providers/task.h"

#include <chrono>
#include <memory>
#include <optional>

namespace qly {

class SearchListService;
class QuickMatches;

// A search field's list: searches a while after the last change, shows only the answer to the
// latest query, and (in grouped lists) which letter section is shown in full.
class SearchListController final : public StateNotifier<SearchListState>,
                                   public std::enable_shared_from_this<SearchListController> {
public:
    struct Config {
        bool grouped = false;       // letter sections with a letter bar, else one flat list
        bool searchOnEmpty = false; // an empty query lists everything instead of going back to initial
    };
    static constexpr std::chrono::milliseconds defaultDebounce{700};
    // At most this many index names shown while the index's own search is on its way.
    static constexpr int provisionalIndexRows = 500;

    // `quick`, when given, answers while a query is `searching`, before its search does.
    SearchListController(std::shared_ptr<SearchListService> service, Config config,
                         std::chrono::milliseconds debounce = defaultDebounce,
                         std::shared_ptr<QuickMatches> quick = nullptr);

    // Runs the first search (the index lists everything at once); called once after creation.
    void init();
    bool grouped() const { return m_config.grouped; }
    bool searchOnEmpty() const { return m_config.searchOnEmpty; }

    void queryChanged(const QString &query = {}, bool manual = false);
    void search();
    QCoro::Task<> querySubmitted(QString query);
    void selectGroupForViewAll(std::optional<GroupByFirstLetterRawTopic> group);
    void clear() { queryChanged(); }
    // While `searching`: the topics the in-memory titles and index words already give for the
    // query, best first (none without them, or before they are read). Otherwise none.
    QList<RawTopic> provisional() const;
    const std::shared_ptr<QuickMatches> &quickMatches() const { return m_quick; }
    // Searches `query` at once, as a manual query that needs no pause: a suggestion taken.
    void runQuery(const QString &query);
    // The lines of text of more of the shown results (of the searched state's query).
    QCoro::Task<QHash<qint64, SearchSnippet>> snippets(QList<qint64> topics);
    void dispose() override;

private:
    std::shared_ptr<SearchListService> m_service;
    Config m_config;
    Debouncer m_debouncer;
    bool m_forceNextSearch = true;
    QString m_lastQuery;
    std::shared_ptr<QuickMatches> m_quick;
};

// Alive for the whole run, made afresh after a content update.
extern const Provider<SearchListController> searchControllerProvider;
extern const Provider<SearchListController> indexControllerProvider;

} // namespace qly
