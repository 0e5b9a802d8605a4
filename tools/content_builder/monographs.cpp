// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "monographs.h"
#include "builder.h"

#include "catalogue.h"
#include "ifct.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace builder {

namespace {

const QStringList &fileKeys()
{
    static const QStringList keys{"common_name",  "index_names",      "botanical_name", "family",    "other_names",
                                  "parts_used",   "traditional_uses", "evidence",       "safety",    "avoid",
                                  "interactions", "preparations",     "ailments",       "compounds", "sources"};
    return keys;
}

// Each complaint: the title of the topic made for it where the content has none, then the names
// its existing topic may go by, the likeliest first.
struct AilmentEntry {
    QString key;
    QString title;
    QStringList names;
};

const std::vector<AilmentEntry> &ailments()
{
    static const std::vector<AilmentEntry> list{
        {"common-cold", "Common Cold", {"common cold", "cold"}},
        {"sore-throat", "Sore Throat", {"sore throat", "pharyngitis"}},
        {"cough", "Cough", {"cough"}},
        {"nausea", "Nausea", {"nausea"}},
        {"indigestion", "Indigestion", {"indigestion", "dyspepsia"}},
        {"constipation", "Constipation", {"constipation"}},
        {"diarrhoea", "Diarrhoea", {"diarrhea", "diarrhoea"}},
        {"insomnia", "Insomnia", {"insomnia"}},
        {"anxiety", "Anxiety", {"anxiety", "anxiety disorder"}},
        {"headache", "Headache", {"headache"}},
        {"menstrual-cramps", "Menstrual Cramps", {"dysmenorrhea", "dysmenorrhoea", "menstrual cramps"}},
        {"urinary-tract-infection", "Urinary Tract Infection", {"urinary tract infection"}},
    };
    return list;
}

// "st. john's wort" -> "St. John's Wort"; small joining words stay small.
QString capitalised(const QString &text)
{
    static const QSet<QString> small{"a",  "an", "and", "as", "at",  "by", "for", "from",
                                     "in", "of", "on",  "or", "the", "to", "with"};
    QStringList words = text.split(QLatin1Char(' '));
    for (int i = 0; i < words.size(); ++i)
        if (!words[i].isEmpty() && (i == 0 || !small.contains(words[i])))
            words[i][0] = words[i][0].toUpper();
    return words.join(QLatin1Char(' '));
}

QString firstUpper(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Lower case, hyphens and the hybrid sign as spaces, single spaces.
QString normalised(QString text)
{
    text = text.toLower();
    text.replace(QLatin1Char('-'), QLatin1Char(' '));
    text.replace(QChar(0x00d7), QLatin1Char(' '));
    return text.simplified();
}

// Genus and species of a botanical name ("mentha piperita" of "Mentha × piperita L."), lower case.
QString binomial(const QString &botanical)
{
    const QStringList words = normalised(botanical).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString genus, species;
    for (const QString &w : words) {
        if (w == QLatin1String("x"))
            continue;
        if (genus.isEmpty())
            genus = w;
        else if (species.isEmpty())
            species = w;
    }
    return species.isEmpty() ? genus : genus + QLatin1Char(' ') + species;
}

// The botanical name with its genus and species in italics and its author in roman.
QString botanicalHtml(const QString &botanical)
{
    QStringList words = botanical.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int italic = 0;
    for (int seen = 0; italic < words.size() && seen < 2; ++italic)
        if (words[italic] != QString(QChar(0x00d7)) && words[italic] != QLatin1String("x"))
            ++seen;
    const QString named = words.mid(0, italic).join(QLatin1Char(' '));
    const QString author = words.mid(italic).join(QLatin1Char(' '));
    return QStringLiteral("<i>%1</i>").arg(escape(named)) +
           (author.isEmpty() ? QString() : QLatin1Char(' ') + escape(author));
}

// "adrak (Hindi)" -> "adrak": the name without the language it is given in.
QString bareName(const QString &name)
{
    return QString(name).remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)$"))).trimmed();
}

QString heading(const QString &text)
{
    return QStringLiteral("<p class=\"zmrsubsubheading\">%1</p>").arg(escape(text));
}

QString bullet(const QString &kind, const QString &content)
{
    return QStringLiteral("<p class=\"zmrbullet1\"><span class=\"%1\">&nbsp;</span>%2</p>").arg(kind, content);
}

QString bullets(const QString &kind, const QStringList &sentences)
{
    QString html;
    for (const QString &s : sentences)
        html += bullet(kind, escape(s));
    return html;
}

const QString referencesStart = QStringLiteral(
    "<div class=\"ref-container\"><p class=\"zmrsubsubheading\">References</p><ol>");

// Where a section goes that belongs before the page's references: before them, or at the end.
qsizetype beforeReferences(const QString &body)
{
    const qsizetype at = body.indexOf(QLatin1String("<div class=\"ref-container\">"));
    return at < 0 ? body.size() : at;
}

// The closing list of a page's sources (each item already HTML).
QString sourcesBlock(const QStringList &items)
{
    QString html = QStringLiteral("<div class=\"ref-container\"><p class=\"zmrsubsubheading\">Sources</p><ol>");
    for (const QString &item : items)
        html += QStringLiteral("<li>%1</li>").arg(item);
    return html + QStringLiteral("</ol></div>");
}

// Where a section goes that readers should meet first: after the topic's opening definition,
// before the dictionaries' and the tables' own sections.
qsizetype afterOpening(const QString &body)
{
    const qsizetype at = body.indexOf(QLatin1String("<p class=\"zmrsubsubheading\">"));
    return at < 0 || at > beforeReferences(body) ? beforeReferences(body) : at;
}

// --- reading the files

class Reader {
public:
    Reader(const QJsonObject &object, QString *error) : m_object(object), m_error(error) {}

