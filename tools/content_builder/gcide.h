// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace builder {

// GCIDE's text made readable: its letter codes and Greek transliteration in Unicode. A sentence
// holding what cannot be written that way (a character the source lost, marks of no known word)
// is left out whole; a code of unknown shape is kept and reported, so that the build fails on it.
class GcideText {
public:
    QString decode(QString text);
    const QSet<QString> &unknownCodes() const { return m_unknown; }
    int greekWords() const { return m_greekWords; }
    int droppedSentences() const { return m_droppedSentences; }

private:
    QSet<QString> m_unknown;
    int m_greekWords = 0;
    int m_droppedSentences = 0;
};

// A word in GCIDE's transliteration of Greek as Greek letters, or empty when it is none.
QString greekWord(const QString &word);

// One sense block of a GCIDE entry, cleaned for display.
struct GcideEntry {
    QString headword;
    QString etymology;       // the bracketed origin, when the entry has one
    QString field;           // the field the whole entry is labelled with ("Bot."), if any
    QStringList senses;      // numbered definitions, markup removed
    QList<bool> obsolete;    // per sense: the dictionary marks it obsolete
    QStringList notes;       // usage notes
    QStringList authorities; // authors quoted in the entry ("Milton")
};

// The GNU Collaborative International Dictionary of English, read from its dictd files.
class Gcide {
public:
    bool load(const QString &indexPath, const QString &dataPath, QString *error);
    // The first noun entry for the word, if any (case-insensitive headword).
    const GcideEntry *nounEntry(const QString &word);
    // Every noun entry for the word, in the dictionary's order.
    const std::vector<GcideEntry> &nounEntries(const QString &word);
    int skipped() const { return m_skipped; }
    int indexed() const { return static_cast<int>(m_index.size()); }
    // Paragraphs that were no definition: what the head line says of inflections, stubs.
    int fragments() const { return m_fragments; }
    // Quotations standing alone where a definition could stand, left out of the senses.
    int quotations() const { return m_quotations; }
    const GcideText &text() const { return m_text; }

private:
    struct Location {
        qint64 offset;
        qint64 length;
    };
    QByteArray m_data;
    QHash<QString, QList<Location>> m_index;
    QHash<QString, std::vector<GcideEntry>> m_parsed;
    GcideText m_text;
    int m_skipped = 0;
    int m_fragments = 0;
    int m_quotations = 0;
};

} // namespace builder
