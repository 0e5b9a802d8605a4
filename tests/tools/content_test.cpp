#include "app/features/navigator/navigator_data.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <zlib.h>

namespace {

// Read-only access to a built content database.
class Content {
public:
    explicit Content(const QString &path)
    {
        qly::test::checkSqlite(m_db, sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr), "open");
    }
    ~Content() { sqlite3_close(m_db); }

    QList<QStringList> rows(const char *sql) const
    {
        QList<QStringList> result;
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            return result;
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)));
            result << row;
        }
        sqlite3_finalize(s);
        return result;
    }
    QString value(const char *sql) const
    {
        const auto r = rows(sql);
        return r.isEmpty() ? QString() : r.front().value(0);
    }

private:
    sqlite3 *m_db = nullptr;
};

QString assetPath(const QString &name)
{
    return qly::test::buildAssetDirectory() + "/" + name;
}

struct BuilderRun {
    int exitCode;
    QString output;
};

BuilderRun runBuilder(const QStringList &args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(QLY_CONTENT_BUILDER), args);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

} // namespace

TEST(ContentDatabase, HasTheFiveRootsAndEveryTopicHangsFromOne)
{
    Content db(assetPath("radon0.12"));
    const std::pair<const char *, const char *> rootsTable[] = {
        {"830", "Nutrients & other Substances"}, {"6", "Plant Foods"}, {"3245", "The Human Body and its Ailments"},
        {"5229", "Toxins"}, {"6309", "Biochemical Pathways"}};
    for (const auto &[id, title] : rootsTable)
        EXPECT_EQ(db.value(QByteArray("SELECT title FROM xenon_data WHERE parent = 0 AND id = ") + id), title);
    EXPECT_EQ(db.value("SELECT count(*) FROM xenon_data WHERE parent = 0"), "5");
    EXPECT_GE(db.value("SELECT count(*) FROM xenon_data").toInt(), 4000);
    const QString unreachable = db.value(
        "WITH RECURSIVE reach(id) AS (SELECT id FROM xenon_data WHERE parent = 0 "
        "UNION SELECT d.id FROM xenon_data d JOIN reach r ON d.parent = r.id) "
        "SELECT count(*) FROM xenon_data WHERE id NOT IN (SELECT id FROM reach)");
    EXPECT_EQ(unreachable, "0");
    for (const char *root : {"830", "6", "3245", "5229"})
        EXPECT_GE(db.value(QByteArray("SELECT count(*) FROM xenon_data WHERE parent = ") + root).toInt(), 4) << root;
    EXPECT_EQ(db.value("SELECT count(*) FROM xenon_data WHERE body IS NULL OR title IS NULL OR body = ''"), "0");
    EXPECT_EQ(db.value("SELECT val FROM xenon_config WHERE key = 'updatekey'"), "0");
}

TEST(ContentDatabase, HoldsTheTwentyThreePathwaysWithTheirStepsAsBullets)
{
    Content db(assetPath("radon0.12"));
    const auto pathways = db.rows("SELECT id, title, body FROM xenon_data WHERE parent = 6309 ORDER BY id");
    ASSERT_EQ(pathways.size(), 23);
    EXPECT_EQ(db.value("SELECT title FROM xenon_data WHERE id = 30282"), "Biochemical Reactions of the Krebs Cycle");
    EXPECT_EQ(db.value("SELECT title FROM xenon_data WHERE id = 30286"), "SAM Cycle");
    for (const QStringList &p : pathways)
        EXPECT_GE(p[2].count(R"re(<p class="zmrbullet1"><span class="bullet_green">&nbsp;</span>)re"), 3) << p[1];
}

