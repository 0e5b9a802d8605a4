// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "nutrients.h"

#include "ifct.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace builder {

QString significantFigures(const QString &decimal, int digits)
{
    static const QRegularExpression form(QStringLiteral("^(-?)(\\d*)(?:\\.(\\d*))?$"));
    const auto m = form.match(decimal.trimmed());
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()) || digits < 1)
        return {};
    const QString sign = m.captured(1);
    QString all = m.captured(2) + m.captured(3);
    qsizetype point = m.captured(2).size(); // the point stands after `point` digits of `all`
    qsizetype first = 0;
    while (first < all.size() && all[first] == QLatin1Char('0'))
        ++first;
    if (first == all.size())
        return QStringLiteral("0");
    const qsizetype keep = first + digits; // digits of `all` that stay
    if (keep < all.size()) {
        const bool up = all[keep] >= QLatin1Char('5');
        all.truncate(keep);
        if (up) {
            qsizetype i = keep - 1;
            while (i >= 0 && all[i] == QLatin1Char('9'))
                all[i--] = QLatin1Char('0');
            if (i >= 0) {
                all[i] = QChar(all[i].unicode() + 1);
            } else {
                all.prepend(QLatin1Char('1'));
                ++point;
            }
        }
    }
    const QString text = decimalText(all, point);
    return text == QLatin1String("0") ? text : sign + text;
}

QString significantFigures(double value, int digits)
{
    if (!std::isfinite(value))
        return {};
    // Enough places that the rounding to a few figures sees the value's own digits.
    return significantFigures(QString::number(value, 'f', 12), digits);
}

namespace {

bool readCsvFile(const QString &path, QList<QStringList> *rows, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    *rows = parseCsv(file.readAll());
    if (rows->isEmpty()) {
        *error = QStringLiteral("%1 holds no rows").arg(path);
        return false;
    }
    return true;
}

} // namespace

bool NutrientScheme::load(const QString &dir, QString *error)
{
    // "code,type,factor,unit": the factor from grams per 100 g to the unit shown.
    QList<QStringList> rows;
    const QString representations = dir + "/representations/index.csv";
    if (!readCsvFile(representations, &rows, error))
        return false;
    static const QHash<QString, QString> unitNames{
        {"g", "g"}, {"mg", "mg"}, {"ug", "\u00b5g"}, {"ng", "ng"}, {"kJ", "kJ"}};
    for (const QStringList &row : rows.mid(1)) {
        if (row.size() < 4 || (row[1] != QLatin1String("mass") && row[1] != QLatin1String("energy")))
            continue;
        const QString factor = row[2].trimmed();
        static const QRegularExpression power(QStringLiteral("^10*$"));
        if (!power.match(factor).hasMatch() || !unitNames.contains(row[3].trimmed())) {
            *error = QStringLiteral("%1: the column \"%2\" has the unknown representation %3 %4")
                         .arg(representations, row[0], factor, row[3]);
            return false;
        }
        m_units.insert(row[0], {unitNames.value(row[3].trimmed()), int(factor.size() - 1)});
    }
    // "code,parents,ancestry,children", lists separated by spaces.
    const QString hierarchy = dir + "/hierarchy/index.csv";
    if (!readCsvFile(hierarchy, &rows, error))
        return false;
    for (const QStringList &row : rows.mid(1)) {
        if (row.size() < 4)
            continue;
        m_parents.insert(row[0], row[1].split(QLatin1Char(' '), Qt::SkipEmptyParts));
        m_children.insert(row[0], row[3].split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }
    if (m_units.isEmpty() || m_parents.isEmpty()) {
        *error = QStringLiteral("%1 or %2 names no columns").arg(representations, hierarchy);
        return false;
    }
    return true;
}

double retinolActivityMicrograms(double retinolGrams, double caroteneEquivalentGrams)
{
    return retinolGrams * 1e6 + caroteneEquivalentGrams * 1e6 / 12;
}

QString implausibility(const QString &column, double grams, double totalGrams, const QString &totalName)
{
    if (column != QLatin1String("enerc") && grams > 100)
        return QStringLiteral("more than 100 g in 100 g of food");
    // The source rounds its figures; a part a hundredth above its total is within that.
    if (totalGrams > 0 && grams > totalGrams * 1.01)
        return QStringLiteral("more than the %1 it is part of").arg(totalName);
    return {};
}

} // namespace builder
