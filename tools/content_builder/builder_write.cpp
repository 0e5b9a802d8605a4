// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers
// The database, the publisher's update set and the summary the build prints.

#include "builder.h"

namespace builder {

// A text as an SQL literal.
QString sqlText(const QString &text)
{
    // replace() edits in place, so it works on a copy. Inside an SQL literal only the single quote
    // needs escaping, by doubling it: St John's becomes 'St John''s', and an empty text becomes
    // ''.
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
    // One transaction spans the inserts and the key. Without it SQLite would commit after each
    // row, which is slow and could leave a half-filled database behind an interrupted run.
    exec(db, "BEGIN");
    sqlite3_stmt *topic = nullptr, *index = nullptr, *ref = nullptr;
    auto prepare = [db](const char *sql, sqlite3_stmt **statement) {
        if (sqlite3_prepare_v2(db, sql, -1, statement, nullptr) != SQLITE_OK)
            fail(QStringLiteral("SQL failed: %1 (%2)")
                     .arg(QString::fromUtf8(sqlite3_errmsg(db)), QString::fromUtf8(sql)));
    };
    prepare("INSERT INTO xenon_data (id, parent, title, body) VALUES (?, ?, ?, ?)", &topic);
    prepare("INSERT INTO xenon_index (data_id, title) VALUES (?, ?)", &index);
    prepare("INSERT INTO xenon_reference (id, title, body) VALUES (?, ?, ?)", &ref);
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, which is needed because utf8
    // is gone when the lambda returns, before the statement runs. The length is in bytes, not
    // characters: "é" counts as 2.
    auto text = [](sqlite3_stmt *s, int i, const QString &v) {
        const QByteArray utf8 = v.toUtf8();
        sqlite3_bind_text(s, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    };
    auto step = [](sqlite3_stmt *s, sqlite3 *d) {
        if (sqlite3_step(s) != SQLITE_DONE)
            fail(QStringLiteral("SQL failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(d))));
        // A reset statement can run again but keeps its old bindings, so each round of the loops
        // below has to bind every parameter, or a row would repeat the previous row's value.
        sqlite3_reset(s);
    };
    for (qint64 id : m_order) {
        // updateSet() makes the opposite test on the same list, so a topic of m_order goes either
        // into the database or into the update set, not into both.
        if (m_later.contains(id))
            continue;
        const Topic &t = m_topics.at(id);
        sqlite3_bind_int64(topic, 1, t.id);
        sqlite3_bind_int64(topic, 2, t.parent);
        text(topic, 3, t.title);
        // An entry in m_shippedBody takes the place of the topic's current body. For the corrected
        // pathways and the pathways root, updateSet() sends t.body, so the two texts may differ
        // here.
        text(topic, 4, m_shippedBody.count(id) ? m_shippedBody.at(id) : t.body);
        step(topic, db);
        for (const QString &entry : indexEntries(t)) {
            sqlite3_bind_int64(index, 1, t.id);
            text(index, 2, entry);
            step(index, db);
            // Rows of topics held back are not counted. The summary prints this figure, so it has
            // to be called after write().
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
    // The database starts at the key from which the first step of updateSet() departs; the two
    // must stay the same or no step would fit. The temporary byte array lives until exec()
    // returns.
    exec(db, QStringLiteral("INSERT INTO xenon_config (key, val) VALUES ('updatekey', %1)")
                 .arg(sqlText(shippedKey))
                 .toUtf8()
                 .constData());
    exec(db, "COMMIT");
}

QStringList Builder::indexEntries(const Topic &t) const
{
    QStringList entries{t.title};
    if (!t.baseTitle.isEmpty())
        entries << t.baseTitle;
    // Starts at 1, so the synset's first word adds no entry here, and a synset of one word adds
    // none at all. A topic without a synset skips the block.
    if (t.synset)
        for (int i = 1; i < t.synset->words.size(); ++i) {
            // The slang of the body's parts: WordNet has some of its words as obscene ones.
            if (t.synset->lexFile == QLatin1String("noun.body") && m_scope.isObsceneWord(t.synset->words[i])) {
                // A set of lower-case words, so a word met in two spellings, or once from write()
                // and again from updateSet(), still counts once in the summary.
                m_obsceneSynonyms.insert(t.synset->words[i].toLower());
                continue;
            }
            entries << titleCase(t.synset->words[i]);
        }
    // A food of the tables is found by the tables' name, its botanical name and its local names.
    if (const IfctFood *food = m_foodOf.value(t.id)) {
        entries << food->name;
        if (!food->scientific.isEmpty())
            entries << food->scientific;
        // parseLocalNames() wants somewhere to count unknown codes; the count is dropped here, and
        // the summary takes its figure from m_unknownLanguages.
        int unknown = 0;
        for (const LocalName &name : parseLocalNames(food->localNames, &unknown))
            for (const QString &single : splitNames(name.names))
                entries << single;
    }
    // A nutrient of the tables by the tables' name for it ("Dietary Fiber", "Iron" of "Iron (Fe)").
    for (const QString &column : m_columnsOfTopic.value(t.id))
        for (const IfctColumn &c : m_tables.columns())
            if (c.code == column)
                entries << QString(c.name).remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)$")));
    entries << m_monographs.indexEntries(t.id);
    // Duplicates are found without regard to case and the first spelling wins, so the title, added
    // first, keeps its form: "Garlic", "garlic", "Lahsun" leaves "Garlic", "Lahsun".
    QStringList unique;
    QSet<QString> seen;
    for (const QString &entry : entries)
        if (!seen.contains(entry.toLower())) {
            seen.insert(entry.toLower());
            unique << entry;
        }
    return unique;
}

// Two steps: the corrected pathways, then the pathways held back (with the root that lists them).
QJsonDocument Builder::updateSet() const
{
    auto setBody = [](qint64 id, const QString &body) {
        return QStringLiteral("UPDATE xenon_data SET body = %1 WHERE id = %2").arg(sqlText(body)).arg(id);
    };
    QStringList corrected;
    // Only the pathway's id is used; its whole body is sent, not the changed step alone. at()
    // throws if the corrected pathway has no topic.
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
            extended << QStringLiteral("INSERT INTO xenon_index (data_id, title) VALUES (%1, %2)")
                            .arg(t.id)
                            .arg(sqlText(entry));
    }
    // The root's new body belongs to the second step: after the first step alone, the held-back
    // pathways are not yet in the database and the root must not list them.
    extended << setBody(pathwaysRoot, m_topics.at(pathwaysRoot).body);
    auto step = [](const QString &from, const QString &to, const QStringList &data) {
        return QJsonObject{{"from", from}, {"to", to}, {"data", QJsonArray::fromStringList(data)}};
    };
    // The steps form a chain, each beginning at the key where the one before ended. A database at
    // shippedKey needs both, one at correctedKey only the second.
    return QJsonDocument(QJsonObject{
        {"steps", QJsonArray{step(shippedKey, correctedKey, corrected), step(correctedKey, extendedKey, extended)}}});
}

void Builder::printSummary() const
{
    std::printf("content_builder: %zu topics\n", m_topics.size());
    for (const RootEntry &root : roots()) {
        // A topic without an entry in m_rootOf counts as its own root, and the second test then
        // leaves the root itself out, so the figure is of the topics below it.
        int count = 0;
        for (const auto &[id, topic] : m_topics)
            if (m_rootOf.value(id, id) == root.id && id != root.id)
                ++count;
        std::printf("  %-34s %6d topics\n", qPrintable(root.title), count);
    }
    std::printf("  index rows %d, references %zu, links %d\n", m_indexRows, m_references.size(), m_links);
    // The cast gives %lld the type it expects whatever integer type the container's size()
    // returns.
    std::printf("  plant foods of the tables %lld (%d amounts), twins told apart %d (by a number %d)\n",
                static_cast<long long>(m_foodOf.size()), m_values, m_twins, m_numberedTwins);
    const SenseTally &senses = m_senseChooser.tally();
    // Quotations counted by m_gcide are not in the tally, so they are added both to the senses
    // read and to the bare quotations; adding them in one place only would put the line out of
    // balance.
    std::printf(
        "  1913 senses: %d read, %d kept; dropped: %d of another field, %d sharing no word with WordNet's gloss or beside one of the topic's field, "
        "%d of another sense of the word, %d repeated, %d obsolete, %d fragments, %d stubs, %d bare quotations\n",
        senses.total() + m_gcide.quotations(), senses.kept, senses.otherField, senses.unrelated, senses.otherSense,
        senses.repeated, senses.obsolete, senses.fragment, senses.stub, senses.quotation + m_gcide.quotations());
    std::printf("  1913 text: %d Greek words in Greek letters, %d sentences left out for a character the source lost, "
                "%d head-line inflections kept out of the definitions\n",
                m_gcide.text().greekWords(), m_gcide.text().droppedSentences(), m_gcide.fragments());
    const ScopeTally &scope = m_scope.tally();
    std::printf(
        "  left out: %d alcoholic drinks, %d of animals only, %d obscene words; %d plant parts filed with the plants, "
        "%d ailments given their medical sense; %d obscene synonyms left out of the index\n",
        scope.alcoholic, scope.animalOnly, scope.obscene, scope.plantAnatomy, static_cast<int>(m_ailmentSenses.size()),
        static_cast<int>(m_obsceneSynonyms.size()));
    std::printf(
        "  skipped: %d WordNet entries, %d GCIDE entries, %d missing synsets, %d pathway steps without a definition\n",
        m_wordnet.skipped(), m_gcide.skipped(), m_missingSynsets, m_skippedSteps);
    std::printf("  skipped: %d table values, %d nutrients without a column, %d unknown language codes\n",
                m_tables.skipped(), m_missingColumns, m_unknownLanguages);
    std::printf("  monographs %d, ailment sections %d, compound rows %d\n", m_monographs.monographCount(),
                m_monographs.ailmentSections(), m_monographs.compoundRows());
    std::printf(
        "  food placement: kept %d by botanical name, %d by the name's food sense, %d by the name's plant sense, "
        "%d under their group with no topic of their plant; dropped %d senses of another plant or a drink\n",
        m_placement.botanical, m_placement.foodSense, m_placement.plantName, m_placement.ownTopic, m_placement.refused);
    // m_usda may be null, in which case the foods and the skipped values print as 0.
    std::printf("  USDA spices and herbs %d (%d amounts, %d values skipped): %d on their plant's topic, %d on topics "
                "of their own; %d plants with linked topics\n",
                m_usda ? int(m_usda->foods().size()) : 0, m_usdaValues, m_usda ? m_usda->skipped() : 0,
                m_placement.usdaOnPlant, m_placement.usdaOwn, m_placement.plantGroups);
    std::printf("  %d topics lead to the others of their name\n", m_sameNameGroups);
    std::printf("  figures: three significant figures in the tables' own units, vitamin A in retinol activity "
                "equivalents; %d values flagged as doubtful\n",
                m_doubtful);
}

} // namespace builder
