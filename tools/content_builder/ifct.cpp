// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "ifct.h"

#include <QFile>
#include <QRegularExpression>

namespace builder {

QList<QStringList> parseCsv(const QByteArray &data)
{
    const QString text = QString::fromUtf8(data);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, fieldStarted = false;
    auto endField = [&] {
        row << field;
        field.clear();
        fieldStarted = false;
    };
    auto endRow = [&] {
        if (fieldStarted || !row.isEmpty())
            endField();
        if (!(row.size() == 1 && row.front().isEmpty()) && !row.isEmpty())
            rows << row;
        row.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = fieldStarted = true;
        } else if (c == QLatin1Char(',')) {
            endField();
            fieldStarted = true;
        } else if (c == QLatin1Char('\n')) {
            endRow();
        } else if (c != QLatin1Char('\r')) {
            field += c;
            fieldStarted = true;
        }
    }
    endRow();
    return rows;
}

QString shiftDecimal(const QString &number, int places)
{
    static const QRegularExpression form(QStringLiteral("^(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d{1,3}))?$"));
    const auto m = form.match(number.trimmed());
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return {};
    // The point stands after `point` digits.
    return decimalText(m.captured(1) + m.captured(2), m.captured(1).size() + m.captured(3).toInt() + places);
}

QString decimalText(QString digits, qsizetype point)
{
    if (point <= 0) {
        digits.prepend(QString(-point, QLatin1Char('0')));
        point = 0;
    } else if (point > digits.size()) {
        digits.append(QString(point - digits.size(), QLatin1Char('0')));
    }
    QString whole = digits.left(point), fraction = digits.mid(point);
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
}

namespace {

// The language codes of the tables' local names, as their legend spells them out.
const QHash<QString, QString> &languages()
{
    static const QHash<QString, QString> map{
        {"A", "Assamese"},         {"B", "Bengali"},  {"E", "English"},     {"G", "Gujarati"}, {"H", "Hindi"},
        {"Kan", "Kannada"},        {"K", "Kannada"},  {"Kash", "Kashmiri"}, {"Kh", "Khasi"},   {"Kon", "Konkani"},
        {"Mal", "Malayalam"},      {"M", "Manipuri"}, {"Mar", "Marathi"},   {"N", "Nepali"},   {"O", "Odia"},
        {"P", "Punjabi"},          {"S", "Sanskrit"}, {"Tam", "Tamil"},     {"Tel", "Telugu"}, {"U", "Urdu"},
        {"Common", "Common name"},
    };
    return map;
}

bool readFile(const QString &path, QByteArray *out, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    *out = file.readAll();
    return true;
}

} // namespace

QList<LocalName> parseLocalNames(const QString &text, int *unknownCodes)
{
    static const QRegularExpression entry(QStringLiteral("^((?:[A-Z][a-z]*\\.\\s*,\\s*)*[A-Z][a-z]*\\.)\\s*(\\S.*)$"));
    QList<LocalName> result;
    QString source = text.trimmed();
    if (const qsizetype bracket = source.indexOf(QLatin1Char('[')); bracket >= 0)
        source.truncate(bracket); // "[Place of collection: ...]": not a name
    for (QString part : source.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        while (part.endsWith(QLatin1Char('.')))
            part.chop(1);
        if (part.isEmpty())
            continue;
        const auto m = entry.match(part);
        if (!m.hasMatch()) {
            ++*unknownCodes;
            continue;
        }
        const QString names = m.captured(2).trimmed();
        for (QString code : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            code = code.trimmed();
            code.chop(1); // the point
            const QString language = languages().value(code);
            if (language.isEmpty()) {
                ++*unknownCodes;
                continue;
            }
            result.push_back({language, names});
        }
    }
    return result;
}

QStringList splitNames(const QString &names)
{
    QStringList result;
    for (const QString &part : names.split(QRegularExpression(QStringLiteral("[,/]")), Qt::SkipEmptyParts)) {
        QString name = part.simplified();
        name.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)$"))); // "Dungri (nani)": the remark
        if (name.size() >= 2 && !result.contains(name))
            result << name;
    }
    return result;
}

