// Builds the content database from WordNet 3.0 and GCIDE.
//
// usage: content_builder WORDNET_DIR GCIDE_INDEX GCIDE_DATA SCHEMA_SQL OUTPUT [UPDATE_SET]
//
// With UPDATE_SET it also writes the publisher's first update as JSON: the statements that lead
// from the shipped database's update key to the newer editions (see `laterPathways` and
// `corrections`). The same inputs always give byte-identical files: every list is walked in a
// fixed order.

#include "catalogue.h"
#include "gcide.h"
#include "wordnet.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <sqlite3.h>

#include <cstdio>
#include <deque>
#include <map>
#include <set>

using namespace builder;

namespace {

constexpr int maxDepth = 5;        // levels below a category
constexpr int maxChildrenShown = 60;
constexpr qint64 firstTopicId = 40000;
constexpr qint64 wordnetReference = 1;
constexpr qint64 websterReference = 2;
constexpr qint64 pathwaysRoot = 6309;
// The update keys: the shipped database's, and the ones each step of the first update leads to.
const QString shippedKey = QStringLiteral("0");
const QString correctedKey = QStringLiteral("2026.12.1");
const QString extendedKey = QStringLiteral("2026.12.2");

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "content_builder: %s\n", qPrintable(message));
    std::exit(1);
}

QString escape(const QString &text)
{
    return text.toHtmlEscaped();
}

// "edible fruit" -> "Edible Fruit"; small words stay small, existing capitals stay.
QString titleCase(const QString &text)
{
    static const QSet<QString> small{"a", "an", "and", "as", "at", "by", "for", "from", "in", "of", "on", "or", "the", "to", "with"};
    QStringList words = text.split(QLatin1Char(' '));
    for (int i = 0; i < words.size(); ++i) {
        QString &w = words[i];
        if (w.isEmpty() || (i > 0 && small.contains(w)))
            continue;
        w[0] = w[0].toUpper();
        for (int k = 1; k + 1 < w.size(); ++k)
            if (w[k] == QLatin1Char('-') && w[k + 1].isLetter())
                w[k + 1] = w[k + 1].toUpper();
    }
    return words.join(QLatin1Char(' '));
}

QString sentence(QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return text;
    text[0] = text[0].toUpper();
    if (!text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('!')) && !text.endsWith(QLatin1Char('?')))
        text += QLatin1Char('.');
    return text;
}

struct Topic {
    qint64 id = 0;
    qint64 parent = 0;
    QString title;
    const Synset *synset = nullptr;
    int depth = 0;
    QString picture;
    std::vector<qint64> children;
    QString body;
};

struct Reference {
    qint64 id;
    QString title;
    QString body;
};

class Builder {
public:
    Builder(WordNet &wordnet, Gcide &gcide, QHash<QString, quint32> lemmas)
        : m_wordnet(wordnet), m_gcide(gcide), m_lemmas(std::move(lemmas))
    {
        m_references.push_back({wordnetReference, "WordNet 3.0",
                                "<p><b>WordNet 3.0</b>. Princeton University, 2006. A lexical database of English in "
                                "which nouns, verbs, adjectives and adverbs are grouped into sets of synonyms, each "
                                "with a short definition and examples, and linked by relations such as "
                                "<i>kind of</i> and <i>part of</i>.</p><p>Used under the WordNet 3.0 licence.</p>"});
        m_references.push_back({websterReference, "Webster's Revised Unabridged Dictionary (1913)",
                                "<p><b>Webster's Revised Unabridged Dictionary</b>, G. &amp; C. Merriam Co., 1913, "
                                "as kept in the GNU Collaborative International Dictionary of English (GCIDE).</p>"
                                "<p>Its definitions show how the words were understood a century ago.</p>"});
    }

    void build()
    {
        for (const RootEntry &root : roots()) {
            Topic &topic = add(root.id, 0, root.title, nullptr, 0, root.picture);
            for (quint32 category : root.categories)
                placeSubtree(category, root.id, root.picture);
            m_rootOf[topic.id] = root.id;
        }
        for (const PathwayEntry &pathway : pathways())
            add(pathway.id, pathwaysRoot, pathway.title, nullptr, 1, "pathway.png");
        for (const PathwayEntry &pathway : laterPathways()) {
            add(pathway.id, pathwaysRoot, pathway.title, nullptr, 1, "pathway.png");
            m_later.insert(pathway.id);
        }
        placeNavigatorParts();
        for (auto &[id, topic] : m_topics)
            topic.body = bodyOf(topic);
        // What the shipped database holds instead: the root without the later pathways, and the
        // first edition of the corrected ones.
        m_shippedBody[pathwaysRoot] = rootBody(m_topics.at(pathwaysRoot), false);
        for (const Correction &c : corrections()) {
            Topic &topic = m_topics.at(c.pathway);
            m_shippedBody[c.pathway] = pathwayBody(topic, c.step);
            topic.body = pathwayBody(topic, QString(), c.step);
        }
    }