    bool ok() const { return m_error->isEmpty(); }

    QString text(const char *key)
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (!ok())
            return {};
        if (!v.isString() || v.toString().trimmed().isEmpty()) {
            *m_error = QStringLiteral("\"%1\" must be a text that is not empty").arg(QLatin1String(key));
            return {};
        }
        return v.toString().trimmed();
    }

    QStringList list(const char *key, bool mayBeEmpty)
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (!ok())
            return {};
        if (!v.isArray()) {
            *m_error = QStringLiteral("\"%1\" must be a list of texts").arg(QLatin1String(key));
            return {};
        }
        QStringList result;
        for (const QJsonValue &item : v.toArray()) {
            if (!item.isString() || item.toString().trimmed().isEmpty()) {
                *m_error =
                    QStringLiteral("\"%1\" holds an entry that is not a text, or an empty one").arg(QLatin1String(key));
                return {};
            }
            result << item.toString().trimmed();
        }
        if (result.isEmpty() && !mayBeEmpty)
            *m_error = QStringLiteral("the section \"%1\" is empty").arg(QLatin1String(key));
        return result;
    }

private:
    QJsonObject m_object;
    QString *m_error;
};

bool evidenceOf(const QString &word, Evidence *evidence)
{
    static const std::pair<const char *, Evidence> words[] = {{"traditional", Evidence::traditional},
                                                              {"limited", Evidence::limited},
                                                              {"some", Evidence::some},
                                                              {"not-shown", Evidence::notShown}};
    for (const auto &[name, value] : words)
        if (word == QLatin1String(name)) {
            *evidence = value;
            return true;
        }
    return false;
}

} // namespace

const QStringList &ailmentKeys()
{
    static const QStringList keys = [] {
        QStringList k;
        for (const AilmentEntry &a : ailments())
            k << a.key;
        return k;
    }();
    return keys;
}

QString evidenceText(Evidence evidence)
{
    switch (evidence) {
    case Evidence::traditional:
        return QStringLiteral("Traditional use only");
    case Evidence::limited:
        return QStringLiteral("Limited evidence");
    case Evidence::some:
        return QStringLiteral("Some evidence");
    case Evidence::notShown:
        return QStringLiteral("Not shown to help");
    }
    return {};
}

Monograph parseMonograph(const QByteArray &json, const QString &file, QString *error)
{
    error->clear();
    Monograph m;
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not valid JSON (%1 at offset %2)").arg(parse.errorString()).arg(parse.offset);
        return m;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("not a JSON object");
        return m;
    }
    const QJsonObject object = document.object();
    for (const QString &key : object.keys())
        if (!fileKeys().contains(key)) {
            *error = QStringLiteral("unknown key \"%1\"").arg(key);
            return m;
        }
    for (const QString &key : fileKeys())
        if (!object.contains(key)) {
            *error = QStringLiteral("the section \"%1\" is missing").arg(key);
            return m;
        }
    Reader r(object, error);
    m.commonName = r.text("common_name");
    m.indexNames = r.list("index_names", false);
    m.botanicalName = r.text("botanical_name");
    m.family = r.text("family");
    m.otherNames = r.list("other_names", true);
    m.partsUsed = r.text("parts_used");
    m.traditionalUses = r.list("traditional_uses", false);
    m.evidence = r.list("evidence", false);
    m.safety = r.list("safety", false);
    m.avoid = r.list("avoid", true);
    m.interactions = r.list("interactions", false);
    m.preparations = r.list("preparations", false);
    m.compounds = r.list("compounds", true);
    m.sources = r.list("sources", false);
    if (!r.ok())
        return {};
    const QJsonValue list = object.value(QLatin1String("ailments"));
    if (!list.isArray()) {
        *error = QStringLiteral("\"ailments\" must be a list");
        return {};
    }
    for (const QJsonValue &item : list.toArray()) {
        const QJsonObject a = item.toObject();
        if (!item.isObject() || a.size() != 3 || !a.value("ailment").isString() || !a.value("line").isString() ||
            !a.value("evidence").isString() || a.value("line").toString().trimmed().isEmpty()) {
            *error = QStringLiteral(
                "each entry of \"ailments\" needs exactly \"ailment\", \"line\" and \"evidence\", as texts");
            return {};
        }
        MonographAilment ailment;
        ailment.key = a.value("ailment").toString();
        ailment.line = a.value("line").toString().trimmed();
        if (!ailmentKeys().contains(ailment.key)) {
            *error = QStringLiteral("unknown ailment \"%1\" (known: %2)")
                         .arg(ailment.key, ailmentKeys().join(QStringLiteral(", ")));
            return {};
        }
        if (!evidenceOf(a.value("evidence").toString(), &ailment.evidence)) {
            *error = QStringLiteral("unknown evidence \"%1\" for \"%2\" (known: traditional, limited, some, not-shown)")
                         .arg(a.value("evidence").toString(), ailment.key);
            return {};
        }
        for (const MonographAilment &earlier : m.ailments)
            if (earlier.key == ailment.key) {
                *error = QStringLiteral("the ailment \"%1\" is named twice").arg(ailment.key);
                return {};
            }
        m.ailments.push_back(ailment);
    }
    for (QString &c : m.compounds)
        c = c.toLower();
    m.file = file;
    m.slug = QFileInfo(file).completeBaseName();
    return m;
}

