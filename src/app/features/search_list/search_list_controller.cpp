// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "search_list_controller.h"
#include "search_list_service.h"
#include "quick_matches.h"
#include "app/utils/event_bus.h"
#include "app/utils/zone.h"

namespace qly {

namespace {
std::shared_ptr<SearchListController> made(Ref &ref, std::shared_ptr<SearchListService> service,
                                           SearchListController::Config config,
                                           std::shared_ptr<QuickMatches> quick = nullptr)
{
    auto controller = std::make_shared<SearchListController>(std::move(service), config,
                                                             SearchListController::defaultDebounce, std::move(quick));
    controller->init();
    listenAndRefresh<UpdateEvent>(ref);
    ref.onDispose([weak = std::weak_ptr<SearchListController>(controller)] {
        if (auto alive = weak.lock())
            alive->dispose();
    });
    return controller;
}
} // namespace

const Provider<SearchListController> searchControllerProvider{
    QStringLiteral("searchControllerProvider"), [](Ref &ref) {
        return made(ref, ref.read(searchServiceProvider), {false, false}, ref.read(quickMatchesProvider));
    }};

const Provider<SearchListController> indexControllerProvider{
    QStringLiteral("indexControllerProvider"), [](Ref &ref) {
        return made(ref, ref.read(indexServiceProvider), {true, true}, ref.read(quickMatchesProvider));
    }};

SearchListController::SearchListController(std::shared_ptr<SearchListService> service, Config config,
                                           std::chrono::milliseconds debounce, std::shared_ptr<QuickMatches> quick)
    : StateNotifier(config.searchOnEmpty ? SearchListState::searching(QString()) : SearchListState::initial()),
      m_service(std::move(service)), m_config(config), m_debouncer(debounce), m_quick(std::move(quick))
{
}

QList<RawTopic> SearchListController::provisional() const
{
    if (!m_quick || state().kind() != SearchListState::Kind::searching)
        return {};
    // The index lists names in order, the search the likeliest topics first.
    return m_config.grouped ? m_quick->startingWith(*state().query(), provisionalIndexRows)
                            : m_quick->find(*state().query());
}

void SearchListController::init()
{
    search();
}

void SearchListController::queryChanged(const QString &query, bool manual)
{
    if (query == m_lastQuery)
        return;
    if (m_quick)
        m_quick->prepare(); // read once, on the first query
    const QString q = query.trimmed();
    m_lastQuery = q;
    if (manual) {
        m_forceNextSearch = true;
    } else {
        if (q.isEmpty() && !m_config.searchOnEmpty) {
            m_debouncer.cancel();
            setState(SearchListState::initial());
            return;
        }
        const bool differs = state().kind() == SearchListState::Kind::initial || state().query() != q;
        if (m_forceNextSearch && m_config.searchOnEmpty)
            m_forceNextSearch = false;
        else if (!differs)
            return;
    }
    setState(SearchListState::searching(q));
    std::weak_ptr<SearchListController> weak = weak_from_this();
    m_debouncer.run([weak] {
        if (auto self = weak.lock())
            self->search();
    });
}

void SearchListController::search()
{
    if (state().kind() == SearchListState::Kind::searching)
        spawn(querySubmitted(*state().query()));
}

QCoro::Task<> SearchListController::querySubmitted(QString query)
{
    std::weak_ptr<SearchListController> alive = weak_from_this();
    auto service = m_service;
    const bool grouped = m_config.grouped;
    std::optional<SearchListState> next;
    try {
        SearchFindings found = co_await service->find(query);
        // A flat list keeps the service's order (the best match first): its sections are runs.
        next = SearchListState::searched(query,
                                         grouped ? groupByFirstLetter(found.topics) : runsByFirstLetter(found.topics),
                                         std::nullopt, std::move(found.details));
    } catch (const AppException &e) {
        next = SearchListState::error(query, e);
    } catch (...) { // not expected from a sound database; the list must not wait for ever
        next = SearchListState::error(query, AppException(errorText(std::current_exception())));
    }
    auto self = alive.lock();
    if (!self || !self->mounted() || query != self->m_lastQuery)
        co_return; // a newer query was typed: this answer is out of date
    self->setState(std::move(*next));
}

void SearchListController::selectGroupForViewAll(std::optional<GroupByFirstLetterRawTopic> group)
{
    if (state().kind() != SearchListState::Kind::searched)
        return;
    setState(SearchListState::searched(*state().query(), state().topics(), std::move(group), state().details()));
}

void SearchListController::runQuery(const QString &query)
{
    queryChanged(query, true);
    m_debouncer.cancel();
    search();
}

QCoro::Task<QHash<qint64, SearchSnippet>> SearchListController::snippets(QList<qint64> topics)
{
    auto service = m_service;
    const QString query = state().query().value_or(QString());
    co_return co_await service->snippets(query, std::move(topics));
}

void SearchListController::dispose()
{
    m_debouncer.cancel();
    StateNotifier::dispose();
}

} // namespace qly