    void write(sqlite3 *db);
    QJsonDocument updateSet() const;
    static QStringList indexEntries(const Topic &t);
    void printSummary() const;

private:
    Topic &add(qint64 id, qint64 parent, const QString &title, const Synset *synset, int depth, const QString &picture)
    {
        Topic topic;
        topic.id = id;
        topic.parent = parent;
        topic.title = title;
        topic.synset = synset;
        topic.depth = depth;
        topic.picture = picture;
        m_order.push_back(id);
        if (parent != 0) {
            m_topics[parent].children.push_back(id);
            m_rootOf[id] = m_rootOf.value(parent, parent);
        }
        if (synset)
            m_topicOfSynset[synset->offset] = id;
        return m_topics[id] = std::move(topic);
    }

    // Files the synset's subtree under `parent`, breadth first, each synset once.
    void placeSubtree(quint32 offset, qint64 parent, const QString &picture)
    {
        std::deque<std::tuple<quint32, qint64, int>> queue{{offset, parent, 1}};
        while (!queue.empty()) {
            auto [current, under, depth] = queue.front();
            queue.pop_front();
            if (m_placed.contains(current))
                continue;
            const Synset *synset = m_wordnet.find(current);
            if (!synset) {
                ++m_missingSynsets;
                continue;
            }
            m_placed.insert(current);
            const qint64 id = m_nextId++;
            add(id, under, titleCase(synset->words.front()), synset, depth, picture);
            if (depth >= maxDepth)
                continue;
            for (quint32 child : synset->hyponyms)
                queue.emplace_back(child, id, depth + 1);
        }
    }

    // Every label of the navigator reaches the part it names: parts the tree does not hold yet are
    // filed under their kind in the Human Body tree (or under its root), nerves WordNet lacks are
    // made from what it says of nerves, and a label spelled otherwise than its topic is named in a
    // side note of the topic.
    void placeNavigatorParts()
    {
        constexpr quint32 nerve = 5474346;
        constexpr qint64 body = 3245;
        for (const NavigatorPart &part : navigatorParts()) {
            qint64 id = 0;
            if (part.synset) {
                id = m_topicOfSynset.value(part.synset);
                if (!id) {
                    const Synset *synset = m_wordnet.find(part.synset);
                    if (!synset) { // a partial WordNet: counted like any other missing synset
                        ++m_missingSynsets;
                        continue;
                    }
                    qint64 parent = body;
                    for (quint32 kind : synset->hypernyms)
                        if (qint64 topic = m_topicOfSynset.value(kind); topic && m_rootOf.value(topic) == body) {
                            parent = topic;
                            break;
                        }
                    id = m_nextId++;
                    m_placed.insert(part.synset);
                    add(id, parent, titleCase(synset->words.front()), synset, m_topics[parent].depth + 1, "body.png");
                }
            } else {
                const qint64 parent = m_topicOfSynset.value(nerve, body);
                id = m_nextId++;
                add(id, parent, part.title, nullptr, m_topics[parent].depth + 1, "body.png");
                m_madeParts.insert(id);
            }
            m_navigatorLabels[id].push_back(&part);
        }
    }

    // A nerve the navigator names and WordNet lacks: what WordNet says of nerves.
    QString madePartBody(const Topic &topic)
    {
        const Synset *nerve = m_wordnet.find(m_topics.at(topic.parent).synset ? m_topics.at(topic.parent).synset->offset : 0);
        QString html = QStringLiteral("<p>A nerve of the human body.</p>");
        if (nerve)
            html += QStringLiteral("<p>%1 is a kind of %2: %3<a href=\"#ref1\">[1]</a></p>")
                        .arg(escape(topic.title), link(topic.parent), escape(sentence(nerve->definition)));
        html += labelNotes(topic);
        html += QStringLiteral("<div class=\"sidenote\">The sources describe this nerve no further.</div>");
        html += referenceBlock({wordnetReference});
        return html;
    }

