// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "foods.h"

#include <QRegularExpression>
#include <QSet>

namespace builder {

namespace {

QString key(QString text)
{
    return text.trimmed().toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

bool containsWords(const QString &text, const QString &words)
{
    return QRegularExpression(QStringLiteral("\\b%1s?\\b").arg(QRegularExpression::escape(words)),
                              QRegularExpression::CaseInsensitiveOption)
        .match(text)
        .hasMatch();
}

} // namespace

QString PlantMatcher::genusOf(const QString &scientific)
{
    static const QHash<QString, QString> spellings{{"Zinziber", "Zingiber"}};
    const QString genus = scientific.simplified().section(QLatin1Char(' '), 0, 0);
    return spellings.value(genus, genus);
}

QString PlantMatcher::botanicalCorrection(const QString &foodCode)
{
    // Knol-khol is kohlrabi and cauliflower is cauliflower, varieties the tables name here by their
    // species alone (which is cabbage's); the tables give peach and pear each other's names.
    static const QHash<QString, QString> names{{"D053", "Brassica oleracea var. gongylodes"},
                                               {"D036", "Brassica oleracea var. botrytis"},
                                               {"E050", "Prunus persica"},
                                               {"E051", "Pyrus communis"}};
    return names.value(foodCode);
}

QStringList PlantMatcher::botanicalKeys(const QString &scientific)
{
    QString name = scientific;
    name.remove(QRegularExpression(QStringLiteral("\\([^)]*\\)")));
    name = name.section(QRegularExpression(QStringLiteral("[,;/&]| and ")), 0, 0);
    QStringList words;
    bool afterRank = false;
    for (const QString &word : name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Ranks ("var.", "subsp.") and authorities ("L.", "Linn.") are not part of WordNet's names.
        static const QStringList ranks{"var.", "var", "subsp.", "subsp", "ssp.", "f.", "cv."};
        if (ranks.contains(word)) {
            afterRank = true;
            continue;
        }
        if (word.endsWith(QLatin1Char('.')) || word == QLatin1String("x"))
            continue;
        if (!words.isEmpty() && word.front().isUpper() && !afterRank)
            break;                                          // an authority's name
        words << (words.isEmpty() ? word : word.toLower()); // "var. Chinensis" is an epithet all the same
        afterRank = false;
    }
    if (words.isEmpty())
        return {};
    words[0] = genusOf(words[0]);
    QStringList keys;
    auto add = [&](const QStringList &parts) {
        const QString k = key(parts.join(QLatin1Char(' ')));
        if (!keys.contains(k))
            keys << k;
    };
    if (words.size() >= 3) {
        add(words.mid(0, 3));
        // "Trigonella foenum graecum": one epithet written in two words.
        add({words[0], words[1] + QLatin1Char('-') + words[2]});
        add({words[0], words[1] + words[2]});
    }
    if (words.size() >= 2)
        add(words.mid(0, 2));
    return keys;
}

const Synset *PlantMatcher::plantOfBotanicalName(const QString &scientific) const
{
    for (const QString &k : botanicalKeys(scientific))
        for (quint32 offset : m_senses.value(k))
            if (const Synset *synset = m_wordnet.find(offset); synset && synset->lexFile == QLatin1String("noun.plant"))
                return synset;
    return nullptr;
}

bool PlantMatcher::isDrink(const Synset &food) const
{
    // Up the kinds: a drink is a kind of beverage (WordNet's "beverage, drink, drinkable, potable").
    std::vector<quint32> queue = food.hypernyms;
    QSet<quint32> seen;
    for (std::size_t i = 0; i < queue.size() && i < 64; ++i) {
        if (seen.contains(queue[i]))
            continue;
        seen.insert(queue[i]);
        const Synset *kind = m_wordnet.find(queue[i]);
        if (!kind)
            continue;
        if (kind->words.contains(QLatin1String("beverage")) || kind->words.contains(QLatin1String("alcohol")))
            return true;
        queue.insert(queue.end(), kind->hypernyms.begin(), kind->hypernyms.end());
    }
    return false;
}

bool PlantMatcher::foodSenseFits(const Synset &food, const QString &genus) const
{
    if (isDrink(food))
        return false;
    if (genus.isEmpty())
        return true;
    static const QRegularExpression named(QStringLiteral("\\bgenus ([A-Z][a-z]+)"));
    for (auto it = named.globalMatch(food.definition); it.hasNext();)
        if (it.next().captured(1) != genus)
            return false;
    // The plant the food sense is of, where WordNet names it ("yam" the sweet potato is Ipomoea's):
    // one of its botanical names (it may have several, "Syzygium aromaticum", "Eugenia
    // aromaticum") has the food's genus.
    // A food sense WordNet ties to no plant is known by its kind's ("yam" is a kind of sweet potato).
    const Synset *plant = plantOf(food);
    for (std::size_t i = 0; !plant && i < food.hypernyms.size(); ++i)
        if (const Synset *kind = m_wordnet.find(food.hypernyms[i]); kind && kind->lexFile == food.lexFile)
            plant = plantOf(*kind);
    if (plant) {
        bool botanical = false;
        for (const QString &name : plant->words) {
            const QStringList parts = name.split(QLatin1Char(' '));
            if (parts.size() < 2 || parts.size() > 3 || !parts[0].front().isUpper() || !parts[1].front().isLower())
                continue;
            if (parts[0] == genus)
                return true;
            botanical = true;
        }
        return !botanical;
    }
    return true;
}

const Synset *PlantMatcher::plantOf(const Synset &synset) const
{
    const bool plant = synset.lexFile == QLatin1String("noun.plant");
    if (!plant && synset.lexFile != QLatin1String("noun.food"))
        return nullptr;
    static const QRegularExpression named(QStringLiteral("\\bgenus ([A-Z][a-z]+)"));
    const QString namedGenus = named.match(synset.definition).captured(1);
    // The plant senses of the synset's names, and the species of each (a genus "ginger" holds
    // the "common ginger" of the spice).
    std::vector<const Synset *> candidates;
    QSet<quint32> seen{synset.offset};
    auto consider = [&](quint32 offset) {
        const Synset *candidate = m_wordnet.find(offset);
        if (!candidate || candidate->lexFile != QLatin1String("noun.plant") || seen.contains(offset))
            return false;
        seen.insert(offset);
        candidates.push_back(candidate);
        return true;
    };
    for (const QString &word : synset.words)
        for (quint32 offset : m_senses.value(key(word)))
            if (consider(offset))
                for (quint32 species : m_wordnet.find(offset)->hyponyms)
                    consider(species);
    const Synset *best = nullptr;
    int bestScore = 0;
    for (const Synset *candidate : candidates) {
        int score = 0;
        for (const QString &name : candidate->words) {
            if (!namedGenus.isEmpty() && name.section(QLatin1Char(' '), 0, 0) == namedGenus &&
                name.contains(QLatin1Char(' ')))
                score = std::max(score, 3);
            // "the common ginger plant", "a clove tree"
            if (name.contains(QLatin1Char(' ')) && containsWords(synset.definition, name))
                score = std::max(score, 3);
            for (const char *kind : {"plant", "tree", "herb", "shrub", "bush", "vine", "palm"})
                if (containsWords(synset.definition, name + QLatin1Char(' ') + QLatin1String(kind)))
                    score = std::max(score, 2);
        }
        // The plant's own definition names the food: "source of gingerroot and powdered ginger".
        if (!plant)
            for (const QString &foodName : synset.words)
                if (foodName.size() >= 4 && containsWords(candidate->definition, foodName))
                    score = std::max(score, 1);
        if (score > bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    if (plant && bestScore < 2)
        return &synset; // a plant of its own
    return best;
}

} // namespace builder
