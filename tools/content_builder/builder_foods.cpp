// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers
// The food tables' and the USDA database's topics, and the sections that show their figures.

#include "builder.h"

namespace builder {

// A section that lists the column by its exact code wins; the fatty acid pattern below is tried
// only for codes no section lists. A code that matches neither goes to fail, and since no value is
// returned after it, fail must not come back here. foodSection passes each of the tables' columns
// through this method, so a new column needs a section before food pages can be written.
Section Builder::sectionOf(const QString &column)
{
    for (const SectionEntry &entry : compositionSections())
        if (entry.columns.contains(column))
            return entry.section;
    // Fatty acid columns are known by shape instead of a list: an f followed by a digit. So
    // "f18d2" passes, "fe" does not because its second character is a letter, and a lone "f" is
    // stopped by the size test before column[1] is read.
    if (column.size() > 1 && column[0] == QLatin1Char('f') && column[1].isDigit())
        return Section::fattyAcids;
    fail(QStringLiteral("the food composition tables have a column \"%1\" that no section of a food's topic holds")
             .arg(column));
}

// The topic a section's heading links to.
qint64 Builder::sectionTopic(Section section) const
{
    // The minerals heading leads to the group that placeNutrients makes, so this branch gives a
    // usable id only once that group has been added. placeNutrients therefore makes the group
    // before its loop asks for parents.
    if (section == Section::minerals)
        return m_mineralsGroup;
    // The first sense found settles the answer, even when it has no topic and the lookup gives 0.
    // Callers take 0 as "no topic": placeNutrients falls back to the root of the nutrients, and
    // foodSection prints the heading as plain text.
    for (const SectionEntry &entry : compositionSections())
        if (entry.section == section && !entry.topicLemma.isEmpty())
            if (const Synset *synset = senseOf(entry.topicLemma, {"noun.substance", "noun.food", "noun.plant"}))
                return m_topicOfSynset.value(synset->offset);
    return 0;
}

// Gives each nutrient column with an entry a topic, reusing the one its synset already has, and
// fills the two maps the pages rely on: column to topic for the links in a food's table, and topic
// to columns for nutrientSection. It looks topics up by synset, so those meant to be reused must
// be filed before it runs.
void Builder::placeNutrients()
{
    QSet<QString> columns;
    for (const IfctColumn &column : m_tables.columns())
        columns.insert(column.code);
    m_mineralsGroup = addGroup(
        nutrientsRoot, "Minerals and Trace Elements", "nutrient.png", "Elements in this part",
        {"Minerals are the chemical elements besides carbon, hydrogen, nitrogen and oxygen that the body needs "
         "from food: calcium, phosphorus and magnesium for bones and teeth, sodium and potassium for the balance "
         "of fluids, iron for the blood, and zinc, copper, manganese, selenium and others in small amounts for "
         "the enzymes that depend on them."});
    const qint64 toxic = addGroup(
        toxinsRoot, "Toxic Trace Elements", "flask.png", "Elements in this part",
        {"Some trace elements reach plant foods from soil, water and air and harm the body even in small "
         "amounts: arsenic, cadmium, lead and mercury. They serve no purpose in the body and build up in it over "
         "time.",
         "The food composition tables measured them in every food they analysed; each topic lists the plant "
         "foods in which the most was found."});
    for (const NutrientEntry &entry : nutrientTopics()) {
        // An entry whose column the tables lack gets no topic, as its page would have no figures
        // to show. It is counted, so a mismatch between the entry list and the tables does not
        // pass unnoticed.
        if (!columns.contains(entry.column)) {
            ++m_missingColumns;
            continue;
        }
        const Section section = sectionOf(entry.column);
        const bool poison = toxicElements().contains(entry.column);
        // A synset offset given in the entry takes precedence over a search by lemma. With
        // neither, the pointer stays null and the topic is made from the entry's title alone, so
        // such an entry must have a title.
        const Synset *synset = entry.synset            ? m_wordnet.find(entry.synset)
                               : entry.lemma.isEmpty() ? nullptr
                                                       : senseOf(entry.lemma, {"noun.substance", "noun.food"});
        // A topic found here keeps its place in the tree and its picture; the entry adds only the
        // column and, where it applies, membership of a group. The value 0 stands for a synset
        // without a topic.
        qint64 topic = synset ? m_topicOfSynset.value(synset->offset) : 0;
        if (!topic) {
            // The toxic test comes first, so a toxic element goes under its own group whatever
            // section its column is shown in. Other nutrients go under their section's topic, or
            // straight under the nutrients' root when the section has none.
            qint64 parent = poison ? toxic : sectionTopic(section);
            if (!parent)
                parent = nutrientsRoot;
            const QString picture = poison ? QStringLiteral("flask.png") : QStringLiteral("nutrient.png");
            if (synset) {
                topic = placeSynset(synset, parent, picture);
            } else {
                // Without a synset there is nothing to look the topic up by later, so it gets a
                // fresh id and its id is kept in m_madeNutrients. The parent must already be in
                // m_topics, since at() throws for an unknown id and the depth is counted from it.
                topic = m_nextId++;
                add(topic, parent, entry.title.isEmpty() ? titleCase(entry.lemma) : entry.title, nullptr,
                    m_topics.at(parent).depth + 1, picture);
                m_madeNutrients.insert(topic);
            }
        }
        m_nutrientTopic.insert(entry.column, topic);
        // Several entries can resolve to one topic, so the columns are collected in a list.
        // nutrientSection then writes a separate ranking for each of them on the same page.
        m_columnsOfTopic[topic].push_back(entry.column);
        // Membership is recorded apart from the parent. A mineral whose topic already stood
        // elsewhere in the tree is still listed by its group although it is not a child of it.
        if (poison)
            m_groups[toxic].members.push_back(topic);
        else if (section == Section::minerals)
            m_groups[m_mineralsGroup].members.push_back(topic);
    }
}

// A correction listed for the food's code replaces the whole title. Otherwise the title is the
// base name followed by the qualifiers in brackets, which is also the form whose last bracket
// sameNameBlock strips to find topics of the same name.
QString Builder::foodTitle(const IfctFood &food)
{
    if (const QString corrected = foodTitleCorrection(food.code); !corrected.isEmpty())
        return corrected;
    // section() with a start of 1 and no end takes everything after the first comma, later commas
    // included: "Rice, raw, brown" gives "raw, brown". A name without a comma gives an empty text
    // and so no brackets.
    const QString rest = food.name.section(QLatin1Char(','), 1).trimmed();
    return titleCase(baseName(food)) + (rest.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(rest));
}

// The topic of a food's own plant: the plant of its botanical name (filed under its kind among
// the Plant Foods when it has no topic yet), else a food sense of its name that can be that
// plant's (no drink, no other genus). 0 when neither is.
qint64 Builder::plantTopicOfFood(const IfctFood &food)
{
    const PlantMatcher matcher(m_wordnet, m_senses);
    // A correction by food code overrides the botanical name printed in the tables, both for
    // finding the plant and for the genus test further down. foodSection still prints the tables'
    // own name.
    const QString corrected = PlantMatcher::botanicalCorrection(food.code);
    const QString scientific = corrected.isEmpty() ? food.scientific : corrected;
    if (const Synset *plant = scientific.isEmpty() ? nullptr : matcher.plantOfBotanicalName(scientific)) {
        // The plant is noted before it is known whether it can have a topic among the Plant Foods.
        // If it cannot, the food ends up on another topic, and gatherSamePlants uses this note to
        // join that topic to the others of the plant.
        m_plantOfFood.insert(food.code, plant->offset);
        if (const qint64 topic = plantFoodsTopic(plant)) {
            ++m_placement.botanical;
            return topic;
        }
    }
    // The genus guards the search by common name below, where one word can stand for unrelated
    // plants. Without a botanical name it is empty, and any plant sense with a topic in the Plant
    // Foods is then accepted.
    const QString genus = scientific.isEmpty() ? QString() : PlantMatcher::genusOf(scientific);
    QStringList names{baseName(food)};
    if (!foodTitleCorrection(food.code).isEmpty())
        names << foodTitleCorrection(food.code);
    // The file loop is the outer one, so food senses under both the base name and the corrected
    // title are tried before any plant sense. Swapping the loops would let a plant sense of the
    // first name win over a food sense of the second.
    for (const QString &lexFile : {QStringLiteral("noun.food"), QStringLiteral("noun.plant")})
        for (const QString &name : names)
            for (quint32 offset : m_senses.value(lemmaKey(name))) {
                const Synset *synset = m_wordnet.find(offset);
                const qint64 topic = synset ? m_topicOfSynset.value(offset) : 0;
                if (!topic || synset->lexFile != lexFile || m_rootOf.value(topic) != plantFoodsRoot)
                    continue;
                // A plant sense fits when one of its words begins with the genus and a space. With
                // the genus "Piper", "Piper nigrum" fits, but "Piperaceae" and a bare "Piper" do
                // not.
                const bool fits = lexFile == QLatin1String("noun.food")
                                      ? matcher.foodSenseFits(*synset, genus)
                                      : genus.isEmpty() ||
                                            std::any_of(synset->words.begin(), synset->words.end(),
                                                        [&](const QString &w) {
                                                            return w.startsWith(genus + QLatin1Char(' '));
                                                        });
                if (!fits) {
                    // This counts refused senses, not foods: one food can add several here and
                    // still find its topic through a later sense.
                    ++m_placement.refused;
                    continue;
                }
                ++(lexFile == QLatin1String("noun.food") ? m_placement.foodSense : m_placement.plantName);
                return topic;
            }
    // Returning 0 makes placeFoods give the food a topic of its own under its group. Foods that
    // share a plant also get topics of their own there, but they are not part of this count.
    ++m_placement.ownTopic;
    return 0;
}

// The Plant Foods topic of a plant: its own, or a new one under the topic of its kind.
qint64 Builder::plantFoodsTopic(const Synset *plant)
{
    // A plant already filed under another root gives 0 instead of a second topic here, so one
    // synset does not end up with two topics. The caller must then look for another place.
    if (const qint64 topic = m_topicOfSynset.value(plant->offset))
        return m_rootOf.value(topic) == plantFoodsRoot ? topic : 0;
    // Only the direct hypernyms are tried, not their own hypernyms. The first one with a topic
    // among the Plant Foods becomes the parent and passes on its picture.
    for (quint32 kind : plant->hypernyms)
        if (const qint64 parent = m_topicOfSynset.value(kind); parent && m_rootOf.value(parent) == plantFoodsRoot)
            return placeSynset(plant, parent, m_topics.at(parent).picture);
    return 0;
}

// Every plant food of the tables: filed under its group, or into the topic of the same plant.
void Builder::placeFoods()
{
    // The addresses of these foods are kept in m_foodOf and read again when pages are written. The
    // tables' list of foods must therefore stay unchanged in memory from here on.
    std::vector<const IfctFood *> plants;
    // The first character of a food code names its group. The second test drops single foods that
    // the tables put in a plant group although they are of animal origin.
    for (const IfctFood &food : m_tables.foods())
        if (plantFoodGroups().contains(food.code.left(1)) && !animalFoodsInPlantGroups().contains(food.code))
            plants.push_back(&food);
    // Each column in the unit the tables themselves show it in.
    for (const IfctColumn &column : m_tables.columns()) {
        // amountText falls back to grams for a column it has no unit for, which would print a
        // wrong amount without any sign of it. Reporting the column here keeps that fallback from
        // being reached by the tables' own columns.
        if (!m_scheme.hasUnit(column.code))
            fail(QStringLiteral("the tables' representations give no unit for the column \"%1\"").arg(column.code));
        m_units.insert(column.code, Unit{m_scheme.unit(column.code).name, m_scheme.unit(column.code).places});
    }
    // The plant each food belongs to, and how many foods share it.
    std::vector<qint64> targets;
    // All targets are found before any food is placed, because where a food goes depends on how
    // many others share its plant. targets runs parallel to plants, so a food without a plant
    // still adds its 0.
    QHash<qint64, int> shared;
    for (const IfctFood *food : plants) {
        const qint64 target = plantTopicOfFood(*food);
        targets.push_back(target);
        if (target)
            ++shared[target];
    }
    // The tables' groups, gathered under one topic of their own.
    const qint64 foodGroups = addGroup(
        plantFoodsRoot, "Food Groups", "leaf.png", "Groups",
        {"The plant foods of the Indian Food Composition Tables 2017 in the tables' own groups: cereals and "
         "millets, grain legumes, leafy and other vegetables, fruits, roots and tubers, condiments and spices, "
         "nuts and oil seeds, sugars, mushrooms, edible oils and a few more.",
         "Each food's topic gives its botanical and local names and what 100 g of it contains, as measured by "
         "the National Institute of Nutrition."});
    QMap<QString, qint64> groups;
    for (std::size_t i = 0; i < plants.size(); ++i) {
        const IfctFood &food = *plants[i];
        // A letter seen for the first time starts at 0, which marks a group not yet made. Writing
        // through the reference stores the new id in the map, so later foods with the same letter
        // find it.
        qint64 &group = groups[food.code.left(1)];
        if (!group) {
            group = addGroup(foodGroups, m_tables.groupName(food.code), "leaf.png", "Foods of this group");
            m_groups[foodGroups].members.push_back(group);
        }
        qint64 topic = targets[i];
        // A topic can hold one food of the tables, since m_foodOf maps it to a single one. A lone
        // food therefore sits on its plant's topic itself. If three foods share a plant, three new
        // topics are made under it and the plant's own topic holds none. A food without a plant
        // gets its topic under the group.
        if (!topic || shared.value(topic) > 1) {
            const qint64 parent = topic ? topic : group;
            topic = m_nextId++;
            add(topic, parent, foodTitle(food), nullptr, m_topics.at(parent).depth + 1, "leaf.png");
        }
        m_foodOf.insert(topic, &food);
        m_topicOfFood.insert(food.code, topic);
        m_groupOfFood.insert(food.code, group);
        // The group lists the food wherever its topic stands, so foods placed on or under a plant
        // can still be reached from the tables' grouping.
        m_groups[group].members.push_back(topic);
    }
    // The introductions state how many foods a group has, so they can be written only after the
    // loop above has placed all of them.
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it)
        m_groups[*it].introduction = {
            QStringLiteral("The %1 of the Indian Food Composition Tables 2017: %2 %3, each analysed for up to two "
                           "hundred nutrients and plant compounds.")
                .arg(m_topics.at(*it).title.toLower())
                .arg(m_groups[*it].members.size())
                .arg(m_groups[*it].members.size() == 1 ? "food" : "foods")};
}

