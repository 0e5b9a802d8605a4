// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "catalogue.h"

#include <QHash>

namespace builder {

const std::vector<RootEntry> &roots()
{
    static const std::vector<RootEntry> list{
        {830,
         "Nutrients & other Substances",
         "nutrient.png",
         {"Food brings the body far more than energy. Vitamins and minerals take part in thousands of reactions; "
          "amino acids and fatty acids are the building blocks of proteins and membranes; enzymes and hormones steer "
          "what cells do with them.",
          "This part of the encyclopedia describes these substances one by one, together with the plant compounds, "
          "such as alkaloids and antioxidants, that are studied for their effects on health. Where the food "
          "composition tables measured a nutrient, its topic lists the plant foods richest in it."},
         {15089258 /*vitamin*/, 14601829 /*amino acid*/, 14740227 /*fatty acid*/, 14792703 /*carbohydrate*/,
          14732946 /*enzyme*/, 5407119 /*hormone*/, 14724645 /*antioxidant*/, 14712692 /*alkaloid*/,
          14983143 /*phytochemical*/, 15076931 /*trace element*/}},
        {6,
         "Plant Foods",
         "leaf.png",
         {"Plant foods are the vegetables, fruits, grains, legumes, nuts, herbs and spices that people eat. They "
          "supply fibre, vitamins, minerals and a wide range of plant compounds.",
          "Each topic gives the plant food's names, its definition, older descriptions from the 1913 dictionary, "
          "and the related foods of its family; the foods analysed for the Indian Food Composition Tables 2017 "
          "also give their names in the languages of India and what 100 g of them contain."},
         {7707451 /*vegetable*/, 7705931 /*edible fruit*/, 7742704 /*berry*/, 7708798 /*legume*/, 7737081 /*edible nut*/,
          7802417 /*grain*/, 7811416 /*herb*/, 7812184 /*spice*/, 7734744 /*mushroom*/, 12212361 /*vegetable plant*/,
          12651821 /*fruit tree*/, 7858595 /*sweetener*/, 7881800 /*beverage*/, 12205694 /*herbaceous plant*/}},
        {3245,
         "The Human Body and its Ailments",
         "body.png",
         {"The human body is built of tissues and organs that work together in body systems: the digestive, "
          "muscular, skeletal, nervous, respiratory, reproductive, urinary, immune and cardiovascular systems.",
          "This part describes the organs, bones, muscles and glands, and the diseases, disorders and symptoms "
          "that affect them."},
         {5237227 /*system*/, 5297523 /*organ*/, 5267345 /*tissue*/, 5269901 /*bone*/, 5289297 /*muscle*/,
          5327767 /*gland*/, 14070360 /*disease*/, 14052403 /*disorder*/, 14174549 /*infection*/, 14299637 /*symptom*/,
          5220461 /*body part*/}},
        {5229,
         "Toxins",
         "flask.png",
         {"Toxins and poisons are substances that injure living things. Some are made by microorganisms, plants "
          "and animals; others come from the environment or from industry.",
          "The topics here describe poisons, toxins and venoms, substances that cause cancer or allergy, and how "
          "each is defined in the sources."},
         {15034074 /*toxin*/, 15032376 /*poison*/, 15036916 /*venom*/, 14793812 /*carcinogen*/, 14584260 /*allergen*/,
          15036638 /*plant toxin*/, 13100156 /*poisonous plant*/, 14980215 /*pesticide*/, 14857278 /*pollutant*/,
          14960721 /*nerve agent*/, 14612077 /*heavy metal*/}},
        {6309,
         "Biochemical Pathways",
         "pathway.png",
         {"A biochemical pathway is a chain of reactions in which the product of one step is the starting material "
          "of the next. Pathways build the substances the body needs and break down those it does not.",
          "Each pathway topic lists its steps: the substances and processes involved, each described from the "
          "sources."},
         {}},
    };
    return list;
}

const std::vector<NavigatorPart> &navigatorParts()
{
    // Only the labels whose part would not be found otherwise: a title that differs from the label,
    // or a part the Human Body tree does not reach on its own.
    static const std::vector<NavigatorPart> list{
        {"Muscular", "Muscular System", 5461816 /*muscular structure*/, {}},
        {"Skeletal", "Skeletal System", 5585383 /*skeletal system*/, {}},
        {"Reproductive", "Reproductive System", 5509146 /*reproductive system*/, {}},
        {"Urinary System", "Urinary System", 5509452 /*urogenital system*/, {}},
        {"Galbladder", "Digestive System", 5385161 /*gallbladder*/, {}},
        {"Calve", "Muscular System", 5574332 /*calf*/, {}},
        {"Chest", "Muscular System", 5552607 /*thorax*/, {}},
        {"Abs", "Muscular System", 5557339 /*abdominal muscle*/, {}},
        {"Vertebrae", "Skeletal System", 5284333 /*vertebra*/, {}},
        {"Patella", "Skeletal System", 5278395 /*patella*/, {}},
        {"Tibia", "Skeletal System", 5594367 /*tibia*/, {}},
        {"Fibula", "Skeletal System", 5594201 /*fibula*/, {}},
        {"Femur", "Skeletal System", 5573895 /*femur*/, {}},
        {"Radius", "Skeletal System", 5593318 /*radius*/, {}},
        {"Intercostal Nerve", "Nervous System", 0, "Intercostal Nerve"},
        {"Subcostal Nerve", "Nervous System", 0, "Subcostal Nerve"},
        {"Pudendal Nerve", "Nervous System", 0, "Pudendal Nerve"},
        {"Sciatic Nerve", "Nervous System", 5567875 /*sciatic nerve*/, {}},
        {"Femoral Nerve", "Nervous System", 5568104 /*femoral nerve*/, {}},
        {"Saphenous Nerve", "Nervous System", 5568349 /*saphenous nerve*/, {}},
        {"Tibial Nerve", "Nervous System", 0, "Tibial Nerve"},
        {"Superfcial Nerve", "Nervous System", 0, "Superficial Peroneal Nerve"},
        {"Deep Peroneal Nerve", "Nervous System", 0, "Deep Peroneal Nerve"},
        {"Common Peroneal Nerve", "Nervous System", 0, "Common Peroneal Nerve"},
        {"Ulnar Nerve", "Nervous System", 5568767 /*ulnar nerve*/, {}},
        {"Obturator Nerve", "Nervous System", 0, "Obturator Nerve"},
        {"Genitofemoral Nerve", "Nervous System", 0, "Genitofemoral Nerve"},
        {"Iliohypogastric Nerve", "Nervous System", 0, "Iliohypogastric Nerve"},
        {"Median Nerve", "Nervous System", 0, "Median Nerve"},
        {"Radial Nerve", "Nervous System", 5504807 /*radial nerve*/, {}},
        {"Musculocutaneous Nerve", "Nervous System", 0, "Musculocutaneous Nerve"},
        {"Muscular Brenches", "Nervous System", 0, "Muscular Branches"},
        {"Celebellum", "Nervous System", 5485554 /*cerebellum*/, {}},
        {"Pharynx", "Respiratory System", 5547508 /*pharynx*/, {}},
        {"Sinuses", "Respiratory System", 5252970 /*sinus*/, {}},
        {"Lungs", "Respiratory System", 5387544 /*lung*/, {}},
        {"Braonchi", "Respiratory System", 5531511 /*bronchus*/, {}},
        {"Laryx", "Respiratory System", 5529729 /*larynx*/, {}},
        {"Prostate", "Urinary System", 5331404 /*prostate gland*/, {}},
        {"Thymus", "Immune System", 5332569 /*thymus gland*/, {}},
        {"Tonsils", "Immune System", 5309050 /*tonsil*/, {}},
        {"Arch of Aorta", "Cardiovascular System", 5336377 /*aortic arch*/, {}},
        {"Abdominal Aorta", "Cardiovascular System", 5336635 /*abdominal aorta*/, {}},
        {"Pulmonary Circuit", "Cardiovascular System", 11439446 /*pulmonary circulation*/, {}},
        {"Superior Vena Cava", "Cardiovascular System", 5423095 /*superior vena cava*/, {}},
        {"Inferior Vena Cava", "Cardiovascular System", 5422852 /*inferior vena cava*/, {}},
    };
    return list;
}

const std::vector<PathwayEntry> &pathways()
{
    static const std::vector<PathwayEntry> list{
        {30299,
         "Acetylcholine Biochemical Pathway",
         "Acetylcholine is made from choline and acetyl coenzyme A and is broken down again by cholinesterase once it has carried its signal.",
         {"choline", "acetyl coenzyme A", "acetylcholine", "neurotransmitter", "cholinesterase"}},
        {30300,
         "Acetyl-Coenzyme A - Biochemical Pathway",
         "Acetyl coenzyme A stands where the breakdown of sugars, fats and amino acids meets the citric acid cycle.",
         {"glucose", "pyruvic acid", "coenzyme A", "acetyl coenzyme A", "fatty acid", "citric acid cycle"}},
        {30301,
         "Aspartame - Metabolic Pathway",
         "In the gut the sweetener aspartame is split into its two amino acids and a small amount of methanol.",
         {"aspartame", "aspartic acid", "phenylalanine", "methanol", "formaldehyde"}},
        {30275,
         "Catecholamines - Biochemical Pathway",
         "The catecholamines are made step by step from the amino acid tyrosine.",
         {"tyrosine", "dopa", "dopamine", "norepinephrine", "epinephrine", "catecholamine"}},
        {30277,
         "Cholesterol - Biochemical Pathway",
         "Cholesterol is built in the liver from acetyl coenzyme A through a long series of reactions.",
         {"acetyl coenzyme A", "squalene", "cholesterol", "bile acid", "steroid"}},
        {30298,
         "Glutamic Acids Metabolic Pathway",
         "Glutamic acid links the metabolism of amino acids with the signalling of the nervous system.",
         {"glutamic acid", "glutamine", "gamma aminobutyric acid", "glutathione"}},
        {30278,
         "Glutathione - Metabolic Pathway",
         "Glutathione is assembled from three amino acids and protects cells against oxidation.",
         {"glutamic acid", "cysteine", "glycine", "glutathione", "antioxidant"}},
        {30279,
         "Glycolysis - Metabolic Pathway",
         "Glycolysis splits glucose into pyruvic acid and captures part of its energy as ATP.",
         {"glucose", "glycolysis", "adenosine triphosphate", "pyruvic acid", "lactic acid"}},
        {30282,
         "Biochemical Reactions of the Krebs Cycle",
         "The Krebs cycle oxidises acetyl groups to carbon dioxide and feeds the energy into respiration.",
         {"acetyl coenzyme A", "citric acid", "citric acid cycle", "succinic acid", "fumaric acid", "malic acid",
          "carbon dioxide"}},
        {30303,
         "Lipogenesis Biochemical Pathway",
         "In lipogenesis surplus energy is stored as fat.",
         {"lipogenesis", "acetyl coenzyme A", "fatty acid", "glycerol", "triglyceride"}},
        {30290,
         "Lipolysis - Biochemical Pathway",
         "Lipolysis releases stored fat as fatty acids and glycerol.",
         {"lipolysis", "triglyceride", "lipase", "glycerol", "fatty acid"}},
        {30285,
         "Lipoxins - Metabolic Pathway",
         "Lipoxins are made from arachidonic acid by lipoxygenases and help to end inflammation.",
         {"arachidonic acid", "lipoxygenase", "eicosanoid", "inflammation"}},
        {30286,
         "SAM Cycle",
         "The SAM cycle passes methyl groups from methionine to many acceptors and recycles homocysteine.",
         {"methionine", "methyl", "homocysteine", "cysteine", "folic acid"}},
        {30287,
         "Series 2 Prostaglandins - Metabolic Pathway",
         "Series 2 prostaglandins are made from arachidonic acid by cyclooxygenase.",
         {"arachidonic acid", "cyclooxygenase", "prostaglandin", "thromboxane", "prostacyclin"}},
        {30288,
         "Series 4 Leukotrienes - Metabolic Pathway",
         "Series 4 leukotrienes are made from arachidonic acid by lipoxygenase.",
         {"arachidonic acid", "lipoxygenase", "leukotriene", "inflammation"}},
        {30289,
         "Steroids - Biochemical Pathway",
         "All steroid hormones are made from cholesterol.",
         {"cholesterol", "progesterone", "hydrocortisone", "aldosterone", "testosterone", "estradiol"}},
        {30276,
         "Tryptophan - Metabolic Pathway",
         "Tryptophan is the starting point of serotonin, melatonin and niacin.",
         {"tryptophan", "serotonin", "melatonin", "niacin"}},
        {30291,
         "Unsaturated Fatty Acids - Metabolic Pathway",
         "The essential fatty acids are lengthened and desaturated into longer unsaturated fatty acids.",
         {"unsaturated fatty acid", "linoleic acid", "linolenic acid", "arachidonic acid", "omega-3 fatty acid"}},
        {30292,
         "Urea Cycle - Biochemical Pathway",
         "The urea cycle turns toxic ammonia into urea in the liver.",
         {"ammonia", "ornithine", "citrulline", "arginine", "urea", "liver"}},
        {30293,
         "Vitamin A - Biochemical Pathway",
         "Beta carotene from plants is split into vitamin A, which the eye turns into retinal.",
         {"beta-carotene", "vitamin A", "retinal", "rhodopsin"}},
        {30294,
         "Vitamin C - Biochemical Pathway",
         "Most animals make vitamin C from glucose; people must take it in with food.",
         {"glucose", "ascorbic acid", "collagen", "antioxidant"}},
        {30295,
         "Vitamin D - Biochemical Pathway",
         "Vitamin D is made in the skin in sunlight and activated in the liver and kidneys.",
         {"ultraviolet radiation", "vitamin D", "calciferol", "cholecalciferol", "kidney"}},
        {30296,
         "Nitric Oxide Synthesis",
         "Nitric oxide is made from arginine and relaxes the walls of blood vessels.",
         {"arginine", "nitric oxide", "citrulline", "vasodilator"}},
    };
    return list;
}

const std::vector<PathwayEntry> &laterPathways()
{
    static const std::vector<PathwayEntry> list{
        {30310,
         "Heme - Biochemical Pathway",
         "Heme, the iron-holding part of hemoglobin, is built from glycine and succinyl coenzyme A and broken down again to bilirubin.",
         {"glycine", "porphyrin", "heme", "hemoglobin", "biliverdin", "bilirubin"}},
        {30311,
         "Creatine - Metabolic Pathway",
         "Creatine is made from arginine, glycine and methionine and stores energy in muscle as phosphocreatine.",
         {"arginine", "glycine", "methionine", "creatine", "phosphocreatine", "creatinine"}},
    };
    return list;
}

const std::vector<Correction> &corrections()
{
    static const std::vector<Correction> list{
        {30279, "lactic acid"},
        {30292, "liver"},
        {30294, "antioxidant"},
    };
    return list;
}

const std::vector<SectionEntry> &compositionSections()
{
    static const std::vector<SectionEntry> list{
        {Section::proximates, "Energy and proximates", "nutrient", {"enerc", "water",  "protcnt", "fatce", "choavldf",
                                                                    "cho",   "starch", "fsugar",  "frus",  "glus",
                                                                    "sucs",  "mals",   "lactose", "olsac", "rafs",
                                                                    "stas",  "vers",   "ajgs",    "ash",   "cholc"}},
        {Section::fibre, "Dietary fibre", "roughage", {"fibtg", "fibins", "fibsol"}},
        {Section::minerals,
         "Minerals and trace elements",
         {},
         {"mnrleq", "mnrlet", "mnrlpet", "mnrlnet", "mnrltx", "ca", "p",  "mg", "k",  "na", "fe", "zn", "cu",
          "mn",     "mo",     "se",      "cr",      "co",     "ni", "li", "al", "as", "cd", "hg", "pb"}},
        {Section::vitamins, "Vitamins", "vitamin", {"vit",    "vita",   "retol",  "vitb",   "thia",   "ribf",
                                                    "nia",    "pantac", "vitb6c", "biot",   "folsum", "vitc",
                                                    "vitd",   "ergcal", "chocal", "doh25",  "vite",   "tocph",
                                                    "tocpha", "tocphb", "tocphg", "tocphd", "toctr",  "toctra",
                                                    "toctrb", "toctrg", "toctrd", "vitk",   "vitk1",  "vitk2"}},
        {Section::carotenoids,
         "Carotenoids",
         "carotenoid",
         {"cartoid", "carot", "xantp", "cartbeq", "lutn", "zea", "lycpn", "crypxb", "cartg", "carta", "cartb"}},
        {Section::plantCompounds,
         "Polyphenols and other plant compounds",
         "phytochemical",
         {"polyph",       "dhbenzac34",   "hbenzal3",    "pcathac",       "vanlac",   "gallac",    "cinmac",
          "coumaco",      "coumacp",      "caffac",      "chlrac",        "ferac",    "syrgac",    "sinpac",
          "ellgac",       "apigen",       "apigen6cgls", "apigen7onshps", "luteol",   "kaemf",     "querce",
          "querce3bdgls", "querce3ortns", "querce3bgls", "isormt",        "myrct",    "rsvrtol",   "hespt",
          "narng",        "hespd",        "daidzn",      "gnstein",       "epicatec", "epicategc", "epicatgc3gal",
          "catec",        "galcatecgal",  "galcatec",    "phystr",        "camt",     "stgstr",    "stostrb",
          "orgac",        "oxalt",        "oxals",       "oxali",         "caconac",  "citac",     "fumac",
          "malac",        "quinac",       "sucac",       "tarac",         "phytac",   "sapon"}},
        {Section::fattyAcids,
         "Fatty acids",
         "fatty acid",
         {"fasat", "fauns", "faess", "facis", "fatrn", "fams", "fapu", "facn3", "facn6", "facn9", "facn5", "facn7"}},
        {Section::aminoAcids, "Amino acids", "amino acid", {"amiac", "amiace", "amiacce", "amiacne", "his", "ile",
                                                            "leu",   "lys",    "met",     "cys",     "phe", "thr",
                                                            "trp",   "val",    "ala",     "arg",     "asp", "glu",
                                                            "gly",   "pro",    "ser",     "tyr"}},
    };
    return list;
}

QString measurementNoteKey(const QString &column)
{
    static const QHash<QString, QString> special{
        {"enerc", "energy"},
        {"water", "proximate"},
        {"ash", "proximate"},
        {"protcnt", "protein"},
        {"fatce", "total_fat"},
        {"cholc", "cholesterol"},
        {"olsac", "oligosaccharide"},
        {"rafs", "oligosaccharide"},
        {"stas", "oligosaccharide"},
        {"vers", "oligosaccharide"},
        {"ajgs", "oligosaccharide"},
        {"vita", "vitamin_a"},
        {"retol", "vitamin_a"},
        {"thia", "thiamin_riboflavin_niacin"},
        {"ribf", "thiamin_riboflavin_niacin"},
        {"nia", "thiamin_riboflavin_niacin"},
        {"pantac", "pantothenic_acid"},
        {"vitb6c", "vitamin_b6"},
        {"folsum", "folate"},
        {"vitc", "vitamin_c"},
        {"vitd", "vitamin_d"},
        {"ergcal", "vitamin_d"},
        {"chocal", "vitamin_d"},
        {"doh25", "vitamin_d"},
        {"vitk", "vitamin_k"},
        {"vitk1", "vitamin_k"},
        {"vitk2", "vitamin_k"},
        {"phystr", "plant_sterol"},
        {"camt", "plant_sterol"},
        {"stgstr", "plant_sterol"},
        {"stostrb", "plant_sterol"},
        {"phytac", "phytate"},
        {"sapon", "saponins"},
    };
    if (const auto it = special.constFind(column); it != special.constEnd())
        return *it;
    if (column.startsWith(QLatin1String("toc")) || column == QLatin1String("vite"))
        return QStringLiteral("vitamin_e");
    static const QStringList organic{"orgac", "oxalt", "oxals",  "oxali", "caconac", "citac",
                                     "fumac", "malac", "quinac", "sucac", "tarac"};
    if (organic.contains(column))
        return QStringLiteral("organic_acid");
    for (const SectionEntry &entry : compositionSections()) {
        if (!entry.columns.contains(column) &&
            !(entry.section == Section::fattyAcids && column.startsWith(QLatin1Char('f'))))
            continue;
        switch (entry.section) {
        case Section::proximates:
            return QStringLiteral("available_carbohydrate");
        case Section::fibre:
            return QStringLiteral("dietary_fibre");
        case Section::minerals:
            return QStringLiteral("chemical_element");
        case Section::vitamins:
            return {};
        case Section::carotenoids:
            return QStringLiteral("carotenoid");
        case Section::plantCompounds:
            return QStringLiteral("polyphenol");
        case Section::fattyAcids:
            return QStringLiteral("fatty_acid");
        case Section::aminoAcids:
            return QStringLiteral("amino_acid");
        }
    }
    return {};
}

const std::vector<NutrientEntry> &nutrientTopics()
{
    static const std::vector<NutrientEntry> list{
        // Energy and proximates
        {"protcnt", "protein", 0, {}},
        {"fatce", "fat", 0, {}},
        {"choavldf", "carbohydrate", 0, {}},
        {"starch", "starch", 0, {}},
        {"frus", "fructose", 0, {}},
        {"glus", "glucose", 0, {}},
        {"sucs", "sucrose", 0, {}},
        {"mals", "maltose", 0, {}},
        {"rafs", "raffinose", 0, {}},
        {"cholc", "cholesterol", 0, {}},
        {"fibtg", "roughage", 7568818 /*dietary fibre*/, {}},
        // Minerals and trace elements
        {"ca", "calcium", 0, {}},
        {"p", "phosphorus", 0, {}},
        {"mg", "magnesium", 0, {}},
        {"k", "potassium", 0, {}},
        {"na", "sodium", 0, {}},
        {"fe", "iron", 0, {}},
        {"zn", "zinc", 0, {}},
        {"cu", "copper", 0, {}},
        {"mn", "manganese", 0, {}},
        {"mo", "molybdenum", 0, {}},
        {"se", "selenium", 0, {}},
        {"cr", "chromium", 0, {}},
        {"co", "cobalt", 0, {}},
        {"ni", "nickel", 0, {}},
        {"li", "lithium", 0, {}},
        {"al", "aluminum", 0, {}},
        {"as", "arsenic", 14629149 /*the element*/, {}},
        {"cd", "cadmium", 0, {}},
        {"hg", "mercury", 0, {}},
        {"pb", "lead", 0, {}},
        // Vitamins
        {"vita", "vitamin a", 0, {}},
        {"retol", "retinol", 0, {}},
        {"thia", "thiamine", 0, {}},
        {"ribf", "riboflavin", 0, {}},
        {"nia", "niacin", 0, {}},
        {"pantac", "pantothenic acid", 0, {}},
        {"vitb6c", "vitamin b6", 0, {}},
        {"biot", "biotin", 0, {}},
        {"folsum", "folic acid", 0, {}},
        {"vitc", "vitamin c", 0, {}},
        {"vitd", "vitamin d", 0, {}},
        {"vite", "vitamin e", 0, {}},
        {"tocpha", {}, 0, "Alpha-Tocopherol"},
        {"vitk", "vitamin k", 0, {}},
        {"vitk1", "phylloquinone", 0, {}},
        {"vitk2", {}, 0, "Menaquinone"},
        // Carotenoids
        {"cartoid", "carotenoid", 0, {}},
        {"lutn", "lutein", 0, {}},
        {"zea", "zeaxanthin", 0, {}},
        {"lycpn", "lycopene", 0, {}},
        {"crypxb", {}, 0, "Beta-Cryptoxanthin"},
        {"carta", {}, 0, "Alpha-Carotene"},
        {"cartb", "beta-carotene", 0, {}},
        // Polyphenols and other plant compounds
        {"polyph", {}, 0, "Polyphenol"},
        {"gallac", "gallic acid", 0, {}},
        {"caffac", {}, 0, "Caffeic Acid"},
        {"chlrac", {}, 0, "Chlorogenic Acid"},
        {"ferac", {}, 0, "Ferulic Acid"},
        {"ellgac", {}, 0, "Ellagic Acid"},
        {"apigen", {}, 0, "Apigenin"},
        {"luteol", {}, 0, "Luteolin"},
        {"kaemf", {}, 0, "Kaempferol"},
        {"querce", {}, 0, "Quercetin"},
        {"myrct", {}, 0, "Myricetin"},
        {"rsvrtol", {}, 0, "Resveratrol"},
        {"hespd", {}, 0, "Hesperidin"},
        {"narng", {}, 0, "Naringenin"},
        {"daidzn", {}, 0, "Daidzein"},
        {"gnstein", {}, 0, "Genistein"},
        {"epicatec", {}, 0, "Epicatechin"},
        {"catec", "catechin", 0, {}},
        {"phystr", {}, 0, "Phytosterol"},
        {"stostrb", {}, 0, "Beta-Sitosterol"},
        {"stgstr", {}, 0, "Stigmasterol"},
        {"camt", {}, 0, "Campesterol"},
        {"oxalt", "oxalic acid", 0, {}},
        {"citac", "citric acid", 0, {}},
        {"malac", {}, 0, "Malic Acid"},
        {"tarac", "tartaric acid", 0, {}},
        {"sucac", "succinic acid", 0, {}},
        {"fumac", "fumaric acid", 0, {}},
        {"phytac", {}, 0, "Phytate"},
        {"sapon", "saponin", 0, {}},
        // Fatty acids
        {"fasat", "saturated fatty acid", 0, {}},
        {"fams", "monounsaturated fatty acid", 0, {}},
        {"fapu", "polyunsaturated fatty acid", 0, {}},
        {"fatrn", "trans fatty acid", 0, {}},
        {"facn3", "omega-3 fatty acid", 0, {}},
        {"facn6", "omega-6 fatty acid", 0, {}},
        {"f12d0", "lauric acid", 0, {}},
        {"f14d0", "myristic acid", 0, {}},
        {"f16d0", "palmitic acid", 0, {}},
        {"f18d0", "stearic acid", 0, {}},
        {"f18d1cn9", "oleic acid", 0, {}},
        {"f22d1cn9", {}, 0, "Erucic Acid"},
        {"f18d2cn6", "linoleic acid", 0, {}},
        {"f18d3n3", "alpha-linolenic acid", 0, {}},
        {"f20d4n6", {}, 0, "Arachidonic Acid"},
        {"f20d5n3", "eicosapentaenoic acid", 0, {}},
        {"f22d6n3", "docosahexaenoic acid", 0, {}},
        // Amino acids
        {"his", "histidine", 0, {}},
        {"ile", "isoleucine", 0, {}},
        {"leu", "leucine", 0, {}},
        {"lys", "lysine", 0, {}},
        {"met", "methionine", 0, {}},
        {"cys", "cysteine", 0, {}},
        {"phe", "phenylalanine", 0, {}},
        {"thr", "threonine", 0, {}},
        {"trp", "tryptophan", 0, {}},
        {"val", "valine", 0, {}},
        {"ala", "alanine", 0, {}},
        {"arg", "arginine", 0, {}},
        {"asp", "aspartic acid", 0, {}},
        {"glu", "glutamic acid", 0, {}},
        {"gly", "glycine", 0, {}},
        {"pro", "proline", 0, {}},
        {"ser", "serine", 0, {}},
        {"tyr", "tyrosine", 0, {}},
    };
    return list;
}

const QStringList &toxicElements()
{
    static const QStringList list{"as", "cd", "hg", "pb"};
    return list;
}

const QStringList &plantFoodGroups()
{
    static const QStringList list{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "T"};
    return list;
}

const QStringList &animalFoodsInPlantGroups()
{
    static const QStringList list{"T013" /*ghee*/};
    return list;
}

QString foodTitleCorrection(const QString &foodCode)
{
    static const QHash<QString, QString> titles{
        {"E021", "Indian Gooseberry"}, // printed "Goosberry"
    };
    return titles.value(foodCode);
}

const QStringList &medicinalPlants()
{
    static const QStringList list{"garlic",      "turmeric",     "ginger",           "ginseng",      "echinacea",
                                  "chamomile",   "peppermint",   "aloe vera",        "neem",         "fenugreek",
                                  "licorice",    "valerian",     "st john's wort",   "milk thistle", "feverfew",
                                  "ginkgo",      "saw palmetto", "cinnamon",         "clove",        "cardamom",
                                  "senna",       "psyllium",     "lemon balm",       "lavender",     "rosemary",
                                  "thyme",       "sage",         "goldenseal",       "black cohosh", "dandelion",
                                  "nettle",      "hibiscus",     "evening primrose", "witch hazel",  "elderberry",
                                  "black pepper"};
    return list;
}

} // namespace builder
