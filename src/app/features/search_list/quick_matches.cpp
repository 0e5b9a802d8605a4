// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "quick_matches.h"
#include "app/shared/services/local_db.h"
#include "app/utils/event_bus.h"
#include "app/utils/logger.h"
#include "app/utils/memory_release.h"
#include "app/utils/zone.h"

#include <QStringMatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <unordered_set>

namespace qly {

const Provider<QuickMatches> quickMatchesProvider{
    QStringLiteral("quickMatchesProvider"),
    [](Ref &ref) { return std::make_shared<QuickMatches>(ref.read(localDbProvider), ref.read(eventBusProvider)); }};

namespace {

// The entry without a trailing bracketed qualifier: "shoulder (body part)" is a "shoulder".
QStringView whole(QStringView folded)
{
    if (!folded.endsWith(QLatin1Char(')')))
        return folded;
    const qsizetype open = folded.lastIndexOf(QLatin1String(" ("));
    return open > 0 ? folded.left(open) : folded;
}

bool wordChar(QChar c)
{
    return c.isLetterOrNumber();
}

// The edit distance (a letter added, dropped, changed, or two neighbours swapped) between two
// texts, or `most` + 1 when there are more than `most`.
int editDistance(QStringView a, QStringView b, int most)
{
    if (std::abs(a.size() - b.size()) > most)
        return most + 1;
    const qsizetype n = b.size();
    std::vector<int> before(static_cast<std::size_t>(n + 1)), previous(static_cast<std::size_t>(n + 1)),
        current(static_cast<std::size_t>(n + 1));
    std::iota(previous.begin(), previous.end(), 0);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        int best = current[0];
        for (qsizetype j = 1; j <= n; ++j) {
            const auto uj = static_cast<std::size_t>(j);
            const int change = a[i - 1] == b[j - 1] ? 0 : 1;
            current[uj] = std::min({previous[uj] + 1, current[uj - 1] + 1, previous[uj - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[uj] = std::min(current[uj], before[uj - 2] + 1);
            best = std::min(best, current[uj]);
        }
        if (best > most)
            return most + 1;
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[static_cast<std::size_t>(n)];
}

} // namespace

QuickMatches::QuickMatches(std::shared_ptr<LocalDb> db, std::shared_ptr<EventBus> bus) : m_db(std::move(db))
{
    // A content update changes the titles and the index: the table is built again (the
    // subscription holds no owner, so the object can go while it stands).
    auto self = std::make_shared<std::weak_ptr<QuickMatches>>();
    m_updates = bus->on<UpdateEvent>([self](const UpdateEvent &) {
        if (auto alive = self->lock()) {
            if (alive->m_building)
                alive->m_stale = true;
            else if (alive->m_table)
                spawn(alive->rebuild());
        }
    });
    m_self = self;
}

void QuickMatches::prepare()
{
    *m_self = weak_from_this();
    if (!m_table && !m_building)
        spawn(rebuild());
}

QCoro::Task<> QuickMatches::rebuild()
{
    std::weak_ptr<QuickMatches> weak = weak_from_this();
    auto db = m_db;
    m_building = true;
    do {
        m_stale = false;
        std::shared_ptr<const Table> table;
        try {
            const DbTable titles = co_await db->rawTable(QStringLiteral("SELECT id, title FROM xenon_data"));
            const DbTable index = co_await db->rawTable(QStringLiteral("SELECT data_id, title FROM xenon_index"));
            auto building = [titles, index] { return build(titles, index); };
            table = co_await QtConcurrent::run(std::move(building));
        } catch (...) {
            // The list then shows its busy ring while searching, as without this table.
            logError(QStringLiteral("The quick matches could not be read"), std::current_exception());
        }
        auto self = weak.lock();
        if (!self)
            co_return;
        if (table) {
            self->m_table = std::move(table);
            self->m_listeners.notify();
            releaseFreedMemorySoon(); // the rows read for it, and an older table
        }
        if (!self->m_stale)
            break;
    } while (true);
    if (auto self = weak.lock())
        self->m_building = false;
}

QString QuickMatches::fold(const QString &text)
{
    QString folded = text.normalized(QString::NormalizationForm_KD);
    folded.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return folded.toCaseFolded().simplified();
}

QStringList QuickMatches::numberForms(const QString &folded)
{
    QStringList forms{folded};
    auto add = [&forms](qsizetype cut, QLatin1String ending, const QString &from) {
        if (from.size() - cut >= 3)
            forms << from.left(from.size() - cut) + ending;
    };
    auto ends = [&folded](const char *ending) { return folded.endsWith(QLatin1String(ending)); };
    // Singular forms.
    if (ends("ies"))
        add(3, QLatin1String("y"), folded);
    if (ends("ves")) {
        add(3, QLatin1String("f"), folded);
        add(3, QLatin1String("fe"), folded);
    }
    if (ends("es"))
        add(2, QLatin1String(""), folded);
    if (ends("s") && !ends("ss") && !ends("us") && !ends("is"))
        add(1, QLatin1String(""), folded);
    if (ends("ae"))
        add(1, QLatin1String(""), folded);
    if (ends("ve")) // "calve" for "calf"
        add(2, QLatin1String("f"), folded);
    if (ends("i"))
        add(1, QLatin1String("us"), folded);
    // Plural forms.
    if (!ends("s")) {
        forms << folded + QLatin1String("s");
        if (ends("y"))
            add(1, QLatin1String("ies"), folded);
        if (ends("f"))
            add(1, QLatin1String("ves"), folded);
        if (ends("a"))
            forms << folded + QLatin1String("e");
    } else {
        forms << folded + QLatin1String("es");
        if (ends("us"))
            add(2, QLatin1String("i"), folded);
    }
    forms.removeDuplicates();
    return forms;
}

std::shared_ptr<const QuickMatches::Table> QuickMatches::build(const DbTable &titles, const DbTable &index)
{
    struct Row {
        QString folded;
        qint64 id;
        QString shown;
        bool synonym;
    };
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(titles.rows() + index.rows()));
    QHash<qint64, QString> titleOf;
    titleOf.reserve(titles.rows());
    for (qsizetype r = 0; r < titles.rows(); ++r) {
        const QVariant &title = titles.at(r, 1);
        const QString shown = title.isNull() || !title.isValid() ? QStringLiteral("Untitled") : title.toString();
        const qint64 id = titles.at(r, 0).toLongLong();
        titleOf.insert(id, shown);
        rows.push_back({fold(shown), id, shown, false});
    }
    // The index repeats every title: only its other words (synonyms) are entries of their own.
    for (qsizetype r = 0; r < index.rows(); ++r) {
        const qint64 id = index.at(r, 0).toLongLong();
        const QString shown = index.at(r, 1).toString();
        const auto title = titleOf.constFind(id);
        if (shown.isEmpty() || (title != titleOf.constEnd() && *title == shown))
            continue;
        rows.push_back({fold(shown), id, shown, true});
    }
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (a.folded != b.folded)
            return a.folded < b.folded;
        if (a.synonym != b.synonym)
            return !a.synonym;
        return a.id < b.id;
    });
    auto table = std::make_shared<Table>();
    table->entries.reserve(rows.size());
    table->starts.reserve(rows.size());
    qsizetype length = 0;
    for (const Row &row : rows)
        length += row.folded.size() + 1;
    table->text.reserve(length);
    for (Row &row : rows) {
        const qsizetype start = table->text.size();
        table->text += row.folded;
        table->text += QLatin1Char('\n');
        table->entries.push_back({row.id, std::move(row.shown), row.synonym, start, row.folded.size()});
        table->starts.push_back(start);
    }
    // Keyed by views of the text, now that it is whole (it never changes again).
    table->byWhole.reserve(static_cast<qsizetype>(table->entries.size()));
    const QStringView text(table->text);
    for (std::size_t at = 0; at < table->entries.size(); ++at) {
        const Table::Entry &entry = table->entries[at];
        table->byWhole[whole(text.mid(entry.start, entry.length))].push_back(static_cast<int>(at));
    }
    return table;
}

QList<RawTopic> QuickMatches::find(const QString &query, int limit) const
{
    return m_table ? find(*m_table, query, limit) : QList<RawTopic>();
}

QList<RawTopic> QuickMatches::startingWith(const QString &query, int limit) const
{
    return m_table ? startingWith(*m_table, query, limit) : QList<RawTopic>();
}

QList<RawTopic> QuickMatches::startingWith(const Table &table, const QString &query, int limit)
{
    const QString folded = fold(query);
    if (folded.isEmpty() || limit <= 0)
        return {};
    // The entries are in the order of their folded text: those that start with the query stand
    // together, from the first that is not less than it.
    const QStringView text(table.text);
    auto entryText = [&](const Table::Entry &entry) { return text.mid(entry.start, entry.length); };
    auto first = std::partition_point(table.entries.begin(), table.entries.end(), [&](const Table::Entry &entry) {
        return entryText(entry) < QStringView(folded);
    });
    QList<RawTopic> found;
    for (auto it = first; it != table.entries.end() && entryText(*it).startsWith(folded) && found.size() < limit; ++it)
        found.append(RawTopic(it->id, it->shown));
    std::stable_sort(found.begin(), found.end(), [](const RawTopic &a, const RawTopic &b) {
        const int order = QString::compare(a.title(), b.title());
        return order != 0 ? order < 0 : a.id() < b.id();
    });
    return found;
}

QList<RawTopic> QuickMatches::find(const Table &table, const QString &query, int limit)
{
    const QString folded = fold(query);
    if (folded.isEmpty() || limit <= 0)
        return {};
    constexpr std::size_t tiers = std::size_t(Tier::nearSpelling) + 1;
    std::array<std::vector<int>, tiers> byTier;
    std::unordered_set<int> whole;
    // The entries that are the query itself, in one of its number forms.
    for (const QString &form : numberForms(folded)) {
        const auto found = table.byWhole.constFind(QStringView(form));
        if (found == table.byWhole.constEnd())
            continue;
        for (int at : *found)
            whole.insert(at);
    }
    for (int at : whole)
        byTier[table.entries[static_cast<std::size_t>(at)].synonym ? std::size_t(Tier::synonym)
                                                                   : std::size_t(Tier::title)]
            .push_back(at);
    // Every other entry that holds the query, in one pass over the folded text; an entry counts
    // once, at its best place (its start, a word's start, anywhere).
    const QStringMatcher matcher(folded, Qt::CaseSensitive);
    const QStringView text(table.text);
    for (qsizetype hit = matcher.indexIn(text, 0); hit >= 0;) {
        const auto next = std::upper_bound(table.starts.begin(), table.starts.end(), hit);
        const int at = static_cast<int>(next - table.starts.begin()) - 1;
        const Table::Entry &entry = table.entries[static_cast<std::size_t>(at)];
        const qsizetype end = entry.start + entry.length;
        if (!whole.contains(at)) {
            int place = 2; // anywhere
            for (qsizetype h = hit; h >= 0 && h + folded.size() <= end; h = matcher.indexIn(text, h + 1)) {
                if (h == entry.start) {
                    place = 0;
                    break;
                }
                if (!wordChar(text[h - 1])) {
                    place = 1;
                    break;
                }
            }
            const auto first = entry.synonym ? std::size_t(Tier::synonymStart) : std::size_t(Tier::titleStart);
            byTier[first + static_cast<std::size_t>(place)].push_back(at);
        }
        hit = matcher.indexIn(text, end + 1);
    }
    // Nothing holds the query: the entries a letter or two away from it, as a misspelled word
    // (or a navigator label spelled so) is meant, fewest edits first.
    const bool none = std::all_of(byTier.begin(), byTier.end(), [](const auto &tier) { return tier.empty(); });
    if (none && folded.size() >= 4) {
        const int most = folded.size() >= 6 ? 2 : 1;
        const QStringList forms = numberForms(folded);
        std::vector<std::pair<int, int>> near; // (edits, entry)
        for (const auto &[key, entries] : table.byWhole.asKeyValueRange()) {
            if (std::abs(key.size() - folded.size()) > most + 2)
                continue;
            int fewest = most + 1;
            for (const QString &form : forms)
                fewest = std::min(fewest, editDistance(form, key, most));
            if (fewest <= most)
                for (int at : entries)
                    near.emplace_back(fewest, at);
        }
        std::sort(near.begin(), near.end());
        for (const auto &[count, at] : near)
            byTier[std::size_t(Tier::nearSpelling)].push_back(at);
    }
    // Each topic once, where it ranks best.
    QList<RawTopic> found;
    found.reserve(limit);
    std::unordered_set<qint64> listed;
    for (std::size_t t = 0; t < tiers; ++t) {
        std::vector<int> &tier = byTier[t];
        if (t != std::size_t(Tier::nearSpelling)) // in the table's order: folded text, titles first
            std::sort(tier.begin(), tier.end());
        for (int at : tier) {
            const Table::Entry &entry = table.entries[static_cast<std::size_t>(at)];
            if (!listed.insert(entry.id).second)
                continue;
            found.append(RawTopic(entry.id, entry.shown));
            if (found.size() >= limit)
                return found;
        }
    }
    return found;
}

} // namespace qly
