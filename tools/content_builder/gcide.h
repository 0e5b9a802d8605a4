#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace builder {

// One sense block of a GCIDE entry, cleaned for display.
struct GcideEntry {
    QString headword;
    QString etymology;        // the bracketed origin, when the entry has one
    QStringList senses;       // numbered definitions, markup removed
    QStringList notes;        // usage notes
    QStringList authorities;  // authors quoted in the entry ("Milton")
};

// The GNU Collaborative International Dictionary of English, read from its dictd files.
class Gcide {
public:
    bool load(const QString &indexPath, const QString &dataPath, QString *error);
    // The first noun entry for the word, if any (case-insensitive headword).
    const GcideEntry *nounEntry(const QString &word);
    int skipped() const { return m_skipped; }
    int indexed() const { return static_cast<int>(m_index.size()); }

private:
    struct Location {
        qint64 offset;
        qint64 length;
    };
    QByteArray m_data;
    QHash<QString, QList<Location>> m_index;
    QHash<QString, GcideEntry> m_parsed;
    QHash<QString, bool> m_missing;
    int m_skipped = 0;
};

// The text with GCIDE's inline markup resolved to plain text.
QString cleanGcideText(QString text);

} // namespace builder
