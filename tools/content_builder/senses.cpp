// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "senses.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace builder {

namespace {

// The fields of the 1913 dictionary that speak of each kind of WordNet noun.
QStringList ownFields(const QString &lexFile)
{
    static const QHash<QString, QStringList> fields{
        {"noun.plant", {"Bot", "Hort", "Agric"}},
        {"noun.food", {"Bot", "Cookery", "Hort", "Agric", "Com"}},
        {"noun.body", {"Anat", "Physiol", "Med", "Surg", "Pathol"}},
        {"noun.state", {"Med", "Pathol", "Physiol"}},
        {"noun.process", {"Med", "Pathol", "Physiol", "Chem"}},
        {"noun.substance", {"Chem", "Biochem", "Physiol", "Med", "Pharm"}},
    };
    return fields.value(lexFile, {"Med", "Chem", "Bot", "Zool", "Anat", "Physiol"});
}

const QRegularExpression &fieldLabel()
{
    static const QRegularExpression field(QStringLiteral("^\\(([A-Za-z][A-Za-z. &,]{1,40})\\)\\s*"));
    return field;
}

bool inFields(const QString &label, const QStringList &own)
{
    const QStringList words = label.split(QRegularExpression(QStringLiteral("[^A-Za-z]+")), Qt::SkipEmptyParts);
    return std::any_of(words.begin(), words.end(),
                       [&](const QString &w) { return own.contains(w.left(1).toUpper() + w.mid(1).toLower()); });
}

// Whether the text ends a sentence somewhere: a definition does.
bool holdsSentence(const QString &text)
{
    static const QRegularExpression stop(QStringLiteral("[.!?][\"”')\\]]*(\\s|$)"));
    return stop.match(text.trimmed() + QLatin1Char('.')).hasMatch();
}

} // namespace

QSet<QString> SenseChooser::meaningfulWords(const QString &text) const
{
    static const QSet<QString> common{
        "with",      "that",    "which",   "from",  "this",       "have",    "used",     "into",   "other", "such",
        "some",      "being",   "their",   "more",  "than",       "when",    "very",     "also",   "made",  "kind",
        "form",      "part",    "various", "many",  "especially", "usually", "having",   "called", "like",  "where",
        "them",      "they",    "there",   "what",  "were",       "genu",    "specie",   "family", "order", "anything",
        "something", "thing",   "small",   "large", "great",      "common",  "commonly", "variou", "any",   "name",
        "certain",   "several", "often",   "each",  "either",     "other",   "long",     "short",  "tall",  "high",
        "wide",      "broad",   "thin",    "thick", "little"};
    QSet<QString> words;
    for (QString word : text.toLower().split(QRegularExpression(QStringLiteral("[^a-z]+")), Qt::SkipEmptyParts)) {
        if (word.size() < 4)
            continue;
        if (word.endsWith(QLatin1String("ies")))
            word = word.chopped(3) + QLatin1Char('y');
        else if (word.endsWith(QLatin1Char('s')) && !word.endsWith(QLatin1String("ss")))
            word.chop(1);
        if (common.contains(word))
            continue;
        words.insert(word);
    }
    return words;
}

