// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "usda.h"

#include <QFile>
#include <QSet>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace builder {

namespace {

// The spices and herbs taken from the database, and the plant each comes from (WordNet lemmas:
// the botanical name first, then the plant's or the spice's common name).
struct Wanted {
    // Serves twice in load(): as the name of the food's file and as the number that file must
    // state about itself.
    const char *uid;
    // Copied unchanged into UsdaFood::plants; nothing in load() compares these lemmas with the
    // file's contents.
    QStringList plants;
};

const std::vector<Wanted> &wanted()
{
    // The order here is the order of Usda::foods(). Two foods may come from one plant, as 02003
    // and 02044 do, so only the uid identifies an entry. Ginger puts its common lemma before the
    // botanical one, so the position of a lemma does not prove which kind it is.
    static const std::vector<Wanted> list{
        {"02001", {"Pimenta dioica", "allspice"}},
        {"02002", {"Pimpinella anisum", "anise"}},
        {"02003", {"Ocimum basilicum", "basil"}},
        {"02044", {"Ocimum basilicum", "basil"}},
        {"02004", {"Laurus nobilis", "bay leaf"}},
        {"02005", {"Carum carvi", "caraway"}},
        {"02006", {"Elettaria cardamomum", "cardamom"}},
        {"02010", {"Cinnamomum zeylanicum", "cinnamon"}},
        {"02011", {"Syzygium aromaticum", "clove"}},
        {"02013", {"Coriandrum sativum", "coriander"}},
        {"02014", {"Cuminum cyminum", "cumin"}},
        {"02016", {"Anethum graveolens", "dill"}},
        {"02045", {"Anethum graveolens", "dill"}},
        {"02018", {"Foeniculum vulgare", "fennel"}},
        {"02019", {"Trigonella foenum-graecum", "fenugreek"}},
        {"02020", {"Allium sativum", "garlic"}},
        {"02021", {"powdered ginger", "Zingiber officinale"}},
        {"02022", {"Myristica fragrans", "mace"}},
        {"02023", {"Origanum majorana", "marjoram"}},
        {"02025", {"Myristica fragrans", "nutmeg"}},
        {"02027", {"Origanum vulgare", "oregano"}},
        {"02030", {"Piper nigrum", "black pepper"}},
        {"02032", {"Piper nigrum", "white pepper"}},
        {"02033", {"Papaver somniferum", "poppy seed"}},
        {"02036", {"Rosmarinus officinalis", "rosemary"}},
        {"02063", {"Rosmarinus officinalis", "rosemary"}},
        {"02037", {"Crocus sativus", "saffron"}},
        {"02038", {"Salvia officinalis", "sage"}},
        {"02039", {"Satureja hortensis", "savory"}},
        {"02041", {"Artemisia dracunculus", "tarragon"}},
        {"02042", {"Thymus vulgaris", "thyme"}},
        {"02049", {"Thymus vulgaris", "thyme"}},
        {"02043", {"Curcuma longa", "turmeric"}},
        {"02064", {"Mentha piperita", "peppermint"}},
        {"02065", {"Mentha spicata", "spearmint"}},
        {"02066", {"Mentha spicata", "spearmint"}},
    };
    return list;
}

// Accepts digits with an optional decimal part, and nothing around them: "2.6" and "10" pass,
// while "", "-1", ".5" and "1e3" do not. Amounts are stored as text, so this check is what lets
// usdaRetinolActivity convert them later without looking at failures.
bool isNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\d+(\\.\\d+)?$"));
    return number.match(text).hasMatch();
}

} // namespace

