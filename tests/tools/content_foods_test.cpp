// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// The food figures of the shipped content database as a careful reader checks them: each food on
// the topic of its own plant, topics of one plant linked, and numbers that say what they measure.

#include "support/built_content.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>

namespace {

class Content : public qly::test::BuiltContent {
public:
    QString body(const QString &title) const { return bodyTitled(title); }
    QString title(const QString &id) const { return value("SELECT title FROM xenon_data WHERE id = ?", {id}); }
    QString parent(const QString &id) const { return value("SELECT parent FROM xenon_data WHERE id = ?", {id}); }

    // The topic holding a food of the Indian tables, by its food code.
    QString holderOfFood(const QString &code) const
    {
        const auto r = rows(
            QStringLiteral("SELECT id FROM xenon_data WHERE body LIKE '%Food code %1 of the Indian%'").arg(code));
        EXPECT_EQ(r.size(), 1) << code.toStdString();
        return r.isEmpty() ? QString() : r.front().value(0);
    }
};

// A body without its links' tags, so that checks do not depend on topic ids.
QString plain(QString body)
{
    static const QRegularExpression anchor(QStringLiteral("</?a[^>]*>"));
    return body.remove(anchor);
}

// What a topic is before its figures: its names and its definition.
QString description(const QString &body)
{
    return body.section(QStringLiteral("<p class=\"zmrsubsubheading\">"), 0, 0);
}

// The rows of a page's tables of figures: name (tags and indentation removed), amount cell.
QList<std::pair<QString, QString>> figureRows(const QString &body)
{
    static const QRegularExpression row(QStringLiteral("<tr><td>(.*?)</td><td>(.*?)</td>"));
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QList<std::pair<QString, QString>> result;
    qsizetype at = 0;
    while ((at = body.indexOf(QLatin1String("<table class=\"composition\">"), at)) >= 0) {
        const qsizetype end = body.indexOf(QLatin1String("</table>"), at);
        const QString table = body.mid(at, end - at);
        for (auto it = row.globalMatch(table); it.hasNext();) {
            const auto m = it.next();
            result.push_back({QString(m.captured(1)).remove(tag).replace("&nbsp;", " ").trimmed(), m.captured(2)});
        }
        at = end;
    }
    return result;
}

} // namespace

TEST(FoodPlacement, EachFoodOfTheTablesStandsOnTheTopicOfItsOwnPlant)
{
    Content db;
    // Food code, a name the topic (or the plant topic it is filed on) must carry, words it must not have.
    const struct {
        const char *code;
        const char *plant;
        const char *notThere;
    } cases[] = {
        {"G031", "Piper nigrum", "genus Capsicum"},                 // black pepper, not the sweet and hot peppers
        {"K001", nullptr, "mixed drink made of liquor"},            // palm toddy, not a hot toddy
        {"C024", "Brassica oleracea gongylodes", nullptr},          // knol-khol is kohlrabi...
        {"D053", "Brassica oleracea gongylodes", "Cabbage"},        // ... not cabbage
        {"G014", "Zingiber officinale", "Dried ground gingerroot"}, // fresh ginger is not the powder
        {"F019", nullptr, "sweet potato"},               // a wild yam (Dioscorea), not the sweet potato called yam
        {"E051", "Pyrus communis", "Prunus persica"},    // the pear the tables name as the peach
        {"D036", "Brassica oleracea botrytis", nullptr}, // cauliflower, not cabbage
        {"C027", "Brassica rapa chinensis", nullptr},    // pak choi ("var. Chinensis")
    };
    for (const auto &c : cases) {
        const QString holder = db.holderOfFood(c.code);
        ASSERT_FALSE(holder.isEmpty()) << c.code;
        const QString own = description(db.value("SELECT body FROM xenon_data WHERE id = " + holder));
        const QString parent = db.parent(holder);
        const QString plantTopic = description(db.value("SELECT body FROM xenon_data WHERE id = " + parent));
        const QString both = own + plantTopic + db.title(holder) + db.title(parent);
        if (c.plant) {
            EXPECT_TRUE(both.contains(c.plant))
                << c.code << " on " << db.title(holder).toStdString() << " under " << db.title(parent).toStdString();
        }
        if (c.notThere) {
            EXPECT_FALSE(both.contains(c.notThere)) << c.code << " on " << db.title(holder).toStdString();
        }
    }
    EXPECT_NE(db.title(db.holderOfFood("K001")), "Hot Toddy");
    EXPECT_FALSE(db.title(db.holderOfFood("D053")).startsWith("Cabbage"));
    // No food of the tables stands on a drink's topic.
    const QString drinks = "WITH RECURSIVE down(id) AS (SELECT id FROM xenon_data WHERE title = 'Beverage' "
                           "UNION SELECT d.id FROM xenon_data d JOIN down ON d.parent = down.id) ";
    EXPECT_EQ(db.value(drinks + "SELECT count(*) FROM xenon_data WHERE id IN down AND body LIKE '%Food code %'"), "0");
}

