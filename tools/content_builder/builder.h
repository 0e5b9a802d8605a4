// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers
// The content builder's Builder: it places the topics of every source in the tree, writes their
// bodies and the database. Its stages live in builder.cpp (the tree from the sources),
// builder_foods.cpp (the food tables' topics and sections), builder_bodies.cpp (the topics' HTML)
// and builder_write.cpp (the database, the update set and the summary).

#pragma once

#include "catalogue.h"
#include "foods.h"
#include "gcide.h"
#include "ifct.h"
#include "monographs.h"
#include "nutrients.h"
#include "scope.h"
#include "senses.h"
#include "titles.h"
#include "usda.h"
#include "wordnet.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <cstdio>
#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <set>

namespace builder {

constexpr int maxDepth = 5; // levels below a category
constexpr qint64 firstTopicId = 40000;
constexpr qint64 wordnetReference = 1;
constexpr qint64 websterReference = 2;
constexpr qint64 tablesReference = 3;
constexpr qint64 usdaReference = 4;
constexpr qint64 plantFoodsRoot = 6;
constexpr qint64 humanBodyRoot = 3245;
constexpr qint64 nutrientsRoot = 830;
constexpr qint64 toxinsRoot = 5229;
constexpr qint64 pathwaysRoot = 6309;
constexpr int richestShown = 20;
// The update keys: the shipped database's, and the ones each step of the first update leads to.
const QString shippedKey = QStringLiteral("0");
const QString correctedKey = QStringLiteral("2026.12.1");
const QString extendedKey = QStringLiteral("2026.12.2");

[[noreturn]] void fail(const QString &message);
QString escape(const QString &text);
QString titleCase(const QString &text);
QString completeSentences(QString text);
QString wholeOrigin(QString text);
QString sentence(QString text);

struct Topic {
    qint64 id = 0;
    qint64 parent = 0;
    QString title;
    QString baseTitle; // a twin's title before the words that tell it apart
    const Synset *synset = nullptr;
    int depth = 0;
    QString picture;
    std::vector<qint64> children;
    QString body;
};

struct Reference {
    qint64 id;
    QString title;
    QString body;
};

class Builder : private MonographSite {
public:
    Builder(WordNet &wordnet, Gcide &gcide, const Ifct &tables, QHash<QString, QList<quint32>> senses,
            const NutrientScheme &scheme, const Usda *usda, std::vector<Monograph> monographs = {});

    void build();

    void write(sqlite3 *db);
    QJsonDocument updateSet() const;
    QStringList indexEntries(const Topic &t) const;
    void printSummary() const;

private:
    // What the monograph stage reads of the content and adds to it.
    std::vector<qint64> topicsUnder(qint64 root) const override;
    QStringList namesOf(qint64 topic) const override { return indexEntries(m_topics.at(topic)); }
    QString titleOf(qint64 topic) const override { return m_topics.at(topic).title; }
    qint64 parentOf(qint64 topic) const override { return m_topics.at(topic).parent; }
    bool isPlantSense(qint64 topic) const override;
    qint64 addTopic(qint64 parent, const QString &title, qint64 id) override;
    std::vector<qint64> groupMembers(qint64 group) const override;
    void addGroupMember(qint64 group, qint64 member) override { m_groups[group].members.push_back(member); }
    QString linkTo(qint64 topic) override { return link(topic); }
    QString linkTo(qint64 topic, const QString &text) override { return link(topic, text); }
    QString body(qint64 topic) const override { return m_topics.at(topic).body; }
    void setBody(qint64 topic, const QString &html) override { m_topics.at(topic).body = html; }
    const Ifct &tables() const override { return m_tables; }
    qint64 topicOfFood(const QString &foodCode) const override { return m_topicOfFood.value(foodCode); }
    qint64 nutrientTopic(const QString &column) const override { return m_nutrientTopic.value(column); }
    QString amountOf(const QString &column, const QString &value) const override { return amountText(column, value); }
    qint64 foodTablesReference() const override { return tablesReference; }

    // A topic that gathers others: its own paragraphs, then links to its members.
    struct Group {
        QStringList introduction;
        QString heading;
        std::vector<qint64> members;
    };

    // builder.cpp: the topic tree from the sources
    Topic &add(qint64 id, qint64 parent, const QString &title, const Synset *synset, int depth, const QString &picture);
    void placeSubtree(quint32 offset, qint64 parent, const QString &picture);
    void placePlantParts();
    void placeDictionaryTopics();
    void placeNavigatorParts();
    static QString lemmaKey(QString name);
    const Synset *senseOf(const QString &lemma, const QStringList &lexFiles) const;
    qint64 placeSynset(const Synset *synset, qint64 parent, const QString &picture);
    qint64 addGroup(qint64 parent, const QString &title, const QString &picture, const QString &heading,
                    const QStringList &introduction = {});
    void placeMedicinalPlants();
    QStringList qualifiers(qint64 id, const std::vector<qint64> &twins) const;
    void distinguishTwins();
    QString link(qint64 id, const QString &text);

