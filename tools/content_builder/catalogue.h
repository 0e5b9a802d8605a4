// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace builder {

// A fixed root of the browse tree and the WordNet subtrees filed under it.
struct RootEntry {
    qint64 id;
    QString title;
    QString picture;                 // the small picture of the root's topics, under Images/
    QStringList introduction;        // paragraphs of the root's own page
    std::vector<quint32> categories; // WordNet synsets whose subtrees fill the root
};

// A biochemical pathway: a fixed topic whose steps are the listed substances and processes.
struct PathwayEntry {
    qint64 id;
    QString title;
    QString summary;
    QStringList steps; // WordNet lemmas
};

// A label of the anatomical navigator and the body part it names, so that the label's search
// finds the part. The part is a WordNet synset; where WordNet lacks it, a nerve named `title`.
struct NavigatorPart {
    QString label;   // the search term exactly as written on the picture
    QString picture; // the picture's title
    quint32 synset;  // the part in WordNet, or 0
    QString title;   // without a synset: the nerve's name
};

const std::vector<RootEntry> &roots();
const std::vector<NavigatorPart> &navigatorParts();
const std::vector<PathwayEntry> &pathways();

// The publisher's first update: pathways the shipped database does not hold yet, and steps the
// first edition of a pathway left out (each step is added back by the update, with a note).
const std::vector<PathwayEntry> &laterPathways();
struct Correction {
    qint64 pathway;
    QString step; // left out of the first edition
};
const std::vector<Correction> &corrections();

// The food composition tables' nutrients, by the section of a food's composition table.
enum class Section { proximates, fibre, minerals, vitamins, carotenoids, plantCompounds, fattyAcids, aminoAcids };
struct SectionEntry {
    Section section;
    QString title;       // the heading in a food's topic
    QString topicLemma;  // the WordNet noun whose topic the heading links to, or empty
    QStringList columns; // the tables' column codes; fatty acid codes ("f18d2cn6") need no listing
};
const std::vector<SectionEntry> &compositionSections();
// The key of the tables' note on how the column's nutrient is measured, or empty.
QString measurementNoteKey(const QString &column);

// A nutrient of the tables that has a topic of its own: the WordNet synset where WordNet knows
// it (by lemma, or by offset where the lemma's first substance sense is another), else a topic
// made from the tables alone.
struct NutrientEntry {
    QString column;
    QString lemma;  // WordNet lemma, or empty
    quint32 synset; // the WordNet synset when the lemma alone would pick another sense, or 0
    QString title;  // the topic's title when WordNet lacks the substance
};
const std::vector<NutrientEntry> &nutrientTopics();
// The trace elements the tables measure that are poisons rather than nutrients.
const QStringList &toxicElements();

// Plant foods: the tables' groups of plant foods (by the first letter of the food code), foods of
// animal origin inside them, and titles where the tables' name is misspelt.
const QStringList &plantFoodGroups();
const QStringList &animalFoodsInPlantGroups();
QString foodTitleCorrection(const QString &foodCode);

// Medicinal plants every reader looks for: WordNet lemmas that must each have a topic.
const QStringList &medicinalPlants();

} // namespace builder