TEST(FoodPlacement, TopicsOfOnePlantLinkEachOtherAndTheTopicWithTheFigures)
{
    Content db;
    auto holdsFigures = [&](const QString &id) {
        const QString body = db.value("SELECT body FROM xenon_data WHERE id = " + id);
        return body.contains("Food code ") ||
               body.contains("USDA National Nutrient Database for Standard Reference, release 24, taken");
    };
    // "Figures: Cloves": the spice's topic leads to the tables' cloves.
    const QString cloves = db.holderOfFood("G023");
    const QString spice = db.body("Clove (spice)");
    ASSERT_FALSE(spice.isEmpty());
    const QRegularExpression figures(QStringLiteral("<p>Figures: (.*?)</p>"));
    const QString named = figures.match(spice).captured(1);
    EXPECT_TRUE(named.contains(QStringLiteral("<a href=\"%1\">").arg(cloves))) << named.toStdString();
    // Every list of the same plant: its links resolve, they go both ways, and "Figures" names
    // only topics that hold figures.
    const QRegularExpression list(
        QStringLiteral("<p class=\"zmrsubsubheading\">Of the same plant</p>((?:<p class=\"zmrbullet1\">.*?</p>)+)"));
    const QRegularExpression href(QStringLiteral("<a href=\"(\\d+)\">"));
    QHash<QString, QSet<QString>> linked;
    int figureLines = 0;
    for (const QStringList &row : db.rows("SELECT id, body FROM xenon_data WHERE body LIKE '%Of the same plant%'")) {
        for (auto it = href.globalMatch(list.match(row[1]).captured(1)); it.hasNext();)
            linked[row[0]].insert(it.next().captured(1));
        if (const auto m = figures.match(row[1]); m.hasMatch()) {
            ++figureLines;
            EXPECT_FALSE(holdsFigures(row[0])) << row[0].toStdString();
            for (auto it = href.globalMatch(m.captured(1)); it.hasNext();)
                EXPECT_TRUE(holdsFigures(it.next().captured(1))) << row[0].toStdString();
        }
    }
    EXPECT_GT(linked.size(), 100);
    EXPECT_GT(figureLines, 10);
    for (auto it = linked.constBegin(); it != linked.constEnd(); ++it)
        for (const QString &other : it.value()) {
            EXPECT_FALSE(db.title(other).isEmpty()) << it.key().toStdString() << " -> " << other.toStdString();
            EXPECT_TRUE(linked.value(other).contains(it.key()))
                << it.key().toStdString() << " -> " << other.toStdString();
        }
    const QString ginger = db.body("Ginger (spice)");
    EXPECT_TRUE(ginger.contains(QStringLiteral("<a href=\"%1\">").arg(db.holderOfFood("G014"))))
        << "the powder leads to the fresh rhizome of the tables";
}