bool loadMonographs(const QString &dir, std::vector<Monograph> *monographs, QString *error)
{
    QDir folder(dir);
    if (!folder.exists()) {
        *error = QStringLiteral("%1: no such folder of monographs").arg(dir);
        return false;
    }
    QStringList names = folder.entryList({QStringLiteral("*.json")}, QDir::Files);
    std::sort(names.begin(), names.end()); // by code unit, whatever the locale
    static const QRegularExpression slug(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*\\.json$"));
    QMap<QString, QString> byName;
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        if (!slug.match(name).hasMatch()) {
            *error = QStringLiteral("%1: the file name must be lower-case letters, digits and hyphens").arg(path);
            return false;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString());
            return false;
        }
        QString reason;
        Monograph m = parseMonograph(file.readAll(), path, &reason);
        if (!reason.isEmpty()) {
            *error = QStringLiteral("%1: %2").arg(path, reason);
            return false;
        }
        const QString key = m.commonName.toLower();
        if (byName.contains(key)) {
            *error = QStringLiteral("%1: the plant \"%2\" has a monograph already, in %3")
                         .arg(path, m.commonName, byName.value(key));
            return false;
        }
        byName.insert(key, path);
        monographs->push_back(std::move(m));
    }
    return true;
}

// --- placing the topics

