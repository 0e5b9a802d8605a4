// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "wordnet.h"

#include <QSet>

#include <set>

namespace builder {

// What an encyclopedia of plant medicine holds of what WordNet's trees reach.
enum class Placement {
    keep,
    leaveOut, // alcoholic drinks, the anatomy and diseases of animals only, obscene words
    botany,   // a part of a plant reached from the Human Body tree: filed with the plants
};

// Synsets left out or moved.
struct ScopeTally {
    int alcoholic = 0;
    int animalOnly = 0;
    int obscene = 0;
    int plantAnatomy = 0;
};

class Scope {
public:
    explicit Scope(const WordNet &wordnet) : m_wordnet(wordnet) {}
    // Where a synset the browse tree reaches goes; `humanBody` when it was reached from the
    // Human Body tree. Counted once per call. The kinds of a synset left out are judged each on
    // its own (a disease of animals that people catch stays).
    Placement placementOf(const Synset &synset, bool humanBody);
    // Whether a word of a synset's is obscene, so that the index names it nowhere.
    bool isObscene(const Synset &synset) const;
    // Whether WordNet has the word as an obscene one in any of its senses ("arse").
    bool isObsceneWord(const QString &word) const;
    const ScopeTally &tally() const { return m_tally; }

private:
    const WordNet &m_wordnet;
    ScopeTally m_tally;
    mutable QSet<QString> m_obsceneWords;
    mutable bool m_obsceneWordsRead = false;
};

} // namespace builder