TEST(FoodPlacement, TheMedicinalPlantsListReachesTheFiguresOfItsPlants)
{
    Content db;
    const QString list = db.body("Medicinal Plants");
    ASSERT_FALSE(list.isEmpty());
    const QRegularExpression entry(
        QStringLiteral("<span class=\"bullet_green\">&nbsp;</span><a href=\"(\\d+)\">([^<]+)</a>(.*?)</p>"));
    const QRegularExpression href(QStringLiteral("<a href=\"(\\d+)\">"));
    QHash<QString, QStringList> reached; // plant title -> topics with figures it leads to
    for (auto it = entry.globalMatch(list); it.hasNext();) {
        const auto m = it.next();
        QStringList targets{m.captured(1)};
        for (auto h = href.globalMatch(m.captured(3)); h.hasNext();)
            targets << h.next().captured(1);
        for (const QString &id : targets) {
            const QString body = db.value("SELECT body FROM xenon_data WHERE id = " + id);
            if (body.contains("Food code ") ||
                body.contains("USDA National Nutrient Database for Standard Reference, release 24, taken"))
                reached[m.captured(2)] << id;
        }
    }
    // Every plant of the list that either source gives figures for.
    for (const char *plant : {"Ginger (plant)", "Fenugreek", "Clove (plant)", "Pepper (plant)", "Turmeric", "Cinnamon",
                              "Garlic", "Peppermint", "Thyme (plant)", "Sage (plant)", "Cardamom", "Rosemary (plant)"})
        EXPECT_FALSE(reached.value(plant).isEmpty()) << plant;
}

TEST(HonestNumbers, VitaminAIsInRetinolActivityEquivalentsAndNeverBesideTheUpperLevel)
{
    Content db;
    int rows = 0;
    for (const QStringList &page :
         db.rows("SELECT title, body FROM xenon_data WHERE body LIKE '%<table class=\"composition\">%'"))
        for (const auto &[name, amount] : figureRows(page[1])) {
            if (!name.startsWith("Vitamin A"))
                continue;
            EXPECT_EQ(name, "Vitamin A (retinol activity equivalents)") << page[0].toStdString();
            EXPECT_TRUE(amount.endsWith("&nbsp;\u00b5g RAE")) << page[0].toStdString() << ": " << amount.toStdString();
            ++rows;
        }
    EXPECT_GT(rows, 150);
    for (const char *title : {"Vitamin A", "Beta-Carotene"}) {
        const QString body = db.body(title);
        ASSERT_FALSE(body.isEmpty()) << title;
        for (const auto &[name, amount] : figureRows(body))
            EXPECT_FALSE(name.contains("upper intake level")) << title << ": " << amount.toStdString();
    }
    const QString vitaminA = db.body("Vitamin A");
    EXPECT_TRUE(vitaminA.contains("<td>Recommended dietary allowance, men (US)</td><td>900&nbsp;\u00b5g RAE</td>"));
    // Drumstick leaves: 17,500 µg of beta-carotene equivalents are 1,460 µg RAE, not 17,500 µg of vitamin A.
    const QString drumstick = db.value("SELECT body FROM xenon_data WHERE id = " + db.holderOfFood("C019"));
    EXPECT_TRUE(drumstick.contains("1460&nbsp;\u00b5g RAE")) << "first of the richest";
    EXPECT_TRUE(plain(vitaminA).contains("<td>1. Drumstick Leaves</td><td>1460&nbsp;\u00b5g RAE</td>"));
}

