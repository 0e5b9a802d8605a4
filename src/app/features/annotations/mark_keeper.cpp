// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "mark_keeper.h"
#include "annotation.h"
#include "app/utils/exception.h"
#include "app/utils/html_document.h"
#include "app/utils/text_marks.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace qly {

namespace {

// How much of the text on each side of a mark tells its place among repeats of its words.
constexpr qsizetype contextLength = 64;
// Repeats of a mark's words considered at most (a one-letter mark on a huge page).
constexpr int maximumCandidates = 100000;

// Carries the reader's marks over from an old topic body to a new one and words the notices for
// those that could not follow. A mark's words are taken from the old body's plain text, looked up
// in the new text with white space folded, and wrapped there in a copy of the old element. The
// hook applies this to a whole update: its first half snapshots titles, bodies and annotation ids,
// its second half compares them with what is stored now, writes the re-marked bodies and records
// the losses. Both halves and the keeper share one state, so the first half has to run before the
// second.
bool isFoldableSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f') || c == QChar::Nbsp;
}

// A text with each run of white space as one space, and where each of its characters came from.
struct Folded {
    QString text;
    // Runs parallel to `text`: entry n is the offset in the unfolded text of folded character n.
    // For a run of white space that is the offset of its first character.
    std::vector<qsizetype> from;
};

// For "a \n b" the result is "a b" with offsets 0, 1 and 4: the first space of the run is kept and
// the two characters after it are skipped. White space at either end is folded too, but not
// dropped.
Folded fold(QStringView text)
{
    Folded folded;
    folded.text.reserve(text.size());
    folded.from.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isFoldableSpace(text[i])) {
            // Skipping here also skips the push_back below, which keeps `from` exactly as long as
            // `text`.
            if (!folded.text.isEmpty() && folded.text.back() == QLatin1Char(' '))
                continue;
            folded.text += QLatin1Char(' ');
        } else {
            folded.text += text[i];
        }
        folded.from.push_back(i);
    }
    return folded;
}

QString foldedText(QStringView text)
{
    return fold(text).text;
}

// Counts equal characters backwards from both ends: "the red" and "a bed" share "ed", so 2. An
// empty text on either side gives 0.
qsizetype commonSuffix(QStringView a, QStringView b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n])
        ++n;
    return n;
}

