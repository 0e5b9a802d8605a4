// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "reader_text.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <utility>

namespace qly {

namespace {

bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isAsciiAlnum(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A word's byte: an ASCII letter or digit, or part of any other than ASCII character.
bool isWordByte(unsigned char c)
{
    return isAsciiAlnum(c) || c >= 0x80;
}

// Calls `visit(at, word)` for each run of word bytes of `text`, in order.
template <typename Visit>
void forEachWord(std::string_view text, Visit &&visit)
{
    for (std::size_t at = 0; at < text.size();) {
        if (!isWordByte(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && isWordByte(static_cast<unsigned char>(text[end])))
            ++end;
        visit(at, text.substr(at, end - at));
        at = end;
    }
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

// Tags that begin or end a block of text: the reader sees a new line there.
bool isBlockTag(std::string_view name)
{
    static constexpr std::array<std::string_view, 24> blocks{
        "p",  "div", "li", "br",    "h1", "h2", "h3", "h4", "h5",         "h6",  "ol",      "ul",
        "tr", "td",  "th", "table", "dd", "dt", "dl", "hr", "blockquote", "pre", "section", "caption"};
    const std::string name_ = lowered(name);
    return std::find(blocks.begin(), blocks.end(), name_) != blocks.end();
}

void appendUtf8(std::string &out, std::uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The character a reference names (without its & and ;), or 0 when it names none known.
std::uint32_t referenced(std::string_view name)
{
    if (name.size() >= 2 && name[0] == '#') {
        std::uint32_t code = 0;
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 7)
            return 0;
        for (const char c : digits) {
            int value = -1;
            if (c >= '0' && c <= '9')
                value = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                value = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                value = c - 'A' + 10;
            if (value < 0)
                return 0;
            code = code * (hex ? 16 : 10) + std::uint32_t(value);
        }
        return code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) ? code : 0;
    }
    static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 30> named{{
        {"amp", '&'},      {"lt", '<'},       {"gt", '>'},        {"quot", '"'},     {"apos", '\''},
        {"nbsp", ' '},     {"ndash", 0x2013}, {"mdash", 0x2014},  {"lsquo", 0x2018}, {"rsquo", 0x2019},
        {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"hellip", 0x2026}, {"deg", 0xB0},     {"middot", 0xB7},
        {"eacute", 0xE9},  {"egrave", 0xE8},  {"aacute", 0xE1},   {"agrave", 0xE0},  {"iacute", 0xED},
        {"oacute", 0xF3},  {"uacute", 0xFA},  {"ntilde", 0xF1},   {"ccedil", 0xE7},  {"auml", 0xE4},
        {"ouml", 0xF6},    {"uuml", 0xFC},    {"times", 0xD7},    {"micro", 0xB5},   {"plusmn", 0xB1},
    }};
    for (const auto &[entity, code] : named)
        if (entity == name)
            return code;
    return 0;
}

// Builds reader text a piece at a time: blanks and line ends are held back until a character
// follows them, so that no line starts or ends with a blank and no line is empty.
class TextOut {
public:
    explicit TextOut(std::size_t reserve) { m_text.reserve(reserve); }
    void space() { m_space = true; }
    void line() { m_line = true; }
    void put(char c)
    {
        if (!m_text.empty()) {
            if (m_line)
                m_text += '\n';
            else if (m_space)
                m_text += ' ';
        }
        m_line = m_space = false;
        m_text += c;
    }
    void put(std::string_view s)
    {
        for (const char c : s)
            put(c);
    }
    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
    bool m_space = false;
    bool m_line = false;
};

// A query word's matching form: without a plural's ending, so that "lungs" marks "lung".
std::string matchStem(const std::string &word)
{
    if (word.size() > 4 && word.compare(word.size() - 3, 3, "ies") == 0)
        return word.substr(0, word.size() - 3);
    if (word.size() > 4 &&
        (word.compare(word.size() - 3, 3, "ses") == 0 || word.compare(word.size() - 3, 3, "xes") == 0 ||
         word.compare(word.size() - 4, 4, "ches") == 0 || word.compare(word.size() - 4, 4, "shes") == 0))
        return word.substr(0, word.size() - 2);
    if (word.size() > 3 && word.back() == 's' && word[word.size() - 2] != 's')
        return word.substr(0, word.size() - 1);
    return word;
}

struct Match {
    std::size_t at;
    std::size_t size;
};

// Where the words of `line` that begin with a stem lie (a stem of fewer than three letters must
// be the whole word), in order.
std::vector<Match> wordMatches(std::string_view line, const std::vector<std::string> &stems, std::vector<bool> *found)
{
    std::vector<Match> matches;
    forEachWord(line, [&](std::size_t at, std::string_view piece) {
        const std::string word = lowered(piece);
        for (std::size_t s = 0; s < stems.size(); ++s) {
            const std::string &stem = stems[s];
            if (stem.empty())
                continue;
            const bool hit = stem.size() < 3 ? word == stem : word.compare(0, stem.size(), stem) == 0;
            if (hit) {
                matches.push_back({at, piece.size()});
                if (found)
                    (*found)[s] = true;
                break;
            }
        }
    });
    return matches;
}

// Where `needle` (lower-case) lies in `line`, ASCII case ignored.
std::size_t findFolded(std::string_view line, std::string_view needle, std::size_t from = 0)
{
    if (needle.empty() || needle.size() > line.size())
        return std::string_view::npos;
    for (std::size_t at = from; at + needle.size() <= line.size(); ++at) {
        std::size_t i = 0;
        while (i < needle.size() && lower(line[at + i]) == needle[i])
            ++i;
        if (i == needle.size())
            return at;
    }
    return std::string_view::npos;
}

// Moves `at` back to the start of the word it is in.
std::size_t wordStart(std::string_view line, std::size_t at)
{
    while (at > 0 && !isSpace(static_cast<unsigned char>(line[at - 1])))
        --at;
    return at;
}

// The optimal string alignment distance of `a` and `b` (lower-case), or `most` + 1 once it must
// be more than `most`.
int spellingDistance(std::string_view a, std::string_view b, int most)
{
    const int n = int(a.size()), m = int(b.size());
    if (std::abs(n - m) > most)
        return most + 1;
    std::vector<int> before(std::size_t(m + 1)), previous(std::size_t(m + 1)), current(std::size_t(m + 1));
    for (int j = 0; j <= m; ++j)
        previous[std::size_t(j)] = j;
    for (int i = 1; i <= n; ++i) {
        current[0] = i;
        int rowBest = current[0];
        for (int j = 1; j <= m; ++j) {
            const int cost = lower(a[std::size_t(i - 1)]) == b[std::size_t(j - 1)] ? 0 : 1;
            int d = std::min(
                {previous[std::size_t(j)] + 1, current[std::size_t(j - 1)] + 1, previous[std::size_t(j - 1)] + cost});
            if (i > 1 && j > 1 && lower(a[std::size_t(i - 1)]) == b[std::size_t(j - 2)] &&
                lower(a[std::size_t(i - 2)]) == b[std::size_t(j - 1)])
                d = std::min(d, before[std::size_t(j - 2)] + 1);
            current[std::size_t(j)] = d;
            rowBest = std::min(rowBest, d);
        }
        if (rowBest > most)
            return most + 1;
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[std::size_t(m)];
}

} // namespace

std::pair<int, std::string> nearestSpelling(std::string_view text, std::string_view word, int most)
{
    const std::string folded = lowered(word);
    int best = spellingDistance(text, folded, most);
    std::string_view piece = text;
    if (text.find(' ') != std::string_view::npos) {
        forEachWord(text, [&](std::size_t, std::string_view w) {
            if (const int d = spellingDistance(w, folded, std::min(most, best)); d < best) {
                best = d;
                piece = w;
            }
        });
    }
    if (best > most)
        return {-1, {}};
    return {best, std::string(piece)};
}

std::string readerText(std::string_view html)
{
    TextOut out(html.size() / 2);
    for (std::size_t i = 0; i < html.size();) {
        const auto c = static_cast<unsigned char>(html[i]);
        if (c == '<') {
            if (html.substr(i, 4) == "<!--") {
                const std::size_t end = html.find("-->", i + 4);
                i = end == std::string_view::npos ? html.size() : end + 3;
                continue;
            }
            const std::size_t end = html.find('>', i + 1);
            if (end == std::string_view::npos) { // not a tag: a stray "<"
                out.put('<');
                ++i;
                continue;
            }
            std::size_t nameAt = i + 1;
            if (nameAt < end && html[nameAt] == '/')
                ++nameAt;
            std::size_t nameEnd = nameAt;
            while (nameEnd < end && isAsciiAlnum(static_cast<unsigned char>(html[nameEnd])))
                ++nameEnd;
            if (isBlockTag(html.substr(nameAt, nameEnd - nameAt)))
                out.line();
            i = end + 1;
            continue;
        }
        if (c == '&') {
            const std::size_t semi = html.find(';', i + 1);
            if (semi != std::string_view::npos && semi - i <= 10) {
                if (const std::uint32_t code = referenced(html.substr(i + 1, semi - i - 1))) {
                    if (code < 0x20 || code == 0xA0 || code == ' ') {
                        out.space();
                    } else {
                        std::string bytes;
                        appendUtf8(bytes, code);
                        out.put(bytes);
                    }
                    i = semi + 1;
                    continue;
                }
            }
            out.put('&');
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F || isSpace(c)) // control characters read as blanks
            out.space();
        else
            out.put(char(c));
        ++i;
    }
    return out.take();
}

bool isStopWord(std::string_view word)
{
    static constexpr std::array<std::string_view, 27> stop{
        "a",  "an",  "and", "are", "as", "at",   "be",  "by",   "for", "from", "has",  "have",  "in",  "is",
        "it", "its", "of",  "on",  "or", "that", "the", "this", "to",  "was",  "were", "which", "with"};
    return std::find(stop.begin(), stop.end(), word) != stop.end();
}

bool isNumber(std::string_view word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string searchTerms(std::string_view html)
{
    const std::string text = readerText(html);
    std::string out;
    out.reserve(text.size());
    forEachWord(text, [&](std::size_t, std::string_view word) {
        if (!isNumber(word) && (word.size() > 5 || !isStopWord(lowered(word)))) {
            if (!out.empty())
                out += ' ';
            out += word;
        }
    });
    return out;
}

std::vector<std::string> queryWords(std::string_view query)
{
    std::vector<std::string> all;
    forEachWord(query, [&](std::size_t, std::string_view piece) {
        std::string word = lowered(piece);
        if (std::find(all.begin(), all.end(), word) == all.end())
            all.push_back(std::move(word));
    });
    std::vector<std::string> kept;
    std::copy_if(all.begin(), all.end(), std::back_inserter(kept), [](const std::string &w) { return !isStopWord(w); });
    return kept.empty() ? all : kept;
}

std::string snippetOf(std::string_view html, std::string_view phrase, const std::vector<std::string> &words,
                      std::size_t width)
{
    const std::string text = readerText(html);
    // The phrase as the reader text has it: blanks made one, lower-case.
    std::string folded;
    for (const char c : phrase) {
        if (isSpace(static_cast<unsigned char>(c))) {
            if (!folded.empty() && folded.back() != ' ')
                folded += ' ';
        } else {
            folded += lower(c);
        }
    }
    while (!folded.empty() && folded.back() == ' ')
        folded.pop_back();
    std::vector<std::string> stems;
    stems.reserve(words.size());
    for (const std::string &word : words)
        stems.push_back(matchStem(word));

    std::string_view best;
    std::size_t bestCount = 0;
    bool bestPhrase = false;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + at, end - at);
        if (best.empty())
            best = line;
        if (!folded.empty() && findFolded(line, folded) != std::string_view::npos) {
            best = line;
            bestPhrase = true;
            break;
        }
        std::vector<bool> found(stems.size(), false);
        wordMatches(line, stems, &found);
        const auto count = std::size_t(std::count(found.begin(), found.end(), true));
        if (count > bestCount) {
            best = line;
            bestCount = count;
        }
        at = end + 1;
    }
    if (best.empty())
        return {};

    // The matches of the chosen line: the phrase's, else its words'.
    std::vector<Match> matches;
    if (bestPhrase) {
        for (std::size_t at = findFolded(best, folded); at != std::string_view::npos;
             at = findFolded(best, folded, at + folded.size()))
            matches.push_back({at, folded.size()});
    } else {
        matches = wordMatches(best, stems, nullptr);
    }
    // About `width` bytes of the line, starting a little before the match that begins the run of
    // them holding the most within that width (the first such), cut between words and never
    // inside a character.
    std::size_t lead = 0;
    std::size_t most = 0;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        std::size_t held = 0;
        for (std::size_t j = i; j < matches.size() && matches[j].at + matches[j].size <= matches[i].at + width * 3 / 4;
             ++j)
            ++held;
        if (held > most) {
            most = held;
            lead = i;
        }
    }
    std::size_t from = 0;
    if (!matches.empty() && best.size() > width && matches[lead].at > width / 4) {
        from = matches[lead].at - width / 4;
        const std::size_t start = wordStart(best, from);
        if (from - start <= width / 8)
            from = start;
        while (from < best.size() && (static_cast<unsigned char>(best[from]) & 0xC0) == 0x80)
            ++from; // never inside a character
    }
    std::size_t to = std::min(best.size(), from + width);
    if (to < best.size()) {
        std::size_t cut = to;
        while (cut > from && !isSpace(static_cast<unsigned char>(best[cut])))
            --cut;
        to = cut > from ? cut : to;
        while (to < best.size() && (static_cast<unsigned char>(best[to]) & 0xC0) == 0x80)
            ++to;
    }
    std::string out;
    if (from > 0)
        out += "\xE2\x80\xA6"; // …
    std::size_t at = from;
    for (const Match &m : matches) {
        if (m.at < at || m.at + m.size > to)
            continue;
        out.append(best.substr(at, m.at - at));
        out += '\x01';
        out.append(best.substr(m.at, m.size));
        out += '\x02';
        at = m.at + m.size;
    }
    out.append(best.substr(at, to - at));
    if (to < best.size())
        out += "\xE2\x80\xA6";
    return out;
}

} // namespace qly