bool Ifct::load(const QString &dir, QString *error)
{
    QByteArray data;
    // Column names: "code,name,tags".
    if (!readFile(dir + "/columns/index.csv", &data, error))
        return false;
    QHash<QString, QString> columnNames;
    for (const QStringList &row : parseCsv(data).mid(1))
        if (row.size() >= 2)
            columnNames.insert(row[0], row[1]);

    if (!readFile(dir + "/groups/index.csv", &data, error))
        return false;
    for (const QStringList &row : parseCsv(data).mid(1))
        if (row.size() >= 2)
            m_groups.insert(row[0], row[1]);

    // The compositions: a header of "Name; code" fields, each nutrient followed by its "_e"
    // (standard deviation) column.
    const QString compositions = dir + "/compositions/index.csv";
    if (!readFile(compositions, &data, error))
        return false;
    const QList<QStringList> rows = parseCsv(data);
    if (rows.isEmpty()) {
        *error = QStringLiteral("%1 holds no rows").arg(compositions);
        return false;
    }
    QStringList codes;
    for (const QString &header : rows.front())
        codes << header.section(QStringLiteral("; "), -1).trimmed();
    static const QStringList identity{"code", "name", "scie", "lang", "grup", "regn", "tags"};
    for (const QString &required : identity)
        if (!codes.contains(required)) {
            *error = QStringLiteral("%1 has no column \"%2\"").arg(compositions, required);
            return false;
        }
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString &code = codes[i];
        if (identity.contains(code) || code.endsWith(QLatin1String("_e")))
            continue;
        const QString header = rows.front()[i];
        m_columns.push_back({code, columnNames.value(code, header.section(QStringLiteral("; "), 0, 0))});
    }
    for (const QStringList &row : rows.mid(1)) {
        if (row.size() != codes.size()) {
            *error = QStringLiteral("%1: the row \"%2\" has %3 fields, the header %4")
                         .arg(compositions, row.value(0))
                         .arg(row.size())
                         .arg(codes.size());
            return false;
        }
        IfctFood food;
        for (qsizetype i = 0; i < codes.size(); ++i) {
            const QString &code = codes[i];
            const QString value = row[i].trimmed();
            if (code == QLatin1String("code"))
                food.code = value;
            else if (code == QLatin1String("name"))
                food.name = value;
            else if (code == QLatin1String("scie"))
                food.scientific = value;
            else if (code == QLatin1String("lang"))
                food.localNames = value;
            else if (code == QLatin1String("grup"))
                food.group = value;
            else if (code == QLatin1String("regn"))
                food.regions = value.toInt();
            else if (code == QLatin1String("tags"))
                continue;
            else if (value.isEmpty())
                continue;
            else if (shiftDecimal(value, 0).isEmpty())
                ++m_skipped;
            else if (code.endsWith(QLatin1String("_e")))
                food.deviations.insert(code.chopped(2), value);
            else
                food.values.insert(code, value);
        }
        m_foods.push_back(std::move(food));
    }

    // How each kind of nutrient is measured: `const key = "text";` lines of a script.
    if (!readFile(dir + "/nutrients/corpus.js", &data, error))
        return false;
    static const QRegularExpression noteLine(QStringLiteral("^const (\\w+) = \"((?:[^\"\\\\]|\\\\.)*)\";\\s*$"),
                                             QRegularExpression::MultilineOption);
    for (auto it = noteLine.globalMatch(QString::fromUtf8(data)); it.hasNext();) {
        const auto m = it.next();
        m_notes.insert(m.captured(1), m.captured(2).replace(QStringLiteral("\\\""), QStringLiteral("\"")));
    }

    // Reference intakes, in grams a day; a negative figure is per kg of body weight.
    if (!readFile(dir + "/intakes/index.csv", &data, error))
        return false;
    const QList<QStringList> intakeRows = parseCsv(data);
    static const QHash<QString, QString> intakeLabels{
        {"whorda", "Requirement (WHO)"},
        {"usear", "Estimated average requirement (US)"},
        {"usrdam", "Recommended dietary allowance, men (US)"},
        {"usrdaf", "Recommended dietary allowance, women (US)"},
        {"euprim", "Population reference intake, men (EU)"},
        {"euprif", "Population reference intake, women (EU)"},
        {"ulus", "Tolerable upper intake level (US)"},
        {"uleu", "Tolerable upper intake level (EU)"},
        {"uljapan", "Tolerable upper intake level (Japan)"},
    };
    if (!intakeRows.isEmpty()) {
        const QStringList header = intakeRows.front();
        for (const QStringList &row : intakeRows.mid(1)) {
            for (qsizetype i = 1; i < row.size() && i < header.size(); ++i) {
                QString value = row[i].trimmed();
                if (value.isEmpty())
                    continue;
                const bool perKilogram = value.startsWith(QLatin1Char('-'));
                if (perKilogram)
                    value.remove(0, 1);
                const QString grams = shiftDecimal(value, 0);
                if (grams.isEmpty() || !intakeLabels.contains(header[i])) {
                    ++m_skipped;
                    continue;
                }
                m_intakes[row[0]].push_back({intakeLabels.value(header[i]), grams, perKilogram});
            }
        }
    }

    if (!readFile(dir + "/abbreviations/index.csv", &data, error))
        return false;
    for (const QStringList &row : parseCsv(data).mid(1))
        if (row.size() >= 2 && !m_abbreviations.contains(row[0]))
            m_abbreviations.insert(row[0], row[1]);

    if (m_foods.empty() || m_columns.empty()) {
        *error = QStringLiteral("%1 holds no foods").arg(compositions);
        return false;
    }
    return true;
}

} // namespace builder
