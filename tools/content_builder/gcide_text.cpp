// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "gcide.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

// GCIDE's text is plain ASCII: letters outside it are written as short codes in brackets ("[ae]",
// "['e]", "[imac]"), Greek in a transliteration whose marks stand beside the letters
// ("glyky`rriza"), and a character its conversion could not write as "?". Everything the builder
// shows passes through here, so that a code is either resolved or reported, never deleted.

namespace builder {

namespace {

// Named codes: letters, ligatures and signs.
const QHash<QString, QString> &namedCodes()
{
    static const QHash<QString, QString> codes{
        {"ae", "æ"},      {"AE", "Æ"},     {"oe", "œ"},     {"OE", "Œ"},       {"imac", "ī"},   {"aum", "ä"},
        {"eth", "ð"},     {"Edh", "Ð"},    {"th", "th"},    {"thorn", "þ"},    {"add", "ä"},    {"asl", "a"},
        {"udd", "u"},     {"yogh", "ȝ"},   {"root", "√"},   {"cuberoot", "∛"}, {"deg", "°"},    {"sect", "§"},
        {"para", "¶"},    {"dag", "†"},    {"dagger", "†"}, {"middot", "·"},   {"times", "×"},  {"divby", "÷"},
        {"div", "÷"},     {"rarr", "→"},   {"flat", "♭"},   {"sharp", "♯"},    {"sec", "″"},    {"bprime", "′"},
        {"ldqo", "“"},    {"rdqo", "”"},   {"rsquo", "’"},  {"schwa", "ə"},    {"filig", "ﬁ"},  {"fllig", "ﬂ"},
        {"ffllig", "ﬄ"},  {"cacute", "ć"}, {"ccaron", "č"}, {"zdot", "ż"},     {"dsdot", "ḍ"},  {"lsdot", "ḷ"},
        {"mtil", "m̃"},    {"tsdo", "ṭ"},   {"asper", "῾"},  {"spasp", "῾"},    {"sigmat", "ς"}, {"digamma", "ϝ"},
        {"frac12", "½"},  {"frac14", "¼"}, {"frac34", "¾"}, {"frac13", "⅓"},   {"frac23", "⅔"}, {"frac18", "⅛"},
        {"frac38", "⅜"},  {"frac58", "⅝"}, {"frac78", "⅞"}, {"frac15", "⅕"},   {"frac16", "⅙"}, {"alpha", "α"},
        {"beta", "β"},    {"gamma", "γ"},  {"Gamma", "Γ"},  {"delta", "δ"},    {"Delta", "Δ"},  {"epsilon", "ε"},
        {"zeta", "ζ"},    {"eta", "η"},    {"theta", "θ"},  {"Theta", "Θ"},    {"iota", "ι"},   {"kappa", "κ"},
        {"lambda", "λ"},  {"Lambda", "Λ"}, {"mu", "μ"},     {"MU", "Μ"},       {"nu", "ν"},     {"xi", "ξ"},
        {"omicron", "ο"}, {"pi", "π"},     {"Pi", "Π"},     {"rho", "ρ"},      {"RHO", "Ρ"},    {"sigma", "σ"},
        {"Sigma", "Σ"},   {"tau", "τ"},    {"Tau", "Τ"},    {"upsilon", "υ"},  {"phi", "φ"},    {"chi", "χ"},
        {"Chi", "Χ"},     {"psi", "ψ"},    {"omega", "ω"},  {"Omega", "Ω"},
    };
    return codes;
}

// A letter with a mark: "['e]" é, "[`e]" è, "[^o]" ô, "[~n]" ñ, "[=a]" ā, "[\"u]" ü, "[a^]" ă
// (the breve follows its letter), "[.a]" ȧ, "[.r]" ṛ (a dot under a consonant), "[,c]" ç,
// "[*a]" å, "[-o]" o̱.
QString markedLetter(const QString &code)
{
    static const QHash<QChar, QString> before{
        {'\'', "\u0301"}, {'`', "\u0300"}, {'^', "\u0302"}, {'~', "\u0303"}, {'=', "\u0304"},
        {'"', "\u0308"},  {',', "\u0327"}, {'*', "\u030a"}, {'-', "\u0331"},
    };
    static const QRegularExpression letters(QStringLiteral("^[A-Za-z]{1,2}$"));
    if (code.size() >= 2 && code.endsWith(QLatin1Char('^')) && letters.match(code.chopped(1)).hasMatch()) {
        const QString base = code.chopped(1);
        return base.size() == 2 ? base.left(1) + QStringLiteral("\u035d") + base.mid(1) // "[oo^]": o͝o
                                : QString(base + QStringLiteral("\u0306")).normalized(QString::NormalizationForm_C);
    }
    if (code.size() < 2 || !letters.match(code.mid(1)).hasMatch())
        return {};
    const QString base = code.mid(1);
    if (code[0] == QLatin1Char('.')) {
        const bool vowel = QStringLiteral("aeiouyAEIOUY").contains(base[0]);
        return QString(base + (vowel ? QStringLiteral("\u0307") : QStringLiteral("\u0323")))
            .normalized(QString::NormalizationForm_C);
    }
    if (!before.contains(code[0]))
        return {};
    if (base.size() == 2) // "[=oo]": o͞o
        return code[0] == QLatin1Char('=') ? base.left(1) + QStringLiteral("\u035e") + base.mid(1) : QString();
    return QString(base + before.value(code[0])).normalized(QString::NormalizationForm_C);
}

bool isVowel(QChar c)
{
    return QStringLiteral("aehiowyAEHIOWY").contains(c);
}

} // namespace

// A word of GCIDE's Greek transliteration in Greek letters: "glyky`rriza" γλυκύρριζα,
// "a\"i^ma" αἷμα. Breathings (' smooth, " rough) stand before their vowel, accents (` acute,
// ^ circumflex) after it. Empty when the word is not written in that transliteration.
QString greekWord(const QString &word)
{
    static const QHash<QChar, QChar> letters{
        {'a', u'α'}, {'b', u'β'}, {'g', u'γ'}, {'d', u'δ'}, {'e', u'ε'}, {'z', u'ζ'}, {'h', u'η'}, {'q', u'θ'},
        {'i', u'ι'}, {'k', u'κ'}, {'l', u'λ'}, {'m', u'μ'}, {'n', u'ν'}, {'x', u'ξ'}, {'o', u'ο'}, {'p', u'π'},
        {'r', u'ρ'}, {'s', u'σ'}, {'t', u'τ'}, {'y', u'υ'}, {'f', u'φ'}, {'w', u'ω'},
    };
    QString out;
    QString pendingBreathing;
    bool any = false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            pendingBreathing = c == QLatin1Char('\'') ? QStringLiteral("\u0313") : QStringLiteral("\u0314");
            continue;
        }
        if (c == QLatin1Char('`') || c == QLatin1Char('^') || c == QLatin1Char('~')) {
            if (out.isEmpty() || !out.back().isLetter())
                return {};
            out += c == QLatin1Char('`') ? QStringLiteral("\u0301") : QStringLiteral("\u0342");
            continue;
        }
        if (c == QLatin1Char('-') && i == word.size() - 1) {
            out += c;
            continue;
        }
        const QChar lower = c.toLower();
        QChar greek;
        if (lower == QLatin1Char('c') && i + 1 < word.size() && word[i + 1].toLower() == QLatin1Char('h')) {
            greek = u'χ';
            ++i;
        } else if (lower == QLatin1Char('p') && i + 1 < word.size() && word[i + 1].toLower() == QLatin1Char('s')) {
            greek = u'ψ';
            ++i;
        } else if (letters.contains(lower)) {
            greek = letters.value(lower);
        } else {
            return {};
        }
        if (c.isUpper())
            greek = greek.toUpper();
        out += greek;
        if (!pendingBreathing.isEmpty()) {
            if (!isVowel(lower) && lower != QLatin1Char('r'))
                return {};
            out += pendingBreathing;
            pendingBreathing.clear();
        }
        any = true;
    }
    if (!any || !pendingBreathing.isEmpty())
        return {};
    // A final sigma.
    for (qsizetype i = 0; i < out.size(); ++i)
        if (out[i] == u'σ' && (i + 1 == out.size() || !out[i + 1].isLetter()) &&
            (i + 1 == out.size() || (out[i + 1].category() != QChar::Mark_NonSpacing)))
            out[i] = u'ς';
    return out.normalized(QString::NormalizationForm_C);
}