TEST(HonestNumbers, EveryFigureHasAtMostThreeSignificantFiguresInTheSourcesUnit)
{
    Content db;
    const QRegularExpression number(QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)&nbsp;(kJ|kcal|g|mg|\u00b5g|ng|IU)"));
    const QRegularExpression energy(QStringLiteral("\\(([0-9.]+)&nbsp;kcal\\)"));
    auto significant = [](QString text) {
        const bool fraction = text.contains('.');
        text.remove('.');
        while (text.startsWith('0'))
            text.remove(0, 1);
        if (!fraction)
            while (text.endsWith('0'))
                text.chop(1);
        return text.size();
    };
    int checked = 0;
    for (const QStringList &page :
         db.rows("SELECT title, body FROM xenon_data WHERE body LIKE '%<table class=\"composition\">%'"))
        for (const auto &[name, amount] : figureRows(page[1])) {
            const auto m = number.match(amount);
            if (!m.hasMatch())
                continue; // a heading row or an intake per kg
            EXPECT_LE(significant(m.captured(1)), 3)
                << page[0].toStdString() << ": " << name.toStdString() << " " << amount.toStdString();
            if (const auto kcal = energy.match(amount); kcal.hasMatch()) {
                EXPECT_LE(significant(kcal.captured(1)), 3) << page[0].toStdString() << ": " << amount.toStdString();
            }
            ++checked;
        }
    EXPECT_GT(checked, 35000);
    // The tables' own display units, where picking a unit by the largest value went wrong before.
    const QString drumstick = db.value("SELECT body FROM xenon_data WHERE id = " + db.holderOfFood("C019"));
    const std::pair<const char *, const char *> units[] = {{"Ash", "mg"},
                                                           {"Zinc (Zn)", "\u00b5g"},
                                                           {"Iron (Fe)", "mg"},
                                                           {"Moisture", "g"},
                                                           {"Vitamins (total by weight)", "mg"},
                                                           {"Ergocalciferol (D2)", "\u00b5g"}};
    QHash<QString, QString> shown;
    for (const auto &[name, amount] : figureRows(drumstick))
        shown.insert(name, amount.section("&nbsp;", 1, 1));
    for (const auto &[name, unit] : units)
        EXPECT_EQ(shown.value(name), unit) << name;
}

TEST(HonestNumbers, TotalsStandAboveTheirPartsAndDoubtfulValuesAreFlagged)
{
    Content db;
    // Drumstick leaves: each total in bold, its parts set in below it.
    const QString drumstick = plain(db.value("SELECT body FROM xenon_data WHERE id = " + db.holderOfFood("C019")));
    const struct {
        const char *total;
        const char *part;
    } nesting[] = {
        {"<b>Dietary Fiber (total)</b>", "&nbsp;&nbsp;&nbsp;Insoluble Dietary Fiber</td>"},
        {"<b>Vitamins (total by weight)</b>", "&nbsp;&nbsp;&nbsp;Vitamin A (retinol activity equivalents)</td>"},
        {"<b>Vitamin D (total)</b></td><td>14.3&nbsp;\u00b5g",
         "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Ergocalciferol (D2)</td><td>14.3&nbsp;\u00b5g"},
        {"<b>Carotenes (total)</b>", "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;\u03b2-Carotene</td>"},
    };
    for (const auto &c : nesting) {
        const qsizetype total = drumstick.indexOf(c.total), part = drumstick.indexOf(c.part);
        EXPECT_GE(total, 0) << c.total;
        EXPECT_GT(part, total) << c.part;
    }
    EXPECT_FALSE(drumstick.contains("<td>Vitamins</td>")) << "a total is never shown as a nutrient";
    // Fat above 100 g per 100 g is flagged and explained, never hidden.
    for (const char *oil : {"T002", "T009"}) { // corn and safflower oil: 100.01 g of fat
        const QString body = plain(db.value("SELECT body FROM xenon_data WHERE id = " + db.holderOfFood(oil)));
        ASSERT_FALSE(body.isEmpty()) << oil;
        EXPECT_TRUE(body.contains("<tr><td>Total Fat</td><td>100&nbsp;g&nbsp;\u2020</td>")) << oil;
        EXPECT_TRUE(body.contains("Doubtful as the tables give it: Total Fat (more than 100 g in 100 g of food)"))
            << oil;
    }
    // So is it among the richest plant foods of its nutrient.
    EXPECT_EQ(db.value("SELECT count(*) FROM xenon_data WHERE body LIKE '%Corn Oil</a></td><td>100&nbsp;g&nbsp;†</td>%' "
                       "AND body LIKE '%Richest plant foods%'"),
              "1");
    // Every mass shown above 100 g per 100 g carries the mark.
    const QRegularExpression grams(QStringLiteral("<tr><td>([^\\n]*?)</td><td>([0-9.]+)&nbsp;g(&nbsp;\u2020)?</td>"));
    for (const QStringList &page : db.rows("SELECT title, body FROM xenon_data WHERE body LIKE '%Food code %'"))
        for (auto it = grams.globalMatch(page[1]); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(2).toDouble() > 100) {
                EXPECT_FALSE(m.captured(3).isEmpty()) << page[0].toStdString();
            }
        }
}

