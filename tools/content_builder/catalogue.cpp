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

} // namespace builder