// The spices and herbs of the USDA database: each on the topic of its plant (the botanical name
// first), else on a topic of its own among them.
void Builder::placeUsdaFoods()
{
    if (!m_usda)
        return;
    const PlantMatcher matcher(m_wordnet, m_senses);
    const qint64 group = addGroup(
        plantFoodsRoot, "Spices and Herbs of the USDA Database", "leaf.png", "Spices and herbs",
        {"Spices and herbs whose composition the Indian Food Composition Tables do not give, or give for another "
         "form of the plant, from the USDA National Nutrient Database for Standard Reference (release 24).",
         "Each figure is given per 100 g and for a household measure, such as a teaspoon."});
    m_usdaGroup = group;
    for (const UsdaFood &food : m_usda->foods()) {
        qint64 topic = 0;
        quint32 plantOffset = 0;
        // The names are tried in their given order and the first that leads to a topic ends the
        // search, so the order in the list is the order of preference.
        for (const QString &name : food.plants) {
            // A capital first letter marks a botanical name, and anything else is looked up as a
            // common name. The list must follow this spelling, and a name must not be empty,
            // because front() needs a first character.
            const bool botanical = name.front().isUpper();
            if (botanical) {
                if (const Synset *plant = matcher.plantOfBotanicalName(name)) {
                    // The offset is kept even when the plant gets no topic here. If the food then
                    // needs a topic of its own, the offset ties it to the plant; if a later name
                    // finds a topic, it goes unused.
                    plantOffset = plant->offset;
                    topic = plantFoodsTopic(plant);
                }
            } else {
                for (quint32 offset : m_senses.value(lemmaKey(name)))
                    if (const qint64 t = m_topicOfSynset.value(offset); t && m_rootOf.value(t) == plantFoodsRoot) {
                        topic = t;
                        break;
                    }
            }
            if (topic)
                break;
        }
        if (topic) {
            ++m_placement.usdaOnPlant;
        } else {
            ++m_placement.usdaOwn;
            topic = m_nextId++;
            add(topic, group, usdaTitle(food), nullptr, m_topics.at(group).depth + 1, "leaf.png");
            // A topic made here has no synset, so this entry is what lets gatherSamePlants connect
            // it with the plant's other topics.
            if (plantOffset)
                m_plantOfUsdaTopic.insert(topic, plantOffset);
        }
        // Unlike m_foodOf, this holds a list: several foods of the database, such as a fresh and a
        // dried form, can land on the same plant's topic and are all kept. It stores addresses, so
        // the database's list must stay in place too.
        m_usdaOf[topic].push_back(&food);
        // Two foods on the same topic would otherwise list that topic twice in the group.
        if (std::find(m_groups[group].members.begin(), m_groups[group].members.end(), topic) ==
            m_groups[group].members.end())
            m_groups[group].members.push_back(topic);
    }
}

