// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "scope.h"

#include <QRegularExpression>

#include <algorithm>

namespace builder {

namespace {

constexpr quint32 alcoholicDrink = 7884567;
constexpr quint32 animalDisease = 14253124;
constexpr quint32 zoonosis = 14276649; // an animal disease people catch: it stays
constexpr quint32 obscenity = 7124340; // WordNet's usage domain of obscene words

} // namespace

bool Scope::isObscene(const Synset &synset) const
{
    // The gloss of an obscene word says so first; a gloss that only mentions obscenity
    // (coprolalia, a symptom) is no obscene word.
    static const QRegularExpression obscene(
        QStringLiteral("^(?:obscene|vulgar) (?:terms?|words?|slang|expression)|^insulting terms"),
        QRegularExpression::CaseInsensitiveOption);
    return std::find(synset.usages.begin(), synset.usages.end(), obscenity) != synset.usages.end() ||
           obscene.match(synset.definition).hasMatch();
}

bool Scope::isObsceneWord(const QString &word) const
{
    if (!m_obsceneWordsRead) {
        for (const auto &[offset, synset] : m_wordnet.synsets())
            if (isObscene(synset))
                for (const QString &w : synset.words)
                    m_obsceneWords.insert(w.toLower());
        m_obsceneWordsRead = true;
    }
    return m_obsceneWords.contains(word.toLower());
}

Placement Scope::placementOf(const Synset &synset, bool humanBody)
{
    if (m_wordnet.isKindOf(synset.offset, {alcoholicDrink})) {
        ++m_tally.alcoholic;
        return Placement::leaveOut;
    }
    if (isObscene(synset)) {
        ++m_tally.obscene;
        return Placement::leaveOut;
    }
    // WordNet files the anatomy of animals with the animals, and some of it (the embryo's layers,
    // cilia) is ours too; of the animal diseases, those people catch stay.
    static const QRegularExpression ours(QStringLiteral("\\b(embryos?|embryonic|fetus|foetus|cells?|cilia)\\b"));
    static const QRegularExpression caught(QStringLiteral("\\b(to|in) (humans?|man|people)\\b"));
    const bool animalPart = synset.lexFile == QLatin1String("noun.animal") && !ours.match(synset.definition).hasMatch();
    const bool animalIll = synset.offset == animalDisease || (m_wordnet.isKindOf(synset.offset, {animalDisease}) &&
                                                              !m_wordnet.isKindOf(synset.offset, {zoonosis}) &&
                                                              !caught.match(synset.definition).hasMatch());
    if (humanBody && (animalPart || animalIll)) {
        ++m_tally.animalOnly;
        return Placement::leaveOut;
    }
    if (humanBody && synset.lexFile == QLatin1String("noun.plant")) {
        ++m_tally.plantAnatomy;
        return Placement::botany;
    }
    return Placement::keep;
}

} // namespace builder
