#include "catalogue.h"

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
          "such as alkaloids and antioxidants, that are studied for their effects on health."},
         {15089258 /*vitamin*/, 14662574 /*mineral*/, 14601829 /*amino acid*/, 14740227 /*fatty acid*/,
          14792703 /*carbohydrate*/, 14732946 /*enzyme*/, 5407119 /*hormone*/, 14724645 /*antioxidant*/,
          14712692 /*alkaloid*/, 14983143 /*phytochemical*/, 15076931 /*trace element*/}},
        {6,
         "Plant Foods",
         "leaf.png",
         {"Plant foods are the vegetables, fruits, grains, legumes, nuts, herbs and spices that people eat. They "
          "supply fibre, vitamins, minerals and a wide range of plant compounds.",
          "Each topic gives the plant food's names, its definition, older descriptions from the 1913 dictionary, "
          "and the related foods of its family."},
         {7707451 /*vegetable*/, 7705931 /*edible fruit*/, 7742704 /*berry*/, 7708798 /*legume*/,
          7737081 /*edible nut*/, 7802417 /*grain*/, 7811416 /*herb*/, 7812184 /*spice*/, 7734744 /*mushroom*/, 12212361 /*vegetable plant*/,
          12651821 /*fruit tree*/, 7858595 /*sweetener*/, 7881800 /*beverage*/, 12205694 /*herbaceous plant*/}},
        {3245,
         "The Human Body and its Ailments",
         "body.png",
         {"The human body is built of tissues and organs that work together in body systems: the digestive, "
          "muscular, skeletal, nervous, respiratory, reproductive, urinary, immune and cardiovascular systems.",
          "This part describes the organs, bones, muscles and glands, and the diseases, disorders and symptoms "
          "that affect them."},
         {5237227 /*system*/, 5297523 /*organ*/, 5267345 /*tissue*/, 5269901 /*bone*/, 5289297 /*muscle*/,
          5327767 /*gland*/, 14070360 /*disease*/, 14052403 /*disorder*/, 14174549 /*infection*/,
          14299637 /*symptom*/, 5220461 /*body part*/}},
        {5229,
         "Toxins",
         "flask.png",
         {"Toxins and poisons are substances that injure living things. Some are made by microorganisms, plants "
          "and animals; others come from the environment or from industry.",
          "The topics here describe poisons, toxins and venoms, substances that cause cancer or allergy, and how "
          "each is defined in the sources."},
         {15034074 /*toxin*/, 15032376 /*poison*/, 15036916 /*venom*/, 14793812 /*carcinogen*/,
          14584260 /*allergen*/, 15036638 /*plant toxin*/, 13100156 /*poisonous plant*/,
          14980215 /*pesticide*/, 14857278 /*pollutant*/, 14960721 /*nerve agent*/, 14612077 /*heavy metal*/}},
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
        {30299, "Acetylcholine Biochemical Pathway", "Acetylcholine is made from choline and acetyl coenzyme A and is broken down again by cholinesterase once it has carried its signal.",
         {"choline", "acetyl coenzyme A", "acetylcholine", "neurotransmitter", "cholinesterase"}},
        {30300, "Acetyl-Coenzyme A - Biochemical Pathway", "Acetyl coenzyme A stands where the breakdown of sugars, fats and amino acids meets the citric acid cycle.",
         {"glucose", "pyruvic acid", "coenzyme A", "acetyl coenzyme A", "fatty acid", "citric acid cycle"}},
        {30301, "Aspartame - Metabolic Pathway", "In the gut the sweetener aspartame is split into its two amino acids and a small amount of methanol.",
         {"aspartame", "aspartic acid", "phenylalanine", "methanol", "formaldehyde"}},
        {30275, "Catecholamines - Biochemical Pathway", "The catecholamines are made step by step from the amino acid tyrosine.",
         {"tyrosine", "dopa", "dopamine", "norepinephrine", "epinephrine", "catecholamine"}},
        {30277, "Cholesterol - Biochemical Pathway", "Cholesterol is built in the liver from acetyl coenzyme A through a long series of reactions.",
         {"acetyl coenzyme A", "squalene", "cholesterol", "bile acid", "steroid"}},
        {30298, "Glutamic Acids Metabolic Pathway", "Glutamic acid links the metabolism of amino acids with the signalling of the nervous system.",
         {"glutamic acid", "glutamine", "gamma aminobutyric acid", "glutathione"}},
        {30278, "Glutathione - Metabolic Pathway", "Glutathione is assembled from three amino acids and protects cells against oxidation.",
         {"glutamic acid", "cysteine", "glycine", "glutathione", "antioxidant"}},
        {30279, "Glycolysis - Metabolic Pathway", "Glycolysis splits glucose into pyruvic acid and captures part of its energy as ATP.",
         {"glucose", "glycolysis", "adenosine triphosphate", "pyruvic acid", "lactic acid"}},
        {30282, "Biochemical Reactions of the Krebs Cycle", "The Krebs cycle oxidises acetyl groups to carbon dioxide and feeds the energy into respiration.",
         {"acetyl coenzyme A", "citric acid", "citric acid cycle", "succinic acid", "fumaric acid", "malic acid", "carbon dioxide"}},
        {30303, "Lipogenesis Biochemical Pathway", "In lipogenesis surplus energy is stored as fat.",
         {"lipogenesis", "acetyl coenzyme A", "fatty acid", "glycerol", "triglyceride"}},
        {30290, "Lipolysis - Biochemical Pathway", "Lipolysis releases stored fat as fatty acids and glycerol.",
         {"lipolysis", "triglyceride", "lipase", "glycerol", "fatty acid"}},
        {30285, "Lipoxins - Metabolic Pathway", "Lipoxins are made from arachidonic acid by lipoxygenases and help to end inflammation.",
         {"arachidonic acid", "lipoxygenase", "eicosanoid", "inflammation"}},
        {30286, "SAM Cycle", "The SAM cycle passes methyl groups from methionine to many acceptors and recycles homocysteine.",
         {"methionine", "methyl", "homocysteine", "cysteine", "folic acid"}},
        {30287, "Series 2 Prostaglandins - Metabolic Pathway", "Series 2 prostaglandins are made from arachidonic acid by cyclooxygenase.",
         {"arachidonic acid", "cyclooxygenase", "prostaglandin", "thromboxane", "prostacyclin"}},
        {30288, "Series 4 Leukotrienes - Metabolic Pathway", "Series 4 leukotrienes are made from arachidonic acid by lipoxygenase.",
         {"arachidonic acid", "lipoxygenase", "leukotriene", "inflammation"}},
        {30289, "Steroids - Biochemical Pathway", "All steroid hormones are made from cholesterol.",
         {"cholesterol", "progesterone", "hydrocortisone", "aldosterone", "testosterone", "estradiol"}},
        {30276, "Tryptophan - Metabolic Pathway", "Tryptophan is the starting point of serotonin, melatonin and niacin.",
         {"tryptophan", "serotonin", "melatonin", "niacin"}},
        {30291, "Unsaturated Fatty Acids - Metabolic Pathway", "The essential fatty acids are lengthened and desaturated into longer unsaturated fatty acids.",
         {"unsaturated fatty acid", "linoleic acid", "linolenic acid", "arachidonic acid", "omega-3 fatty acid"}},
        {30292, "Urea Cycle - Biochemical Pathway", "The urea cycle turns toxic ammonia into urea in the liver.",
         {"ammonia", "ornithine", "citrulline", "arginine", "urea", "liver"}},
        {30293, "Vitamin A - Biochemical Pathway", "Beta carotene from plants is split into vitamin A, which the eye turns into retinal.",
         {"beta-carotene", "vitamin A", "retinal", "rhodopsin"}},
        {30294, "Vitamin C - Biochemical Pathway", "Most animals make vitamin C from glucose; people must take it in with food.",
         {"glucose", "ascorbic acid", "collagen", "antioxidant"}},
        {30295, "Vitamin D - Biochemical Pathway", "Vitamin D is made in the skin in sunlight and activated in the liver and kidneys.",
         {"ultraviolet radiation", "vitamin D", "calciferol", "cholecalciferol", "kidney"}},
        {30296, "Nitric Oxide Synthesis", "Nitric oxide is made from arginine and relaxes the walls of blood vessels.",
         {"arginine", "nitric oxide", "citrulline", "vasodilator"}},
    };
    return list;
}

const std::vector<PathwayEntry> &laterPathways()
{
    static const std::vector<PathwayEntry> list{
        {30310, "Heme - Biochemical Pathway", "Heme, the iron-holding part of hemoglobin, is built from glycine and succinyl coenzyme A and broken down again to bilirubin.",
         {"glycine", "porphyrin", "heme", "hemoglobin", "biliverdin", "bilirubin"}},
        {30311, "Creatine - Metabolic Pathway", "Creatine is made from arginine, glycine and methionine and stores energy in muscle as phosphocreatine.",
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

} // namespace builder