// "Spices, cinnamon, ground" -> "Cinnamon (ground)"; "Basil, fresh" -> "Basil (fresh)".
QString Builder::usdaTitle(const UsdaFood &food)
{
    QStringList parts = food.name.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &part : parts)
        part = part.trimmed();
    // The leading word is dropped only if something follows it, so a food named just "Spices"
    // keeps its title.
    if (parts.size() > 1 && parts.front() == QLatin1String("Spices"))
        parts.removeFirst();
    // All parts after the first are joined again with commas, so a name with four parts, "Spices"
    // among them, ends with two qualifiers in one pair of brackets. value(0) gives an empty text
    // instead of failing when the name had no parts.
    const QString rest = parts.mid(1).join(QStringLiteral(", "));
    return titleCase(parts.value(0)) + (rest.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(rest));
}

// Topics of the Plant Foods that speak of one plant: a plant, its foods and spices, and the
// topics of the tables' foods filed on them.
void Builder::gatherSamePlants()
{
    const PlantMatcher matcher(m_wordnet, m_senses);
    QHash<qint64, quint32> plantOf;
    // A food can take over its parent's plant further down, which works only if the parent was
    // visited earlier. m_order must therefore list a topic before those filed under it.
    for (qint64 id : m_order) {
        const Topic &t = m_topics.at(id);
        // Groups and the root speak of many plants at once. Given a plant, they would pull
        // unrelated topics together.
        if (m_rootOf.value(id) != plantFoodsRoot || m_groups.count(id) || t.parent == 0)
            continue;
        quint32 plant = 0;
        if (t.synset) {
            if (const Synset *p = matcher.plantOf(*t.synset))
                plant = p->offset;
        } else if (const IfctFood *food = m_foodOf.value(id)) {
            plant = m_plantOfFood.value(food->code);
        } else {
            plant = m_plantOfUsdaTopic.value(id);
        }
        // Inheritance is for topics without a synset. A topic with a synset that the matcher ties
        // to no plant stays without one, as its parent may be a wider kind.
        if (!plant && !t.synset && !m_groups.count(t.parent))
            plant = plantOf.value(t.parent); // a food of the tables filed on its plant's topic
        // Storing the 0 would gather all topics without a plant as if they spoke of the same one.
        if (plant)
            plantOf.insert(id, plant);
    }
    // A second pass over m_order gives each plant's list the order of the topics. Walking plantOf
    // itself would give the arbitrary order of a hash.
    for (qint64 id : m_order)
        if (plantOf.contains(id))
            m_samePlant[plantOf.value(id)].push_back(id);
    // A plant with a single topic stays in m_samePlant but gets no entry in m_plantOfTopic. The
    // methods below test m_plantOfTopic first, so a topic found there has at least one other to
    // lead to, and at() on m_samePlant finds its list.
    for (auto it = m_samePlant.cbegin(); it != m_samePlant.cend(); ++it) {
        if (it->second.size() < 2)
            continue;
        ++m_placement.plantGroups;
        for (qint64 id : it->second)
            m_plantOfTopic.insert(id, it->first);
    }
}