QString MonographStage::place(MonographSite &site)
{
    const std::vector<qint64> plantFoods = site.topicsUnder(plantFoodsRoot);
    for (qint64 id : plantFoods)
        if (site.parentOf(id) == plantFoodsRoot && site.titleOf(id) == QLatin1String("Medicinal Plants"))
            m_medicinalPlants = id;
    if (!m_medicinalPlants) {
        m_medicinalPlants = site.addTopic(plantFoodsRoot, QStringLiteral("Medicinal Plants"));
        m_own[m_medicinalPlants] = true;
    }
    std::map<qint64, QStringList> names; // lower-case index entries of the plant foods' topics
    for (qint64 id : plantFoods)
        for (const QString &n : site.namesOf(id))
            names[id] << n.toLower();
    const std::vector<qint64> members = site.groupMembers(m_medicinalPlants);

    std::map<qint64, std::size_t> taken;
    for (std::size_t i = 0; i < m_monographs.size(); ++i) {
        const Monograph &m = m_monographs[i];
        const QString plant = binomial(m.botanicalName);
        // The topics the index gives for the common name (else for the names readers type); of
        // those, the one that names the plant's botanical name, has the common name as its title,
        // is the plant rather than the food, and is already among the medicinal plants.
        qint64 best = 0;
        int bestScore = -1;
        // A name other than the common one is often shared by another plant ("winter cherry" is
        // both ashwagandha and the Chinese lantern plant), so a topic found only through one must
        // name the plant's botanical name as well, or be titled by that name ("Flax").
        // First of all, the plant's own topic: the one that names its species and is the plant
        // ("Common Ginger", Zingiber officinale, before "Ginger (plant)", the genus).
        bool byOtherName = false;
        bool bySpecies = true;
        for (const QStringList &wanted : {QStringList{}, QStringList{m.commonName}, m.indexNames}) {
            for (qint64 id : plantFoods) {
                const QStringList &own = names[id];
                const bool species = std::any_of(own.begin(), own.end(), [&](const QString &n) {
                    return binomial(n) == plant && n.contains(QLatin1Char(' '));
                });
                if (bySpecies ? !species || !site.isPlantSense(id)
                              : std::none_of(wanted.begin(), wanted.end(),
                                             [&](const QString &w) { return own.contains(w.toLower()); }))
                    continue;
                int score = 0;
                if (species)
                    score += 8;
                else if (byOtherName && !wanted.contains(own.value(0)))
                    continue;
                if (own.value(0) == m.commonName.toLower() || own.value(1) == m.commonName.toLower())
                    score += 4;
                if (site.isPlantSense(id))
                    score += 2;
                if (std::find(members.begin(), members.end(), id) != members.end())
                    score += 1;
                if (score > bestScore) {
                    best = id;
                    bestScore = score;
                }
            }
            if (best)
                break;
            byOtherName = !bySpecies;
            bySpecies = false;
        }
        if (!best) {
            best = site.addTopic(m_medicinalPlants, capitalised(m.commonName));
            m_own[best] = true;
        }
        if (taken.count(best))
            return QStringLiteral("%1 and %2 describe the same topic, \"%3\"")
                .arg(m_monographs[taken.at(best)].file, m.file, site.titleOf(best));
        taken[best] = i;
        m_plantTopic.push_back(best);
        // The genus or another plant of the same name ("Ginger (plant)" beside Common Ginger) is
        // what a reader who types the name may open first: it leads to the monograph.
        std::vector<qint64> namesakes;
        for (qint64 id : plantFoods)
            if (id != best && names[id].contains(m.commonName.toLower()))
                namesakes.push_back(id);
        m_namesakes.push_back(std::move(namesakes));
        const std::vector<qint64> now = site.groupMembers(m_medicinalPlants);
        if (std::find(now.begin(), now.end(), best) == now.end())
            site.addGroupMember(m_medicinalPlants, best);

        // The tables' foods of the plant: the same botanical name, or the plant's name as the
        // start of the food's ("Turmeric powder", "Garlic, big clove", "Cloves").
        std::vector<Food> foods;
        for (const IfctFood &food : site.tables().foods()) {
            const QString base = normalised(food.name.section(QLatin1Char(','), 0, 0));
            bool same = !food.scientific.isEmpty() && binomial(food.scientific) == plant &&
                        plant.contains(QLatin1Char(' '));
            for (const QString &n : QStringList{m.commonName} + m.indexNames) {
                const QString name = normalised(n);
                same = same || base == name || base == name + QLatin1Char('s') ||
                       base.startsWith(name + QLatin1Char(' '));
            }
            if (same && site.topicOfFood(food.code))
                foods.push_back({food.code, food.name, site.topicOfFood(food.code)});
        }
        m_foods.push_back(foods);

        QStringList &entries = m_indexEntries[best];
        entries << firstUpper(m.commonName);
        for (const QString &n : m.indexNames)
            entries << capitalised(n);
        // The genus alone is not the plant's name: "Thymus" is also the gland, "Piper" any pepper.
        // A genus readers do type for the plant ("hypericum") is among its index names.
        entries << m.botanicalName << firstUpper(plant);
        for (const QString &n : m.otherNames)
            entries << firstUpper(bareName(n));
        int unknown = 0;
        for (const Food &f : foods)
            for (const IfctFood &food : site.tables().foods())
                if (food.code == f.code)
                    for (const LocalName &local : parseLocalNames(food.localNames, &unknown))
                        for (const QString &single : splitNames(local.names))
                            entries << single;
    }

    const std::vector<qint64> body = site.topicsUnder(humanBodyRoot);
    for (const AilmentEntry &a : ailments()) {
        qint64 found = 0;
        for (const QString &wanted : a.names) {
            for (qint64 id : body) {
                const QStringList own = site.namesOf(id);
                if (std::any_of(own.begin(), own.end(),
                                [&](const QString &n) { return n.compare(wanted, Qt::CaseInsensitive) == 0; })) {
                    found = id;
                    break;
                }
            }
            if (found)
                break;
        }
        if (!found) {
            found = site.addTopic(humanBodyRoot, a.title);
            m_own[found] = true;
        }
        m_ailmentTopic.push_back(found);
        m_indexEntries[found] << a.title;
    }

    for (std::size_t i = 0; i < m_monographs.size(); ++i)
        for (const QString &c : m_monographs[i].compounds) {
            Compound &compound = m_compounds[c];
            compound.name = c;
            if (std::find(compound.plants.begin(), compound.plants.end(), i) == compound.plants.end())
                compound.plants.push_back(i);
        }
    std::vector<qint64> substances = site.topicsUnder(nutrientsRoot);
    for (qint64 id : site.topicsUnder(toxinsRoot))
        substances.push_back(id);
    for (auto &[name, compound] : m_compounds) {
        for (qint64 id : substances) {
            const QStringList own = site.namesOf(id);
            if (std::any_of(own.begin(), own.end(),
                            [&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; })) {
                compound.topic = id;
                break;
            }
        }
        if (!compound.topic) {
            if (!m_compoundGroup) {
                m_compoundGroup = site.addTopic(nutrientsRoot, QStringLiteral("Compounds of Medicinal Plants"));
                m_own[m_compoundGroup] = true;
            }
            compound.topic = site.addTopic(m_compoundGroup, firstUpper(name));
            m_own[compound.topic] = true;
        }
        m_indexEntries[compound.topic] << firstUpper(name);
    }

    site.addTopic(plantFoodsRoot, QStringLiteral("About this encyclopedia"), aboutTopicId);
    m_own[aboutTopicId] = true;
    return {};
}

QStringList MonographStage::indexEntries(qint64 topic) const
{
    const auto it = m_indexEntries.find(topic);
    return it == m_indexEntries.end() ? QStringList() : it->second;
}

// --- writing the pages

QString MonographStage::advice(MonographSite &site) const
{
    return QStringLiteral("<div class=\"sidenote\">This page informs and does not replace a doctor's or pharmacist's "
                          "advice. How it is written and from what sources: %1.</div>")
        .arg(site.linkTo(aboutTopicId, QStringLiteral("About this encyclopedia")));
}

