// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace builder {

// One noun synset of WordNet 3.0.
struct Synset {
    quint32 offset = 0;
    QString lexFile;      // "noun.food", ...
    QStringList words;    // the lemmas, underscores made spaces, in WordNet's order
    QString definition;   // the gloss without its examples
    QStringList examples; // quoted example sentences of the gloss
    std::vector<quint32> hypernyms, hyponyms, parts, wholes, substances, members;
    std::vector<quint32> usages; // the usage domains WordNet files the sense under (";u")
};

// The noun synsets of a WordNet data file.
class WordNet {
public:
    // Reads data.noun; a line that cannot be parsed is skipped and counted.
    bool load(const QString &dataNounPath, QString *error);
    const Synset *find(quint32 offset) const;
    int skipped() const { return m_skipped; }
    // Whether the synset is one of `kinds` or, through its hypernyms, a kind of one of them.
    bool isKindOf(quint32 offset, const std::vector<quint32> &kinds) const;
    std::size_t size() const { return m_synsets.size(); }
    const std::map<quint32, Synset> &synsets() const { return m_synsets; }

private:
    std::map<quint32, Synset> m_synsets;
    int m_skipped = 0;
};

} // namespace builder