    QString labelNotes(const Topic &topic)
    {
        QString html;
        for (const NavigatorPart *part : m_navigatorLabels.value(topic.id))
            if (part->label.compare(topic.title, Qt::CaseInsensitive) != 0)
                html += QStringLiteral("<div class=\"sidenote\">On the navigator's %1 picture this part is labelled "
                                       "\u201c%2\u201d.</div>")
                            .arg(escape(part->picture), escape(part->label));
        return html;
    }

    QString link(qint64 id)
    {
        ++m_links;
        return QStringLiteral("<a href=\"%1\">%2</a>").arg(id).arg(escape(m_topics.at(id).title));
    }

    QString bullet(const QString &kind, const QString &content) const
    {
        return QStringLiteral("<p class=\"zmrbullet1\"><span class=\"%1\">&nbsp;</span>%2</p>").arg(kind, content);
    }

    qint64 authorityReference(const QString &name)
    {
        if (auto it = m_authorities.constFind(name); it != m_authorities.constEnd())
            return *it;
        const qint64 id = 3 + m_authorities.size();
        m_authorities.insert(name, id);
        m_references.push_back(
            {id, name,
             QStringLiteral("<p><b>%1</b></p><p>An author quoted as an authority for the use of words in "
                            "Webster's Revised Unabridged Dictionary (1913).</p><p>See "
                            "<a href=\"reference:%2\">Webster's Revised Unabridged Dictionary</a>.</p>")
                 .arg(escape(name))
                 .arg(websterReference)});
        return id;
    }

    QString rootBody(const Topic &topic, bool withLater = true)
    {
        const RootEntry *entry = nullptr;
        for (const RootEntry &r : roots())
            if (r.id == topic.id)
                entry = &r;
        QString html;
        html += QStringLiteral("<p><img src=\"Images/%1\"/>%2</p>").arg(topic.picture, escape(entry->introduction.value(0)));
        for (int i = 1; i < entry->introduction.size(); ++i)
            html += QStringLiteral("<p>%1</p>").arg(escape(entry->introduction[i]));
        html += QStringLiteral("<p class=\"zmrsubsubheading\">In this part</p>");
        for (qint64 child : topic.children)
            if (withLater || !m_later.contains(child))
                html += bullet("bullet_green", link(child));
        return html;
    }

    // A pathway's page; `leftOut` names a step the first edition lacked, `added` one an update
    // brought back.
    QString pathwayBody(const Topic &topic, const QString &leftOut = {}, const QString &added = {})
    {
        const PathwayEntry *entry = nullptr;
        for (const auto *list : {&pathways(), &laterPathways()})
            for (const PathwayEntry &p : *list)
                if (p.id == topic.id)
                    entry = &p;
        QString html = QStringLiteral("<p><img src=\"Images/pathway.png\"/>%1<a href=\"#ref1\">[1]</a></p>")
                           .arg(escape(entry->summary));
        html += QStringLiteral("<p class=\"zmrsubsubheading\">Steps of the pathway</p>");
        bool webster = false;
        for (const QString &step : entry->steps) {
            if (step == leftOut)
                continue;
            const quint32 offset = m_lemmas.value(step.toLower().replace(QLatin1Char(' '), QLatin1Char('_')));
            const Synset *synset = offset ? m_wordnet.find(offset) : nullptr;
            if (!synset) {
                // Not in WordNet: the older dictionary may know it, else the step is only named.
                const GcideEntry *older = m_gcide.nounEntry(step);
                html += bullet("bullet_green", older ? QStringLiteral("<b>%1</b>: %2<a href=\"#ref2\">[2]</a>")
                                                           .arg(escape(titleCase(step)), escape(sentence(older->senses.front())))
                                                     : QStringLiteral("<b>%1</b>").arg(escape(titleCase(step))));
                ++m_skippedSteps;
                continue;
            }
            const qint64 target = m_topicOfSynset.value(synset->offset);
            const QString name = target ? link(target) : escape(titleCase(step));
            html += bullet("bullet_green", QStringLiteral("<b>%1</b>: %2<a href=\"#ref1\">[1]</a>")
                                               .arg(name, escape(sentence(synset->definition))));
            if (const GcideEntry *older = m_gcide.nounEntry(step); older && !webster) {
                html += QStringLiteral("<p class=\"listcross\"><span class=\"inner_bullet\">&nbsp;</span>%1"
                                       "<a href=\"#ref2\">[2]</a></p>")
                            .arg(escape(sentence(older->senses.front())));
                webster = true;
            }
        }
        html += QStringLiteral("<div class=\"sidenote\">The steps are listed in the order in which the pathway "
                               "runs; each is described from the sources.</div>");
        if (!added.isEmpty())
            html += QStringLiteral("<div class=\"sidenote\">Corrected edition: the step \u201c%1\u201d, missing from "
                                   "the first edition, has been added.</div>")
                        .arg(escape(titleCase(added)));
        html += referenceBlock({wordnetReference, websterReference});
        return html;
    }

