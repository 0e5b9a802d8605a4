// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// Builds the content database from WordNet 3.0, GCIDE and the Indian Food Composition Tables 2017.
//
// usage: content_builder [--monographs DIR] [--usda USDA_DIR] WORDNET_DIR GCIDE_INDEX GCIDE_DATA IFCT_DIR SCHEMA_SQL OUTPUT [UPDATE_SET]
//
// DIR holds the plant monographs, one JSON file each (see monographs.h).
//
// USDA_DIR is the unpacked release 24 of the USDA nutrient database, whose spices and herbs
// join the plants' topics.
// With UPDATE_SET it also writes the publisher's first update as JSON: the statements that lead
// from the shipped database's update key to the newer editions (see `laterPathways` and
// `corrections`). The same inputs always give byte-identical files: every list is walked in a
// fixed order.

#include "builder.h"
#include "scale.h"

#include <QCoreApplication>

using namespace builder;

namespace {

// Every noun sense of each lemma, the most common first.
QHash<QString, QList<quint32>> loadSenses(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QHash<QString, QList<quint32>> lemmas;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.startsWith(' '))
            continue;
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() < 4)
            continue;
        const int senses = f[2].toInt();
        if (senses <= 0 || f.size() < senses)
            continue;
        QList<quint32> offsets;
        for (qsizetype i = f.size() - senses; i < f.size(); ++i)
            offsets << f[i].toUInt();
        lemmas.insert(QString::fromUtf8(f[0]), offsets);
    }
    return lemmas;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // "--monographs DIR" first: the plant monographs, read before anything else so that a faulty
    // file fails the build at once.
    std::vector<Monograph> monographs;
    if (argc >= 3 && QByteArray(argv[1]) == "--monographs") {
        QString failure;
        if (!loadMonographs(QString::fromLocal8Bit(argv[2]), &monographs, &failure))
            fail(failure);
        argv += 2;
        argc -= 2;
    }
    // A benchmark-only database grown from a built one: never shipped.
    if (argc >= 4 && QByteArray(argv[1]) == "--scale") {
        qly::content::ScaleOptions options;
        options.source = QString::fromLocal8Bit(argv[2]);
        options.output = QString::fromLocal8Bit(argv[3]);
        if (argc >= 5)
            options.topics = QByteArray(argv[4]).toInt();
        if (argc >= 6)
            options.megabytes = QByteArray(argv[5]).toInt();
        const QString failure = qly::content::writeScaleDatabase(options);
        if (!failure.isEmpty())
            fail(failure);
        return 0;
    }
    QString usdaDir;
    if (argc >= 3 && QByteArray(argv[1]) == "--usda") {
        usdaDir = QString::fromLocal8Bit(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc != 7 && argc != 8) {
        std::fprintf(
            stderr,
            "usage: content_builder [--monographs DIR] [--usda USDA_DIR] WORDNET_DIR GCIDE_INDEX GCIDE_DATA IFCT_DIR SCHEMA_SQL OUTPUT [UPDATE_SET]\n"
            "       content_builder --scale SOURCE_DB OUTPUT [TOPICS [MEGABYTES]]\n");
        return 2;
    }
    const QString wordnetDir = QString::fromLocal8Bit(argv[1]);
    QString error;
    WordNet wordnet;
    if (!wordnet.load(wordnetDir + "/data.noun", &error))
        fail(error);
    QHash<QString, QList<quint32>> senses = loadSenses(wordnetDir + "/index.noun");
    Gcide gcide;
    if (!gcide.load(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), &error))
        fail(error);
    Ifct tables;
    if (!tables.load(QString::fromLocal8Bit(argv[4]), &error))
        fail(error);
    QFile schema(QString::fromLocal8Bit(argv[5]));
    if (!schema.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(schema.fileName(), schema.errorString()));

    NutrientScheme scheme;
    if (!scheme.load(QString::fromLocal8Bit(argv[4]), &error))
        fail(error);
    Usda usda;
    if (!usdaDir.isEmpty() && !usda.load(usdaDir, &error))
        fail(error);

    Builder builder(wordnet, gcide, tables, std::move(senses), scheme, usdaDir.isEmpty() ? nullptr : &usda,
                    std::move(monographs));
    builder.build();
    if (!gcide.text().unknownCodes().isEmpty()) {
        QStringList codes(gcide.text().unknownCodes().begin(), gcide.text().unknownCodes().end());
        codes.sort();
        fail(QStringLiteral("GCIDE has letter codes the builder cannot write: [%1]")
                 .arg(codes.join(QStringLiteral("], ["))));
    }

    const QString output = QString::fromLocal8Bit(argv[6]);
    const QString temporary = output + ".tmp";
    QFile::remove(temporary);
    sqlite3 *db = nullptr;
    if (sqlite3_open(temporary.toUtf8().constData(), &db) != SQLITE_OK)
        fail(QStringLiteral("cannot create %1").arg(temporary));
    exec(db, "PRAGMA journal_mode = OFF");
    exec(db, schema.readAll().constData());
    builder.write(db);
    exec(db, "VACUUM");
    sqlite3_close(db);
    QFile::remove(output);
    if (!QFile::rename(temporary, output))
        fail(QStringLiteral("cannot write %1").arg(output));
    if (argc == 8) {
        QFile set(QString::fromLocal8Bit(argv[7]));
        if (!set.open(QIODevice::WriteOnly) || set.write(builder.updateSet().toJson(QJsonDocument::Indented)) < 0 ||
            !set.flush())
            fail(QStringLiteral("cannot write %1").arg(set.fileName()));
    }
    builder.printSummary();
    return 0;
}
