// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "gcide.h"

#include <QFile>
#include <QRegularExpression>

#include <zlib.h>

namespace builder {

namespace {

qint64 decodeDictNumber(const QByteArray &text, bool *ok)
{
    static const QByteArray alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    qint64 value = 0;
    for (char c : text) {
        const qsizetype digit = alphabet.indexOf(c);
        if (digit < 0) {
            *ok = false;
            return 0;
        }
        value = value * 64 + digit;
    }
    *ok = !text.isEmpty();
    return value;
}

bool gunzip(const QByteArray &compressed, QByteArray &out, QString *error)
{
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        *error = QStringLiteral("zlib could not start");
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    out.clear();
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&stream);
            *error = QStringLiteral("the compressed data is damaged (zlib %1)").arg(rc);
            return false;
        }
        out.append(chunk.constData(), chunk.size() - stream.avail_out);
    }
    inflateEnd(&stream);
    return true;
}

} // namespace

bool Gcide::load(const QString &indexPath, const QString &dataPath, QString *error)
{
    QFile index(indexPath);
    if (!index.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(indexPath, index.errorString());
        return false;
    }
    QFile data(dataPath);
    if (!data.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(dataPath, data.errorString());
        return false;
    }
    QString inflateError;
    if (!gunzip(data.readAll(), m_data, &inflateError)) {
        *error = QStringLiteral("cannot read %1: %2").arg(dataPath, inflateError);
        return false;
    }
    while (!index.atEnd()) {
        const QByteArray line = index.readLine().trimmed();
        const QList<QByteArray> fields = line.split('\t');
        bool okOffset = false, okLength = false;
        if (fields.size() != 3) {
            ++m_skipped;
            continue;
        }
        const qint64 offset = decodeDictNumber(fields[1], &okOffset);
        const qint64 length = decodeDictNumber(fields[2], &okLength);
        if (!okOffset || !okLength || offset + length > m_data.size()) {
            ++m_skipped;
            continue;
        }
        m_index[QString::fromUtf8(fields[0]).toLower()].push_back({offset, length});
    }
    return true;
}

const GcideEntry *Gcide::nounEntry(const QString &word)
{
    const std::vector<GcideEntry> &entries = nounEntries(word);
    return entries.empty() ? nullptr : &entries.front();
}

namespace {

// Where the inflections that may follow a noun's part of speech end ("; pl. {Mangoes}.",
// "; E. pl. {Abdominals}, L. pl. {Abdominales}.", "sing. & pl."): they are no definition.
qsizetype afterInflections(const QString &text, qsizetype at)
{
    static const QRegularExpression both(QStringLiteral("^\\s*sing\\.\\s*(?:&|and)\\s*pl\\.\\s*"));
    if (const auto m = both.match(QStringView(text).mid(at)); m.hasMatch())
        return at + m.capturedLength();
    qsizetype i = at;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    if (i >= text.size() || (text.at(i) != QLatin1Char(';') && text.at(i) != QLatin1Char(',')))
        return at;
    int braces = 0, parentheses = 0;
    QChar lastClosing;
    for (qsizetype end = std::min<qsizetype>(text.size(), i + 600); i < end; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('{'))
            ++braces;
        else if (c == QLatin1Char('}'))
            --braces, lastClosing = c;
        else if (c == QLatin1Char('('))
            ++parentheses;
        else if (c == QLatin1Char(')'))
            --parentheses, lastClosing = c;
        else if (c == QLatin1Char('.') && braces == 0 && parentheses == 0 && !lastClosing.isNull()) {
            // The first full stop after a listed form, not the one of an abbreviation ("L. pl.").
            qsizetype back = i - 1;
            while (back > at && text.at(back) == QLatin1Char(' '))
                --back;
            if (text.at(back) == QLatin1Char('}') || text.at(back) == QLatin1Char(')'))
                return i + 1;
        } else if (c == QLatin1Char('\n') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            break;
    }
    return at;
}

// The closing bracket of the one opening at `at`; -1 when it does not close.
qsizetype closingBracket(const QString &text, qsizetype at)
{
    int depth = 0;
    for (qsizetype end = at; end < text.size(); ++end) {
        if (text.at(end) == QLatin1Char('['))
            ++depth;
        else if (text.at(end) == QLatin1Char(']') && --depth == 0)
            return end;
    }
    return -1;
}

} // namespace