TEST(ContentDatabase, BodiesFollowTheContentConventions)
{
    Content db(assetPath("radon0.12"));
    QSet<QString> references;
    for (const QStringList &r : db.rows("SELECT id FROM xenon_reference"))
        references << r[0];
    QSet<QString> topics;
    for (const QStringList &r : db.rows("SELECT id FROM xenon_data"))
        topics << r[0];
    EXPECT_GE(references.size(), 3);

    const QRegularExpression citation(QStringLiteral(R"re(<a href="#(ref\d+)">\[\d+\]</a>)re"));
    const QRegularExpression target(QStringLiteral(R"re(<a id="(ref\d+)" href="(\d+)">)re"));
    const QRegularExpression topicLink(QStringLiteral(R"re(<a href="(\d+)">)re"));
    int alsoKnown = 0, sidenotes = 0, pictures = 0, referenceLinks = 0;
    for (const QStringList &row : db.rows("SELECT id, body FROM xenon_data")) {
        const QString &body = row[1];
        QMap<QString, QString> anchors;
        for (auto it = target.globalMatch(body); it.hasNext();) {
            const auto m = it.next();
            anchors.insert(m.captured(1), m.captured(2));
            EXPECT_TRUE(references.contains(m.captured(2))) << row[0].toStdString() << " cites a missing reference";
        }
        for (auto it = citation.globalMatch(body); it.hasNext();)
            EXPECT_TRUE(anchors.contains(it.next().captured(1))) << "topic " << row[0].toStdString();
        for (auto it = topicLink.globalMatch(body); it.hasNext();) {
            const QString id = it.next().captured(1);
            EXPECT_TRUE(topics.contains(id) || references.contains(id)) << "topic " << row[0].toStdString();
        }
        alsoKnown += body.contains(R"re(<div class="zmralsoknown">)re");
        sidenotes += body.contains(R"re(<div class="sidenote">)re");
        pictures += body.contains(QRegularExpression(QStringLiteral(R"re(<p><img src="Images/[a-z]+\.png"/>)re")));
        referenceLinks += body.contains(R"re(href="reference:)re");
        EXPECT_TRUE(body.contains(R"re(<div class="ref-container">)re") || row[0] == "6" || row[0] == "830" ||
                    row[0] == "3245" || row[0] == "5229" || row[0] == "6309")
            << row[0].toStdString();
    }
    EXPECT_GT(alsoKnown, 500);
    EXPECT_GT(sidenotes, 300);
    EXPECT_GT(pictures, 20);
    EXPECT_GT(referenceLinks, 1000);
    for (const QStringList &row : db.rows("SELECT body FROM xenon_data WHERE body LIKE '%<img src=\"Images/%'"))
        for (auto it = QRegularExpression(QStringLiteral(R"re(src="Images/([^"]+)")re")).globalMatch(row[0]); it.hasNext();)
            EXPECT_TRUE(QFile::exists(assetPath("Images/" + it.next().captured(1))));
}

TEST(ContentDatabase, IndexesTitlesAndSynonyms)
{
    Content db(assetPath("radon0.12"));
    EXPECT_EQ(db.value("SELECT count(*) FROM xenon_data d WHERE NOT EXISTS "
                       "(SELECT 1 FROM xenon_index i WHERE i.data_id = d.id AND i.title = d.title)"),
              "0");
    EXPECT_GT(db.value("SELECT count(*) FROM xenon_index").toInt(), db.value("SELECT count(*) FROM xenon_data").toInt());
    // A synonym leads to its topic: "veggie" is also known as vegetable.
    EXPECT_EQ(db.value("SELECT d.title FROM xenon_index i JOIN xenon_data d ON d.id = i.data_id WHERE i.title = 'Veggie'"),
              "Vegetable");
}

TEST(ContentBuilder, IsDeterministic)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("again.db");
    const BuilderRun run = runBuilder({"/usr/share/wordnet", "/usr/share/dictd/gcide.index", "/usr/share/dictd/gcide.dict.dz",
                                qly::test::sourceDirectory() + "/assets/content_schema.sql", out});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("index rows")) << run.output.toStdString();
    QFile a(out), b(assetPath("radon0.12"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll() == b.readAll()) << "the same sources give a byte-identical file";
}

TEST(ContentBuilder, MissingSourcesFailNamingTheFileAndMalformedEntriesAreCounted)
{
    QTemporaryDir dir;
    const QString schema = qly::test::sourceDirectory() + "/assets/content_schema.sql";
    BuilderRun run = runBuilder({dir.path(), "/usr/share/dictd/gcide.index", "/usr/share/dictd/gcide.dict.dz", schema,
                          dir.filePath("out.db")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains(dir.path() + "/data.noun")) << run.output.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("out.db")));

    // A tiny WordNet with one good synset (vitamin), one broken line, and a tiny GCIDE.
    QDir().mkpath(dir.filePath("wn"));
    QFile data(dir.filePath("wn/data.noun"));
    data.open(QIODevice::WriteOnly);
    data.write("  1 This software and database is being provided\n"
               "15089258 27 n 01 vitamin 0 000 | any of a group of organic substances essential in small quantities "
               "to normal metabolism; \"the vitamin was added\"\n"
               "99999999 27 n zz broken\n");
    data.close();
    QFile index(dir.filePath("wn/index.noun"));
    index.open(QIODevice::WriteOnly);
    index.write("vitamin n 1 0 1 0 15089258  \n");
    index.close();
    const QByteArray entry = "Vitamin \\Vi\"ta*min\\, n. [L. vita life.]\n   A substance needed in the diet.\n   [1913 Webster]\n";
    QFile gzIndex(dir.filePath("g.index"));
    gzIndex.open(QIODevice::WriteOnly);
    gzIndex.write("vitamin\tA\tBV\nbroken line\n");
    gzIndex.close();
    gzFile gz = gzopen(dir.filePath("g.dict.dz").toUtf8().constData(), "wb");
    gzwrite(gz, entry.constData(), static_cast<unsigned>(entry.size()));
    gzclose(gz);
    run = runBuilder({dir.filePath("wn"), dir.filePath("g.index"), dir.filePath("g.dict.dz"), schema, dir.filePath("small.db")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("skipped: 2 WordNet entries, 1 GCIDE entries")) << run.output.toStdString();
    Content small(dir.filePath("small.db"));
    EXPECT_EQ(small.value("SELECT title FROM xenon_data WHERE parent = 830"), "Vitamin");
    EXPECT_TRUE(small.value("SELECT body FROM xenon_data WHERE title = 'Vitamin'").contains("A substance needed in the diet."));
}

TEST(Pictures, NavigatorPicturesHaveTheirSizesAndLabelsStandInTheirRegions)
{
    for (const auto &picture : qly::navigator_data::pictures) {
        const QString path = assetPath("navigator_images/" + QString::fromUtf8(picture.imageName).toLower() + ".png");
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << path.toStdString();
        EXPECT_EQ(image.size(), QSize(picture.width, picture.height)) << picture.imageName;
        for (const auto &region : picture.regions) {
            // The label's pale yellow box fills the region: sample a point just inside a corner.
            const QPoint inside((region.corners[0] + region.corners[4]) / 2, (region.corners[1] + region.corners[5]) / 2);
            const QColor centre = image.pixelColor(inside);
            EXPECT_NE(centre, QColor(0xfb, 0xf8, 0xef)) << picture.imageName << " " << region.searchTerm;
        }
    }
    for (const char *name : {"logo.png", "user_manual/navigator.png", "user_manual/toolbar.png",
                             "user_manual/tab_next_prev.png", "user_manual/topic_tab_next_prev.png"})
        EXPECT_FALSE(QImage(assetPath(name)).isNull()) << name;
}

TEST(HandWrittenAssets, TemplateStyleSheetAndLanguages)
{
    QFile templ(assetPath("template.html")), css(assetPath("css.css")), languages(assetPath("language.csv"));
    ASSERT_TRUE(templ.open(QIODevice::ReadOnly) && css.open(QIODevice::ReadOnly) && languages.open(QIODevice::ReadOnly));
    EXPECT_TRUE(templ.readAll().contains("/*CSS*/"));
    const QByteArray sheet = css.readAll();
    for (const char *cls : {".zmralsoknown", ".sidenote", ".ref-container", ".zmrsubsubheading", "@page"})
        EXPECT_TRUE(sheet.contains(cls)) << cls;
    const QByteArray list = languages.readAll();
    EXPECT_FALSE(list.endsWith('\n')) << "no empty last line";
    const QList<QByteArray> lines = list.split('\n');
    EXPECT_GT(lines.size(), 20);
    EXPECT_TRUE(lines.contains("English;en"));
    for (const QByteArray &line : lines)
        EXPECT_EQ(line.split(';').size(), 2) << line.toStdString();
}

TEST(ContentDatabase, NoSpaceStandsBetweenTwoTagsOutsideASpacerElement)
{
    // The page's spacer rule deletes every "<tag>&nbsp;<tag>", joining what is around it; content
    // may use that form only for an element whose whole content is the space (a spacer or a bullet
    // placeholder), never between two links.
    Content db(assetPath("radon0.12"));
    const QRegularExpression spacer(QStringLiteral(R"re(^<(\w+)[^>]*>&nbsp;</\1>$)re"));
    int checked = 0;
    for (const QStringList &row : db.rows("SELECT id, body FROM xenon_data UNION ALL SELECT id, body FROM xenon_reference")) {
        const QString &body = row[1];
        for (qsizetype at = body.indexOf(">&nbsp;<"); at >= 0; at = body.indexOf(">&nbsp;<", at + 1)) {
            const qsizetype start = body.lastIndexOf(QLatin1Char('<'), at);
            const qsizetype end = body.indexOf(QLatin1Char('>'), at + 7);
            const QString run = body.mid(start, end - start + 1);
            EXPECT_TRUE(spacer.match(run).hasMatch()) << row[0].toStdString() << ": " << run.toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000) << "the bullet placeholders use the form";
}
