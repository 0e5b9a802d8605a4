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

const std::vector<RootEntry> &roots();
const std::vector<PathwayEntry> &pathways();

} // namespace builder
