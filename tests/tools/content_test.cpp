// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/navigator/navigator_data.h"
#include "support/fake_plugins.h"
#include "support/built_content.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <zlib.h>

namespace {

using Content = qly::test::BuiltContent;
using qly::test::BuilderRun;
using qly::test::runBuilder;
using qly::test::writeFile;

QString assetPath(const QString &name)
{
    return qly::test::buildAssetDirectory() + "/" + name;
}

QString tablesDirectory()
{
    return qly::test::contentTablesDirectory();
}

} // namespace

TEST(ContentDatabase, HasTheFiveRootsAndEveryTopicHangsFromOne)
{
    Content db(assetPath("radon0.12"));
    const std::pair<const char *, const char *> rootsTable[] = {{"830", "Nutrients & other Substances"},
                                                                {"6", "Plant Foods"},
                                                                {"3245", "The Human Body and its Ailments"},
                                                                {"5229", "Toxins"},
                                                                {"6309", "Biochemical Pathways"}};
    for (const auto &[id, title] : rootsTable)
        EXPECT_EQ(db.value(QByteArray("SELECT title FROM xenon_data WHERE parent = 0 AND id = ") + id), title);
    EXPECT_EQ(db.value("SELECT count(*) FROM xenon_data WHERE parent = 0"), "5");
    EXPECT_GE(db.value("SELECT count(*) FROM xenon_data").toInt(), 4000);
    const QString unreachable = db.value("WITH RECURSIVE reach(id) AS (SELECT id FROM xenon_data WHERE parent = 0 "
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
        for (auto it = QRegularExpression(QStringLiteral(R"re(src="Images/([^"]+)")re")).globalMatch(row[0]);
             it.hasNext();)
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
    EXPECT_EQ(
        db.value("SELECT d.title FROM xenon_index i JOIN xenon_data d ON d.id = i.data_id WHERE i.title = 'Veggie'"),
        "Vegetable (food)");
}

TEST(ContentBuilder, IsDeterministic)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("again.db");
    const BuilderRun run = runBuilder({"--monographs", qly::test::sourceDirectory() + "/content/monographs", "--usda",
                                       qly::test::sourceDirectory() + "/third_party/usda/usda_sr24",
                                       "/usr/share/wordnet", "/usr/share/dictd/gcide.index",
                                       "/usr/share/dictd/gcide.dict.dz", tablesDirectory(),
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
    BuilderRun run = runBuilder({dir.path(), "/usr/share/dictd/gcide.index", "/usr/share/dictd/gcide.dict.dz",
                                 tablesDirectory(), schema, dir.filePath("out.db")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains(dir.path() + "/data.noun")) << run.output.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("out.db")));
    run = runBuilder({"/usr/share/wordnet", "/usr/share/dictd/gcide.index", "/usr/share/dictd/gcide.dict.dz",
                      dir.filePath("no-tables"), schema, dir.filePath("out.db")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains(dir.filePath("no-tables/columns/index.csv"))) << run.output.toStdString();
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
    const QByteArray entry =
        "Vitamin \\Vi\"ta*min\\, n. [L. vita life.]\n   A substance needed in the diet.\n   [1913 Webster]\n";
    QFile gzIndex(dir.filePath("g.index"));
    gzIndex.open(QIODevice::WriteOnly);
    gzIndex.write("vitamin\tA\tBV\nbroken line\n");
    gzIndex.close();
    gzFile gz = gzopen(dir.filePath("g.dict.dz").toUtf8().constData(), "wb");
    gzwrite(gz, entry.constData(), static_cast<unsigned>(entry.size()));
    gzclose(gz);
    // Tiny tables: one plant food, one food of animal origin, one value that is not a number, a
    // local name in a language code nobody knows.
    const QString tables = dir.filePath("tables");
    writeFile(tables + "/columns/index.csv", "code,name,tags\nenerc,Energy,\nvitc,Ascorbic acids (C),\nfe,Iron (Fe),\n");
    writeFile(tables + "/groups/index.csv", "code,group,entries,tags\nE,Fruits,1,\nO,Animal Meat,1,\n");
    writeFile(
        tables + "/compositions/index.csv",
        "\"Food Code; code\",\"Food Name; name\",\"Scientific Name; scie\",\"Local Name; lang\",\"Food Group; grup\","
        "\"No. of Regions; regn\",\"Tags; tags\",\"Energy; enerc\",\"Energy; enerc_e\",\"Ascorbic acids (C); vitc\","
        "\"Ascorbic acids (C); vitc_e\",\"Iron (Fe); fe\",\"Iron (Fe); fe_e\"\n"
        "\"E021\",\"Goosberry\",\"Emblica officinalis\",\"H. Amla; Zz. Nothing; Mal., Tam. Nellikka.\",\"Fruits\",5,\"veg\","
        "240,12,0.25201,0.0418,0.00045,0\n"
        "\"O001\",\"Beef\",\"\",\"\",\"Animal Meat\",1,\"nonveg\",1000,0,0,0,n/a,0\n");
    writeFile(tables + "/nutrients/corpus.js", "const vitamin_c = \"Vitamin C is measured \\\"as is\\\".\";\n");
    writeFile(tables + "/intakes/index.csv", "code,whorda,usrdam\nvitc,,90e-3\n");
    writeFile(tables + "/abbreviations/index.csv", "abbr,full\nRDA,Recommended dietary allowances\n");
    writeFile(tables + "/representations/index.csv",
              "code,type,factor,unit\nenerc,energy,1,kJ\nvitc,mass,1000,mg\nfe,mass,1000000,ug\n");
    writeFile(tables + "/hierarchy/index.csv", "code,parents,ancestry,children\nenerc,,,\nvitc,,,\nfe,,,\n");
    run = runBuilder({dir.filePath("wn"), dir.filePath("g.index"), dir.filePath("g.dict.dz"), tables, schema,
                      dir.filePath("small.db")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("skipped: 2 WordNet entries, 1 GCIDE entries")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("skipped: 1 table values")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("1 unknown language codes")) << run.output.toStdString();
    Content small(dir.filePath("small.db"));
    EXPECT_EQ(small.value("SELECT title FROM xenon_data WHERE parent = 830 ORDER BY id"), "Vitamin");
    EXPECT_TRUE(
        small.value("SELECT body FROM xenon_data WHERE title = 'Vitamin'").contains("A substance needed in the diet."));
    const QString fruit = small.value("SELECT body FROM xenon_data WHERE title = 'Indian Gooseberry'");
    EXPECT_TRUE(fruit.contains("<i>Emblica officinalis</i>")) << fruit.toStdString();
    EXPECT_TRUE(fruit.contains("252&nbsp;mg</td><td>41.8</td>"))
        << "three significant figures: " << fruit.toStdString();
    EXPECT_TRUE(fruit.contains("450&nbsp;\u00b5g</td><td></td>")) << "no deviation shown for a single value";
    EXPECT_TRUE(fruit.contains("<td><b>Malayalam</b></td><td>Nellikka</td>") &&
                fruit.contains("<td><b>Tamil</b></td><td>Nellikka</td>"));
    EXPECT_FALSE(small.value("SELECT count(*) FROM xenon_data WHERE title = 'Beef'").toInt()) << "plant foods only";
    EXPECT_EQ(
        small.value("SELECT d.title FROM xenon_index i JOIN xenon_data d ON d.id = i.data_id WHERE i.title = 'Amla'"),
        "Indian Gooseberry");
    const QString vitaminC = small.value("SELECT body FROM xenon_data WHERE title = 'Vitamin C'");
    EXPECT_TRUE(vitaminC.contains("Vitamin C is measured \"as is\".") ||
                vitaminC.contains("Vitamin C is measured &quot;as is&quot;."))
        << vitaminC.toStdString();
    EXPECT_TRUE(vitaminC.contains("90&nbsp;mg</td>")) << "the intake in the column's unit";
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
            const QPoint inside((region.corners[0] + region.corners[4]) / 2,
                                (region.corners[1] + region.corners[5]) / 2);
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
    for (const QStringList &row :
         db.rows("SELECT id, body FROM xenon_data UNION ALL SELECT id, body FROM xenon_reference")) {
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

namespace {

// The food composition tables read straight from their CSV files, apart from the builder.
QList<QStringList> readCsv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        QStringList fields;
        QString field;
        bool quoted = false;
        for (const QChar c : QString::fromUtf8(line)) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                fields << std::exchange(field, QString());
            else if (c != '\r')
                field += c;
        }
        rows << (fields << field);
    }
    return rows;
}

struct SourceFood {
    QString code, name, scientific, local;
    QHash<QString, double> values, deviations;
};

struct Source {
    QHash<QString, QString> columnNames; // code -> name
    QHash<QString, QString> units;       // code -> the unit the tables show it in ("mg", "\u00b5g")
    std::vector<SourceFood> plantFoods;
};

const Source &source()
{
    static const Source tables = [] {
        Source s;
        for (const QStringList &row : readCsv(tablesDirectory() + "/columns/index.csv").mid(1))
            s.columnNames.insert(row.value(0), row.value(1));
        for (const QStringList &row : readCsv(tablesDirectory() + "/representations/index.csv").mid(1))
            s.units.insert(row.value(0), row.value(3) == "ug" ? QStringLiteral("\u00b5g") : row.value(3));
        const QList<QStringList> rows = readCsv(tablesDirectory() + "/compositions/index.csv");
        QStringList codes;
        for (const QString &header : rows.value(0))
            codes << header.section("; ", -1);
        for (const QStringList &row : rows.mid(1)) {
            SourceFood food;
            for (int i = 0; i < codes.size() && i < row.size(); ++i) {
                const QString &code = codes[i];
                bool number = false;
                const double value = row[i].toDouble(&number);
                if (code == "code")
                    food.code = row[i];
                else if (code == "name")
                    food.name = row[i];
                else if (code == "scie")
                    food.scientific = row[i];
                else if (code == "lang")
                    food.local = row[i];
                else if (number && code.endsWith("_e"))
                    food.deviations.insert(code.chopped(2), value);
                else if (number && s.columnNames.contains(code) && code != "regn")
                    food.values.insert(code, value);
            }
            // Plant foods: every group but milk, eggs, meat, poultry and fish; ghee is butterfat.
            if (QString("ABCDEFGHIJKT").contains(food.code.left(1)) && food.code != "T013")
                s.plantFoods.push_back(food);
        }
        return s;
    }();
    return tables;
}

double unitFactor(const QString &unit)
{
    // the tables hold grams (energy in kJ)
    return unit == "mg" ? 1e-3 : unit == "\u00b5g" ? 1e-6 : unit == "ng" ? 1e-9 : 1.0;
}

// `shown` is `expected` rounded to three significant figures (both in one unit).
bool sameAmount(double shown, double expected)
{
    if (expected == 0)
        return shown == 0;
    const double step = std::pow(10.0, std::floor(std::log10(std::abs(expected))) - 2);
    return std::abs(shown - expected) <= step * (0.5 + 1e-6);
}

QString unescaped(QString html)
{
    return html.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
}

} // namespace

TEST(FoodComposition, EveryPlantFoodIsInOneTopicWithEveryAmountOfTheSource)
{
    Content db(assetPath("radon0.12"));
    const Source &tables = source();
    ASSERT_EQ(tables.plantFoods.size(), 323u) << "the packages at their pinned versions";
    // Where each food's composition stands: "Food code X of the Indian Food Composition Tables".
    QHash<QString, QStringList> holders;
    QHash<QString, QString> bodies;
    const QRegularExpression code(QStringLiteral("Food code ([A-Z]\\d{3}) of the Indian Food Composition Tables"));
    for (const QStringList &row : db.rows("SELECT id, body FROM xenon_data WHERE body LIKE '%Food code %'"))
        for (auto it = code.globalMatch(row[1]); it.hasNext();) {
            const QString food = it.next().captured(1);
            holders[food] << row[0];
            bodies[food] = row[1];
        }
    // A row: its name (set in below its total, a total in bold), the amount in its unit (a
    // doubtful one marked), the deviation.
    const QRegularExpression amountRow(QStringLiteral(
        "<tr><td>(?:&nbsp;)*(?:<b>)?(?:<a href=\"\\d+\">)?([^<]+)(?:</a>)?(?: \\(total(?: by weight)?\\))?(?:</b>)?</td>"
        "<td>([0-9.]+)&nbsp;(kJ|g|mg|\u00b5g|ng)( RAE)?[^<]*</td><td>([0-9.]*)</td></tr>"));
    int amounts = 0, deviations = 0;
    for (const SourceFood &food : tables.plantFoods) {
        ASSERT_EQ(holders.value(food.code).size(), 1) << food.code.toStdString() << " " << food.name.toStdString();
        const QString &body = bodies.value(food.code);
        QHash<QString, std::tuple<double, QString, QString>> shown; // name -> amount, unit, deviation
        for (auto it = amountRow.globalMatch(body); it.hasNext();) {
            const auto m = it.next();
            const QString name =
                unescaped(m.captured(1)).remove(QRegularExpression(QStringLiteral(" \\(total(?: by weight)?\\)$")));
            shown.insert(name, {m.captured(2).toDouble(), m.captured(3), m.captured(5)});
        }
        for (auto it = tables.columnNames.constBegin(); it != tables.columnNames.constEnd(); ++it) {
            // Vitamin A stands in retinol activity equivalents: retinol and a twelfth of the
            // beta-carotene equivalents, with no deviation of its own.
            const bool vitaminA = it.key() == "vita";
            const double value = vitaminA ? food.values.value("retol") + food.values.value("cartbeq") / 12
                                          : food.values.value(it.key());
            const auto row = shown.constFind(vitaminA ? QStringLiteral("Vitamin A (retinol activity equivalents)")
                                                      : it.value());
            if (value == 0) {
                EXPECT_TRUE(row == shown.constEnd())
                    << food.code.toStdString() << " shows " << it.value().toStdString();
                continue;
            }
            if (row == shown.constEnd()) {
                ADD_FAILURE() << food.code.toStdString() << " lacks " << it.value().toStdString();
                continue;
            }
            const auto &[amount, unit, deviation] = *row;
            EXPECT_EQ(unit, vitaminA ? QStringLiteral("\u00b5g") : tables.units.value(it.key()))
                << food.code.toStdString() << " " << it.value().toStdString() << ": the tables' own unit";
            EXPECT_TRUE(sameAmount(amount * unitFactor(unit), value))
                << food.code.toStdString() << " " << it.value().toStdString() << ": " << amount << " "
                << unit.toStdString() << " for " << value;
            const double sd = vitaminA ? 0 : food.deviations.value(it.key());
            if (sd == 0) {
                EXPECT_TRUE(deviation.isEmpty()) << food.code.toStdString() << " " << it.value().toStdString();
            } else {
                EXPECT_TRUE(sameAmount(deviation.toDouble() * unitFactor(unit), sd))
                    << food.code.toStdString() << " " << it.value().toStdString() << " \u00b1 "
                    << deviation.toStdString();
                ++deviations;
            }
            ++amounts;
        }
        EXPECT_EQ(shown.size(), std::count_if(food.values.begin(), food.values.end(), [](double v) { return v != 0; }))
            << food.code.toStdString() << ": only the source's amounts";
        if (!food.scientific.isEmpty()) {
            EXPECT_TRUE(body.contains("<i>" + food.scientific.toHtmlEscaped() + "</i>")) << food.code.toStdString();
        }
    }
    EXPECT_GT(amounts, 30000);
    EXPECT_GT(deviations, 10000);
    EXPECT_EQ(holders.size(), qsizetype(tables.plantFoods.size())) << "no food of animal origin";
}

// The spices and herbs of the USDA database, side by side with the database's own food files:
// every amount per 100 g in the database's unit, and per household measure by the measure's weight.
TEST(FoodComposition, EveryUsdaSpiceShowsEveryAmountOfTheDatabase)
{
    Content db(assetPath("radon0.12"));
    const QString dir = qly::test::sourceDirectory() + "/third_party/usda/usda_sr24";
    // The database's units by nutrient; shown apart or left out: vitamin A in international units
    // (replaced by retinol activity equivalents), alcohol and caffeine.
    const QSet<QString> micrograms{
        "Selenium", "Fluoride",          "Retinol", "Alpha-carotene",       "Beta-carotene", "Beta-cryptoxanthin",
        "Lycopene", "Lutein+Zeaxanthin", "Folate",  "B12 (Cyanocobalamin)", "Vitamin K"};
    const QSet<QString> milligrams{"Calcium",
                                   "Copper",
                                   "Iron",
                                   "Magnesium",
                                   "Manganese",
                                   "Phosphorus",
                                   "Potassium",
                                   "Sodium",
                                   "Zinc",
                                   "B1 (Thiamine)",
                                   "B2 (Riboflavin)",
                                   "B3 (Niacin)",
                                   "B5 (Pantothenic Acid)",
                                   "B6 (Pyridoxine)",
                                   "Vitamin C",
                                   "Vitamin E",
                                   "Beta Tocopherol",
                                   "Gamma Tocopherol",
                                   "Delta Tocopherol",
                                   "Choline",
                                   "Cholesterol",
                                   "Phytosterol"};
    auto unitOf = [&](const QString &name) {
        return name == "Energy"            ? QStringLiteral("kcal")
               : name == "Vitamin D"       ? QStringLiteral("IU")
               : micrograms.contains(name) ? QStringLiteral("\u00b5g")
               : milligrams.contains(name) ? QStringLiteral("mg")
                                           : QStringLiteral("g");
    };
    const QRegularExpression section(QStringLiteral("food number (\\d{5}) of the USDA National Nutrient Database"));
    const QRegularExpression measureHeading(QStringLiteral("<th>Per [^<]*\\(([0-9.]+)&nbsp;g\\)</th>"));
    const QRegularExpression row(QStringLiteral(
        "<tr><td>([^<]+)</td><td>([0-9.]+)&nbsp;(kcal|g|mg|\u00b5g|IU)( RAE)?</td>(?:<td>([0-9.]+)&nbsp;[^<]+</td>)?</tr>"));
    int foods = 0, amounts = 0;
    for (const QStringList &page :
         db.rows("SELECT title, body FROM xenon_data WHERE body LIKE '%of the USDA National Nutrient Database%'")) {
        const QStringList parts = page[1].split(
            "<p class=\"zmrsubsubheading\">In the USDA National Nutrient Database</p>");
        for (const QString &part : parts.mid(1)) {
            const QString uid = section.match(part).captured(1);
            ASSERT_FALSE(uid.isEmpty()) << page[0].toStdString();
            const QString figures = part.section("<div class=\"sidenote\">", 0, 0);
            // The food's file, read apart from the builder.
            QFile file(dir + "/" + uid + ".xml");
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << uid.toStdString();
            QXmlStreamReader xml(&file);
            QHash<QString, double> values;
            double measureGrams = 0;
            QString name;
            while (!xml.atEnd())
                if (xml.readNext() == QXmlStreamReader::StartElement) {
                    const auto a = xml.attributes();
                    if (xml.name() == QLatin1String("food"))
                        name = a.value("name").toString();
                    else if (xml.name() == QLatin1String("nutrient"))
                        values.insert(a.value("name").toString(), a.value("amount").toDouble());
                }
            EXPECT_TRUE(part.contains("\u201c" + name.toHtmlEscaped() + "\u201d")) << uid.toStdString();
            measureGrams = measureHeading.match(figures).captured(1).toDouble();
            // Every row is one amount of the file (each used once), in the nutrient's unit.
            std::vector<std::tuple<double, QString, double>> shown; // per 100 g, unit, per measure
            const double rae = values.value("Retinol") + values.value("Beta-carotene") / 12 +
                               (values.value("Alpha-carotene") + values.value("Beta-cryptoxanthin")) / 24;
            bool raeShown = false;
            for (auto it = row.globalMatch(figures); it.hasNext();) {
                const auto m = it.next();
                if (!m.captured(4).isEmpty()) {
                    EXPECT_EQ(m.captured(1), "Vitamin A (retinol activity equivalents)");
                    EXPECT_TRUE(sameAmount(m.captured(2).toDouble(), rae))
                        << uid.toStdString() << " RAE " << m.captured(2).toStdString();
                    raeShown = true;
                    continue;
                }
                shown.emplace_back(m.captured(2).toDouble(), m.captured(3),
                                   m.captured(5).isEmpty() ? -1 : m.captured(5).toDouble());
            }
            EXPECT_EQ(raeShown, rae > 0) << uid.toStdString();
            int expected = 0;
            for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
                if (it.value() == 0 || it.key() == "Vitamin A" || it.key() == "Alcohol" || it.key() == "Caffeine")
                    continue;
                ++expected;
                const QString unit = unitOf(it.key());
                const auto match = std::find_if(shown.begin(), shown.end(), [&](const auto &r) {
                    return std::get<1>(r) == unit && sameAmount(std::get<0>(r), it.value()) &&
                           (measureGrams == 0 || sameAmount(std::get<2>(r), it.value() * measureGrams / 100));
                });
                if (match == shown.end()) {
                    ADD_FAILURE() << uid.toStdString() << " lacks " << it.key().toStdString() << " " << it.value();
                    continue;
                }
                shown.erase(match);
                ++amounts;
            }
            EXPECT_TRUE(shown.empty()) << uid.toStdString() << ": " << shown.size()
                                       << " amounts the file does not hold";
            EXPECT_GT(expected, 10) << uid.toStdString();
            ++foods;
        }
    }
    EXPECT_GE(foods, 30);
    EXPECT_GT(amounts, 1000);
}

TEST(FoodComposition, NutrientAndToxinTopicsRankThePlantFoodsAsTheSourceDoes)
{
    Content db(assetPath("radon0.12"));
    const struct {
        const char *title;
        const char *column;
        const char *heading;
        const char *root;
        bool intake;
    } cases[] = {
        {"Vitamin C", "vitc", "Richest plant foods", "830", true},
        {"Iron", "fe", "Richest plant foods", "830", true},
        {"Calcium", "ca", "Richest plant foods", "830", true},
        {"Beta-Carotene", "cartb", "Richest plant foods", "830", false},
        {"Quercetin", "querce", "Richest plant foods", "830", false},
        {"Phytate", "phytac", "Richest plant foods", "830", false},
        {"Lysine", "lys", "Richest plant foods", "830", true},
        {"Lead", "pb", "Plant foods with the highest measured amounts", "5229", false},
        {"Cadmium", "cd", "Plant foods with the highest measured amounts", "5229", false},
        {"Mercury", "hg", "Plant foods with the highest measured amounts", "5229", false},
    };
    QHash<QString, QString> foodTopics; // food code -> topic title
    const QRegularExpression code(QStringLiteral("Food code ([A-Z]\\d{3}) of the Indian Food Composition Tables"));
    for (const QStringList &row : db.rows("SELECT title, body FROM xenon_data WHERE body LIKE '%Food code %'"))
        if (const auto m = code.match(row[1]); m.hasMatch())
            foodTopics.insert(m.captured(1), row[0]);
    for (const auto &c : cases) {
        const auto rows = db.rows(QByteArray("SELECT id, body FROM xenon_data WHERE title = '") + c.title + "'");
        ASSERT_EQ(rows.size(), 1) << c.title;
        const QString root = db.value(
            QByteArray("WITH RECURSIVE up(id, parent) AS (SELECT id, parent FROM xenon_data WHERE id = ") +
            rows[0][0].toUtf8() +
            " UNION SELECT d.id, d.parent FROM xenon_data d JOIN up ON d.id = up.parent) "
            "SELECT id FROM up WHERE parent = 0");
        EXPECT_EQ(root, c.root) << c.title;
        const QString &body = rows[0][1];
        const qsizetype at = body.indexOf(QString(">") + c.heading + "</p>");
        ASSERT_GE(at, 0) << c.title;
        const QString table = body.mid(at, body.indexOf("</table>", at) - at);
        // The source's twenty largest amounts, in order (equal amounts by food code).
        std::vector<std::pair<double, const SourceFood *>> ranked;
        for (const SourceFood &food : source().plantFoods)
            if (food.values.value(c.column) > 0)
                ranked.emplace_back(food.values.value(c.column), &food);
        std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
            return a.first != b.first ? a.first > b.first : a.second->code < b.second->code;
        });
        ranked.resize(std::min<std::size_t>(ranked.size(), 20));
        QStringList expected, listed;
        for (const auto &[value, food] : ranked)
            expected << foodTopics.value(food->code);
        const QRegularExpression entry(QStringLiteral("<tr><td>\\d+\\. (?:<a href=\"\\d+\">)?([^<]+)"));
        for (auto it = entry.globalMatch(table); it.hasNext();)
            listed << unescaped(it.next().captured(1));
        EXPECT_EQ(listed, expected) << c.title;
        EXPECT_EQ(body.contains(">Reference daily intake</p>"), c.intake) << c.title;
        EXPECT_TRUE(body.contains("<a href=\"reference:3\">Indian Food Composition Tables 2017</a>")) << c.title;
    }
}

TEST(FoodComposition, TheIndexFindsEveryFoodByItsBotanicalAndLocalNames)
{
    Content db(assetPath("radon0.12"));
    QHash<QString, QString> foodTopics; // food code -> topic id
    const QRegularExpression code(QStringLiteral("Food code ([A-Z]\\d{3}) of the Indian Food Composition Tables"));
    for (const QStringList &row : db.rows("SELECT id, body FROM xenon_data WHERE body LIKE '%Food code %'"))
        if (const auto m = code.match(row[1]); m.hasMatch())
            foodTopics.insert(m.captured(1), row[0]);
    QHash<QString, QSet<QString>> index; // topic id -> its index entries, in lower case
    for (const QStringList &row : db.rows("SELECT data_id, title FROM xenon_index"))
        index[row[0]].insert(row[1].toLower());
    int names = 0;
    for (const SourceFood &food : source().plantFoods) {
        const QSet<QString> &entries = index.value(foodTopics.value(food.code));
        EXPECT_TRUE(entries.contains(food.name.toLower())) << food.code.toStdString();
        if (!food.scientific.isEmpty()) {
            EXPECT_TRUE(entries.contains(food.scientific.toLower())) << food.code.toStdString();
        }
        // "H. Adrak; Mal., Tam. Inji.": every name after its language codes.
        QString local = food.local.section('[', 0, 0);
        for (QString part : local.split(';', Qt::SkipEmptyParts)) {
            part = part.trimmed()
                       .remove(QRegularExpression("^([A-Z][a-z]*\\.\\s*,?\\s*)+"))
                       .remove(QRegularExpression("\\.+$"));
            for (QString name : part.split(QRegularExpression("[,/]"), Qt::SkipEmptyParts)) {
                name = name.simplified().remove(QRegularExpression("\\s*\\([^)]*\\)$"));
                if (name.size() < 2)
                    continue;
                EXPECT_TRUE(entries.contains(name.toLower())) << food.code.toStdString() << ": " << name.toStdString();
                ++names;
            }
        }
    }
    EXPECT_GT(names, 4000);
    const std::pair<const char *, const char *> known[] = {{"Amla", "Indian Gooseberry"},
                                                           {"Adrak", "Common Ginger"},
                                                           {"Emblica officinalis", "Indian Gooseberry"},
                                                           {"Goosberry", "Indian Gooseberry"}};
    for (const auto &[name, title] : known)
        EXPECT_EQ(
            db.value(QByteArray(
                         "SELECT d.title FROM xenon_index i JOIN xenon_data d ON d.id = i.data_id WHERE i.title = '") +
                     name + "' ORDER BY d.id LIMIT 1"),
            title)
            << name;
}

TEST(ContentDatabase, TheDictionarysWrongChoicesAreMended)
{
    Content db(assetPath("radon0.12"));
    auto body = [&](const char *title) {
        return db.value(QByteArray("SELECT body FROM xenon_data WHERE title = '") + title + "'");
    };
    // Historical senses only of the same word and field.
    const struct {
        const char *title;
        const char *absent;
    } senses[] = {
        {"Kwashiorkor", "An affection of the skin"}, {"Garlic Mustard", "Allium"},
        {"Garlic Mustard", "jig or farce"},          {"Garlic", "jig or farce"},
        {"Iron", "to rule with a rod of iron"},
    };
    for (const auto &c : senses) {
        ASSERT_FALSE(body(c.title).isEmpty()) << c.title;
        EXPECT_FALSE(body(c.title).contains(c.absent)) << c.title << ": " << c.absent;
    }
    EXPECT_TRUE(body("Garlic").contains("A plant of the genus Allium")) << "the botanical sense stays";
    EXPECT_TRUE(body("Apple (edible fruit)").contains("The fleshy pome or fruit"))
        << "an unmarked sense sharing WordNet's words stays";
    // No citation or fragment stands as a definition; no note stops mid-sentence.
    EXPECT_EQ(db.value("SELECT count(*) FROM xenon_data WHERE body LIKE '%Quoted by %'"), "0");
    const QRegularExpression fragment(QStringLiteral("<p>(?:\\([^)]*\\) )?(\\S+ ?\\S*)\\.<a href=\"#ref\\d+\">"));
    const QRegularExpression note(QStringLiteral("<div class=\"sidenote\">([^<]*)</div>"));
    int notes = 0;
    for (const QStringList &row : db.rows("SELECT title, body FROM xenon_data")) {
        const qsizetype historical = row[1].indexOf("<p class=\"zmrsubsubheading\">Historical definition</p>");
        if (historical >= 0) {
            const QString kept =
                row[1].mid(historical).section("<div", 0, 0).section("<p class=\"zmrsubsubheading\">", 1, 1);
            const auto m = fragment.match(kept);
            EXPECT_FALSE(m.hasMatch()) << row[0].toStdString() << ": " << m.captured(0).toStdString();
        }
        for (auto it = note.globalMatch(row[1]); it.hasNext(); ++notes) {
            const QString text = unescaped(it.next().captured(1));
            EXPECT_TRUE(QRegularExpression(QStringLiteral("[.!?][\"\u201d')\\]]*$")).match(text).hasMatch())
                << row[0].toStdString() << ": " << text.toStdString();
        }
    }
    EXPECT_GT(notes, 200);
    // Every title once; twins tell what they are.
    EXPECT_EQ(db.value("SELECT count(*) FROM (SELECT title FROM xenon_data GROUP BY title HAVING count(*) > 1)"), "0");
    for (const char *title : {"Ginger (spice)", "Ginger (plant)", "Herb (food)", "Herb (plant)", "Vegetable (food)",
                              "Vegetable (plant)", "Coriander (herb)", "Coriander (plant)"})
        EXPECT_EQ(db.value(QByteArray("SELECT count(*) FROM xenon_data WHERE title = '") + title + "'"), "1") << title;
    // The Nutrients part holds dietary minerals, not the rocks of geology.
    const QString nutrients =
        "WITH RECURSIVE down(id) AS (SELECT 830 UNION SELECT d.id FROM xenon_data d JOIN down ON d.parent = down.id) ";
    for (const char *rock : {"Mineral", "Ader Wax", "Amblygonite", "Asphalt"})
        EXPECT_EQ(
            db.value(
                (nutrients + "SELECT count(*) FROM xenon_data WHERE id IN down AND title = '" + rock + "'").toUtf8()),
            "0")
            << rock;
    for (const char *nutrient :
         {"Iron", "Calcium", "Zinc", "Magnesium", "Potassium", "Selenium", "Vitamin C", "Vitamin A", "Beta-Carotene",
          "Lycopene", "Quercetin", "Phytate", "Minerals and Trace Elements"})
        EXPECT_EQ(
            db.value((nutrients + "SELECT count(*) FROM xenon_data WHERE id IN down AND title = '" + nutrient + "'")
                         .toUtf8()),
            "1")
            << nutrient;
    EXPECT_LT(db.value("SELECT count(*) FROM xenon_data WHERE title LIKE '%iron%'").toInt(), 10) << "no rocks and ores";
    // The common medicinal plants each have a topic among the plant foods, found by their name.
    const QString plants =
        "WITH RECURSIVE down(id) AS (SELECT 6 UNION SELECT d.id FROM xenon_data d JOIN down ON d.parent = down.id) ";
    for (const char *plant :
         {"Garlic", "Turmeric", "Ginger", "Ginseng", "Echinacea", "Chamomile", "Peppermint", "Aloe Vera", "Neem",
          "Fenugreek", "Valerian", "Feverfew", "Ginkgo", "Cardamom", "Psyllium", "Lavender"})
        EXPECT_GE(
            db.value((plants + "SELECT count(*) FROM xenon_index WHERE data_id IN down AND title = '" + plant + "'")
                         .toUtf8())
                .toInt(),
            1)
            << plant;
}