qsizetype commonPrefix(QStringView a, QStringView b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

// A mark as the old body shows it: its words, what stands around them, and where.
struct OldMark {
    QString words; // folded, without white space at either end
    QString before;
    QString after;
    // A share rather than an offset, so that places in two texts of different length can be
    // compared.
    double place = 0; // where it began, as a share of the old text
    // Points into the parsed old document, which has to outlive the mark.
    const HtmlNode *element = nullptr;
};

// Reads a mark's words and surroundings out of the old text. White space at the ends of the range
// is trimmed off first, and it then counts as part of the surroundings. A range of nothing but
// white space yields nothing, as there are no words to look for.
std::optional<OldMark> oldMark(const QString &stream, std::pair<qsizetype, qsizetype> range, const HtmlNode *element)
{
    auto [from, to] = range;
    while (from < to && isFoldableSpace(stream[from]))
        ++from;
    while (to > from && isFoldableSpace(stream[to - 1]))
        --to;
    if (from >= to)
        return std::nullopt;
    OldMark mark;
    mark.words = foldedText(QStringView(stream).mid(from, to - from));
    const qsizetype reach = contextLength * 4; // folding shortens it
    // Near the start of the text the context is simply shorter. It is cut before it is folded, so
    // the end next to the mark is the one that is kept whole: right() for the text before, left()
    // for the text after.
    const qsizetype start = std::max<qsizetype>(0, from - reach);
    mark.before = foldedText(QStringView(stream).mid(start, from - start)).right(contextLength);
    mark.after = foldedText(QStringView(stream).mid(to, reach)).left(contextLength);
    mark.place = stream.isEmpty() ? 0 : double(from) / double(stream.size());
    mark.element = element;
    return mark;
}

// Where the mark's words stand in the new text, as a range of its stream.
std::optional<std::pair<qsizetype, qsizetype>> findAgain(const OldMark &mark, const Folded &text, qsizetype streamSize)
{
    const QStringView haystack(text.text);
    std::optional<qsizetype> best;
    // Below any real score, so the first occurrence is taken even when nothing around it agrees.
    // The words alone are enough to keep a mark.
    qsizetype bestScore = -1;
    double bestDistance = 0;
    int candidates = 0;
    // The search resumes one character further on, not after the match, so overlapping repeats
    // count too: "aa" is found twice in "aaa".
    for (qsizetype at = haystack.indexOf(mark.words); at >= 0 && candidates < maximumCandidates;
         at = haystack.indexOf(mark.words, at + 1), ++candidates) {
        const qsizetype end = at + mark.words.size();
        const qsizetype score = commonSuffix(mark.before, haystack.left(at)) +
                                commonPrefix(mark.after, haystack.mid(end));
        // The folded position is turned back into an offset of the unfolded text, since the old
        // place was measured in unfolded text as well.
        const double place = streamSize ? double(text.from[static_cast<std::size_t>(at)]) / double(streamSize) : 0;
        const double distance = std::abs(place - mark.place);
        if (score > bestScore || (score == bestScore && distance < bestDistance)) {
            best = at;
            bestScore = score;
            bestDistance = distance;
        }
    }
    if (!best)
        return std::nullopt;
    // The end is taken from the last matched character plus one, because there is no entry after
    // it when the words close the text. In "x a \n b" the words "a b" match folded characters 2 to
    // 4, whose offsets run from 2 to 6, giving the range 2 to 7.
    const qsizetype last = *best + mark.words.size() - 1;
    return std::pair{text.from[static_cast<std::size_t>(*best)], text.from[static_cast<std::size_t>(last)] + 1};
}

// Copies the tag, namespace and attributes, the annotation id among them, but not the children:
// the new element is to hold text of the new body.
std::unique_ptr<HtmlNode> copyOfElement(const HtmlNode &element)
{
    auto copy = HtmlNode::element(element.tag);
    copy->ns = element.ns;
    copy->attributes = element.attributes;
    return copy;
}

} // namespace

CarriedMarks carryMarks(const QString &oldBody, const QString &newBody, const QList<qint64> &ids)
{
    CarriedMarks result;
    const QString attribute = QString::fromLatin1(annotationIdAttribute);
    const HtmlDocument before = HtmlDocument::parse(oldBody);
    HtmlDocument after = HtmlDocument::parse(newBody);

    // When several elements carry the same id, the first one visited serves as the pattern for the
    // copy.
    QHash<QString, const HtmlNode *> firstElement;
    before.body()->visitElements([&](const HtmlNode &element) {
        if (element.hasAttribute(attribute) && !firstElement.contains(element.attribute(attribute)))
            firstElement.insert(element.attribute(attribute), &element);
    });
    // Ids the new body brings along itself. These must not be wrapped a second time.
    QSet<QString> already;
    after.body()->visitElements([&](const HtmlNode &element) {
        if (element.hasAttribute(attribute))
            already.insert(element.attribute(attribute));
    });
    const QString oldStream = textStreamOf(*before.body()).text;
    const QHash<QString, std::pair<qsizetype, qsizetype>> ranges = rangesOfValues(*before.body(), attribute);
    const QString newStream = textStreamOf(*after.body()).text;
    // Folded once and searched for each mark.
    const Folded folded = fold(newStream);

    // Found first, wrapped afterwards: marks add no text, so every range stays true while they go in.
    std::vector<std::pair<std::pair<qsizetype, qsizetype>, const HtmlNode *>> placements;
    for (qint64 id : ids) {
        const QString key = QString::number(id);
        if (already.contains(key)) {
            result.kept << id;
            continue;
        }
        const auto range = ranges.constFind(key);
        if (range == ranges.constEnd() || !firstElement.contains(key))
            continue; // not on the old text either: neither kept nor lost now
        // A mark without words, or whose words are not found, ends up in `lost`.
        const std::optional<OldMark> mark = oldMark(oldStream, *range, firstElement.value(key));
        const std::optional<std::pair<qsizetype, qsizetype>> found = mark ? findAgain(*mark, folded, newStream.size())
                                                                          : std::nullopt;
        if (!found) {
            result.lost << id;
            continue;
        }
        placements.push_back({*found, mark->element});
        result.kept << id;
    }
    // `body` stays empty here even if marks were lost, which tells the caller that there is
    // nothing to write.
    if (placements.empty())
        return result;
    // The callback makes a fresh copy at each call. The pattern elements belong to `before`, which
    // is still alive here.
    for (const auto &[range, element] : placements)
        wrapTextRange(*after.body(), range.first, range.second, [element] { return copyOfElement(*element); });
    result.body = storedBodyText(after);
    return result;
}