// Links to the other topics of the topic's plant, the ones with figures named first.
QString Builder::samePlantBlock(const Topic &topic)
{
    if (!m_plantOfTopic.contains(topic.id))
        return {};
    const std::vector<qint64> &members = m_samePlant.at(m_plantOfTopic.value(topic.id));
    // Siblings are left out only when the parent speaks of the same plant. Under a group, two
    // topics of one plant can stand side by side among many others, and there they do link to each
    // other.
    const bool parentInGroup = std::find(members.begin(), members.end(), topic.parent) != members.end();
    QStringList figures;
    QString others;
    for (qint64 member : members) {
        // The topic's kinds, the plant it is filed under and the foods filed beside it there
        // are linked from the page already.
        const qint64 memberParent = m_topics.at(member).parent;
        if (member == topic.id || memberParent == topic.id || member == topic.parent ||
            (parentInGroup && memberParent == topic.parent))
            continue;
        others += bullet("bullet_green", link(member));
        // Topics with figures are named first only on a page that has none itself. They also stay
        // in the full list, so such a topic can be linked twice in the block.
        if (holdsFigures(member) && !holdsFigures(topic.id))
            figures << link(member);
    }
    QString html;
    if (!figures.isEmpty())
        html += QStringLiteral("<p>Figures: %1.</p>").arg(figures.join(QStringLiteral(", ")));
    if (!others.isEmpty())
        html += QStringLiteral("<p class=\"zmrsubsubheading\">Of the same plant</p>") + others;
    return html;
}

// Topics that share a name once their qualifiers are set aside ("Ginger (spice)", "Ginger
// (plant)", "Ginger") lead to one another, except where the block of the same plant has
// linked them already.
QString Builder::sameNameBlock(const Topic &topic)
{
    // Removes one bracket at the very end of the title and the space before it: "Pepper (red)
    // (dry)" becomes "pepper (red)". Being anchored to the end, it leaves a bracket in the middle
    // of a title alone.
    static const QRegularExpression qualifier(QStringLiteral(" \\([^()]*\\)$"));
    const auto baseOf = [&](const QString &title) { return QString(title).remove(qualifier).toLower(); };
    // The index is built on the first call and then reused, so topics must all be added and have
    // their final titles before the first page asks for this block. Ids in m_order that are no
    // longer in m_topics are passed over, because at() would throw for them, and so are the roots.
    if (m_sameName.empty())
        for (qint64 id : m_order)
            if (m_topics.count(id) && m_topics.at(id).parent)
                m_sameName[baseOf(m_topics.at(id).title)].push_back(id);
    const auto found = m_sameName.find(baseOf(topic.title));
    if (found == m_sameName.end() || found->second.size() < 2)
        return {};
    const std::vector<qint64> *plant = m_plantOfTopic.contains(topic.id)
                                           ? &m_samePlant.at(m_plantOfTopic.value(topic.id))
                                           : nullptr;
    std::vector<qint64> others;
    // Leaves out the topic itself, its parent, its children and the topics samePlantBlock has
    // dealt with. When nothing remains, no heading is written either.
    for (qint64 id : found->second)
        if (id != topic.id && id != topic.parent && m_topics.at(id).parent != topic.id &&
            !(plant && std::find(plant->begin(), plant->end(), id) != plant->end()))
            others.push_back(id);
    std::sort(others.begin(), others.end(),
              [&](qint64 a, qint64 b) { return m_topics.at(a).title < m_topics.at(b).title; });
    if (others.empty())
        return {};
    QString html = QStringLiteral("<p class=\"zmrsubsubheading\">Other topics named %1</p>")
                       .arg(escape(titleCaseWords(found->first)));
    for (qint64 id : others)
        html += bullet("bullet_green", link(id));
    // Counts the pages that got such a block, not the shared names: three topics with one name can
    // add three.
    ++m_sameNameGroups;
    return html;
}

QString Builder::titleCaseWords(const QString &lower)
{
    QStringList words = lower.split(QLatin1Char(' '));
    // Two spaces in a row split into an empty word, which has no first character to change. It is
    // kept as it is, so joining restores the original spacing.
    for (QString &w : words)
        if (!w.isEmpty())
            w[0] = w[0].toUpper();
    return words.join(QLatin1Char(' '));
}

