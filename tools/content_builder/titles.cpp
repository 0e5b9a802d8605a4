// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "titles.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace builder {

// Finds short words that tell topics of one title apart. distinguishingWord draws such a word out
// of a definition, and chooseQualifiers settles which of its candidate words a topic gets,
// ignoring case when it compares. Both give an empty string where nothing fits. With the lists
// {spice, bark} and {spice}, the shared first word goes to nobody, bark goes to the first topic,
// and the restart then gives spice to the second.
std::vector<QString> chooseQualifiers(const std::vector<QStringList> &candidates)
{
    std::vector<QString> chosen(candidates.size());
    QSet<QString> taken;
    qsizetype rounds = 0;
    for (const QStringList &list : candidates)
        rounds = std::max(rounds, list.size());
    // After every choice the rounds start again: a word two topics shared may now be free.
    for (bool progress = true; progress;) {
        progress = false;
        // Stops at the earliest round that yields a choice, so words nearer the front of the lists
        // are tried again before later ones are accepted. A pass with progress fills at least one
        // topic, which is why the outer loop ends.
        for (qsizetype round = 0; round < rounds && !progress; ++round) {
            QHash<QString, int> uses;
            for (std::size_t i = 0; i < candidates.size(); ++i)
                if (chosen[i].isEmpty() && round < candidates[i].size())
                    ++uses[candidates[i][round].toLower()];
            for (std::size_t i = 0; i < candidates.size(); ++i) {
                if (!chosen[i].isEmpty() || round >= candidates[i].size())
                    continue;
                const QString &q = candidates[i][round];
                // An empty word is passed over because an empty entry in `chosen` marks a topic
                // still waiting.
                if (!q.isEmpty() && uses.value(q.toLower()) == 1 && !taken.contains(q.toLower())) {
                    chosen[i] = q;
                    taken.insert(q.toLower());
                    progress = true;
                }
            }
        }
    }
    return chosen;
}

QString distinguishingWord(const QString &gloss, const QStringList &others, const QString &title)
{
    // A hyphen does not separate, so "foenum-graecum" stays one word.
    static const QRegularExpression separator(QStringLiteral("[^A-Za-z-]+"));
    static const QSet<QString> common{
        "with",    "that",  "which",      "from",    "this",   "have",   "used", "into",   "other", "such",  "some",
        "being",   "their", "more",       "than",    "when",   "very",   "also", "made",   "kind",  "form",  "part",
        "various", "many",  "especially", "usually", "having", "called", "like", "where",  "any",   "the",   "and",
        "for",     "its",   "one",        "two",     "often",  "most",   "each", "either", "both",  "small", "large"};
    QSet<QString> elsewhere;
    for (const QString &other : others)
        for (const QString &w : other.toLower().split(separator, Qt::SkipEmptyParts))
            elsewhere.insert(w);
    for (const QString &w : title.toLower().split(separator, Qt::SkipEmptyParts))
        elsewhere.insert(w);
    // The gloss is split in its own case, so the word comes back as written although the
    // comparisons use lower case.
    for (const QString &w : gloss.split(separator, Qt::SkipEmptyParts))
        if (w.size() >= 4 && !common.contains(w.toLower()) && !elsewhere.contains(w.toLower()))
            return w;
    return {};
}

} // namespace builder
