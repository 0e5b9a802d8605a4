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

// GCIDE writes special letters in brackets ("[ae]"); the common ones read well as plain letters.
QString resolveLetters(QString text)
{
    static const std::pair<const char *, const char *> letters[] = {
        {"[ae]", "æ"}, {"[AE]", "Æ"}, {"[oe]", "œ"}, {"[OE]", "Œ"}, {"[=e]", "ē"}, {"[=a]", "ā"}, {"[=o]", "ō"},
        {"[=i]", "ī"}, {"[=u]", "ū"}, {"[a^]", "ă"}, {"[e^]", "ĕ"}, {"[i^]", "ĭ"}, {"[o^]", "ŏ"}, {"[u^]", "ŭ"},
        {"[\"e]", "ë"}, {"[\"o]", "ö"}, {"[\"u]", "ü"}, {"[\"a]", "ä"}, {"[imac]", "ī"}, {"[aum]", "ä"},
        {"[cced]", "ç"}, {"[eacute]", "é"}, {"[egrave]", "è"}, {"[*u]", "ů"}, {"[~e]", "ẽ"}, {"[,c]", "ç"},
        {"[.r]", "ṛ"}, {"[.n]", "ṇ"}, {"[root]", "√"}, {"[deg]", "°"}, {"[frac12]", "½"}, {"[frac14]", "¼"},
    };
    for (const auto &[code, letter] : letters)
        text.replace(QString::fromLatin1(code), QString::fromUtf8(letter));
    return text;
}

} // namespace

QString cleanGcideText(QString text)
{
    text = resolveLetters(text);
    text.remove(QRegularExpression(QStringLiteral("\\[(1913 Webster|Webster 1913 Suppl\\.|PJC|WordNet 1\\.5|RILEY|Century Dict\\.|Chambers 1728|Note:)[^\\]]*\\]")));
    text.remove(QLatin1Char('{'));
    text.remove(QLatin1Char('}'));
    text.remove(QRegularExpression(QStringLiteral("\\s*--\\s*[A-Z][A-Za-z. ]{1,30}\\.?\\s*$")));
    text.replace(QRegularExpression(QStringLiteral("\\[[^\\]]{1,12}\\]")), QString()); // letters not resolved
    text.replace(QLatin1String("?"), QString()); // characters the source could not represent
    return text.simplified();
}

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
    const QString key = word.toLower();
    if (auto it = m_parsed.constFind(key); it != m_parsed.constEnd())
        return &*it;
    if (m_missing.contains(key))
        return nullptr;
    const auto locations = m_index.value(key);
    static const QRegularExpression nounHead(QStringLiteral("^[^\\n]*?,\\s*n\\.(\\s|,|;|$)"));
    static const QRegularExpression sense(QStringLiteral("^\\s{3}(\\d+)\\.\\s+(.*)$"));
    static const QRegularExpression authority(QStringLiteral("--\\s*([A-Z][A-Za-z]+(?: [A-Z][A-Za-z]+)?)\\."));
    for (const Location &loc : locations) {
        const QString text = QString::fromUtf8(m_data.mid(loc.offset, loc.length));
        const QString first = text.section(QLatin1Char('\n'), 0, 0);
        if (!nounHead.match(text).hasMatch() && !first.contains(QLatin1String(", n.")))
            continue;
        GcideEntry entry;
        entry.headword = resolveLetters(first.section(QLatin1String(" \\"), 0, 0)).trimmed();
        // The etymology: the bracketed origin right after the part of speech. Special letters
        // are bracketed too, so brackets are counted.
        static const QRegularExpression partOfSpeech(QStringLiteral(",\\s*n\\.\\s*"));
        const auto pos = partOfSpeech.match(text);
        qsizetype bodyStart = text.indexOf(QLatin1Char('\n'));
        if (pos.hasMatch() && pos.capturedStart() < bodyStart + 1) {
            qsizetype at = pos.capturedEnd();
            bodyStart = at;
            if (at < text.size() && text.at(at) == QLatin1Char('[')) {
                int depth = 0;
                qsizetype end = at;
                for (; end < text.size(); ++end) {
                    if (text.at(end) == QLatin1Char('['))
                        ++depth;
                    else if (text.at(end) == QLatin1Char(']') && --depth == 0)
                        break;
                }
                if (end < text.size()) {
                    entry.etymology = cleanGcideText(text.mid(at + 1, end - at - 1));
                    bodyStart = end + 1;
                }
            }
        }
        if (bodyStart < 0)
            bodyStart = 0;
        // Paragraphs: numbered senses, notes, or the single unnumbered definition.
        const QStringList lines = (QStringLiteral("   ") + text.mid(bodyStart)).split(QLatin1Char('\n'));
        QString current;
        bool inNote = false;
        auto flush = [&] {
            const QString cleaned = cleanGcideText(current);
            if (cleaned.size() > 3) {
                if (inNote)
                    entry.notes << cleaned;
                else
                    entry.senses << cleaned;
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
            if (l.trimmed().startsWith(QLatin1Char('{'))) { // compounds and phrases: not definitions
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
            if (l.trimmed().startsWith(QLatin1String("Note:"))) {
                flush();
                inNote = true;
                current = l.trimmed().mid(5);
                continue;
            }
            if (l.startsWith(QLatin1String("            ")) && current.isEmpty())
                continue; // quotations standing alone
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
        return &*m_parsed.insert(key, entry);
    }
    m_missing.insert(key, true);
    return nullptr;
}

} // namespace builder