// The topics holding the figures of a plant's topic, when it holds none itself.
std::vector<qint64> Builder::figuresOf(qint64 id) const
{
    std::vector<qint64> result;
    // An empty result means the page needs no pointer to figures elsewhere, and a topic with its
    // own figures is such a case. The search by plant comes next, and children are tried only if
    // that finds none.
    if (holdsFigures(id))
        return result;
    if (m_plantOfTopic.contains(id))
        for (qint64 member : m_samePlant.at(m_plantOfTopic.value(id)))
            if (holdsFigures(member))
                result.push_back(member);
    // A genus ("ginger") leads to the figures of its species.
    if (result.empty())
        for (qint64 child : m_topics.at(id).children)
            if (holdsFigures(child))
                result.push_back(child);
    return result;
}

// What the USDA database gives of a spice or herb: per 100 g and per household measure.
QString Builder::usdaSection(const UsdaFood &food, int citationNumber)
{
    static const char *const provitamins[] = {"Beta-carotene", "Alpha-carotene", "Beta-cryptoxanthin"};
    // Without a household measure this is null. The heading, the third column and the amounts in
    // it then all fall away together, which keeps the cells of each row in step with the headings.
    const UsdaMeasure *measure = householdMeasure(food);
    QString html = QStringLiteral("<p class=\"zmrsubsubheading\">In the USDA National Nutrient Database</p>");
    html += QStringLiteral("<p>Figures of \u201c%1\u201d, food number %2 of the USDA National Nutrient Database "
                           "for Standard Reference, release 24, taken from that database and not from the Indian "
                           "tables.%3</p>")
                .arg(escape(food.name), food.uid, citation(citationNumber));
    const double grams = measure ? measure->grams.toDouble() : 0;
    QString measureName;
    if (measure)
        measureName = QStringLiteral("%1 %2 (%3&nbsp;g)")
                          .arg(significantFigures(measure->amount), escape(measure->name),
                               significantFigures(measure->grams));
    QString section, rows;
    // Writes the rows gathered so far as one table under the current section's heading. With no
    // rows it does nothing, so a section in which the food has no figures leaves no empty table,
    // and the first call, before any section is set, has no effect.
    auto flush = [&] {
        if (rows.isEmpty())
            return;
        html += QStringLiteral("<p class=\"composition-section\">%1</p>").arg(escape(section));
        html += tableStart(measure ? QStringList{"Nutrient", "Per 100 g", QStringLiteral("Per ") + measureName}
                                   : QStringList{"Nutrient", "Per 100 g"}) +
                rows + QStringLiteral("</tbody></table>");
        rows.clear();
    };
    auto row = [&](const QString &label, double amount, const QString &unit) {
        const QString per100 = significantFigures(amount);
        if (per100.isEmpty() || per100 == QLatin1String("0"))
            return;
        rows += QStringLiteral("<tr><td>%1</td><td>%2&nbsp;%3</td>").arg(escape(label), per100, unit);
        // The measure's amount is scaled from the unrounded figure: 1000 mg per 100 g and a spoon
        // of 2.6 g give 1000 × 2.6 / 100 = 26 mg. Using the rounded text of the other column would
        // round twice.
        if (measure)
            rows += QStringLiteral("<td>%1&nbsp;%2</td>").arg(significantFigures(amount * grams / 100), unit);
        rows += QStringLiteral("</tr>");
        ++m_usdaValues;
    };
    for (const UsdaNutrient &n : Usda::nutrients()) {
        if (n.section != section) {
            // The flush must come before the new name is stored, since it takes its heading from
            // section. The nutrients must also stand grouped by section, or one section would be
            // split over several tables.
            flush();
            section = n.section;
        }
        // The reckoned vitamin A has no entry of its own in the nutrient list, so it is placed
        // just before retinol. It is tried even when the food has no retinol value, because
        // carotenoids alone can give an amount.
        if (n.name == QLatin1String("Retinol"))
            row(QStringLiteral("Vitamin A (retinol activity equivalents)"), usdaRetinolActivity(food),
                QStringLiteral("\u00b5g RAE"));
        if (food.values.contains(n.name))
            row(n.label, food.values.value(n.name).toDouble(), n.unit);
    }
    // A table is written when the next section begins, and the last section has none after it.
    // Without this call its rows would be lost.
    flush();
    // Tests whether the carotenoids are listed at all, not whether they are above zero. A listed
    // zero is a measured figure, so the remark about missing carotenoid figures does not apply to
    // it.
    const bool carotenoids = std::any_of(std::begin(provitamins), std::end(provitamins),
                                         [&](const char *name) { return food.values.contains(QLatin1String(name)); });
    if (!carotenoids && food.vitaminAUnits.toDouble() > 0)
        html += QStringLiteral("<div class=\"sidenote\">The database gives this food\u2019s vitamin A only in "
                               "international units (%1&nbsp;IU per 100 g), which count carotenoids at an older "
                               "rate, and no carotenoid figures from which retinol activity equivalents could be "
                               "reckoned; none is shown.</div>")
                    .arg(significantFigures(food.vitaminAUnits));
    QString note = QStringLiteral("Figures rounded to three significant figures, in the units of the USDA database.");
    if (significantFigures(usdaRetinolActivity(food)) != QLatin1String("0"))
        note += QStringLiteral(" Vitamin A is given in retinol activity equivalents: the retinol (preformed vitamin A) "
                               "listed apart, one twelfth of the \u03b2-carotene and one twenty-fourth of the "
                               "\u03b1-carotene and \u03b2-cryptoxanthin; the carotenoids are listed on their own.");
    if (food.values.value(QStringLiteral("Vitamin D")).toDouble() > 0)
        note += QStringLiteral(" Vitamin D is in international units, as the database gives it.");
    html += QStringLiteral("<div class=\"sidenote\">%1</div>").arg(note);
    return html;
}

