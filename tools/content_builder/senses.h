// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "gcide.h"
#include "wordnet.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace builder {

// What the 1913 dictionary's senses of a topic's word came to, sense by sense, over the build.
struct SenseTally {
    int kept = 0;
    int obsolete = 0;   // marked obsolete by the dictionary
    int fragment = 0;   // no definition: a piece of the head line, too short, no whole sentence
    int stub = 0;       // "Syn:", "Pl.", a bare "See ..."
    int quotation = 0;  // a quotation standing alone
    int otherField = 0; // labelled with a field that is not the topic's
    int unrelated = 0;  // unlabelled, and sharing no word with what WordNet says of the topic, or
                        // unlabelled beside a sense of the topic's field
    int otherSense = 0; // describing another WordNet sense of the word
    int repeated = 0;   // given already by another entry of the word
    int total() const
    {
        return kept + obsolete + fragment + stub + quotation + otherField + unrelated + otherSense + repeated;
    }
};

// The senses of the 1913 entries of a topic's word that describe the topic's own thing.
class SenseChooser {
public:
    SenseChooser(const WordNet &wordnet, const QHash<QString, QList<quint32>> &lemmaSenses)
        : m_wordnet(wordnet), m_lemmaSenses(lemmaSenses)
    {
    }

    struct Choice {
        QStringList senses;
        const GcideEntry *entry = nullptr; // the entry of the first sense kept: its origin and notes
    };
    // A sense is kept when it carries the topic's field, or, without a field, shares a word of
    // meaning with the topic's WordNet gloss; a sense of the field that speaks only of another of
    // the word's WordNet senses is not.
    Choice choose(const std::vector<GcideEntry> &entries, const Synset &topic);

    // The WordNet sense a topic in the Human Body tree should describe: the word's most common
    // sense when that is a disease or disorder and the sense the tree reached is not (Anemia as a
    // deficiency of red blood cells, not a lack of vitality). Null to keep `reached`.
    const Synset *senseForAilments(const Synset &reached) const;

    // The senses of an entry that carry `field` (their own label or the entry's), whole
    // definitions only; for a topic the dictionary alone describes.
    QStringList ownSenses(const GcideEntry &entry, const QString &field) const;

    const SenseTally &tally() const { return m_tally; }

private:
    QSet<QString> meaningfulWords(const QString &text) const;

    const WordNet &m_wordnet;
    const QHash<QString, QList<quint32>> &m_lemmaSenses;
    SenseTally m_tally;
};

// A substance readers look for that WordNet lacks: its 1913 entry (`word`, of `field`) makes its
// topic, filed under the WordNet kind `kind`.
struct DictionaryTopic {
    QString word;
    quint32 kind;
    QString field;
};
const std::vector<DictionaryTopic> &dictionaryTopics();

} // namespace builder