namespace {

// Text that one unit of GCIDE's text holds: a sentence or a clause ended by a semicolon.
QStringList units(const QString &text)
{
    // A full stop after a short word is an abbreviation's more often than a sentence's ("cf. Gr.").
    static const QRegularExpression boundary(QStringLiteral("(?<=;)\\s+|(?<=[a-z]{5}[.])\\s+(?=[A-Z\\[(])"));
    QStringList parts;
    qsizetype start = 0;
    for (auto it = boundary.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        parts << text.mid(start, m.capturedStart() - start);
        start = m.capturedEnd();
    }
    parts << text.mid(start);
    return parts;
}

// A "?" that stands for a character the source could not write, rather than a question or a
// doubt ("(?)").
bool holdsLostCharacter(const QString &text)
{
    static const QRegularExpression lost(QStringLiteral("(?<![\\w\"')])\\?|\\?(?=[\\w,;:])|\\?\\?"));
    return lost.match(QString(text).remove(QStringLiteral("(?)"))).hasMatch();
}

// Transliteration marks left standing: the word was not Greek after all, or the source damaged it.
bool holdsRawMarks(const QString &text)
{
    static const QRegularExpression marks(QStringLiteral("\\w[`^]|(?:^|\\s)['\"][a-z]+[`^]"));
    return marks.match(text).hasMatch();
}

} // namespace