// The units are those of the database's documentation for each nutrient number.
const std::vector<UsdaNutrient> &Usda::nutrients()
{
    // The first column is matched exactly, case included, against the name attribute in the food
    // files, and is also the key in UsdaFood::values. usdaRetinolActivity looks up four of these
    // names and takes their amounts to be in one unit, so a change to a name or unit here must be
    // carried over there; a name it cannot find counts as zero without any error.
    static const std::vector<UsdaNutrient> list{
        {"Energy", "Energy", "kcal", "Energy and proximates"},
        {"Water", "Water", "g", "Energy and proximates"},
        {"Protein", "Protein", "g", "Energy and proximates"},
        {"Fat", "Total fat", "g", "Energy and proximates"},
        {"Carbs", "Carbohydrate, by difference", "g", "Energy and proximates"},
        {"Fiber", "Dietary fibre", "g", "Energy and proximates"},
        {"Sugars", "Sugars", "g", "Energy and proximates"},
        {"Starch", "Starch", "g", "Energy and proximates"},
        {"Ash", "Ash", "g", "Energy and proximates"},
        {"Calcium", "Calcium", "mg", "Minerals and trace elements"},
        {"Copper", "Copper", "mg", "Minerals and trace elements"},
        {"Iron", "Iron", "mg", "Minerals and trace elements"},
        {"Magnesium", "Magnesium", "mg", "Minerals and trace elements"},
        {"Manganese", "Manganese", "mg", "Minerals and trace elements"},
        {"Phosphorus", "Phosphorus", "mg", "Minerals and trace elements"},
        {"Potassium", "Potassium", "mg", "Minerals and trace elements"},
        {"Selenium", "Selenium", "\u00b5g", "Minerals and trace elements"},
        {"Fluoride", "Fluoride", "\u00b5g", "Minerals and trace elements"},
        {"Sodium", "Sodium", "mg", "Minerals and trace elements"},
        {"Zinc", "Zinc", "mg", "Minerals and trace elements"},
        {"Retinol", "Retinol (preformed vitamin A)", "\u00b5g", "Vitamins"},
        {"B1 (Thiamine)", "Thiamine (B1)", "mg", "Vitamins"},
        {"B2 (Riboflavin)", "Riboflavin (B2)", "mg", "Vitamins"},
        {"B3 (Niacin)", "Niacin (B3)", "mg", "Vitamins"},
        {"B5 (Pantothenic Acid)", "Pantothenic acid (B5)", "mg", "Vitamins"},
        {"B6 (Pyridoxine)", "Vitamin B6", "mg", "Vitamins"},
        {"Folate", "Folate", "\u00b5g", "Vitamins"},
        {"B12 (Cyanocobalamin)", "Vitamin B12", "\u00b5g", "Vitamins"},
        {"Vitamin C", "Vitamin C", "mg", "Vitamins"},
        {"Vitamin D", "Vitamin D", "IU", "Vitamins"},
        {"Vitamin E", "Vitamin E (\u03b1-tocopherol)", "mg", "Vitamins"},
        {"Beta Tocopherol", "\u03b2-Tocopherol", "mg", "Vitamins"},
        {"Gamma Tocopherol", "\u03b3-Tocopherol", "mg", "Vitamins"},
        {"Delta Tocopherol", "\u03b4-Tocopherol", "mg", "Vitamins"},
        {"Vitamin K", "Vitamin K (phylloquinone)", "\u00b5g", "Vitamins"},
        {"Choline", "Choline", "mg", "Vitamins"},
        {"Alpha-carotene", "\u03b1-Carotene", "\u00b5g", "Carotenoids"},
        {"Beta-carotene", "\u03b2-Carotene", "\u00b5g", "Carotenoids"},
        {"Beta-cryptoxanthin", "\u03b2-Cryptoxanthin", "\u00b5g", "Carotenoids"},
        {"Lycopene", "Lycopene", "\u00b5g", "Carotenoids"},
        {"Lutein+Zeaxanthin", "Lutein and zeaxanthin", "\u00b5g", "Carotenoids"},
        {"Saturated", "Saturated fatty acids", "g", "Fatty acids"},
        {"Monounsaturated", "Monounsaturated fatty acids", "g", "Fatty acids"},
        {"Polyunsaturated", "Polyunsaturated fatty acids", "g", "Fatty acids"},
        {"Omega-3", "Omega-3 fatty acids", "g", "Fatty acids"},
        {"Omega-6", "Omega-6 fatty acids", "g", "Fatty acids"},
        {"Trans-Fats", "Trans fatty acids", "g", "Fatty acids"},
        {"Cholesterol", "Cholesterol", "mg", "Fatty acids"},
        {"Phytosterol", "Phytosterols", "mg", "Fatty acids"},
        {"HIS", "Histidine", "g", "Amino acids"},
        {"ILE", "Isoleucine", "g", "Amino acids"},
        {"LEU", "Leucine", "g", "Amino acids"},
        {"LYS", "Lysine", "g", "Amino acids"},
        {"MET", "Methionine", "g", "Amino acids"},
        {"CYS", "Cysteine", "g", "Amino acids"},
        {"PHE", "Phenylalanine", "g", "Amino acids"},
        {"TYR", "Tyrosine", "g", "Amino acids"},
        {"THR", "Threonine", "g", "Amino acids"},
        {"TRP", "Tryptophan", "g", "Amino acids"},
        {"VAL", "Valine", "g", "Amino acids"},
        {"ARG", "Arginine", "g", "Amino acids"},
        {"ALA", "Alanine", "g", "Amino acids"},
        {"ASP", "Aspartic acid", "g", "Amino acids"},
        {"GLU", "Glutamic acid", "g", "Amino acids"},
        {"GLY", "Glycine", "g", "Amino acids"},
        {"PRO", "Proline", "g", "Amino acids"},
        {"SER", "Serine", "g", "Amino acids"},
        {"HYP", "Hydroxyproline", "g", "Amino acids"},
    };
    return list;
}