TEST(HonestNumbers, PlantVitaminDSaysWhatItMeasures)
{
    Content db;
    int pages = 0;
    for (const QStringList &page :
         db.rows("SELECT title, body FROM xenon_data WHERE body LIKE '%Ergocalciferol (D2)</td>%'")) {
        EXPECT_TRUE(page[1].contains("the vitamin D figure is ergocalciferol (vitamin D2)")) << page[0].toStdString();
        ++pages;
    }
    EXPECT_GT(pages, 100);
    EXPECT_TRUE(db.body("Vitamin D").contains("the vitamin D figure is ergocalciferol (vitamin D2)"));
}

TEST(UsdaFoods, SpicesShowTheirFiguresPerTeaspoonAndSayWhereTheyComeFrom)
{
    Content db;
    const QString reference = db.value("SELECT body FROM xenon_reference WHERE id = 4");
    EXPECT_TRUE(reference.contains("Release 24") && reference.contains("public domain")) << reference.toStdString();
    // Vitamin A: 'R' in retinol activity equivalents, 'U' only in international units (a note
    // says why no equivalents are shown), '-' none at all.
    const struct {
        const char *title;
        const char *number;
        const char *measure;
        char vitaminA;
    } spices[] = {
        {"Cinnamon", "02010", "Per 1 tsp (2.6&nbsp;g)", 'R'},
        {"Clove (plant)", "02011", "Per 1 tsp", 'R'},
        {"Ginger (spice)", "02021", "Per 1 tsp (1.8&nbsp;g)", 'R'},
        {"Pepper (plant)", "02030", "Per 1 tsp, ground (2.3&nbsp;g)", 'R'},
        {"Fenugreek", "02019", "Per 1 tsp", 'U'},
        {"Turmeric", "02043", "Per 1 tsp", '-'},
        {"Peppermint", "02064", "Per 2 tbsp", 'U'},
    };
    for (const auto &s : spices) {
        const QString body = db.body(s.title);
        ASSERT_FALSE(body.isEmpty()) << s.title;
        EXPECT_TRUE(body.contains(QStringLiteral("food number %1 of the USDA National Nutrient Database").arg(s.number)))
            << s.title;
        EXPECT_TRUE(body.contains("<th>" + QString(s.measure))) << s.title;
        EXPECT_TRUE(body.contains("<a href=\"reference:4\">USDA National Nutrient Database, release 24</a>"))
            << s.title;
        const QString usda = body.mid(body.indexOf("In the USDA National Nutrient Database"));
        const qsizetype vitaminA = usda.indexOf("<td>Vitamin A (retinol activity equivalents)</td>");
        const bool unitsOnly = usda.contains("vitamin A only in international units");
        EXPECT_EQ(vitaminA >= 0, s.vitaminA == 'R') << s.title;
        EXPECT_EQ(unitsOnly, s.vitaminA == 'U') << s.title;
        if (s.vitaminA == 'R') { // its carotenoids listed apart, below it
            EXPECT_GT(usda.indexOf(">Carotenoids</p>"), vitaminA) << s.title;
        }
    }
    const QString cinnamon = db.body("Cinnamon");
    EXPECT_TRUE(cinnamon.contains("<tr><td>Iron</td><td>8.32&nbsp;mg</td><td>0.216&nbsp;mg</td></tr>"))
        << "8.32 mg x 2.6 g / 100 g";
    EXPECT_TRUE(cinnamon.contains("<tr><td>Vitamin A (retinol activity equivalents)</td><td>14.8&nbsp;\u00b5g RAE</td>"))
        << "112 / 12 + (1 + 129) / 24";
    EXPECT_FALSE(cinnamon.contains("IU</td>") && cinnamon.contains("295&nbsp;IU"))
        << "no vitamin A in international units";
}