    // builder_foods.cpp: the food tables' and the USDA foods' topics and sections
    static Section sectionOf(const QString &column);
    qint64 sectionTopic(Section section) const;
    void placeNutrients();
    static QString baseName(const IfctFood &food) { return food.name.section(QLatin1Char(','), 0, 0).trimmed(); }
    static QString foodTitle(const IfctFood &food);
    qint64 plantTopicOfFood(const IfctFood &food);
    qint64 plantFoodsTopic(const Synset *plant);
    void placeFoods();
    void placeUsdaFoods();
    static QString usdaTitle(const UsdaFood &food);
    bool holdsFigures(qint64 id) const { return m_foodOf.contains(id) || m_usdaOf.contains(id); }
    void gatherSamePlants();
    QString samePlantBlock(const Topic &topic);
    QString sameNameBlock(const Topic &topic);
    static QString titleCaseWords(const QString &lower);
    std::vector<qint64> figuresOf(qint64 id) const;
    QString usdaSection(const UsdaFood &food, int citationNumber);
    QString amountText(const QString &column, const QString &value, bool withUnit = true) const;
    static QString citation(int n) { return QStringLiteral("<a href=\"#ref%1\">[%1]</a>").arg(n); }
    static QString tableStart(const QStringList &headings);
    QString foodSection(const Topic &topic, const IfctFood &food, int citationNumber, bool ownTopic);
    static QString vitaminANote();
    static QString vitaminDNote();
    QString columnName(const QString &code) const;
    QString displayParent(const QString &code, const QStringList &columns) const;
    std::vector<std::pair<QString, int>> nestedColumns(const QStringList &columns, const IfctFood &food) const;
    QString retinolActivityText(const IfctFood &food) const;
    QString nutrientSection(const Topic &topic, int citationNumber);

    // builder_bodies.cpp: the topics' HTML
    QString groupBody(const Topic &topic);
    QString madeNutrientBody(const Topic &topic);
    QString foodBody(const Topic &topic);
    QString usdaBody(const Topic &topic);
    QString dictionaryBody(const Topic &topic, const GcideEntry &entry);
    QString madePartBody(const Topic &topic);
    QString labelNotes(const Topic &topic);
    QString link(qint64 id);
    QString bullet(const QString &kind, const QString &content) const;
    QString rootBody(const Topic &topic, bool withLater = true);
    QString pathwayBody(const Topic &topic, const QString &leftOut = {}, const QString &added = {});
    QString referenceBlock(const std::vector<qint64> &ids);
    QString bodyOf(Topic &topic);

    WordNet &m_wordnet;
    Gcide &m_gcide;
    const Ifct &m_tables;
    QHash<QString, QList<quint32>> m_senses;
    MonographStage m_monographs;
    QHash<QString, quint32> m_lemmas;
    std::map<qint64, Topic> m_topics;
    std::vector<qint64> m_order;
    QHash<qint64, qint64> m_rootOf;
    QSet<qint64> m_madeParts;
    QSet<qint64> m_later;                    // held back for the first update
    std::map<qint64, QString> m_shippedBody; // the shipped edition where it differs
    QHash<qint64, std::vector<const NavigatorPart *>> m_navigatorLabels;
    QHash<quint32, qint64> m_topicOfSynset;
    std::set<quint32> m_placed;
    std::vector<Reference> m_references;
    struct Unit {
        QString name;
        int places; // powers of ten from grams
    };
    std::map<qint64, Group> m_groups;
    QSet<qint64> m_madeNutrients;
    qint64 m_mineralsGroup = 0;
    QHash<QString, qint64> m_nutrientTopic;               // column -> topic
    QHash<qint64, std::vector<QString>> m_columnsOfTopic; // topic -> columns
    QMap<qint64, const IfctFood *> m_foodOf;              // topic -> the food it shows
    QHash<QString, qint64> m_topicOfFood, m_groupOfFood;  // food code -> topic, group topic
    QHash<QString, Unit> m_units;
    const NutrientScheme &m_scheme;
    const Usda *m_usda;
    QHash<QString, quint32> m_plantOfFood;                // food code -> the plant synset of its botanical name
    QMap<qint64, std::vector<const UsdaFood *>> m_usdaOf; // topic -> the USDA foods it shows
    std::map<quint32, std::vector<qint64>> m_samePlant;   // plant synset -> its topics
    std::map<QString, std::vector<qint64>> m_sameName;    // title without its qualifier -> topics
    int m_sameNameGroups = 0;
    QHash<qint64, quint32> m_plantOfTopic;     // topics that share their plant with others
    QHash<qint64, quint32> m_plantOfUsdaTopic; // a USDA food's own topic -> its plant
    qint64 m_usdaGroup = 0;
    struct {
        int botanical = 0, foodSense = 0, plantName = 0, ownTopic = 0, refused = 0;
        int usdaOnPlant = 0, usdaOwn = 0, plantGroups = 0;
    } m_placement;
    int m_doubtful = 0;
    int m_usdaValues = 0;
    qint64 m_nextId = firstTopicId;
    int m_missingColumns = 0;
    int m_unknownLanguages = 0;
    int m_values = 0;
    int m_twins = 0;
    int m_numberedTwins = 0;
    QSet<qint64> m_ailmentSenses;      // topics in an ailment's place given its medical sense
    std::vector<quint32> m_plantParts; // reached from the Human Body tree, filed with the plants
    qint64 m_plantPartsGroup = 0;
    QHash<qint64, const GcideEntry *> m_dictionaryTopics;
    mutable QSet<QString> m_obsceneSynonyms; // left out of the index
    SenseChooser m_senseChooser{m_wordnet, m_senses};
    Scope m_scope{m_wordnet};
    int m_links = 0;
    int m_missingSynsets = 0;
    int m_skippedSteps = 0;
    int m_indexRows = 0;
};

QString sqlText(const QString &text);
void exec(sqlite3 *db, const char *sql);

} // namespace builder