const std::vector<GcideEntry> &Gcide::nounEntries(const QString &word)
{
    const QString key = word.toLower();
    if (auto it = m_parsed.constFind(key); it != m_parsed.constEnd())
        return *it;
    std::vector<GcideEntry> &found = m_parsed[key];
    const auto locations = m_index.value(key);
    static const QRegularExpression nounHead(QStringLiteral("^[^\\n]*?,\\s*n\\.(\\s|,|;|$)"));
    static const QRegularExpression sense(QStringLiteral("^\\s{3}(\\d+)\\.\\s+(.*)$"));
    static const QRegularExpression subsense(QStringLiteral("^\\s{3,}\\(([a-z])\\)\\s+(.*)$"));
    static const QRegularExpression authority(QStringLiteral("--\\s*([A-Z][A-Za-z]+(?: [A-Z][A-Za-z]+)?)\\."));
    static const QRegularExpression entryField(QStringLiteral("^\\s*\\(([A-Z][A-Za-z. &,]{1,40})\\)\\s*"));
    for (const Location &loc : locations) {
        const QString text = QString::fromUtf8(m_data.mid(loc.offset, loc.length));
        const QString first = text.section(QLatin1Char('\n'), 0, 0);
        if (!nounHead.match(text).hasMatch() && !first.contains(QLatin1String(", n.")))
            continue;
        GcideEntry entry;
        entry.headword = m_text.decode(first.section(QLatin1String(" \\"), 0, 0)).trimmed();
        // The etymology: the bracketed origin after the part of speech and its inflections.
        // Special letters are bracketed too, so brackets are counted.
        static const QRegularExpression partOfSpeech(QStringLiteral(",\\s*n\\.\\s*"));
        const auto pos = partOfSpeech.match(text);
        qsizetype bodyStart = text.indexOf(QLatin1Char('\n'));
        if (pos.hasMatch() && pos.capturedStart() < bodyStart + 1) {
            qsizetype at = afterInflections(text, pos.capturedEnd());
            if (at != pos.capturedEnd())
                ++m_fragments;
            while (at < text.size() && text.at(at).isSpace())
                ++at;
            bodyStart = at;
            if (at < text.size() && text.at(at) == QLatin1Char('[')) {
                if (const qsizetype end = closingBracket(text, at); end > at) {
                    entry.etymology = m_text.decode(text.mid(at + 1, end - at - 1));
                    bodyStart = end + 1;
                }
            }
            if (const auto f = entryField.match(QStringView(text).mid(bodyStart)); f.hasMatch()) {
                entry.field = f.captured(1);
                // An entry of one unnumbered definition keeps its field with the definition.
                if (QStringView(text).mid(bodyStart + f.capturedLength()).trimmed().startsWith(QLatin1String("1.")) ||
                    QStringView(text).mid(bodyStart + f.capturedLength()).trimmed().startsWith(QLatin1String("(a)")))
                    bodyStart += f.capturedLength();
            }
        }
        if (bodyStart < 0)
            bodyStart = 0;
        // Paragraphs: numbered senses and their lettered parts, notes, or the single unnumbered
        // definition.
        const QStringList lines = (QStringLiteral("   ") + text.mid(bodyStart)).split(QLatin1Char('\n'));
        QString current;
        bool inNote = false;
        auto flush = [&] {
            const QString cleaned = m_text.decode(current);
            if (cleaned.size() > 3) {
                if (inNote) {
                    entry.notes << cleaned;
                } else {
                    entry.senses << cleaned;
                    entry.obsolete << current.contains(QLatin1String("[Obs"));
                }
            }
            current.clear();
            inNote = false;
        };
        for (int i = 0; i < lines.size(); ++i) {
            const QString &l = lines[i];
            if (l.trimmed().isEmpty()) {
                flush();
                continue;
            }
            // Compounds and phrases open paragraphs of their own: not definitions. Inside a
            // paragraph a brace is a cross-reference that went on to a new line.
            if (l.trimmed().startsWith(QLatin1Char('{')) && current.isEmpty()) {
                flush();
                while (i + 1 < lines.size() && !lines[i + 1].trimmed().isEmpty())
                    ++i;
                continue;
            }
            if (auto m = sense.match(l); m.hasMatch()) {
                flush();
                current = m.captured(2);
                continue;
            }
            if (auto m = subsense.match(l); m.hasMatch()) {
                // "1. (Bot.) (a) ..." keeps the field of its sense.
                QString field;
                if (const auto f = entryField.match(current);
                    f.hasMatch() && current.trimmed().size() == f.capturedLength())
                    field = f.captured(0);
                flush();
                current = field + m.captured(2);
                continue;
            }
            if (l.trimmed().startsWith(QLatin1String("Note:"))) {
                flush();
                inNote = true;
                current = l.trimmed().mid(5);
                continue;
            }
            if (l.startsWith(QLatin1String("       ")) && current.isEmpty()) {
                // A quotation standing alone, indented deeper than any definition.
                ++m_quotations;
                while (i + 1 < lines.size() && !lines[i + 1].trimmed().isEmpty())
                    ++i;
                continue;
            }
            current += QLatin1Char(' ') + l.trimmed();
        }
        flush();
        auto it = authority.globalMatch(text);
        while (it.hasNext()) {
            const QString name = it.next().captured(1);
            if (!entry.authorities.contains(name))
                entry.authorities << name;
        }
        if (entry.senses.isEmpty()) {
            ++m_skipped;
            continue;
        }
        found.push_back(std::move(entry));
    }
    return found;
}

} // namespace builder
