// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers
// The HTML bodies of the topics.

#include "builder.h"

namespace builder {

// Builds a gathering topic's page from its m_groups entry: introduction, heading, a bullet for
// each member, then one reference. The at() lookup throws for a topic that is no group, so bodyOf
// tests m_groups before it calls this.
QString Builder::groupBody(const Topic &topic)
{
    const Group &group = m_groups.at(topic.id);
    // The plants group is recognised by its title alone. Under another title it would cite the
    // food tables instead of WordNet, and its members would lose their links to the topics that
    // hold their figures.
    const bool plants = topic.title == QLatin1String("Medicinal Plants");
    // True for the USDA group as well: its first paragraph needs the citation too, and source then
    // points that [1] at the USDA reference.
    const bool tables = !plants && topic.id != m_plantPartsGroup;
    const qint64 source = topic.id == m_usdaGroup ? usdaReference : tables ? tablesReference : wordnetReference;
    QString html;
    // Picture and citation go with the first paragraph, so a group without an introduction shows
    // neither. Passing the strings to arg() together replaces the markers in one pass, so a
    // percent sign and digit inside the text is not taken for a marker.
    for (int i = 0; i < group.introduction.size(); ++i)
        html += i == 0 ? QStringLiteral("<p><img src=\"Images/%1\"/>%2%3</p>")
                             .arg(topic.picture, escape(group.introduction[i]), tables ? citation(1) : QString())
                       : QStringLiteral("<p>%1</p>").arg(escape(group.introduction[i]));
    html += QStringLiteral("<p class=\"zmrsubsubheading\">%1</p>").arg(escape(group.heading));
    for (qint64 member : group.members) {
        // A plant whose figures stand on another topic of it leads there too.
        QStringList figures;
        if (plants)
            for (qint64 holder : figuresOf(member))
                figures << link(holder);
        html += bullet("bullet_green",
                       figures.isEmpty()
                           ? link(member)
                           : QStringLiteral("%1 (figures: %2)").arg(link(member), figures.join(QStringLiteral(", "))));
    }
    // The block holds a single source, which is why citation(1) above is right whichever source
    // was chosen.
    html += referenceBlock({source});
    return html;
}

// A nutrient WordNet does not know: what the tables say of it.
QString Builder::madeNutrientBody(const Topic &topic)
{
    const Topic &parent = m_topics.at(topic.parent);
    // The link shows the parent's title in lower case because it stands in mid-sentence: under a
    // parent titled "Minerals" the text would read "one of the minerals measured in".
    QString html = QStringLiteral("<p><img src=\"Images/%1\"/>%2 is one of the %3 measured in the Indian Food "
                                  "Composition Tables 2017.%4</p>")
                       .arg(topic.picture, escape(topic.title), link(topic.parent, parent.title.toLower()), citation(1));
    html += nutrientSection(topic, 1);
    html += referenceBlock({tablesReference});
    return html;
}

// A plant food of the tables that has no topic of its own elsewhere.
QString Builder::foodBody(const Topic &topic)
{
    // value() gives null for a topic without a food, so the caller must have checked m_foodOf, as
    // bodyOf does.
    const IfctFood &food = *m_foodOf.value(topic.id);
    QStringList english;
    int unknown = 0;
    for (const LocalName &name : parseLocalNames(food.localNames, &unknown))
        if (name.language == QLatin1String("English"))
            english << splitNames(name.names);
    // The title itself is dropped whatever its case, so that a food is not listed as another name
    // for itself. If nothing else remains, the whole "Also known as" block is left out.
    english.removeIf([&](const QString &n) { return n.compare(topic.title, Qt::CaseInsensitive) == 0; });
    QString html;
    if (!english.isEmpty())
        html += QStringLiteral("<div class=\"zmralsoknown\"><b>Also known as:</b> %1</div>")
                    .arg(escape(english.join(QStringLiteral(", "))));
    html += foodSection(topic, food, 1, true);
    // A parent that is a group is a heading and not a plant, so the sentence is written just for
    // foods placed under another kind of topic.
    if (!m_groups.count(topic.parent))
        html += QStringLiteral("<p>The plant: %1.</p>").arg(link(topic.parent));
    html += samePlantBlock(topic);
    html += sameNameBlock(topic);
    html += referenceBlock({tablesReference});
    return html;
}

// A spice or herb of the USDA database that has no topic of its plant.
QString Builder::usdaBody(const Topic &topic)
{
    QString html = QStringLiteral("<p><img src=\"Images/leaf.png\"/>%1 is among the %2.</p>")
                       .arg(escape(topic.title), link(topic.parent));
    // The foods shown here share citation 1, since the page has the USDA database as its one
    // reference.
    for (const UsdaFood *food : m_usdaOf.value(topic.id))
        html += usdaSection(*food, 1);
    html += samePlantBlock(topic);
    html += sameNameBlock(topic);
    html += referenceBlock({usdaReference});
    return html;
}

// A substance only the 1913 dictionary describes.
QString Builder::dictionaryBody(const Topic &topic, const GcideEntry &entry)
{
    // The topic does not keep its dictionary field, so the field is looked up again by comparing
    // titles. A title that is no longer titleCase() of the listed word finds nothing, and
    // ownSenses then gets an empty field.
    const DictionaryTopic *wanted = nullptr;
    for (const DictionaryTopic &d : dictionaryTopics())
        if (titleCase(d.word) == topic.title)
            wanted = &d;
    QString html;
    const QStringList senses = m_senseChooser.ownSenses(entry, wanted ? wanted->field : QString());
    for (int i = 0; i < senses.size(); ++i)
        html += i == 0 ? QStringLiteral("<p><img src=\"Images/%1\"/>%2%3</p>")
                             .arg(topic.picture, escape(sentence(senses[i])), citation(1))
                       : QStringLiteral("<p>%1%2</p>").arg(escape(sentence(senses[i])), citation(1));
    html += QStringLiteral("<p>%1 is a kind of %2.</p>").arg(escape(topic.title), link(topic.parent));
    if (const QString origin = wholeOrigin(entry.etymology); !origin.isEmpty())
        html += QStringLiteral("<div class=\"sidenote\">Origin of the word: %1</div>").arg(escape(origin));
    html += QStringLiteral("<div class=\"sidenote\">WordNet 3.0 has no entry for %1; this topic gives the 1913 "
                           "dictionary\u2019s description.</div>")
                .arg(escape(topic.title.toLower()));
    html += referenceBlock({websterReference});
    return html;
}

// A nerve the navigator names and WordNet lacks: what WordNet says of nerves.
QString Builder::madePartBody(const Topic &topic)
{
    // A parent without a synset is looked up as offset 0. The sentence about nerves is written
    // only if find() returns a synset; the rest of the page does not depend on it.
    const Synset *nerve = m_wordnet.find(m_topics.at(topic.parent).synset ? m_topics.at(topic.parent).synset->offset
                                                                          : 0);
    QString html = QStringLiteral("<p>A nerve of the human body.</p>");
    if (nerve)
        html += QStringLiteral("<p>%1 is a kind of %2: %3<a href=\"#ref1\">[1]</a></p>")
                    .arg(escape(topic.title), link(topic.parent), escape(sentence(nerve->definition)));
    html += labelNotes(topic);
    html += QStringLiteral("<div class=\"sidenote\">The sources describe this nerve no further.</div>");
    html += referenceBlock({wordnetReference});
    return html;
}

// Tells the reader where a navigator picture labels this part differently from the topic's title;
// a difference in case alone does not count. The result is empty for a topic without such labels,
// so callers append it without a test.
QString Builder::labelNotes(const Topic &topic)
{
    QString html;
    for (const NavigatorPart *part : m_navigatorLabels.value(topic.id))
        if (part->label.compare(topic.title, Qt::CaseInsensitive) != 0)
            html += QStringLiteral("<div class=\"sidenote\">On the navigator's %1 picture this part is labelled "
                                   "\u201c%2\u201d.</div>")
                        .arg(escape(part->picture), escape(part->label));
    return html;
}

// Links to a topic under its own title, with the bare topic id as the href. Each call raises
// m_links, so a link that is built and then thrown away would still be counted. The id must exist,
// because at() throws otherwise.
QString Builder::link(qint64 id)
{
    ++m_links;
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(id).arg(escape(m_topics.at(id).title));
}

// Wraps content in a bullet paragraph whose marker is the CSS class kind. The content goes in as
// HTML, unescaped, because callers pass links and bold text; they have to escape plain text
// themselves.
QString Builder::bullet(const QString &kind, const QString &content) const
{
    return QStringLiteral("<p class=\"zmrbullet1\"><span class=\"%1\">&nbsp;</span>%2</p>").arg(kind, content);
}

// Writes the page of a tree root: its introduction, then links to its children. With withLater
// false, children in m_later are left out, which gives the page as it stands before those topics
// are added; bodyOf uses the default and lists them all.
QString Builder::rootBody(const Topic &topic, bool withLater)
{
    // The topic's id has to be among roots(), since the entry found here is used below without a
    // test.
    const RootEntry *entry = nullptr;
    for (const RootEntry &r : roots())
        if (r.id == topic.id)
            entry = &r;
    QString html;
    html += QStringLiteral("<p><img src=\"Images/%1\"/>%2</p>").arg(topic.picture, escape(entry->introduction.value(0)));
    for (int i = 1; i < entry->introduction.size(); ++i)
        html += QStringLiteral("<p>%1</p>").arg(escape(entry->introduction[i]));
    html += QStringLiteral("<p class=\"zmrsubsubheading\">In this part</p>");
    for (qint64 child : topic.children)
        if (withLater || !m_later.contains(child))
            html += bullet("bullet_green", link(child));
    return html;
}

// A pathway's page; `leftOut` names a step the first edition lacked, `added` one an update
// brought back.
QString Builder::pathwayBody(const Topic &topic, const QString &leftOut, const QString &added)
{
    // Both lists are searched because a topic may belong to a pathway from either one. The id must
    // occur in one of them, as the entry is used straight away.
    const PathwayEntry *entry = nullptr;
    for (const auto *list : {&pathways(), &laterPathways()})
        for (const PathwayEntry &p : *list)
            if (p.id == topic.id)
                entry = &p;
    QString html = QStringLiteral("<p><img src=\"Images/pathway.png\"/>%1<a href=\"#ref1\">[1]</a></p>")
                       .arg(escape(entry->summary));
    html += QStringLiteral("<p class=\"zmrsubsubheading\">Steps of the pathway</p>");
    bool webster = false;
    for (const QString &step : entry->steps) {
        if (step == leftOut)
            continue;
        // The keys of m_lemmas are in lower case with underscores for spaces, so a step written
        // "Citric acid" is looked up as "citric_acid". A missing key yields 0, which is treated as
        // having no synset.
        const quint32 offset = m_lemmas.value(step.toLower().replace(QLatin1Char(' '), QLatin1Char('_')));
        const Synset *synset = offset ? m_wordnet.find(offset) : nullptr;
        if (!synset) {
            // Not in WordNet: the older dictionary may know it, else the step is only named.
            const GcideEntry *older = m_gcide.nounEntry(step);
            html += bullet("bullet_green",
                           older ? QStringLiteral("<b>%1</b>: %2<a href=\"#ref2\">[2]</a>")
                                       .arg(escape(titleCase(step)), escape(sentence(older->senses.front())))
                                 : QStringLiteral("<b>%1</b>").arg(escape(titleCase(step))));
            // Counts each step that WordNet lacks, including those the older dictionary has just
            // described.
            ++m_skippedSteps;
            continue;
        }
        // Zero means that the synset was given no topic; the step is then named in plain text, as
        // there is no page to link to.
        const qint64 target = m_topicOfSynset.value(synset->offset);
        const QString name = target ? link(target) : escape(titleCase(step));
        html += bullet(
            "bullet_green",
            QStringLiteral("<b>%1</b>: %2<a href=\"#ref1\">[1]</a>").arg(name, escape(sentence(synset->definition))));
        // The older definition is added beneath the first WordNet step that has one and not
        // repeated for later steps; webster remembers that. Steps missing from WordNet show their
        // dictionary text above regardless of this flag and do not set it.
        if (const GcideEntry *older = m_gcide.nounEntry(step); older && !webster) {
            html += QStringLiteral("<p class=\"listcross\"><span class=\"inner_bullet\">&nbsp;</span>%1"
                                   "<a href=\"#ref2\">[2]</a></p>")
                        .arg(escape(sentence(older->senses.front())));
            webster = true;
        }
    }
    html += QStringLiteral("<div class=\"sidenote\">The steps are listed in the order in which the pathway "
                           "runs; each is described from the sources.</div>");
    if (!added.isEmpty())
        html += QStringLiteral("<div class=\"sidenote\">Corrected edition: the step \u201c%1\u201d, missing from "
                               "the first edition, has been added.</div>")
                    .arg(escape(titleCase(added)));
    // The order is fixed by the text above, which writes #ref1 for WordNet and #ref2 for the
    // dictionary by hand. Swapping the two ids would send those citations to the wrong source.
    html += referenceBlock({wordnetReference, websterReference});
    return html;
}

// Writes the numbered references that the citations jump to. The number is the position in ids and
// not the reference's own id: for {wordnetReference, tablesReference}, that is {1, 3}, the tables
// become ref2. Callers must therefore cite by position.
QString Builder::referenceBlock(const std::vector<qint64> &ids)
{
    QString html = QStringLiteral("<div class=\"ref-container\"><p class=\"zmrsubsubheading\">References</p><ol>");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Each id passed in must already be in m_references, because its title is read without a
        // test.
        const Reference *ref = nullptr;
        for (const Reference &r : m_references)
            if (r.id == ids[i])
                ref = &r;
        html +=
            QStringLiteral("<li><a id=\"ref%1\" href=\"%2\">%3</a></li>").arg(i + 1).arg(ids[i]).arg(escape(ref->title));
    }
    // The closing source line covers WordNet, the food tables and the USDA database. The
    // dictionary adds nothing to it, so a page that cites the dictionary alone ends right after
    // the list.
    QStringList sources;
    if (std::find(ids.begin(), ids.end(), wordnetReference) != ids.end())
        sources << QStringLiteral("of the definitions: <a href=\"reference:%1\">WordNet 3.0</a>").arg(wordnetReference);
    if (std::find(ids.begin(), ids.end(), tablesReference) != ids.end())
        sources << QStringLiteral("of the figures: <a href=\"reference:%1\">Indian Food Composition Tables 2017</a>")
                       .arg(tablesReference);
    // When the food tables are cited too, "of the figures" already stands for them, so the USDA
    // figures are called the spice's figures to keep the two apart.
    if (std::find(ids.begin(), ids.end(), usdaReference) != ids.end())
        sources << QStringLiteral(
                       "of the %1figures: <a href=\"reference:%2\">USDA National Nutrient Database, release 24</a>")
                       .arg(std::find(ids.begin(), ids.end(), tablesReference) != ids.end() ? "spice\u2019s " : "")
                       .arg(usdaReference);
    html += sources.isEmpty() ? QStringLiteral("</ol></div>")
                              : QStringLiteral("</ol><p class=\"reference\">Source %1.</p></div>")
                                    .arg(sources.join(QStringLiteral("; ")));
    return html;
}