QString MonographStage::compositionSection(MonographSite &site, std::size_t index, qint64 topic)
{
    const Monograph &m = m_monographs[index];
    QString html = heading(QStringLiteral("Composition"));
    if (!m.compounds.isEmpty()) {
        QStringList links;
        for (const QString &c : m.compounds)
            links << site.linkTo(m_compounds.at(c).topic, c);
        html += QStringLiteral("<p><b>Active compounds named by the sources:</b> %1.</p>")
                    .arg(links.join(QStringLiteral(", ")));
    }
    const std::vector<Food> &foods = m_foods[index];
    if (foods.empty()) {
        html += QStringLiteral(
            "<p>The Indian Food Composition Tables 2017 did not analyse this plant, so this page gives "
            "no measured figures for it.</p>");
        return html;
    }
    html += QStringLiteral("<p>The Indian Food Composition Tables 2017 analysed it as:</p>");
    for (const Food &f : foods)
        html += bullet(QStringLiteral("bullet_black"),
                       f.topic == topic
                           ? QStringLiteral("\u201c%1\u201d (food code %2): its composition per 100&nbsp;g is given "
                                            "below, under \u201cIn the Indian Food Composition Tables\u201d.")
                                 .arg(escape(f.name), f.code)
                           : QStringLiteral("\u201c%1\u201d (food code %2): its composition per 100&nbsp;g is given "
                                            "on the page %3.")
                                 .arg(escape(f.name), f.code, site.linkTo(f.topic)));
    // One small table for each food, as the figures of one set of samples belong together.
    QString tables;
    for (const Food &f : foods)
        for (const IfctFood &food : site.tables().foods()) {
            if (food.code != f.code)
                continue;
            QString rows;
            for (const IfctColumn &column : site.tables().columns()) {
                if (!toxicElements().contains(column.code))
                    continue;
                const QString amount = site.amountOf(column.code, food.values.value(column.code));
                if (amount.isEmpty())
                    continue;
                const qint64 element = site.nutrientTopic(column.code);
                const QString name = QString(column.name).remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)$")));
                rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                            .arg(element ? site.linkTo(element, name) : escape(name), amount);
            }
            if (rows.isEmpty())
                continue;
            tables += QStringLiteral(
                          "<p class=\"composition-section\">Toxic trace elements measured in \u201c%1\u201d</p>")
                          .arg(escape(f.name));
            tables += QStringLiteral("<table class=\"composition\"><tbody><tr><th>Element</th><th>Per 100 g</th></tr>") +
                      rows + QStringLiteral("</tbody></table>");
        }
    if (tables.isEmpty()) {
        html += QStringLiteral("<p>The tables give no figure for arsenic, cadmium, lead or mercury in it.</p>");
        return html;
    }
    html += tables;
    html += QStringLiteral(
        "<p>Each figure is the content measured in the samples of the food that the tables analysed, "
        "not a safety limit and not a figure for every product: other samples may hold more or less.</p>");
    return html;
}