    QString referenceBlock(const std::vector<qint64> &ids)
    {
        QString html = QStringLiteral("<div class=\"ref-container\"><p class=\"zmrsubsubheading\">References</p><ol>");
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const Reference *ref = nullptr;
            for (const Reference &r : m_references)
                if (r.id == ids[i])
                    ref = &r;
            html += QStringLiteral("<li><a id=\"ref%1\" href=\"%2\">%3</a></li>").arg(i + 1).arg(ids[i]).arg(escape(ref->title));
        }
        html += QStringLiteral("</ol><p class=\"reference\">Source of the definitions: "
                               "<a href=\"reference:%1\">WordNet 3.0</a>.</p></div>")
                    .arg(wordnetReference);
        return html;
    }

    QString bodyOf(Topic &topic)
    {
        if (m_madeParts.contains(topic.id))
            return madePartBody(topic);
        if (!topic.synset)
            return topic.parent == 0 ? rootBody(topic) : pathwayBody(topic);
        const Synset &s = *topic.synset;
        QString html;
        QStringList synonyms;
        for (int i = 1; i < s.words.size(); ++i)
            synonyms << escape(s.words[i]);
        if (!synonyms.isEmpty())
            html += QStringLiteral("<div class=\"zmralsoknown\"><b>Also known as:</b> %1</div>").arg(synonyms.join(", "));
        const QString definition = escape(sentence(s.definition)) + QStringLiteral("<a href=\"#ref1\">[1]</a>");
        if (topic.depth <= 1 || topic.children.size() >= 12)
            html += QStringLiteral("<p><img src=\"Images/%1\"/>%2</p>").arg(topic.picture, definition);
        else
            html += QStringLiteral("<p>%1</p>").arg(definition);
        if (topic.parent && m_topics.count(topic.parent))
            html += QStringLiteral("<p>%1 is a kind of %2.</p>").arg(escape(topic.title), link(topic.parent));
        html += labelNotes(topic);

        std::vector<qint64> refs{wordnetReference};
        if (const GcideEntry *entry = m_gcide.nounEntry(s.words.front())) {
            refs.push_back(websterReference);
            const int n = static_cast<int>(refs.size());
            html += QStringLiteral("<p class=\"zmrsubsubheading\">Historical definition</p>");
            for (qsizetype i = 0; i < std::min<qsizetype>(3, entry->senses.size()); ++i)
                html += QStringLiteral("<p>%1<a href=\"#ref%2\">[%2]</a></p>").arg(escape(sentence(entry->senses[i]))).arg(n);
            if (!entry->etymology.isEmpty())
                html += QStringLiteral("<div class=\"sidenote\">Origin of the word: %1</div>").arg(escape(entry->etymology));
            if (!entry->notes.isEmpty())
                html += QStringLiteral("<div class=\"sidenote\">Note: %1</div>").arg(escape(entry->notes.front()));
            for (qsizetype i = 0; i < std::min<qsizetype>(2, entry->authorities.size()); ++i) {
                refs.push_back(authorityReference(entry->authorities[i]));
                html += QStringLiteral("<p class=\"data\">Quoted by %1<a href=\"#ref%2\">[%2]</a>.</p>")
                            .arg(escape(entry->authorities[i]))
                            .arg(refs.size());
            }
        }
        if (!s.examples.isEmpty()) {
            html += QStringLiteral("<p class=\"zmrsubsubheading\">Examples</p>");
            for (const QString &example : s.examples)
                html += bullet("bullet_black", QStringLiteral("<i>“%1”</i>").arg(escape(example)));
        }
        if (!topic.children.empty()) {
            html += QStringLiteral("<p class=\"zmrsubsubheading\">Kinds of %1</p>").arg(escape(topic.title));
            for (std::size_t i = 0; i < topic.children.size() && i < std::size_t(maxChildrenShown); ++i)
                html += bullet("bullet_green", link(topic.children[i]));
        }
        QString parts;
        for (quint32 part : s.parts)
            if (qint64 target = m_topicOfSynset.value(part))
                parts += bullet("bullet_red", link(target));
        if (!parts.isEmpty())
            html += QStringLiteral("<p class=\"zmrsubsubheading\">Parts</p>") + parts;
        QString wholes;
        for (quint32 whole : s.wholes)
            if (qint64 target = m_topicOfSynset.value(whole))
                wholes += bullet("bullet_black", link(target));
        if (!wholes.isEmpty())
            html += QStringLiteral("<p class=\"zmrsubsubheading\">Part of</p>") + wholes;
        html += referenceBlock(refs);
        return html;
    }

    WordNet &m_wordnet;
    Gcide &m_gcide;
    QHash<QString, quint32> m_lemmas;
    std::map<qint64, Topic> m_topics;
    std::vector<qint64> m_order;
    QHash<qint64, qint64> m_rootOf;
    QSet<qint64> m_madeParts;
    QSet<qint64> m_later;                // held back for the first update
    std::map<qint64, QString> m_shippedBody; // the shipped edition where it differs
    QHash<qint64, std::vector<const NavigatorPart *>> m_navigatorLabels;
    QHash<quint32, qint64> m_topicOfSynset;
    std::set<quint32> m_placed;
    std::vector<Reference> m_references;
    QMap<QString, qint64> m_authorities;
    qint64 m_nextId = firstTopicId;
    int m_links = 0;
    int m_missingSynsets = 0;
    int m_skippedSteps = 0;
    int m_indexRows = 0;
};