// Parses the whole body, so call it once per body and keep the set. A mark split over several
// elements counts once, and an attribute that is not a number is passed over.
QSet<qint64> marksInBody(const QString &body)
{
    const QString attribute = QString::fromLatin1(annotationIdAttribute);
    QSet<qint64> ids;
    HtmlDocument::parse(body).body()->visitElements([&](const HtmlNode &element) {
        bool ok = false;
        const qint64 id = element.attribute(attribute).toLongLong(&ok);
        if (ok && element.hasAttribute(attribute))
            ids.insert(id);
    });
    return ids;
}

// What the two halves of the hook hand on to each other and to the keeper. The map is ordered by
// topic id, and that gives `lost` its topic order.
struct MarkKeeper::State {
    struct Topic {
        // The title before the update, the only one left to show if the update removes the topic.
        QString title;
        QString body;
        QList<qint64> ids;
        // The part of `ids` whose stored type is highlight; it decides between "highlight" and
        // "mark" in the notices.
        QSet<qint64> highlights;
    };
    std::map<qint64, Topic> topics;
    QList<LostMarks> lost;
};

MarkKeeper::MarkKeeper() : m_state(std::make_shared<State>()) {}

// Both functions hold the state by shared pointer, so the hook stays usable even if the keeper
// itself is gone first.
ContentUpdateHook MarkKeeper::hook() const
{
    ContentUpdateHook hook;
    hook.before = [state = m_state](DbTransaction &transaction) {
        // Starts afresh, so nothing from an earlier run is compared or reported again.
        state->topics.clear();
        state->lost.clear();
        // Each body is read once, however many marks its topic carries.
        const DbRows bodies = transaction.query(QStringLiteral(
            "SELECT id, title, body FROM xenon_data WHERE id IN (SELECT data_id FROM xenon_annotation)"));
        for (const DbRow &row : bodies) {
            State::Topic &topic = state->topics[row.value(QStringLiteral("id")).toLongLong()];
            topic.title = row.value(QStringLiteral("title")).toString();
            topic.body = row.value(QStringLiteral("body")).toString();
        }
        // The inner join leaves out annotations whose topic was already missing before the update,
        // so this update is not blamed for them.
        const DbRows rows = transaction.query(
            QStringLiteral("SELECT a.id AS id, a.type AS type, d.id AS topic "
                           "FROM xenon_annotation a JOIN xenon_data d ON d.id = a.data_id ORDER BY d.id, a.id"));
        for (const DbRow &row : rows) {
            State::Topic &topic = state->topics[row.value(QStringLiteral("topic")).toLongLong()];
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            topic.ids << id;
            if (row.value(QStringLiteral("type")).toString() == storedValue(AnnotationType::highlight))
                topic.highlights.insert(id);
        }
    };
    // Compares each snapshot with the stored row: a missing row means the topic was removed, an
    // equal body needs no work, and any other body gets its marks carried over.
    hook.after = [state = m_state](DbTransaction &transaction) {
        for (const auto &[topicId, topic] : state->topics) {
            const DbRows rows = transaction.query(QStringLiteral("SELECT title, body FROM xenon_data WHERE id = ?"),
                                                  QVariantList() << topicId);
            LostMarks lost{topicId, topic.title};
            QList<qint64> gone;
            QSet<qint64> standing; // the marks that stood in the old body
            if (rows.isEmpty()) {
                lost.topicRemoved = true;
                standing = marksInBody(topic.body);
                // Only marks that stood in the old body are lost with the topic. One that had
                // already lost its place is not reported again.
                for (qint64 id : topic.ids)
                    if (standing.contains(id))
                        gone << id;
            } else {
                const QString body = rows.first().value(QStringLiteral("body")).toString();
                lost.title = rows.first().value(QStringLiteral("title")).toString();
                if (body == topic.body)
                    continue;
                const CarriedMarks carried = carryMarks(topic.body, body, topic.ids);
                // The write has to hit exactly one row. Otherwise the exception ends the hook, and
                // its message promises that the whole update is dropped, so whoever runs the hook
                // must roll back on a throw.
                if (carried.body && transaction.execute(QStringLiteral("UPDATE xenon_data SET body = ? WHERE id = ?"),
                                                        QVariantList() << *carried.body << topicId) != 1)
                    throw AppException(
                        QStringLiteral("The update could not keep your marks on %1, so none of it was kept")
                            .arg(lost.title));
                gone = carried.lost;
            }
            if (gone.isEmpty())
                continue;
            // The old body is parsed for this only once a loss is certain; for a removed topic it
            // was done above.
            if (!lost.topicRemoved)
                standing = marksInBody(topic.body);
            // With ids 3, 5 and 8, of which 3 and 5 stood in the old body and 5 was lost, `placed`
            // is 2 and `lost` is 1.
            lost.placed = static_cast<int>(
                std::count_if(topic.ids.begin(), topic.ids.end(), [&](qint64 id) { return standing.contains(id); }));
            lost.lost = static_cast<int>(gone.size());
            // `gone` is not empty at this point, so this cannot come out true for want of marks.
            lost.highlights = std::all_of(gone.begin(), gone.end(),
                                          [&](qint64 id) { return topic.highlights.contains(id); });
            state->lost << lost;
        }
    };
    return hook;
}

