// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace builder {

class Ifct;

// The topic of "About this encyclopedia" has a fixed id, so that the program's user manual can
// link to it whatever else the content holds.
constexpr qint64 aboutTopicId = 7000;

// How strong the evidence is for what a monograph says of one complaint.
enum class Evidence { traditional, limited, some, notShown };

struct MonographAilment {
    QString key; // one of ailmentKeys()
    QString line;
    Evidence evidence;
};

// One plant's monograph, as its reviewed data file gives it (content/monographs/<slug>.json).
struct Monograph {
    QString file; // the path it was read from, for messages
    QString slug;
    QString commonName;
    QStringList indexNames;
    QString botanicalName;
    QString family;
    QStringList otherNames;
    QString partsUsed;
    QStringList traditionalUses;
    QStringList evidence;
    QStringList safety;
    QStringList avoid;
    QStringList interactions;
    QStringList preparations;
    std::vector<MonographAilment> ailments;
    QStringList compounds;
    QStringList sources;
};

// The complaints a monograph may name, in the order their topics are listed.
const QStringList &ailmentKeys();
// The evidence in words, as the pages print it ("Some evidence").
QString evidenceText(Evidence evidence);

// One monograph from its file's bytes; on failure an empty slug and the reason in `error`.
Monograph parseMonograph(const QByteArray &json, const QString &file, QString *error);
// Every *.json file of `dir`, sorted by name. A missing folder, or a file that is not a valid
// monograph, fails the whole read with "<path>: <reason>".
bool loadMonographs(const QString &dir, std::vector<Monograph> *monographs, QString *error);

// What the encyclopedia's builder offers the monograph stage: its topics, its figures and the
// way it writes links (links are counted by the builder).
class MonographSite {
public:
    virtual ~MonographSite() = default;
    virtual std::vector<qint64> topicsUnder(qint64 root) const = 0; // in the order they were made
    virtual QStringList namesOf(qint64 topic) const = 0;            // the topic's own index entries
    virtual QString titleOf(qint64 topic) const = 0;
    virtual qint64 parentOf(qint64 topic) const = 0;
    virtual bool isPlantSense(qint64 topic) const = 0;
    // Adds a topic whose body the stage writes; `id` 0 takes the next free id.
    virtual qint64 addTopic(qint64 parent, const QString &title, qint64 id = 0) = 0;
    virtual std::vector<qint64> groupMembers(qint64 group) const = 0;
    virtual void addGroupMember(qint64 group, qint64 member) = 0;
    virtual QString linkTo(qint64 topic) = 0;
    virtual QString linkTo(qint64 topic, const QString &text) = 0;
    virtual QString body(qint64 topic) const = 0;
    virtual void setBody(qint64 topic, const QString &html) = 0;
    virtual const Ifct &tables() const = 0;
    virtual qint64 topicOfFood(const QString &foodCode) const = 0;
    virtual qint64 nutrientTopic(const QString &column) const = 0;
    virtual QString amountOf(const QString &column, const QString &value) const = 0;
    virtual qint64 foodTablesReference() const = 0; // the reference of the food composition tables
};

// Turns the monographs into sections of the plants' topics, the complaints' "Plants traditionally
// used", the compounds' topics and the About topic. `place` runs before the builder writes its
// bodies (it makes the topics the content lacks), `write` after (it adds to the bodies).
class MonographStage {
public:
    explicit MonographStage(std::vector<Monograph> monographs) : m_monographs(std::move(monographs)) {}

    // Fails with the reason when two monographs describe one topic.
    QString place(MonographSite &site);
    void write(MonographSite &site);

    bool owns(qint64 topic) const { return m_own.count(topic) > 0; }
    QStringList indexEntries(qint64 topic) const;

    int monographCount() const { return static_cast<int>(m_monographs.size()); }
    int ailmentSections() const { return m_ailmentSections; }
    int compoundRows() const { return static_cast<int>(m_compounds.size()); }

private:
    struct Food {
        QString code;
        QString name;
        qint64 topic;
    };
    struct Compound {
        QString name; // as the monographs write it, lower-case
        qint64 topic = 0;
        std::vector<std::size_t> plants; // monographs naming it, in file order
    };

    QString monographSections(MonographSite &site, std::size_t index);
    QString compositionSection(MonographSite &site, std::size_t index, qint64 topic);
    QString advice(MonographSite &site) const;
    void writePlant(MonographSite &site, std::size_t index);
    void writeAilment(MonographSite &site, std::size_t ailment);
    void writeCompound(MonographSite &site, Compound &compound);
    void writeAbout(MonographSite &site);

    std::vector<Monograph> m_monographs;
    std::vector<qint64> m_plantTopic;             // by monograph
    std::vector<std::vector<qint64>> m_namesakes; // by monograph: other plant topics of its common name
    std::vector<std::vector<Food>> m_foods;       // by monograph: the tables' foods of the plant
    std::vector<qint64> m_ailmentTopic;           // by ailmentKeys() position
    std::map<QString, Compound> m_compounds;      // by name
    std::map<qint64, QStringList> m_indexEntries; // topic -> entries the stage adds
    std::map<qint64, bool> m_own;                 // topics whose whole body the stage writes
    qint64 m_medicinalPlants = 0;
    qint64 m_compoundGroup = 0;
    int m_ailmentSections = 0;
};

} // namespace builder