// A text as an SQL literal.
QString sqlText(const QString &text)
{
    QString quoted = text;
    return QLatin1Char('\'') + quoted.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        fail(QStringLiteral("SQL failed: %1").arg(QString::fromUtf8(error)));
}

void Builder::write(sqlite3 *db)
{
    exec(db, "BEGIN");
    sqlite3_stmt *topic = nullptr, *index = nullptr, *ref = nullptr;
    auto prepare = [db](const char *sql, sqlite3_stmt **statement) {
        if (sqlite3_prepare_v2(db, sql, -1, statement, nullptr) != SQLITE_OK)
            fail(QStringLiteral("SQL failed: %1 (%2)").arg(QString::fromUtf8(sqlite3_errmsg(db)), QString::fromUtf8(sql)));
    };
    prepare("INSERT INTO xenon_data (id, parent, title, body) VALUES (?, ?, ?, ?)", &topic);
    prepare("INSERT INTO xenon_index (data_id, title) VALUES (?, ?)", &index);
    prepare("INSERT INTO xenon_reference (id, title, body) VALUES (?, ?, ?)", &ref);
    auto text = [](sqlite3_stmt *s, int i, const QString &v) {
        const QByteArray utf8 = v.toUtf8();
        sqlite3_bind_text(s, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    };
    auto step = [](sqlite3_stmt *s, sqlite3 *d) {
        if (sqlite3_step(s) != SQLITE_DONE)
            fail(QStringLiteral("SQL failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(d))));
        sqlite3_reset(s);
    };
    for (qint64 id : m_order) {
        if (m_later.contains(id))
            continue;
        const Topic &t = m_topics.at(id);
        sqlite3_bind_int64(topic, 1, t.id);
        sqlite3_bind_int64(topic, 2, t.parent);
        text(topic, 3, t.title);
        text(topic, 4, m_shippedBody.count(id) ? m_shippedBody.at(id) : t.body);
        step(topic, db);
        for (const QString &entry : indexEntries(t)) {
            sqlite3_bind_int64(index, 1, t.id);
            text(index, 2, entry);
            step(index, db);
            ++m_indexRows;
        }
    }
    for (const Reference &r : m_references) {
        sqlite3_bind_int64(ref, 1, r.id);
        text(ref, 2, r.title);
        text(ref, 3, r.body);
        step(ref, db);
    }
    sqlite3_finalize(topic);
    sqlite3_finalize(index);
    sqlite3_finalize(ref);
    exec(db, QStringLiteral("INSERT INTO xenon_config (key, val) VALUES ('updatekey', %1)").arg(sqlText(shippedKey)).toUtf8().constData());
    exec(db, "COMMIT");
}

QStringList Builder::indexEntries(const Topic &t)
{
    QStringList entries{t.title};
    if (t.synset)
        for (int i = 1; i < t.synset->words.size(); ++i)
            entries << titleCase(t.synset->words[i]);
    entries.removeDuplicates();
    return entries;
}

// Two steps: the corrected pathways, then the pathways held back (with the root that lists them).
QJsonDocument Builder::updateSet() const
{
    auto setBody = [](qint64 id, const QString &body) {
        return QStringLiteral("UPDATE xenon_data SET body = %1 WHERE id = %2").arg(sqlText(body)).arg(id);
    };
    QStringList corrected;
    for (const Correction &c : corrections())
        corrected << setBody(c.pathway, m_topics.at(c.pathway).body);
    QStringList extended;
    for (qint64 id : m_order) {
        if (!m_later.contains(id))
            continue;
        const Topic &t = m_topics.at(id);
        extended << QStringLiteral("INSERT INTO xenon_data (id, parent, title, body) VALUES (%1, %2, %3, %4)")
                        .arg(t.id)
                        .arg(t.parent)
                        .arg(sqlText(t.title), sqlText(t.body));
        for (const QString &entry : indexEntries(t))
            extended << QStringLiteral("INSERT INTO xenon_index (data_id, title) VALUES (%1, %2)").arg(t.id).arg(sqlText(entry));
    }
    extended << setBody(pathwaysRoot, m_topics.at(pathwaysRoot).body);
    auto step = [](const QString &from, const QString &to, const QStringList &data) {
        return QJsonObject{{"from", from}, {"to", to}, {"data", QJsonArray::fromStringList(data)}};
    };
    return QJsonDocument(QJsonObject{
        {"steps", QJsonArray{step(shippedKey, correctedKey, corrected), step(correctedKey, extendedKey, extended)}}});
}

void Builder::printSummary() const
{
    std::printf("content_builder: %zu topics\n", m_topics.size());
    for (const RootEntry &root : roots()) {
        int count = 0;
        for (const auto &[id, topic] : m_topics)
            if (m_rootOf.value(id, id) == root.id && id != root.id)
                ++count;
        std::printf("  %-34s %6d topics\n", qPrintable(root.title), count);
    }
    std::printf("  index rows %d, references %zu, links %d\n", m_indexRows, m_references.size(), m_links);
    std::printf("  skipped: %d WordNet entries, %d GCIDE entries, %d missing synsets, %d pathway steps without a definition\n",
                m_wordnet.skipped(), m_gcide.skipped(), m_missingSynsets, m_skippedSteps);
}

QHash<QString, quint32> loadLemmas(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QHash<QString, quint32> lemmas;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.startsWith(' '))
            continue;
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() < 4)
            continue;
        const int senses = f[2].toInt();
        if (senses <= 0 || f.size() < senses)
            continue;
        lemmas.insert(QString::fromUtf8(f[0]), f[f.size() - senses].toUInt()); // the most common sense
    }
    return lemmas;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: content_builder WORDNET_DIR GCIDE_INDEX GCIDE_DATA SCHEMA_SQL OUTPUT [UPDATE_SET]\n");
        return 2;
    }
    const QString wordnetDir = QString::fromLocal8Bit(argv[1]);
    QString error;
    WordNet wordnet;
    if (!wordnet.load(wordnetDir + "/data.noun", &error))
        fail(error);
    const QHash<QString, quint32> lemmas = loadLemmas(wordnetDir + "/index.noun");
    Gcide gcide;
    if (!gcide.load(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), &error))
        fail(error);
    QFile schema(QString::fromLocal8Bit(argv[4]));
    if (!schema.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(schema.fileName(), schema.errorString()));

    Builder builder(wordnet, gcide, lemmas);
    builder.build();

    const QString output = QString::fromLocal8Bit(argv[5]);
    const QString temporary = output + ".tmp";
    QFile::remove(temporary);
    sqlite3 *db = nullptr;
    if (sqlite3_open(temporary.toUtf8().constData(), &db) != SQLITE_OK)
        fail(QStringLiteral("cannot create %1").arg(temporary));
    exec(db, "PRAGMA journal_mode = OFF");
    exec(db, schema.readAll().constData());
    builder.write(db);
    exec(db, "VACUUM");
    sqlite3_close(db);
    QFile::remove(output);
    if (!QFile::rename(temporary, output))
        fail(QStringLiteral("cannot write %1").arg(output));
    if (argc == 7) {
        QFile set(QString::fromLocal8Bit(argv[6]));
        if (!set.open(QIODevice::WriteOnly) || set.write(builder.updateSet().toJson(QJsonDocument::Indented)) < 0 ||
            !set.flush())
            fail(QStringLiteral("cannot write %1").arg(set.fileName()));
    }
    builder.printSummary();
    return 0;
}