// The state has no lock, so this must not be called while the hook is running.
QList<LostMarks> MarkKeeper::lost() const
{
    return m_state->lost;
}

QStringList MarkKeeper::notices() const
{
    return lostMarksNotices(m_state->lost);
}

QStringList lostMarksNotices(const QList<LostMarks> &lost)
{
    if (lost.isEmpty())
        return {};
    // Calls with a count of 2 ask for the plural outright, as "1 of your marks" needs it whatever
    // the number lost.
    auto noun = [](int count, bool highlights) {
        if (highlights)
            return count == 1 ? QStringLiteral("highlight") : QStringLiteral("highlights");
        return count == 1 ? QStringLiteral("mark") : QStringLiteral("marks");
    };
    // A single topic is named by its title; several are only counted.
    if (lost.size() == 1) {
        const LostMarks &one = lost.first();
        const QString what = noun(one.lost, one.highlights);
        if (one.topicRemoved)
            return {one.placed == 1 ? QStringLiteral("The update removed %1, with your %2 on it").arg(one.title, what)
                                    : QStringLiteral("The update removed %1, with %2 of your %3 on it")
                                          .arg(one.title)
                                          .arg(one.lost)
                                          .arg(noun(2, one.highlights))};
        // The reader's one mark on the topic is the one lost, so no numbers are given.
        if (one.placed == 1)
            return {QStringLiteral("Your %1 on %2 no longer matches the corrected text").arg(what, one.title)};
        // The verb follows the number lost: "1 of your marks on Rome no longer matches", but "2 of
        // your marks on Rome no longer match".
        return {QStringLiteral("%1 of your %2 on %3 no longer %4 the corrected text")
                    .arg(one.lost)
                    .arg(noun(2, one.highlights), one.title,
                         one.lost == 1 ? QStringLiteral("matches") : QStringLiteral("match"))};
    }
    // The hook records a topic only with at least one loss, so two or more topics give a count of
    // at least 2 and the plural wording fits. One lost mark of another kind turns "highlights"
    // into "marks" for the whole line.
    int count = 0;
    bool highlights = true;
    for (const LostMarks &topic : lost) {
        count += topic.lost;
        highlights = highlights && topic.highlights;
    }
    return {QStringLiteral("%1 of your %2 on %3 topics no longer match the corrected text")
                .arg(count)
                .arg(noun(2, highlights))
                .arg(lost.size())};
}

} // namespace qly