// A value of the tables in the unit its column is shown in; empty for a value of zero.
QString Builder::amountText(const QString &column, const QString &value, bool withUnit) const
{
    const Unit unit = m_units.value(column, Unit{"g", 0});
    const QString amount = significantFigures(shiftDecimal(value, unit.places));
    // The empty text is the signal to leave something out: foodSection skips the row of such a
    // nutrient and leaves the deviation's cell blank.
    if (amount.isEmpty() || amount == QLatin1String("0"))
        return {};
    // The column of deviations asks for the bare number, as its unit is that of the amount beside
    // it. The kilocalories below are left out there too.
    if (!withUnit)
        return amount;
    QString text = amount + QStringLiteral("&nbsp;") + unit.name;
    // Energy is converted from the value as stored, in kilojoules, not from the shifted and
    // rounded amount. With 4.184 kJ to the kilocalorie, 1046 becomes 250 kcal.
    if (column == QLatin1String("enerc"))
        text += QStringLiteral(" (%1&nbsp;kcal)").arg(significantFigures(value.toDouble() / 4.184));
    return text;
}

// A table of figures in its compact form: the reader lays it out (full width, ruled, the
// figures' columns right-aligned), so the stored body carries no layout of its own.
QString Builder::tableStart(const QStringList &headings)
{
    // The table and its body are left open: the caller adds the rows and the closing tags.
    // Headings go in as markup, unescaped, because some carry a non-breaking space, so a caller
    // must escape any text of the data itself.
    QString html = QStringLiteral("<table class=\"composition\"><tbody><tr>");
    for (const QString &heading : headings)
        html += QStringLiteral("<th>%1</th>").arg(heading);
    return html + QStringLiteral("</tr>");
}

// What the tables say of a food: names, group, and its composition in sections.
QString Builder::foodSection(const Topic &topic, const IfctFood &food, int citationNumber, bool ownTopic)
{
    QString html;
    if (!ownTopic)
        html += QStringLiteral("<p class=\"zmrsubsubheading\">In the Indian Food Composition Tables</p>");
    // arg() fills the lowest-numbered markers still left, so the calls must keep the order of the
    // numbers, not of the text. The first call fills %1 to %4, the next two %5 and %6, and the
    // last %7 and %8, although %8, the picture, stands at the very start.
    html += QStringLiteral("<p>%8Botanical name: <i>%1</i>. Food group: %2. Food code %3 of the Indian Food "
                           "Composition Tables 2017 (\u201c%4\u201d), analysed in %5 %6 of India.%7</p>")
                .arg(food.scientific.isEmpty() ? QStringLiteral("not given") : escape(food.scientific),
                     link(m_groupOfFood.value(food.code)), food.code, escape(food.name))
                .arg(food.regions)
                .arg(food.regions == 1 ? "region" : "regions")
                .arg(citation(citationNumber), ownTopic ? QStringLiteral("<img src=\"Images/leaf.png\"/>") : QString());
    // The template sets the botanical name in italics. The words that stand in for a missing one
    // are no name, so the tags are taken off again.
    if (food.scientific.isEmpty())
        html.replace(QStringLiteral("<i>not given</i>"), QStringLiteral("not given"));
    int unknown = 0;
    const QList<LocalName> names = parseLocalNames(food.localNames, &unknown);
    m_unknownLanguages += unknown;
    if (!names.isEmpty()) {
        html += QStringLiteral("<p class=\"zmrsubsubheading\">Names in the languages of India</p>");
        html += QStringLiteral("<table class=\"local-names\" cellspacing=\"0\" cellpadding=\"3\" border=\"0\"><tbody>");
        for (const LocalName &name : names)
            html +=
                QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(escape(name.language), escape(name.names));
        html += QStringLiteral("</tbody></table>");
    }
    html += QStringLiteral("<p class=\"zmrsubsubheading\">Composition per 100 g of edible portion</p>");
    QStringList doubtful;
    bool totals = false;
    for (const SectionEntry &section : compositionSections()) {
        // The section's columns are gathered in the tables' order. This list also decides the
        // nesting, since a total that belongs to another section cannot be shown above its parts
        // here.
        QStringList columns;
        for (const IfctColumn &column : m_tables.columns())
            if (sectionOf(column.code) == section.section)
                columns << column.code;
        QString rows;
        for (const auto &[code, depth] : nestedColumns(columns, food)) {
            const QString value = food.values.value(code);
            // Vitamin A is the one row whose amount is reckoned instead of taken from its column.
            // That is why its name, its plausibility check and its deviation are handled apart
            // below: those of the tables belong to their own figure, which is a weight.
            const bool vitaminA = code == QLatin1String("vita");
            const QString amount = vitaminA ? retinolActivityText(food) : amountText(code, value);
            if (amount.isEmpty())
                continue;
            const qint64 nutrient = m_nutrientTopic.value(code);
            const QString columnName = vitaminA ? QStringLiteral("Vitamin A (retinol activity equivalents)")
                                                : this->columnName(code);
            QString name = nutrient && nutrient != topic.id ? link(nutrient, columnName) : escape(columnName);
            // A row is marked as a total only if at least one part is really set under it: in the
            // same section, with this column as its nearest total, and above zero in this food. A
            // total whose parts were not found stands as an ordinary row.
            const QStringList parts = m_scheme.children(code);
            const bool total = std::any_of(parts.begin(), parts.end(), [&](const QString &c) {
                return columns.contains(c) && displayParent(c, columns) == code && food.values.value(c).toDouble() > 0;
            });
            if (total) {
                // The tables sum vitamin A into it as the weight of its carotene equivalents.
                name = QStringLiteral("<b>%1 (%2)</b>")
                           .arg(name, code == QLatin1String("vit") ? QStringLiteral("total by weight")
                                                                   : QStringLiteral("total"));
                totals = true;
            }
            // The indent is put in front after the link and the bold tags, so it stays outside
            // both. Each level adds three spaces, and a part of a part therefore gets six.
            for (int i = 0; i < depth; ++i)
                name.prepend(QStringLiteral("&nbsp;&nbsp;&nbsp;"));
            const QString parent = displayParent(code, columns);
            // The figure is judged by itself and against the total it is shown under. A doubtful
            // one is still printed, with a dagger, and its reason is collected for the note below
            // the tables.
            const QString flaw = vitaminA ? QString()
                                          : implausibility(code, value.toDouble(), food.values.value(parent).toDouble(),
                                                           this->columnName(parent));
            QString shown = amount;
            if (!flaw.isEmpty()) {
                shown += QStringLiteral("&nbsp;\u2020");
                doubtful << QStringLiteral("%1 (%2)").arg(escape(columnName), escape(flaw));
                ++m_doubtful;
            }
            const QString deviation = vitaminA ? QString() : amountText(code, food.deviations.value(code), false);
            rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>").arg(name, shown, deviation);
            ++m_values;
        }
        if (rows.isEmpty())
            continue;
        // The heading links to the section's topic, except where there is none or where that topic
        // is the page being written, which would link to itself.
        const qint64 heading = sectionTopic(section.section);
        html += QStringLiteral("<p class=\"composition-section\">%1</p>")
                    .arg(heading && heading != topic.id ? link(heading, section.title) : escape(section.title));
        html += tableStart({"Nutrient", "Amount", "\u00b1 SD"}) + rows + QStringLiteral("</tbody></table>");
    }
    if (!doubtful.isEmpty())
        html += QStringLiteral("<div class=\"sidenote\">\u2020 Doubtful as the tables give it: %1. The figure is "
                               "shown as the tables print it.</div>")
                    .arg(doubtful.join(QStringLiteral("; ")));
    html += QStringLiteral("<div class=\"sidenote\">Amounts are the means of the samples analysed, rounded to three "
                           "significant figures, each in the unit the tables use for it; \u201c\u00b1 SD\u201d "
                           "gives the standard deviation among them, in the amount's unit, where there was more "
                           "than one. Nutrients that were not found or not analysed are left out.%1</div>")
                .arg(totals ? QStringLiteral(" A total stands above the nutrients it sums up, which are set in "
                                             "below it.")
                            : QString());
    if (food.values.value(QStringLiteral("vita")).toDouble() > 0)
        html += QStringLiteral("<div class=\"sidenote\">%1</div>").arg(vitaminANote());
    if (food.values.value(QStringLiteral("ergcal")).toDouble() > 0 ||
        food.values.value(QStringLiteral("vitd")).toDouble() > 0)
        html += QStringLiteral("<div class=\"sidenote\">%1</div>").arg(vitaminDNote());
    return html;
}