SenseChooser::Choice SenseChooser::choose(const std::vector<GcideEntry> &entries, const Synset &topic)
{
    Choice choice;
    const QStringList own = ownFields(topic.lexFile);
    // The topic's own names do not count: a sense that only names the word ("a rod of iron") is
    // another sense.
    const QSet<QString> names = meaningfulWords(topic.words.join(QLatin1Char(' ')));
    const QSet<QString> topicWords = meaningfulWords(topic.definition) - names;
    // What WordNet says of the word's other senses, to tell which one a sense speaks of.
    // A plant and the food it gives are one thing here: their senses may share.
    struct OtherSense {
        QSet<QString> words;
        bool counterpart;
    };
    std::vector<OtherSense> otherSenses;
    const bool plantOrFood = topic.lexFile == QLatin1String("noun.plant") ||
                             topic.lexFile == QLatin1String("noun.food");
    for (quint32 offset : m_lemmaSenses.value(topic.words.front().toLower().replace(QLatin1Char(' '), QLatin1Char('_'))))
        if (const Synset *other = m_wordnet.find(offset); other && other->offset != topic.offset)
            otherSenses.push_back({meaningfulWords(other->definition) - names,
                                   plantOrFood && (other->lexFile == QLatin1String("noun.plant") ||
                                                   other->lexFile == QLatin1String("noun.food"))});
    static const QRegularExpression stubStart(QStringLiteral("^(?:Syn\\b|Pl\\.|See\\b|Same as\\b|Cf\\.)"));
    static const QRegularExpression inflection(QStringLiteral("^(?:[A-Z]\\. )?(?:pl|sing)\\.|^pl\\b"));
    static const QRegularExpression quoted(QStringLiteral("^[\"“‘']"));
    // Where the dictionary gives a sense of the field of a body part, an ailment or a substance,
    // its senses without a field are the word's everyday ones ("A crown or garland" of the
    // corona). Plants and foods are described without a field as often as with one.
    bool fieldSense = false;
    if (topic.lexFile != QLatin1String("noun.plant") && topic.lexFile != QLatin1String("noun.food"))
        for (const GcideEntry &entry : entries)
            if (entry.headword.compare(topic.words.front(), Qt::CaseInsensitive) == 0)
                for (const QString &sense : entry.senses)
                    if (const auto m = fieldLabel().match(sense);
                        (m.hasMatch() && inFields(m.captured(1), own)) || (!m.hasMatch() && inFields(entry.field, own)))
                        fieldSense = true;
    static const QRegularExpression variant(QStringLiteral("^Also\\s+[^\\\\]{1,40}\\\\[^\\\\]{1,40}\\\\\\s*"));
    QSet<QString> given;
    for (const GcideEntry &entry : entries) {
        if (entry.headword.compare(topic.words.front(), Qt::CaseInsensitive) != 0)
            continue;
        for (qsizetype i = 0; i < entry.senses.size(); ++i) {
            const QString sense =
                QString(entry.senses[i]).remove(variant); // "Also -rid \-rid\" spells the word otherwise
            if (entry.obsolete.value(i)) {
                ++m_tally.obsolete;
                continue;
            }
            const auto m = fieldLabel().match(sense);
            const QString label = m.hasMatch() ? m.captured(1) : entry.field;
            const QString text = sense.mid(m.hasMatch() ? m.capturedEnd() : 0).trimmed();
            if (text.isEmpty() || !text.front().isLetter() || inflection.match(text).hasMatch() ||
                text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() < 3 || !holdsSentence(text)) {
                if (stubStart.match(text).hasMatch())
                    ++m_tally.stub;
                else if (quoted.match(text).hasMatch())
                    ++m_tally.quotation;
                else
                    ++m_tally.fragment;
                continue;
            }
            if (stubStart.match(text).hasMatch()) {
                ++m_tally.stub;
                continue;
            }
            if (quoted.match(text).hasMatch()) {
                ++m_tally.quotation;
                continue;
            }
            const QSet<QString> words = meaningfulWords(text) - names;
            const qsizetype shared = QSet<QString>(words).intersect(topicWords).size();
            qsizetype elsewhere = 0, anywhereElse = 0;
            for (const OtherSense &other : otherSenses) {
                const qsizetype n = QSet<QString>(words).intersect(other.words).size();
                anywhereElse = std::max(anywhereElse, n);
                if (!other.counterpart)
                    elsewhere = std::max(elsewhere, n);
            }
            if (!label.isEmpty() && !inFields(label, own)) {
                ++m_tally.otherField;
                continue;
            }
            if (label.isEmpty() && (shared == 0 || fieldSense)) {
                ++m_tally.unrelated;
                continue;
            }
            // A sense that shares nothing with the topic's gloss and something with another
            // sense's, or one word by chance where another sense shares several ("A tall cereal
            // plant" is no corn on the toe), is that other sense's.
            if ((shared == 0 && anywhereElse > 0) || (shared <= 1 && elsewhere >= 2)) {
                ++m_tally.otherSense;
                continue;
            }
            if (given.contains(text)) { // two entries of one sense
                ++m_tally.repeated;
                continue;
            }
            given.insert(text);
            ++m_tally.kept;
            if (!choice.entry)
                choice.entry = &entry;
            choice.senses << (m.hasMatch() || entry.field.isEmpty()
                                  ? sense
                                  : QStringLiteral("(%1) %2").arg(entry.field, sense));
        }
    }
    return choice;
}

QStringList SenseChooser::ownSenses(const GcideEntry &entry, const QString &field) const
{
    QStringList kept;
    for (qsizetype i = 0; i < entry.senses.size(); ++i) {
        const QString &sense = entry.senses[i];
        const auto m = fieldLabel().match(sense);
        const QString label = m.hasMatch() ? m.captured(1) : entry.field;
        const QString text = sense.mid(m.hasMatch() ? m.capturedEnd() : 0).trimmed();
        if (!entry.obsolete.value(i) && inFields(label, {field}) && !text.isEmpty() && text.front().isUpper() &&
            text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() >= 3 && holdsSentence(text))
            kept << text;
    }
    return kept;
}

const std::vector<DictionaryTopic> &dictionaryTopics()
{
    static const std::vector<DictionaryTopic> list{
        {"solanine", 15036638 /*plant toxin*/, "Chem"},
    };
    return list;
}

const Synset *SenseChooser::senseForAilments(const Synset &reached) const
{
    static const std::vector<quint32> ailments{14051917 /*pathological state*/, 14070360 /*disease*/,
                                               14052403 /*disorder*/, 14174549 /*infection*/};
    if (reached.lexFile == QLatin1String("noun.body") || m_wordnet.isKindOf(reached.offset, ailments))
        return nullptr;
    const QList<quint32> senses = m_lemmaSenses.value(
        reached.words.front().toLower().replace(QLatin1Char(' '), QLatin1Char('_')));
    if (senses.isEmpty() || senses.front() == reached.offset)
        return nullptr;
    const Synset *common = m_wordnet.find(senses.front());
    return common && m_wordnet.isKindOf(common->offset, ailments) ? common : nullptr;
}

} // namespace builder
