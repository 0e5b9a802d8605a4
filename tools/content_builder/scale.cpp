// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "scale.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

#include <memory>

namespace qly::content {

namespace {

// A small generator of our own: the same sequence on every machine and library.
class Sequence {
public:
    explicit Sequence(quint64 seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    quint64 next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    int below(int bound) { return bound > 0 ? static_cast<int>(next() % static_cast<quint64>(bound)) : 0; }

private:
    quint64 m_state;
};

struct Closer {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
struct Finalizer {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Db = std::unique_ptr<sqlite3, Closer>;
using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

QString lastError(sqlite3 *db, const QString &what)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(db)));
}

Statement prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    return Statement(statement);
}

void bindText(sqlite3_stmt *statement, int at, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, at, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

QString writeScaleDatabase(const ScaleOptions &options)
{
    const QString temporary = options.output + QStringLiteral(".tmp");
    QFile::remove(temporary);
    if (!QFile::copy(options.source, temporary))
        return QStringLiteral("cannot copy %1 to %2").arg(options.source, temporary);
    QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    sqlite3 *raw = nullptr;
    const int opened = sqlite3_open(temporary.toUtf8().constData(), &raw);
    Db db(raw);
    if (opened != SQLITE_OK)
        return lastError(raw, QStringLiteral("cannot open the copy"));
    sqlite3_exec(raw, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);

    // The material: every paragraph of the shipped topics, their titles and ids.
    QStringList paragraphs;
    QStringList titles;
    QList<qint64> ids;
    qint64 lastId = 0;
    {
        const QRegularExpression paragraph(QStringLiteral("<p\\b[^>]*>.*?</p>"),
                                           QRegularExpression::DotMatchesEverythingOption);
        Statement read = prepare(raw, "SELECT id, title, body FROM xenon_data ORDER BY id");
        while (sqlite3_step(read.get()) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(read.get(), 0);
            ids << id;
            lastId = std::max(lastId, id);
            titles << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(read.get(), 1)));
            const QString body = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(read.get(), 2)));
            for (auto match = paragraph.globalMatch(body); match.hasNext();)
                paragraphs << match.next().captured(0);
        }
    }
    if (paragraphs.isEmpty() || titles.isEmpty())
        return QStringLiteral("the source holds no topics to draw from");
    const int existing = static_cast<int>(ids.size());
    const int made = std::max(0, options.topics - existing);
    if (made == 0)
        return {};
    const qint64 targetBytes = qint64(options.megabytes) << 20;
    const qint64 averageBytes = std::max<qint64>(1024, targetBytes / made);

    Sequence random(20261216);
    if (sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return lastError(raw, QStringLiteral("cannot begin"));
    Statement topic = prepare(raw, "INSERT INTO xenon_data (id, parent, title, body) VALUES (?, ?, ?, ?)");
    Statement entry = prepare(raw, "INSERT INTO xenon_index (data_id, title) VALUES (?, ?)");
    if (!topic || !entry)
        return lastError(raw, QStringLiteral("cannot prepare"));
    const int largeEvery = options.largeTopics > 0 ? made / options.largeTopics : 0;
    for (int i = 0; i < made; ++i) {
        const qint64 id = lastId + 1 + i;
        const QString title = QStringLiteral("%1 %2").arg(titles.at(random.below(existing))).arg(i + 1);
        const bool large = largeEvery > 0 && i % largeEvery == largeEvery / 2;
        // Between a fifth and nearly twice the average, so the total comes out near the target.
        const qint64 size = large ? qint64(options.largeKilobytes) << 10
                                  : averageBytes / 5 + random.below(static_cast<int>(averageBytes * 8 / 5));
        QString body = QStringLiteral("<h1>") + title.toHtmlEscaped() + QStringLiteral("</h1>");
        while (body.size() < size)
            body += paragraphs.at(random.below(static_cast<int>(paragraphs.size())));
        sqlite3_bind_int64(topic.get(), 1, id);
        sqlite3_bind_int64(topic.get(), 2, ids.at(random.below(existing)));
        bindText(topic.get(), 3, title);
        bindText(topic.get(), 4, body);
        if (sqlite3_step(topic.get()) != SQLITE_DONE)
            return lastError(raw, QStringLiteral("cannot write topic %1").arg(id));
        sqlite3_reset(topic.get());
        sqlite3_bind_int64(entry.get(), 1, id);
        bindText(entry.get(), 2, title);
        if (sqlite3_step(entry.get()) != SQLITE_DONE)
            return lastError(raw, QStringLiteral("cannot write the index entry of %1").arg(id));
        sqlite3_reset(entry.get());
    }
    topic.reset();
    entry.reset();
    if (sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return lastError(raw, QStringLiteral("cannot commit"));
    db.reset();
    QFile::remove(options.output);
    if (!QFile::rename(temporary, options.output))
        return QStringLiteral("cannot write %1").arg(options.output);
    return {};
}

} // namespace qly::content