QString GcideText::decode(QString text)
{
    // The numbers of the roots listed in the dictionary's appendix ("[root]108") point to a list the
    // reader does not have; a usage label of several words ("[U. S.]", "[Prov. Eng.]") says no more
    // than the sense.
    static const QRegularExpression rootNumber(QStringLiteral("\\[root\\]\\s*\\d+[a-z]?\\.?"));
    static const QRegularExpression longLabel(QStringLiteral("\\[(?:[A-Z][A-Za-z]*\\.?,?\\s?(?:or\\s|&\\s)?){1,4}\\]"));
    text.remove(rootNumber);
    text.remove(longLabel);
    // Codes first: their marks would read as Greek.
    static const QRegularExpression bracket(QStringLiteral("\\[([^\\[\\]\\s]{1,12})\\]"));
    static const QRegularExpression label(QStringLiteral(
        "^(?:[A-Z][A-Za-z]*\\.?(?:[A-Z][a-z]*\\.)*|[a-z]+\\.|[A-Z][A-Za-z0-9]{1,5}|\\d+[a-z]?|[A-Za-z]+\\?|Obs\\.[A-Z0-9]*)$"));
    static const QRegularExpression word(QStringLiteral("^[a-z]+$"));
    static const QRegularExpression literal(QStringLiteral("^(?:[.,;:!?-]{1,2}|[A-Z][a-z]?=\\d+(?:\\.\\d+)?)$"));
    QString out;
    qsizetype last = 0;
    for (auto it = bracket.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString code = m.captured(1);
        QString replacement;
        if (namedCodes().contains(code))
            replacement = namedCodes().value(code);
        else if (const QString letter = markedLetter(code); !letter.isEmpty())
            replacement = letter;
        else if (label.match(code).hasMatch())
            replacement = QString(); // a usage label, a source's initials, a number
        else if (word.match(code).hasMatch())
            replacement = code; // a word or letter an editor put in
        else if (literal.match(code).hasMatch())
            replacement = m.captured(0); // a sign shown as itself ("the colon [:]"), an atomic weight's scale
        else {
            m_unknown.insert(code);
            replacement = m.captured(0);
        }
        out += text.mid(last, m.capturedStart() - last) + replacement;
        last = m.capturedEnd();
    }
    out += text.mid(last);
    text = out;
    // Sources of a sense and editors' notes in brackets with spaces ("[1913 Webster]").
    static const QRegularExpression source(QStringLiteral(
        "\\[(?:1913 Webster|Webster 1913 Suppl\\.|WordNet 1\\.5|Century Dict\\.|Chambers 1728|Note:)[^\\]]*\\]"));
    text.remove(source);
    text.remove(QLatin1Char('{'));
    text.remove(QLatin1Char('}'));
    // Greek words: marked with accents or breathings, or named as Greek.
    static const QRegularExpression token(QStringLiteral("(?<![\\w`^'\"])(['\"]?[A-Za-z][A-Za-z'\"`^~]*-?)"));
    out.clear();
    last = 0;
    QString previous;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        QString w = m.captured(1);
        // A closing quotation mark is no breathing.
        QString trailing;
        while (w.size() > 1 && (w.endsWith(QLatin1Char('\'')) || w.endsWith(QLatin1Char('"')))) {
            trailing.prepend(w.back());
            w.chop(1);
        }
        const bool accented = w.contains(QLatin1Char('`')) || w.contains(QLatin1Char('^')) ||
                              w.contains(QLatin1Char('~'));
        const bool breathing = (w.startsWith(QLatin1Char('\'')) || w.startsWith(QLatin1Char('"'))) &&
                               previous == QLatin1String("Gr.");
        QString replacement = m.captured(1);
        if (accented || breathing) {
            if (const QString greek = greekWord(w); !greek.isEmpty()) {
                replacement = greek + trailing;
                ++m_greekWords;
            }
        }
        out += text.mid(last, m.capturedStart() - last) + replacement;
        last = m.capturedEnd();
        previous = text.mid(m.capturedStart(), m.capturedLength() + 1).trimmed();
    }
    out += text.mid(last);
    text = out.simplified();
    // What could not be written stays out with the sentence that holds it.
    const QStringList parts = units(text);
    QStringList kept;
    for (const QString &part : parts) {
        if (holdsLostCharacter(part) || holdsRawMarks(part)) {
            ++m_droppedSentences;
            // What follows the first sentence leans on it: without it, nothing is left.
            if (kept.isEmpty())
                return {};
            continue;
        }
        kept << part;
    }
    text = kept.join(QLatin1Char(' ')).trimmed();
    // A clause left out at the end leaves the one before it closed.
    if (kept.size() < parts.size() && (text.endsWith(QLatin1Char(';')) || text.endsWith(QLatin1Char(','))))
        text = text.chopped(1) + QLatin1Char('.');
    text.remove(QRegularExpression(QStringLiteral("\\s*--\\s*[A-Z][A-Za-z. ]{1,30}\\.?\\s*$")));
    return text.simplified();
}

} // namespace builder
