// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "wordnet.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace builder {

// Every noun sense of each WordNet lemma ("black_pepper"), the most common first.
using SenseIndex = QHash<QString, QList<quint32>>;

// Which plant a food or a topic is of: the rules that file a food of the tables on the topic of
// its own plant and tell which topics speak of one plant.
class PlantMatcher {
public:
    PlantMatcher(const WordNet &wordnet, const SenseIndex &senses) : m_wordnet(wordnet), m_senses(senses) {}

    // The WordNet lemma keys a botanical name may be written as, the most specific first:
    // "Brassica oleracea var. gongylodes" -> brassica_oleracea_gongylodes, brassica_oleracea.
    static QStringList botanicalKeys(const QString &scientific);
    // The genus of a botanical name, as WordNet spells it ("Zingiber" for the tables' "Zinziber").
    static QString genusOf(const QString &scientific);
    // A botanical name the tables give only in part (the species of a cultivated variety), by food code.
    static QString botanicalCorrection(const QString &foodCode);

    // The plant synset of a botanical name, or null.
    const Synset *plantOfBotanicalName(const QString &scientific) const;
    // Whether a food synset can be the food of a plant of `genus`: it is no drink, and its
    // definition names no other genus. Any genus fits a food without a botanical name.
    bool foodSenseFits(const Synset &food, const QString &genus) const;
    // The plant a synset is about: for a food, or a part of a plant ("flower bud of a clove
    // tree"), the plant its definition names among the plant senses of its lemmas and their
    // species; else a plant is its own and a food has none.
    const Synset *plantOf(const Synset &synset) const;

private:
    bool isDrink(const Synset &food) const;

    const WordNet &m_wordnet;
    const SenseIndex &m_senses;
};

} // namespace builder