QString MonographStage::monographSections(MonographSite &site, std::size_t index)
{
    const Monograph &m = m_monographs[index];
    const qint64 topic = m_plantTopic[index];
    // A heading of its own, between the page's title and the sections' headings.
    QString html = QStringLiteral("<h3>Medicinal monograph</h3>");

    html += heading(QStringLiteral("Names and parts used"));
    // An author's abbreviation ("L.") closes the sentence itself.
    auto closed = [](const QString &text) { return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.'); };
    html += QStringLiteral("<p><b>Common name:</b> %1 <b>Botanical name:</b> %2 <b>Family:</b> %3</p>")
                .arg(closed(escape(m.commonName)), closed(botanicalHtml(m.botanicalName)), closed(escape(m.family)));
    if (!m.otherNames.isEmpty())
        html += QStringLiteral("<p><b>Other names:</b> %1.</p>").arg(escape(m.otherNames.join(QStringLiteral(", "))));
    // The languages of India as the tables give them, every food of the plant together.
    std::vector<std::pair<QString, QStringList>> local;
    int unknown = 0;
    for (const Food &f : m_foods[index])
        for (const IfctFood &food : site.tables().foods())
            if (food.code == f.code)
                for (const LocalName &name : parseLocalNames(food.localNames, &unknown)) {
                    auto it = std::find_if(local.begin(), local.end(),
                                           [&](const auto &p) { return p.first == name.language; });
                    if (it == local.end())
                        it = local.insert(local.end(), {name.language, {}});
                    for (const QString &single : splitNames(name.names))
                        if (!it->second.contains(single))
                            it->second << single;
                }
    if (!local.empty()) {
        QStringList languages;
        for (const auto &[language, names] : local)
            languages << QStringLiteral("%1 <i>%2</i>").arg(escape(language), escape(names.join(QStringLiteral(", "))));
        html += QStringLiteral(
                    "<p><b>Names in the languages of India</b> (as the Indian Food Composition Tables 2017 give "
                    "them): %1.</p>")
                    .arg(languages.join(QStringLiteral("; ")));
    }
    html += QStringLiteral("<p><b>Parts used:</b> %1</p>").arg(escape(m.partsUsed));

    html += heading(QStringLiteral("Traditional uses")) + bullets(QStringLiteral("bullet_green"), m.traditionalUses);
    html += heading(QStringLiteral("What studies show")) + bullets(QStringLiteral("bullet_green"), m.evidence);
    if (!m.ailments.empty()) {
        QStringList complaints;
        for (const MonographAilment &a : m.ailments) {
            const qint64 ailment = m_ailmentTopic[static_cast<std::size_t>(ailmentKeys().indexOf(a.key))];
            complaints << QStringLiteral("%1 (%2)").arg(site.linkTo(ailment),
                                                        escape(evidenceText(a.evidence).toLower()));
        }
        html +=
            QStringLiteral("<p><b>Complaints it is used for:</b> %1.</p>").arg(complaints.join(QStringLiteral("; ")));
    }
    html += heading(QStringLiteral("Safety and side effects")) + bullets(QStringLiteral("bullet_red"), m.safety);
    html += heading(QStringLiteral("Who should not take it"));
    html += m.avoid.isEmpty() ? QStringLiteral("<p>The sources name no group of people who should not take it; see the "
                                               "safety notes above.</p>")
                              : bullets(QStringLiteral("bullet_red"), m.avoid);
    html += heading(QStringLiteral("Interactions with medicines")) +
            bullets(QStringLiteral("bullet_red"), m.interactions);
    html += heading(QStringLiteral("Preparations")) + bullets(QStringLiteral("bullet_black"), m.preparations);
    html += QStringLiteral("<p>This page gives no doses: follow the product's leaflet and ask a pharmacist.</p>");
    html += compositionSection(site, index, topic);
    return html;
}

void MonographStage::writePlant(MonographSite &site, std::size_t index)
{
    const Monograph &m = m_monographs[index];
    const qint64 topic = m_plantTopic[index];
    QString sources;
    for (const QString &s : m.sources)
        sources += QStringLiteral("<li>%1</li>").arg(escape(s));
    const QString tables = QStringLiteral("href=\"%1\"").arg(site.foodTablesReference());
    if (!m_foods[index].empty() && !site.body(topic).contains(tables))
        sources += QStringLiteral("<li><a href=\"reference:%1\">Indian Food Composition Tables 2017</a>: the names in "
                                  "the languages of India and the measured figures</li>")
                       .arg(site.foodTablesReference());
    QString body;
    if (owns(topic)) {
        body = QStringLiteral("<p><img src=\"Images/leaf.png\"/>%1 (%2) is one of the %3.</p>")
                   .arg(escape(m.commonName), botanicalHtml(m.botanicalName),
                        site.linkTo(m_medicinalPlants, QStringLiteral("medicinal plants")));
        body += monographSections(site, index);
        body +=
            QStringLiteral(
                "<div class=\"ref-container\"><p class=\"zmrsubsubheading\">Sources</p><ol>%1</ol>"
                "<p class=\"reference\">Source of the monograph: the publications listed, in our own words.</p></div>")
                .arg(sources);
    } else {
        body = site.body(topic);
        // The monograph follows the topic's opening definition, before the dictionaries' and the
        // tables' own sections; its sources join the page's references at the end.
        body.insert(afterOpening(body), monographSections(site, index));
        const qsizetype refs = body.indexOf(referencesStart);
        if (refs >= 0) {
            body.replace(refs, referencesStart.size(),
                         QString(referencesStart).replace(QStringLiteral("References"), QStringLiteral("Sources")));
            body.insert(body.indexOf(QLatin1String("</ol>"), refs), sources);
        } else {
            body += QStringLiteral(
                        "<div class=\"ref-container\"><p class=\"zmrsubsubheading\">Sources</p><ol>%1</ol></div>")
                        .arg(sources);
        }
    }
    site.setBody(topic, body + advice(site));
}

void MonographStage::writeAilment(MonographSite &site, std::size_t ailment)
{
    const qint64 topic = m_ailmentTopic[ailment];
    const QString key = ailmentKeys()[static_cast<qsizetype>(ailment)];
    std::vector<std::pair<QString, QString>> plants; // by common name
    for (std::size_t i = 0; i < m_monographs.size(); ++i)
        for (const MonographAilment &a : m_monographs[i].ailments)
            if (a.key == key)
                plants.emplace_back(m_monographs[i].commonName.toLower(),
                                    bullet(QStringLiteral("bullet_green"),
                                           QStringLiteral("<b>%1</b> (%2): %3 <i>%4.</i>")
                                               .arg(site.linkTo(m_plantTopic[i], m_monographs[i].commonName),
                                                    botanicalHtml(m_monographs[i].botanicalName), escape(a.line),
                                                    escape(evidenceText(a.evidence)))));
    std::sort(plants.begin(), plants.end());
    QString section = heading(QStringLiteral("Plants traditionally used"));
    if (plants.empty()) {
        section += QStringLiteral("<p>No monograph of this encyclopedia names this complaint yet.</p>");
    } else {
        section += QStringLiteral(
            "<p>The plants whose monographs name this complaint, each with what is said of it and "
            "how strong the evidence is. A complaint that is severe, or that lasts, needs a doctor.</p>");
        for (const auto &[name, line] : plants)
            section += line;
    }
    ++m_ailmentSections;
    if (owns(topic)) {
        site.setBody(
            topic,
            QStringLiteral("<p>%1 is one of the complaints for which readers look up plants.</p>")
                    .arg(escape(site.titleOf(topic))) +
                section +
                sourcesBlock({QStringLiteral("The monographs of the plants listed, and the sources named on each.")}) +
                advice(site));
        return;
    }
    QString body = site.body(topic);
    body.insert(afterOpening(body), section);
    site.setBody(topic, body + advice(site));
}

void MonographStage::writeCompound(MonographSite &site, Compound &compound)
{
    QStringList holders, sources;
    QString list;
    for (std::size_t i : compound.plants) {
        for (const QString &source : m_monographs[i].sources)
            if (!sources.contains(escape(source)))
                sources << escape(source);
        holders << site.linkTo(m_plantTopic[i], m_monographs[i].commonName);
        list += bullet(QStringLiteral("bullet_green"),
                       QStringLiteral("%1 (%2)").arg(site.linkTo(m_plantTopic[i], m_monographs[i].commonName),
                                                     botanicalHtml(m_monographs[i].botanicalName)));
    }
    QString joined = holders.join(QStringLiteral(", "));
    if (holders.size() > 1)
        joined = holders.mid(0, holders.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
                 holders.back();
    const QString what = QStringLiteral("<p>%1<b>%2</b>: among the active compounds that the sources name for %3.</p>");
    const QString plantsHeading = heading(QStringLiteral("Plants that hold it"));
    if (owns(compound.topic)) {
        site.setBody(
            compound.topic,
            what.arg(QStringLiteral("<img src=\"Images/nutrient.png\"/>"), escape(firstUpper(compound.name)), joined) +
                plantsHeading + list +
                QStringLiteral("<p>What is known of its effects is said, where the sources say it, in each "
                               "plant's monograph.</p>") +
                sourcesBlock(sources) + advice(site));
        return;
    }
    QString body = site.body(compound.topic);
    body.insert(beforeReferences(body), heading(QStringLiteral("In medicinal plants")) +
                                            what.arg(QString(), escape(firstUpper(compound.name)), joined) + list);
    site.setBody(compound.topic, body);
}

void MonographStage::writeAbout(MonographSite &site)
{
    QString html = QStringLiteral(
        "<p><img src=\"Images/leaf.png\"/>This encyclopedia describes plant foods, nutrients and other substances, "
        "toxins, biochemical pathways and the human body with its ailments, and the plants people use as medicine. "
        "It is meant to inform; nothing in it replaces the advice of a doctor or a pharmacist.</p>");
    html += heading(QStringLiteral("Where its content comes from"));
    html += bullet(
        QStringLiteral("bullet_green"),
        QStringLiteral("Definitions of words and things: %1, and the older definitions of %2.")
            .arg(QStringLiteral("<a href=\"reference:1\">WordNet 3.0</a>"),
                 QStringLiteral("<a href=\"reference:2\">Webster's Revised Unabridged Dictionary (1913)</a>")));
    html += bullet(QStringLiteral("bullet_green"),
                   QStringLiteral("What plant foods contain: the %1 of the National Institute of Nutrition, India; "
                                  "each figure is what the laboratory measured in the samples it analysed.")
                       .arg(QStringLiteral("<a href=\"reference:3\">Indian Food Composition Tables 2017</a>")));
    html += bullet(
        QStringLiteral("bullet_green"),
        escape(QStringLiteral("The monographs of medicinal plants: written in plain words from public monographs, "
                              "named at the end of each page: the WHO monographs on selected medicinal plants, "
                              "the European Union herbal monographs of the European Medicines Agency (HMPC), "
                              "the German Commission E monographs and the fact sheets of the US National Center "
                              "for Complementary and Integrative Health (NCCIH).")));
    html += heading(QStringLiteral("What the monographs cover"));
    html += QStringLiteral(
        "<p>For each plant: its names and the parts used; its traditional uses, said as traditional; "
        "what studies show, with the strength of the evidence in words (traditional use only, "
        "limited evidence, some evidence, not shown to help); its safety and side effects; who should "
        "not take it; its interactions with medicines; how it is commonly prepared; and, where the food "
        "tables analysed it, what it contains, toxic trace elements included. The complaints readers "
        "come with list the plants whose monographs name them.</p>");
    html += heading(QStringLiteral("What it does not do"));
    html += bullets(
        QStringLiteral("bullet_red"),
        {QStringLiteral("It gives no doses and no treatment plans."),
         QStringLiteral(
             "It does not diagnose: a complaint that is severe, that lasts or that worries you needs a doctor."),
         QStringLiteral("It does not list every plant, every side effect or every interaction, and it may not "
                        "hold the newest studies."),
         QStringLiteral("A plant that is traditionally used is not thereby shown to work, or to be safe.")});
    html += heading(QStringLiteral("Before you take a plant as a medicine"));
    html += QStringLiteral(
        "<p>Ask a doctor or a pharmacist first, above all when you are pregnant or breastfeeding, "
        "for a child, when you take other medicines, before an operation, or when you have a long-term "
        "illness. Tell them which plants and supplements you take.</p>");
    if (!m_monographs.empty()) {
        html += heading(QStringLiteral("Monographs in this edition"));
        std::vector<std::pair<QString, std::size_t>> sorted;
        for (std::size_t i = 0; i < m_monographs.size(); ++i)
            sorted.emplace_back(m_monographs[i].commonName.toLower(), i);
        std::sort(sorted.begin(), sorted.end());
        for (const auto &[name, i] : sorted)
            html += bullet(QStringLiteral("bullet_green"), site.linkTo(m_plantTopic[i], m_monographs[i].commonName));
    }
    html += sourcesBlock({QStringLiteral("<a href=\"reference:1\">WordNet 3.0</a>"),
                          QStringLiteral("<a href=\"reference:2\">Webster's Revised Unabridged Dictionary (1913)</a>"),
                          QStringLiteral("<a href=\"reference:%1\">Indian Food Composition Tables 2017</a>")
                              .arg(site.foodTablesReference()),
                          QStringLiteral("The public monographs named at the end of each plant's page.")});
    site.setBody(aboutTopicId, html);
}

void MonographStage::write(MonographSite &site)
{
    for (std::size_t i = 0; i < m_monographs.size(); ++i)
        writePlant(site, i);
    for (std::size_t a = 0; a < m_ailmentTopic.size(); ++a)
        writeAilment(site, a);
    // A food of the tables with a page of its own leads to its plant's monograph.
    std::map<qint64, std::vector<qint64>> monographsOfFood;
    for (std::size_t i = 0; i < m_monographs.size(); ++i)
        for (const Food &f : m_foods[i]) {
            std::vector<qint64> &plants = monographsOfFood[f.topic];
            if (f.topic != m_plantTopic[i] && std::find(plants.begin(), plants.end(), m_plantTopic[i]) == plants.end())
                plants.push_back(m_plantTopic[i]);
        }
    for (const auto &[food, plants] : monographsOfFood) {
        if (plants.empty())
            continue;
        QStringList links;
        for (qint64 plant : plants)
            links << site.linkTo(plant);
        QString body = site.body(food);
        body.insert(afterOpening(body),
                    QStringLiteral("<div class=\"sidenote\">The plant as a medicine, with its safety and "
                                   "its interactions with medicines: the monograph on %1.</div>")
                        .arg(links.join(QStringLiteral(", "))));
        site.setBody(food, body);
    }
    for (std::size_t i = 0; i < m_monographs.size(); ++i)
        for (qint64 namesake : m_namesakes[i]) {
            if (monographsOfFood.count(namesake) ||
                std::find(m_plantTopic.begin(), m_plantTopic.end(), namesake) != m_plantTopic.end())
                continue;
            QString body = site.body(namesake);
            body.insert(afterOpening(body),
                        QStringLiteral("<div class=\"sidenote\">%1 as a medicine, with its safety and its "
                                       "interactions with medicines: the monograph on %2.</div>")
                            .arg(escape(m_monographs[i].commonName), site.linkTo(m_plantTopic[i])));
            site.setBody(namesake, body);
        }
    for (auto &[name, compound] : m_compounds)
        writeCompound(site, compound);
    if (m_compoundGroup) {
        QString html = QStringLiteral(
                           "<p><img src=\"Images/nutrient.png\"/>The active compounds that the sources of the "
                           "medicinal plants' monographs name, each with the plants that hold it.</p>") +
                       heading(QStringLiteral("Compounds in this part"));
        for (const auto &[name, compound] : m_compounds)
            html += bullet(QStringLiteral("bullet_green"), site.linkTo(compound.topic, firstUpper(name)));
        site.setBody(
            m_compoundGroup,
            html + sourcesBlock({QStringLiteral("The monographs of the plants, and the sources named on each.")}) +
                advice(site));
    }
    const QString about = QStringLiteral(
                              "<p>How these pages are written, from what sources, and what they do not replace: %1.</p>")
                              .arg(site.linkTo(aboutTopicId, QStringLiteral("About this encyclopedia")));
    QString group = owns(m_medicinalPlants) ? QStringLiteral("<p class=\"zmrsubsubheading\">Plants in this part</p>")
                                            : site.body(m_medicinalPlants);
    if (owns(m_medicinalPlants))
        for (qint64 member : site.groupMembers(m_medicinalPlants))
            group += bullet(QStringLiteral("bullet_green"), site.linkTo(member));
    const qsizetype list = group.indexOf(QLatin1String("<p class=\"zmrsubsubheading\">"));
    group.insert(list < 0 ? group.size() : list, about);
    // A plant whose topic goes by another name ("Burn Plant") is listed by the name readers know.
    for (std::size_t i = 0; i < m_monographs.size(); ++i) {
        const QString title = site.titleOf(m_plantTopic[i]);
        if (title.startsWith(m_monographs[i].commonName, Qt::CaseInsensitive))
            continue;
        const QString entry = QStringLiteral("<a href=\"%1\">%2</a>").arg(m_plantTopic[i]).arg(escape(title));
        group.replace(entry, QStringLiteral("<a href=\"%1\">%2</a> (%3)")
                                 .arg(m_plantTopic[i])
                                 .arg(escape(m_monographs[i].commonName), escape(title)));
    }
    site.setBody(m_medicinalPlants, group);
    writeAbout(site);
}

} // namespace builder