// Food pages and nutrient pages share this text, so both explain the figure alike. It has to agree
// with the reckoning behind retinolActivityText: by the rule it states, 1200 µg of β-carotene
// equivalents without retinol make 100 µg.
QString Builder::vitaminANote()
{
    return QStringLiteral(
        "Vitamin A is given in retinol activity equivalents: the retinol the tables found (none in a plant food) "
        "and one twelfth of the \u03b2-carotene equivalents, the carotenoids the body can turn into retinol. The "
        "tables\u2019 own \u201cVitamin A\u201d figure is the weight of the \u03b2-carotene equivalents, shown "
        "among the carotenoids. Recommended intakes of vitamin A are given in the same equivalents.");
}

// Shared in the same way by foodSection and nutrientSection, which add it once if either of the
// columns "vitd" and "ergcal" calls for it.
QString Builder::vitaminDNote()
{
    return QStringLiteral(
        "In a plant food the vitamin D figure is ergocalciferol (vitamin D2), which the tables measured by liquid "
        "chromatography and mass spectrometry and report for plant foods for the first time; most food "
        "composition tables give plant foods none. It is the amount found in the food as analysed; the tables do "
        "not say how much of it the body takes up.");
}

// The name the tables give a column.
QString Builder::columnName(const QString &code) const
{
    // An unknown code is given back as its own name, so a page shows the code instead of a blank.
    for (const IfctColumn &c : m_tables.columns())
        if (c.code == code)
            return c.name;
    return code;
}

// The total a column is shown under in a table of `columns`: its nearest total among them.
QString Builder::displayParent(const QString &code, const QStringList &columns) const
{
    // The scheme's parents must come nearest first, as the first one present is taken. If a column
    // lies under B and B under A, it is shown under B where the table has it, and under A where
    // only that is there. An empty result marks a column of the top level.
    for (const QString &parent : m_scheme.parents(code))
        if (columns.contains(parent))
            return parent;
    return {};
}

// The columns of a table in the source's nesting: each total followed by its parts, a level
// deeper; the parts of a total the food lacks stand at the total's own level.
std::vector<std::pair<QString, int>> Builder::nestedColumns(const QStringList &columns, const IfctFood &food) const
{
    std::vector<std::pair<QString, int>> result;
    // Keeps a column from appearing twice when more than one path leads to it, and ends the
    // recursion should the scheme lead back to a column already visited.
    QSet<QString> done;
    std::function<void(const QString &, int)> visit = [&](const QString &code, int depth) {
        if (done.contains(code))
            return;
        done.insert(code);
        result.emplace_back(code, depth);
        // This has to agree with the rows foodSection leaves out. If a total at level 1 is missing
        // from the food, its parts stay at level 1; indenting them to level 2 would set them under
        // an unrelated row.
        const bool shown = code == QLatin1String("vita") ? !retinolActivityText(food).isEmpty()
                                                         : food.values.value(code).toDouble() > 0;
        for (const QString &child : m_scheme.children(code))
            if (columns.contains(child) && displayParent(child, columns) == code)
                visit(child, shown ? depth + 1 : depth);
    };
    for (const QString &code : columns)
        if (displayParent(code, columns).isEmpty())
            visit(code, 0);
    for (const QString &code : columns) // parts whose totals are in the table but do not list them
        visit(code, 0);
    return result;
}

// Vitamin A of a food of the tables in retinol activity equivalents, or empty for none.
QString Builder::retinolActivityText(const IfctFood &food) const
{
    // Reckoned from the retinol and β-carotene equivalent columns, not from the tables' own
    // vitamin A. A value the food lacks reads as 0, so a food with neither gives the empty text
    // and gets no row.
    const double rae = retinolActivityMicrograms(food.values.value(QStringLiteral("retol")).toDouble(),
                                                 food.values.value(QStringLiteral("cartbeq")).toDouble());
    const QString amount = significantFigures(rae);
    if (amount.isEmpty() || amount == QLatin1String("0"))
        return {};
    return amount + QStringLiteral("&nbsp;\u00b5g RAE");
}

