// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "wordnet.h"

#include <algorithm>
#include <set>

#include <QFile>

namespace builder {

namespace {
const char *const lexFiles[] = {
    "adj.all",       "adj.pert",        "adv.all",    "noun.Tops",       "noun.act",           "noun.animal",
    "noun.artifact", "noun.attribute",  "noun.body",  "noun.cognition",  "noun.communication", "noun.event",
    "noun.feeling",  "noun.food",       "noun.group", "noun.location",   "noun.motive",        "noun.object",
    "noun.person",   "noun.phenomenon", "noun.plant", "noun.possession", "noun.process",       "noun.quantity",
    "noun.relation", "noun.shape",      "noun.state", "noun.substance",  "noun.time"};

// Splits a gloss into its definition and its quoted examples.
void splitGloss(const QString &gloss, Synset &synset)
{
    const QStringList parts = gloss.split(QStringLiteral("; "));
    QStringList definition;
    for (const QString &raw : parts) {
        const QString part = raw.trimmed();
        if (part.startsWith(QLatin1Char('"'))) {
            QString example = part;
            example.remove(QLatin1Char('"'));
            if (!example.trimmed().isEmpty())
                synset.examples << example.trimmed();
        } else if (synset.examples.isEmpty()) {
            definition << part;
        }
    }
    synset.definition = definition.join(QStringLiteral("; ")).trimmed();
}
} // namespace

bool WordNet::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1String("  ")))
            continue;
        if (!line.at(0).isDigit())
            continue; // the licence header
        const qsizetype bar = line.indexOf(QStringLiteral(" | "));
        const QString head = bar < 0 ? line : line.left(bar);
        const QStringList f = head.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        Synset s;
        if (f.size() < 4) {
            ++m_skipped;
            continue;
        }
        s.offset = f[0].toUInt(&ok);
        const int lex = f[1].toInt();
        const int words = f[3].toInt(nullptr, 16);
        if (!ok || f[2] != QLatin1String("n") || words <= 0 || lex < 0 || lex >= int(std::size(lexFiles)) ||
            f.size() < 4 + 2 * words + 1) {
            ++m_skipped;
            continue;
        }
        s.lexFile = QString::fromLatin1(lexFiles[lex]);
        int i = 4;
        for (int w = 0; w < words; ++w, i += 2) {
            QString word = f[i];
            word.replace(QLatin1Char('_'), QLatin1Char(' '));
            const qsizetype paren = word.indexOf(QLatin1Char('(')); // adjective markers such as "(a)"
            if (paren > 0)
                word.truncate(paren);
            s.words << word;
        }
        const int pointers = f[i++].toInt();
        if (f.size() < i + 4 * pointers) {
            ++m_skipped;
            continue;
        }
        for (int p = 0; p < pointers; ++p, i += 4) {
            const QString &symbol = f[i];
            const quint32 target = f[i + 1].toUInt();
            if (f[i + 2] != QLatin1String("n"))
                continue;
            if (symbol == QLatin1String("@") || symbol == QLatin1String("@i"))
                s.hypernyms.push_back(target);
            else if (symbol == QLatin1String("~") || symbol == QLatin1String("~i"))
                s.hyponyms.push_back(target);
            else if (symbol == QLatin1String("%p"))
                s.parts.push_back(target);
            else if (symbol == QLatin1String("#p"))
                s.wholes.push_back(target);
            else if (symbol == QLatin1String("%s"))
                s.substances.push_back(target);
            else if (symbol == QLatin1String("%m"))
                s.members.push_back(target);
            else if (symbol == QLatin1String(";u"))
                s.usages.push_back(target);
        }
        if (bar >= 0)
            splitGloss(line.mid(bar + 3), s);
        if (s.definition.isEmpty() && s.examples.isEmpty()) {
            ++m_skipped;
            continue;
        }
        m_synsets.emplace(s.offset, std::move(s));
    }
    return true;
}

const Synset *WordNet::find(quint32 offset) const
{
    auto it = m_synsets.find(offset);
    return it == m_synsets.end() ? nullptr : &it->second;
}

bool WordNet::isKindOf(quint32 offset, const std::vector<quint32> &kinds) const
{
    // Hypernym paths are short and few; every synset is visited once.
    std::vector<quint32> pending{offset};
    std::set<quint32> seen;
    while (!pending.empty()) {
        const quint32 current = pending.back();
        pending.pop_back();
        if (!seen.insert(current).second)
            continue;
        if (std::find(kinds.begin(), kinds.end(), current) != kinds.end())
            return true;
        if (const Synset *s = find(current))
            pending.insert(pending.end(), s->hypernyms.begin(), s->hypernyms.end());
    }
    return false;
}

} // namespace builder