// Picks the writer for a topic and returns its HTML without storing it. The special kinds are
// tested first and return at once; what is left has a synset and gets the WordNet page, assembled
// below. An empty result for a monograph topic means that the other stage supplies the body.
QString Builder::bodyOf(Topic &topic)
{
    if (m_monographs.owns(topic.id))
        return {}; // written by the monograph stage
    if (m_madeParts.contains(topic.id))
        return madePartBody(topic);
    if (m_groups.count(topic.id))
        return groupBody(topic);
    if (m_madeNutrients.contains(topic.id))
        return madeNutrientBody(topic);
    // Foods count here only without a synset. A topic with both gets the WordNet page, and its
    // figures are appended near the end.
    if (!topic.synset && m_foodOf.contains(topic.id))
        return foodBody(topic);
    if (!topic.synset && m_usdaOf.contains(topic.id))
        return usdaBody(topic);
    if (const GcideEntry *entry = m_dictionaryTopics.value(topic.id))
        return dictionaryBody(topic, *entry);
    // By now a topic without a synset is taken to be a root if it has no parent and a pathway
    // otherwise. A new kind of topic without a synset needs its own test above this line, or
    // pathwayBody would look for an entry that does not exist.
    if (!topic.synset)
        return topic.parent == 0 ? rootBody(topic) : pathwayBody(topic);
    const Synset &s = *topic.synset;
    QString html;
    QStringList synonyms;
    // Starts at 1 because the first word is the synset's main name, the one used below to search
    // the dictionary. The words are escaped here, so the joined list must not be escaped again.
    for (int i = 1; i < s.words.size(); ++i)
        synonyms << escape(s.words[i]);
    if (!synonyms.isEmpty())
        html += QStringLiteral("<div class=\"zmralsoknown\"><b>Also known as:</b> %1</div>").arg(synonyms.join(", "));
    const QString definition = escape(sentence(s.definition)) + QStringLiteral("<a href=\"#ref1\">[1]</a>");
    // The picture is kept for topics near the top of the tree or with many children: at depth 3, a
    // topic with 12 children shows it and one with 11 does not.
    if (topic.depth <= 1 || topic.children.size() >= 12)
        html += QStringLiteral("<p><img src=\"Images/%1\"/>%2</p>").arg(topic.picture, definition);
    else
        html += QStringLiteral("<p>%1</p>").arg(definition);
    // The sentence depends on why the topic sits under its parent. A group merely gathers its
    // members, so "a kind of" would be wrong there. An ailment's place need not follow WordNet, so
    // its first hypernym is named beside the parent. Other topics, and ailments whose hypernym is
    // not found, are called a kind of their parent.
    if (m_groups.count(topic.parent))
        html += QStringLiteral("<p>%1 is among the %2.</p>").arg(escape(topic.title), link(topic.parent));
    else if (const Synset *kind = m_ailmentSenses.contains(topic.id) && !s.hypernyms.empty()
                                      ? m_wordnet.find(s.hypernyms.front())
                                      : nullptr)
        html += QStringLiteral("<p>%1 is listed under %2; WordNet counts it a kind of %3.</p>")
                    .arg(escape(topic.title), link(topic.parent), escape(kind->words.front()));
    else if (topic.parent && m_topics.count(topic.parent))
        html += QStringLiteral("<p>%1 is a kind of %2.</p>").arg(escape(topic.title), link(topic.parent));
    html += labelNotes(topic);
    html += samePlantBlock(topic);
    html += sameNameBlock(topic);

    // WordNet is always reference 1, matching the #ref1 written into the definition. Each later
    // source is pushed just before it is cited, and the size of refs after the push is its
    // citation number.
    std::vector<qint64> refs{wordnetReference};
    const SenseChooser::Choice choice = m_senseChooser.choose(m_gcide.nounEntries(s.words.front()), s);
    const GcideEntry *entry = choice.entry;
    // With no chosen senses the dictionary is neither cited nor listed, and the next source takes
    // number 2. The entry is read only inside this branch.
    if (const QStringList &senses = choice.senses; !senses.isEmpty()) {
        refs.push_back(websterReference);
        const int n = static_cast<int>(refs.size());
        html += QStringLiteral("<p class=\"zmrsubsubheading\">Historical definition</p>");
        // At most three senses are shown, however many the chooser returns.
        for (qsizetype i = 0; i < std::min<qsizetype>(3, senses.size()); ++i)
            html += QStringLiteral("<p>%1%2</p>").arg(escape(sentence(senses[i])), citation(n));
        if (const QString origin = wholeOrigin(entry->etymology); !origin.isEmpty())
            html += QStringLiteral("<div class=\"sidenote\">Origin of the word: %1</div>").arg(escape(origin));
        if (const QString note = entry->notes.isEmpty() ? QString() : completeSentences(entry->notes.front());
            !note.isEmpty())
            html += QStringLiteral("<div class=\"sidenote\">Note: %1</div>").arg(escape(note));
    }
    if (!s.examples.isEmpty()) {
        html += QStringLiteral("<p class=\"zmrsubsubheading\">Examples</p>");
        for (const QString &example : s.examples)
            html += bullet("bullet_black", QStringLiteral("<i>“%1”</i>").arg(escape(example)));
    }
    if (!topic.children.empty()) {
        html += QStringLiteral("<p class=\"zmrsubsubheading\">Kinds of %1</p>").arg(escape(topic.title));
        // The whole list: a page that named only some of its kinds would hide the others from
        // a reader who does not open the browse tree (Herb (plant) has more than 350).
        for (qint64 child : topic.children)
            html += bullet("bullet_green", link(child));
    }
    // Collected apart so that the heading appears only if at least one part has a topic. Parts
    // that were given none are passed over, as are the wholes below.
    QString parts;
    for (quint32 part : s.parts)
        if (qint64 target = m_topicOfSynset.value(part))
            parts += bullet("bullet_red", link(target));
    if (!parts.isEmpty())
        html += QStringLiteral("<p class=\"zmrsubsubheading\">Parts</p>") + parts;
    QString wholes;
    for (quint32 whole : s.wholes)
        if (qint64 target = m_topicOfSynset.value(whole))
            wholes += bullet("bullet_black", link(target));
    if (!wholes.isEmpty())
        html += QStringLiteral("<p class=\"zmrsubsubheading\">Part of</p>") + wholes;
    // The tables are pushed once even if the topic shows both a food and nutrient columns, so the
    // two sections share one number.
    if (m_foodOf.contains(topic.id) || m_columnsOfTopic.contains(topic.id)) {
        refs.push_back(tablesReference);
        const int n = static_cast<int>(refs.size());
        if (m_foodOf.contains(topic.id))
            html += foodSection(topic, *m_foodOf.value(topic.id), n, false);
        if (m_columnsOfTopic.contains(topic.id))
            html += nutrientSection(topic, n);
    }
    if (m_usdaOf.contains(topic.id)) {
        // Pushed before the loop, so several USDA foods on one topic cite the same reference.
        refs.push_back(usdaReference);
        for (const UsdaFood *food : m_usdaOf.value(topic.id))
            html += usdaSection(*food, static_cast<int>(refs.size()));
    }
    // Has to come last, when refs is complete. A page using all four sources numbers them WordNet
    // 1, dictionary 2, tables 3, USDA 4; without the dictionary the tables are 2 and USDA 3.
    html += referenceBlock(refs);
    return html;
}

} // namespace builder