// What the tables say of a nutrient: how it is measured, the plant foods richest in it, the
// intakes recommended.
QString Builder::nutrientSection(const Topic &topic, int citationNumber)
{
    const std::vector<QString> columns = m_columnsOfTopic.value(topic.id);
    QString html = QStringLiteral("<p class=\"zmrsubsubheading\">In the Indian Food Composition Tables</p>");
    // The first column with a note ends the loop, so a page shows one account of the measurement
    // even when its topic holds several columns.
    for (const QString &column : columns)
        if (const QString note = m_tables.note(measurementNoteKey(column)); !note.isEmpty()) {
            html += QStringLiteral("<p>%1%2</p>").arg(escape(note), citation(citationNumber));
            QStringList used;
            // An abbreviation is explained only where the note uses it as a whole word: "GC" is
            // found in "by GC" but not in "GCMS". The key is escaped so that a dot or bracket in
            // it is matched literally.
            for (auto it = m_tables.abbreviations().constBegin(); it != m_tables.abbreviations().constEnd(); ++it)
                if (QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(it.key())))
                        .match(note)
                        .hasMatch())
                    used << QStringLiteral("%1: %2").arg(escape(it.key()), escape(it.value()));
            if (!used.isEmpty())
                html += QStringLiteral("<p class=\"data\">%1.</p>").arg(used.join(QStringLiteral("; ")));
            break;
        }
    auto holds = [&](const char *column) {
        return std::find(columns.begin(), columns.end(), QLatin1String(column)) != columns.end();
    };
    if (holds("vita") || holds("retol"))
        html += QStringLiteral("<div class=\"sidenote\">%1</div>").arg(vitaminANote());
    if (holds("vitd") || holds("ergcal"))
        html += QStringLiteral("<div class=\"sidenote\">%1</div>").arg(vitaminDNote());
    const bool poison = std::any_of(columns.begin(), columns.end(),
                                    [](const QString &c) { return toxicElements().contains(c); });
    for (const QString &column : columns) {
        QString columnName;
        for (const IfctColumn &c : m_tables.columns())
            if (c.code == column)
                columnName = c.name;
        const bool vitaminA = column == QLatin1String("vita");
        std::vector<std::pair<double, const IfctFood *>> ranked;
        // Only foods placed by placeFoods are ranked; the figures of the USDA database do not
        // enter. Vitamin A is ranked by its reckoned activity, so the order agrees with the
        // amounts printed beside it.
        for (auto it = m_foodOf.constBegin(); it != m_foodOf.constEnd(); ++it) {
            const IfctFood &food = *it.value();
            const double v = vitaminA
                                 ? retinolActivityMicrograms(food.values.value(QStringLiteral("retol")).toDouble(),
                                                             food.values.value(QStringLiteral("cartbeq")).toDouble())
                                 : food.values.value(column).toDouble();
            if (v > 0)
                ranked.emplace_back(v, &food);
        }
        // Foods with equal amounts are ordered by their code, so the list, and which foods fall
        // beyond its end, does not depend on the order in which the map was walked.
        std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
            return a.first != b.first ? a.first > b.first : a.second->code < b.second->code;
        });
        if (!ranked.empty()) {
            QString heading = poison ? QStringLiteral("Plant foods with the highest measured amounts")
                                     : QStringLiteral("Richest plant foods");
            if (vitaminA)
                heading += QStringLiteral(": vitamin A in retinol activity equivalents");
            else if (columns.size() > 1)
                heading += QStringLiteral(": ") + escape(columnName);
            html += QStringLiteral("<p class=\"composition-section\">%1</p>").arg(heading);
            html += tableStart({"Plant food", QStringLiteral("Per 100 g")});
            bool doubtful = false;
            for (std::size_t i = 0; i < ranked.size() && i < std::size_t(richestShown); ++i) {
                const IfctFood &food = *ranked[i].second;
                const qint64 holder = m_topicOfFood.value(food.code);
                QString amount = vitaminA ? retinolActivityText(food) : amountText(column, food.values.value(column));
                // The check is given 0 and no name in place of a total, so a figure is judged here
                // by itself alone. A food's own page also compares it with its total and can mark
                // a figure that carries no dagger here.
                if (!vitaminA && !implausibility(column, ranked[i].first, 0, {}).isEmpty()) {
                    amount += QStringLiteral("&nbsp;\u2020");
                    doubtful = true;
                }
                html += QStringLiteral("<tr><td>%1. %2</td><td>%3</td></tr>")
                            .arg(i + 1)
                            .arg(holder == topic.id ? escape(m_topics.at(holder).title) : link(holder), amount);
            }
            html += QStringLiteral("</tbody></table>");
            if (doubtful)
                html += QStringLiteral("<div class=\"sidenote\">\u2020 Doubtful as the tables give it: more than "
                                       "100 g in 100 g of food. The figure is shown as the tables print it.</div>");
        }
        // Intakes are stored in grams and pass through amountText, so they come out in the same
        // unit as the amounts in the list above and can be compared with them directly.
        const QList<IfctIntake> intakes = m_tables.intakes(column);
        if (!intakes.isEmpty()) {
            html += QStringLiteral("<p class=\"composition-section\">Reference daily intake</p>");
            html += tableStart({"For adults", "A day"});
            bool upperLevels = false;
            for (const IfctIntake &intake : intakes) {
                // The upper levels of vitamin A are of preformed retinol, not of the carotenoids
                // that give plant foods their vitamin A.
                if (vitaminA && intake.label.startsWith(QLatin1String("Tolerable upper intake level"))) {
                    // The rows are dropped, but the flag remembers that there were some, so the
                    // note below the table can say why they are absent. Without such rows the note
                    // leaves that sentence out.
                    upperLevels = true;
                    continue;
                }
                html += QStringLiteral("<tr><td>%1</td><td>%2%3</td></tr>")
                            .arg(escape(intake.label),
                                 amountText(column, intake.grams) + (vitaminA ? QStringLiteral(" RAE") : QString()),
                                 intake.perKilogram ? QStringLiteral(" per kg of body weight") : QString());
            }
            html += QStringLiteral("</tbody></table>");
            if (vitaminA)
                html += QStringLiteral("<div class=\"sidenote\">The recommended intakes are in retinol activity "
                                       "equivalents, the unit of the figures above.%1</div>")
                            .arg(upperLevels ? QStringLiteral(" The tolerable upper intake levels of vitamin A "
                                                              "apply to preformed vitamin A (retinol) alone, "
                                                              "which none of these plant foods contains, and "
                                                              "are not set beside them.")
                                             : QString());
        }
    }
    return html;
}

} // namespace builder
