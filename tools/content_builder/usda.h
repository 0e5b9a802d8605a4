// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace builder {

// A household measure of a food: "1.0 tsp" weighing `grams`.
struct UsdaMeasure {
    QString amount; // as written: "1.0"
    QString name;   // "tsp"
    QString grams;  // as written: "2.6"
};

// One food of the USDA National Nutrient Database for Standard Reference, release 24.
struct UsdaFood {
    QString uid;        // the database's number: "02010"
    QString name;       // "Spices, cinnamon, ground"
    QStringList plants; // WordNet lemmas of the plant it comes from, the botanical name first
    std::vector<UsdaMeasure> measures;
    QHash<QString, QString> values; // nutrient name ("Iron") -> amount per 100 g as written, in its unit
    // Vitamin A in international units, as written: shown only where the database gives no
    // carotenoids to reckon retinol activity equivalents from.
    QString vitaminAUnits;
};

// A nutrient of the database and how a food's topic shows it.
struct UsdaNutrient {
    QString name;    // as the food files name it: "B1 (Thiamine)"
    QString label;   // as a food's topic shows it: "Thiamine (B1)"
    QString unit;    // the database's unit: "mg", "\u00b5g", "g", "kcal", "IU"
    QString section; // the heading of the table that holds it
};

// The spices and herbs taken from the database, each read from its food file.
class Usda {
public:
    // `dir` is the unpacked usda_sr24 folder (foods.index and one XML file per food).
    bool load(const QString &dir, QString *error);
    const std::vector<UsdaFood> &foods() const { return m_foods; }
    static const std::vector<UsdaNutrient> &nutrients();
    int skipped() const { return m_skipped; } // values that are not numbers, nutrients of no known unit

private:
    std::vector<UsdaFood> m_foods;
    int m_skipped = 0;
};

// The measure a spice's figures are also given for: one teaspoon where the database has it, else
// the teaspoons or tablespoons it gives, else its first measure; none when it gives none.
const UsdaMeasure *householdMeasure(const UsdaFood &food);

// Vitamin A of a food as retinol activity equivalents, in µg: retinol, β-carotene / 12, and
// α-carotene and β-cryptoxanthin / 24.
double usdaRetinolActivity(const UsdaFood &food);

} // namespace builder