// Reads the wanted foods one file at a time and stops at the first that cannot be opened, is not
// well-formed or is not the food expected. A single bad measure or nutrient is only counted in
// m_skipped. After a failure the foods read so far stay in m_foods, and a second call would append
// to what is there. `error` is written without a null check, so callers must pass a valid pointer.
bool Usda::load(const QString &dir, QString *error)
{
    QSet<QString> known;
    for (const UsdaNutrient &n : nutrients())
        known.insert(n.name);
    // Read and shown elsewhere: vitamin A in international units is left out, since for plants it
    // counts carotenoids at a rate the retinol activity equivalents have replaced.
    static const QSet<QString> unused{"Vitamin A", "Alcohol", "Caffeine"};
    for (const Wanted &w : wanted()) {
        // With "02010" this gives <dir>/02010.xml; the uid is text so that its leading zero
        // survives.
        const QString path = QStringLiteral("%1/%2.xml").arg(dir, QLatin1String(w.uid));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
            return false;
        }
        UsdaFood food;
        food.plants = w.plants;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            // Everything of interest sits in attributes of start tags, so text, end tags and
            // comments are passed over, and the nesting of elements plays no part.
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("food")) {
                food.uid = a.value(QLatin1String("uid")).toString();
                food.name = a.value(QLatin1String("name")).toString();
            } else if (xml.name() == QLatin1String("measure")) {
                const UsdaMeasure m{a.value(QLatin1String("amount")).toString(),
                                    a.value(QLatin1String("name")).toString(),
                                    a.value(QLatin1String("grams")).toString()};
                // The texts are tested but kept as written, so "1.0" stays "1.0"; householdMeasure
                // relies on that spelling.
                if (isNumber(m.amount) && isNumber(m.grams) && !m.name.isEmpty())
                    food.measures.push_back(m);
                else
                    ++m_skipped;
            } else if (xml.name() == QLatin1String("nutrient")) {
                const QString name = a.value(QLatin1String("name")).toString();
                const QString amount = a.value(QLatin1String("amount")).toString();
                // This must come before the test against `unused`, which holds "Vitamin A" too and
                // would skip the element. The amount therefore lands in vitaminAUnits and not in
                // `values`.
                if (name == QLatin1String("Vitamin A") && isNumber(amount))
                    food.vitaminAUnits = amount;
                // Names left out on purpose go no further, so they do not raise the skipped count,
                // even with an amount that is not a number.
                if (unused.contains(name))
                    continue;
                // Counts a nutrient that nutrients() has no label and unit for, or an amount that
                // isNumber refuses. If a file names a nutrient twice, the later amount replaces
                // the earlier one.
                if (!known.contains(name) || !isNumber(amount))
                    ++m_skipped;
                else
                    food.values.insert(name, amount);
            }
        }
        // The reader also reports atEnd() after an error, so the loop above ends the same way for
        // a broken file as for a complete one. Without this check a truncated file could pass with
        // only part of its nutrients.
        if (xml.hasError()) {
            *error = QStringLiteral("%1: %2 at line %3").arg(path, xml.errorString()).arg(xml.lineNumber());
            return false;
        }
        // Well-formed XML is not enough: the file must carry the uid it was opened for, a name and
        // at least one accepted nutrient. Measures may be missing, in which case householdMeasure
        // returns null.
        if (food.uid != QLatin1String(w.uid) || food.name.isEmpty() || food.values.isEmpty()) {
            *error = QStringLiteral("%1 is not the food %2 with its nutrients").arg(path, QLatin1String(w.uid));
            return false;
        }
        // Adding a food can move the earlier ones in memory, so pointers and references into
        // foods() should be taken only after loading is done.
        m_foods.push_back(std::move(food));
    }
    return true;
}

// The result points into food.measures, so it lasts only as long as that food and its list stay
// unchanged; do not pass a temporary. Callers must handle null.
const UsdaMeasure *householdMeasure(const UsdaFood &food)
{
    // Matches the bare unit or the unit followed by a comma, so "tsp" and "tsp, ground" both fit
    // "tsp" but "tspful" does not. With `one` set, the amount must be spelled exactly "1.0"; "1"
    // would not match. The first match in file order wins.
    auto find = [&](const char *name, bool one) -> const UsdaMeasure * {
        for (const UsdaMeasure &m : food.measures)
            if ((m.name == QLatin1String(name) || m.name.startsWith(QLatin1String(name) + QLatin1Char(','))) &&
                (!one || m.amount == QLatin1String("1.0")))
                return &m;
        return nullptr;
    };
    // The unit outranks the amount: one teaspoon, any teaspoons, one tablespoon, any tablespoons.
    // A food with "1.0 tbsp" and "0.5 tsp" therefore gets the half teaspoon.
    for (const char *name : {"tsp", "tbsp"})
        for (bool one : {true, false})
            if (const UsdaMeasure *m = find(name, one))
                return m;
    return food.measures.empty() ? nullptr : &food.measures.front();
}

// With no retinol, 120 of β-carotene, 30 of α-carotene and 18 of β-cryptoxanthin the result is 120
// / 12 + 48 / 24 = 12.
double usdaRetinolActivity(const UsdaFood &food)
{
    // A nutrient the food lacks yields an empty string, which converts to 0. A result of 0 can
    // thus mean either that the amounts are zero or that none were given.
    auto v = [&](const char *name) { return food.values.value(QLatin1String(name)).toDouble(); };
    return v("Retinol") + v("Beta-carotene") / 12 + (v("Alpha-carotene") + v("Beta-cryptoxanthin")) / 24;
}

} // namespace builder
