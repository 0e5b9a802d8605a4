#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace builder {

// A fixed root of the browse tree and the WordNet subtrees filed under it.
struct RootEntry {
    qint64 id;
    QString title;
    QString picture;          // the small picture of the root's topics, under Images/
    QStringList introduction; // paragraphs of the root's own page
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

} // namespace builder
