// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "navigator_anatomy.h"
#include "app/shared/services/asset_loader.h"
#include "app/utils/logger.h"
#include "app/utils/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

namespace qly {

QString anatomyDrawingAsset(AnatomyDrawing drawing)
{
    return drawing == AnatomyDrawing::male ? QStringLiteral("assets/navigator_images/anatomy/homo_sapiens.male.svg")
                                           : QStringLiteral("assets/navigator_images/anatomy/homo_sapiens.female.svg");
}

// ------------------------------------------------------------------ the scenes

namespace {

using S = BodySystem;
const QString skinId = QStringLiteral("UBERON_0000014");
constexpr double maxOutlineScale = 12;

// The organs of each system as the drawings tag them (the two drawings share their ids, but for
// the bone, which each tags differently).
QList<std::pair<QString, BodySystem>> organsOf(std::initializer_list<BodySystem> systems, AnatomyDrawing drawing)
{
    QList<std::pair<QString, BodySystem>> organs;
    auto add = [&](BodySystem system, std::initializer_list<const char *> ids) {
        for (const char *id : ids)
            organs.append({QString::fromLatin1(id), system});
    };
    for (BodySystem system : systems) {
        switch (system) {
        case S::skeletal:
            add(system, {drawing == AnatomyDrawing::male ? "UBERON_00024818" : "UBERON_0002481", "UBERON_0002371",
                         "UBERON_0007844"});
            break;
        case S::muscular:
            add(system, {"UBERON_0001134", "UBERON_0001103"});
            break;
        case S::respiratory:
            add(system, {"UBERON_0002048", "UBERON_0003126", "UBERON_0002185", "UBERON_0000341", "UBERON_0001728",
                         "UBERON_0000004"});
            break;
        case S::cardiovascular:
            add(system, {"CL_0000738", "UBERON_0000948", "UBERON_0000947", "UBERON_0001621"});
            break;
        case S::digestive:
            add(system, {"UBERON_0001043", "UBERON_0000945", "UBERON_0002107", "UBERON_0002110", "UBERON_0001264",
                         "UBERON_0002114", "UBERON_0002108", "UBERON_0001155", "UBERON_0001153", "UBERON_0001154",
                         "UBERON_0001052", "UBERON_0001723", "UBERON_0001044"});
            break;
        case S::reproductive:
            if (drawing == AnatomyDrawing::male)
                add(system, {"UBERON_0000473", "UBERON_0001301", "UBERON_0001000", "UBERON_0000998", "UBERON_0002367",
                             "UBERON_0000989"});
            else
                add(system, {"UBERON_0000995", "UBERON_0001295", "UBERON_0000992", "UBERON_0003889", "UBERON_0000002",
                             "UBERON_0000996"});
            break;
        case S::nervous:
            add(system, {"UBERON_0000955", "UBERON_0002037", "UBERON_0002240", "UBERON_0001021"});
            break;
        case S::immune:
            add(system, {"UBERON_0002106", "UBERON_0000029", "UBERON_0002372"});
            break;
        case S::urinary:
            add(system, {"UBERON_0002113", "UBERON_0001255"});
            break;
        }
    }
    return organs;
}

// The organs shown faint behind a system's own: the whole body's main organs.
const QStringList &faintOrgans()
{
    static const QStringList ids = [] {
        QStringList made;
        for (AnatomyDrawing drawing : {AnatomyDrawing::male, AnatomyDrawing::female})
            for (const auto &[id, system] : organsOf({S::skeletal, S::muscular, S::respiratory, S::cardiovascular,
                                                      S::digestive, S::reproductive, S::nervous, S::immune, S::urinary},
                                                     drawing))
                if (!made.contains(id))
                    made << id;
        made << QStringLiteral("UBERON_0000970") << QStringLiteral("UBERON_0002046")
             << QStringLiteral("UBERON_0002369");
        return made;
    }();
    return ids;
}

constexpr std::tuple<float, float, float> boneTone{42, 0.3f, 0.78f};

// Organs whose own colour tells them apart in a system's picture: hue, saturation, lightness.
const QHash<QString, std::tuple<float, float, float>> &naturalTones()
{
    static const QHash<QString, std::tuple<float, float, float>> tones{
        {QStringLiteral("UBERON_0002107"), {8, 0.5f, 0.42f}},    // liver
        {QStringLiteral("UBERON_0002110"), {85, 0.45f, 0.5f}},   // gall bladder
        {QStringLiteral("UBERON_0002106"), {340, 0.4f, 0.42f}},  // spleen
        {QStringLiteral("UBERON_0001264"), {40, 0.6f, 0.66f}},   // pancreas
        {QStringLiteral("UBERON_0000948"), {356, 0.65f, 0.45f}}, // heart
        {QStringLiteral("UBERON_0002113"), {12, 0.45f, 0.45f}},  // kidney
        {QStringLiteral("UBERON_0001255"), {45, 0.55f, 0.62f}},  // urinary bladder
        {QStringLiteral("UBERON_0002037"), {25, 0.5f, 0.62f}},   // cerebellum
        {QStringLiteral("UBERON_00024818"), boneTone},           // bone (the man's)
        {QStringLiteral("UBERON_0002481"), boneTone},            // bone (the woman's)
        {QStringLiteral("UBERON_0002371"), boneTone},            // bone marrow, drawn as the thigh bone
        {QStringLiteral("UBERON_0007844"), {200, 0.25f, 0.72f}}, // cartilage
    };
    return tones;
}

AnatomyAnchor organ(const char *element, double x, double y, int figure = 0)
{
    return AnatomyAnchor{figure, QString::fromLatin1(element), QPointF(x, y)};
}

AnatomyAnchor mark(double x, double y, int figure = 0)
{
    return AnatomyAnchor{figure, QString(), QPointF(x, y)};
}

AnatomyScene systemScene(AnatomyDrawing drawing, QPointF origin, double scale,
                         std::initializer_list<BodySystem> systems, QList<AnatomyAnchor> anchors,
                         QStringList extra = {}, BodySystem extraSystem = S::immune)
{
    AnatomyScene scene;
    scene.figures = {AnatomyFigure{drawing, origin, scale}};
    scene.organs = organsOf(systems, drawing);
    for (const QString &id : extra) {
        scene.organs.append({id, extraSystem});
        scene.guest.append(id);
    }
    scene.anchors = std::move(anchors);
    return scene;
}

// The anchors follow the order of each picture's labels. Drawing units: the bodies stand about
// 195 high, 106 wide with the arms, the midline at x = 53.
const QHash<int, AnatomyScene> &scenes()
{
    static const QHash<int, AnatomyScene> made = [] {
        QHash<int, AnatomyScene> all;
        const AnatomyDrawing male = AnatomyDrawing::male;
        const AnatomyDrawing female = AnatomyDrawing::female;

        // The overview: a man and a woman side by side, every system in its colour.
        AnatomyScene overview;
        overview.overview = true;
        overview.figures = {AnatomyFigure{male, QPointF(53 - 392 / 3.9, -105 / 3.9), 3.9},
                            AnatomyFigure{female, QPointF(52.7 - 872 / 3.9, -105 / 3.9), 3.9}};
        for (AnatomyDrawing drawing : {male, female})
            for (const auto &organ : organsOf({S::skeletal, S::muscular, S::respiratory, S::cardiovascular,
                                               S::digestive, S::reproductive, S::nervous, S::immune, S::urinary},
                                              drawing))
                if (!overview.organs.contains(organ))
                    overview.organs.append(organ);
        overview.anchors = {
            organ("UBERON_0001103", 50, 56),    // Muscular: the diaphragm
            mark(53.4, 3),                      // Skeletal: the skull
            organ("UBERON_0000955", 52, 5, 1),  // Nervous System: the brain
            organ("UBERON_0000945", 58, 66),    // Digestive System: the stomach
            organ("UBERON_0002048", 62, 42, 1), // Respiratory System: the lungs
            organ("UBERON_0000995", 55, 90, 1), // Reproductive: the uterus
            organ("UBERON_0000029", 45, 96),    // Immune System: the lymph nodes of the groin
            organ("UBERON_0001255", 52, 90, 1), // Urinary System: the bladder
            organ("UBERON_0000948", 55, 46),    // Cardiovascular System: the heart
        };
        all.insert(0, overview);

        // Digestive: the trunk from the chin to the hips.
        all.insert(5, systemScene(male, QPointF(15.5, 5.9), 11.2, {S::digestive},
                                  {
                                      organ("UBERON_0001043", 54, 34), // Esophagus
                                      organ("UBERON_0000945", 63, 64), // Stomach
                                      organ("UBERON_0001155", 65, 80), // Large Intestine: the descending colon
                                      mark(53.4, 99.2),                // Anus
                                      organ("UBERON_0001052", 55, 95), // Rectum
                                      organ("UBERON_0002108", 62, 84), // Small Intestine
                                      organ("UBERON_0002110", 48, 68), // Galbladder
                                  }));
        // Muscular: the whole body.
        AnatomyScene muscular = systemScene(male, QPointF(53 - 366 / 5.9, 0), 5.9, {S::muscular},
                                            {
                                                mark(74.2, 39.5),  // Shoulder: the deltoid
                                                mark(84.8, 74.5),  // Forearm: its flexors
                                                mark(63.4, 114.5), // Thigh: its front
                                                mark(66.3, 155),   // Calve
                                                mark(45.5, 42.5),  // Chest: the pectoral muscle
                                                mark(51.4, 66.8),  // Abs: the straight muscle of the belly
                                                mark(31.9, 51.5),  // Biceps
                                                mark(50.7, 25.2),  // Neck: the muscle from the ear to the breastbone
                                            });
        muscular.muscles = true;
        // The diaphragm lies deep, behind the belly's muscles drawn here: it stays faint.
        muscular.organs.removeIf([](const auto &organ) { return organ.first == QLatin1String("UBERON_0001103"); });
        all.insert(2, muscular);
        // Skeletal: the whole body, its long bones drawn.
        AnatomyScene skeletal = systemScene(male, QPointF(53 - 377 / 5.95, 0), 5.95, {S::skeletal},
                                            {
                                                mark(53.4, 61.5),                  // Vertebrae: the spine
                                                mark(41.8, 39.5),                  // Scapula
                                                mark(53.4, 95.2),                  // Coccyx
                                                mark(41.6, 139.3),                 // Patella
                                                organ("UBERON_00024818", 42, 160), // Tibia: the shin bone
                                                mark(67.1, 162),                   // Fibula
                                                organ("UBERON_0002371", 64, 112),  // Femur, with its marrow
                                                mark(65.2, 85.5),                  // Pelvis: the hip bone's wing
                                                mark(86.3, 76.5),                  // Radius
                                                mark(62.6, 44.5),                  // Rib Cage
                                                mark(53.4, 3.2),                   // Cranium
                                            });
        skeletal.skeleton = true;
        all.insert(1, skeletal);
        // Nervous: the whole body with its nerves.
        all.insert(7, systemScene(male, QPointF(53 - 370 / 3.07, 0), 3.07, {S::nervous},
                                  {
                                      organ("UBERON_0001021", 62, 50),   // Intercostal Nerve
                                      organ("UBERON_0001021", 63, 66),   // Subcostal Nerve
                                      organ("UBERON_0001021", 58, 78),   // Lumbar Plexus
                                      organ("UBERON_0001021", 58, 88),   // Sacral Plexus
                                      organ("UBERON_0001021", 61, 112),  // Sciatic Nerve
                                      organ("UBERON_0001021", 55, 96),   // Pudendal Nerve
                                      organ("UBERON_0001021", 60, 100),  // Femoral Nerve
                                      organ("UBERON_0001021", 60, 150),  // Saphenous Nerve
                                      organ("UBERON_0001021", 63, 165),  // Tibial Nerve
                                      organ("UBERON_0001021", 44, 170),  // Superfcial Nerve
                                      organ("UBERON_0001021", 45, 160),  // Deep Peroneal Nerve
                                      organ("UBERON_0001021", 43, 140),  // Common Peroneal Nerve
                                      organ("UBERON_0001021", 20, 85),   // Ulnar Nerve
                                      organ("UBERON_0001021", 47, 101),  // Obturator Nerve
                                      organ("UBERON_0001021", 48, 92),   // Genitofemoral Nerve
                                      organ("UBERON_0001021", 46, 82),   // Iliohypogastric Nerve
                                      organ("UBERON_0001021", 16, 88),   // Median Nerve
                                      organ("UBERON_0001021", 24, 65),   // Radial Nerve
                                      organ("UBERON_0001021", 29, 52),   // Musculocutaneous Nerve
                                      organ("UBERON_0001021", 40, 33),   // Brachial Plexus
                                      organ("UBERON_0001021", 61, 122),  // Muscular Brenches
                                      organ("UBERON_0000955", 50, 5),    // Brain
                                      organ("UBERON_0002037", 56, 9),    // Celebellum
                                      organ("UBERON_0002240", 53.5, 40), // Spinal Cord
                                  }));
        // Respiratory: the whole body, the airways at the top.
        all.insert(3, systemScene(male, QPointF(53 - 171 / 2.95, -8), 2.95, {S::respiratory},
                                  {
                                      organ("UBERON_0000341", 54, 30),   // Pharynx: the throat
                                      mark(57.2, 11.6),                  // Sinuses: the maxillary sinus
                                      organ("UBERON_0002048", 62, 50),   // Lungs
                                      organ("UBERON_0002185", 58, 42),   // Braonchi
                                      organ("UBERON_0001043", 55, 40),   // Esophagus
                                      organ("UBERON_0000004", 52, 12.6), // Nose
                                      mark(53.3, 27.3),                  // Laryx
                                      organ("UBERON_0003126", 52, 33),   // Trachea
                                  },
                                  {QStringLiteral("UBERON_0001043")}, S::digestive));
        // Reproductive: the woman's pelvis.
        all.insert(6, systemScene(female, QPointF(52.7 - 421 / 20.0, 81.9), 20, {S::reproductive},
                                  {
                                      organ("UBERON_0000992", 47, 91), // Ovary
                                      organ("UBERON_0003889", 46, 88), // Fallopian Tube
                                      organ("UBERON_0000995", 56, 89), // Uterus
                                      organ("UBERON_0000002", 54, 95), // Cervix
                                      organ("UBERON_0000996", 54, 97), // Vagina
                                  }));
        // Urinary: the man's abdomen and pelvis.
        all.insert(9, systemScene(male, QPointF(53 - 187 / 4.8, 43), 4.8, {S::urinary},
                                  {
                                      organ("UBERON_0001255", 48, 90), // Bladder
                                      mark(52.8, 98),                  // Urethra
                                      mark(46, 78),                    // Ureter
                                      organ("UBERON_0002367", 56, 93), // Prostate
                                      organ("UBERON_0002113", 44, 62), // Kidney
                                  },
                                  {QStringLiteral("UBERON_0002367")}, S::reproductive));
        // Immune: the whole body.
        all.insert(8, systemScene(male, QPointF(53 - 187 / 2.2, 0), 2.2, {S::immune},
                                  {
                                      organ("UBERON_0002107", 44, 62), // Liver
                                      organ("UBERON_0002106", 67, 64), // Spleen
                                      mark(53, 37),                    // Thymus
                                      organ("UBERON_0002372", 55, 21), // Tonsils
                                  },
                                  {QStringLiteral("UBERON_0002107")}, S::digestive));
        // Cardiovascular: the chest and abdomen.
        all.insert(4, systemScene(male, QPointF(53 - 446 / 12.0, 24.5), 12, {S::cardiovascular},
                                  {
                                      organ("UBERON_0000947", 56, 39), // Arch of Aorta
                                      organ("UBERON_0000947", 53, 72), // Abdominal Aorta
                                      organ("UBERON_0002048", 62, 46), // Pulmonary Circuit: the lungs
                                      mark(51, 40),                    // Superior Vena Cava
                                      mark(51, 58),                    // Inferior Vena Cava
                                      organ("UBERON_0000948", 50, 47), // Heart
                                  },
                                  {QStringLiteral("UBERON_0002048")}, S::respiratory));
        return all;
    }();
    return made;
}

} // namespace

const AnatomyScene &anatomyScene(int imageId)
{
    static const AnatomyScene none;
    const auto &all = scenes();
    const auto it = all.constFind(imageId);
    return it == all.constEnd() ? none : *it;
}

// ------------------------------------------------------------------ colours

QColor AnatomyColours::system(BodySystem system) const
{
    // Hues near the organs' own (bone ivory, muscle red, lung pink, nerve gold); the theme decides
    // how light and how strong they are.
    int hue = 0;
    double saturation = 0.55;
    switch (system) {
    case S::skeletal:
        hue = 42;
        saturation = 0.35;
        break;
    case S::muscular:
        hue = 6;
        break;
    case S::respiratory:
        hue = 335;
        saturation = 0.5;
        break;
    case S::cardiovascular:
        hue = 356;
        saturation = 0.72;
        break;
    case S::digestive:
        hue = 26;
        break;
    case S::reproductive:
        hue = 290;
        saturation = 0.4;
        break;
    case S::nervous:
        hue = 47;
        saturation = 0.75;
        break;
    case S::immune:
        hue = 135;
        saturation = 0.4;
        break;
    case S::urinary:
        hue = 200;
        saturation = 0.5;
        break;
    }
    return QColor::fromHslF(static_cast<float>(hue) / 360.0f, static_cast<float>(saturation), dark ? 0.66f : 0.56f);
}

AnatomyColours AnatomyColours::from(const ColorScheme &scheme, bool dark)
{
    auto mix = [](const QColor &a, const QColor &b, double t) {
        return QColor::fromRgbF(static_cast<float>(a.redF() * (1 - t) + b.redF() * t),
                                static_cast<float>(a.greenF() * (1 - t) + b.greenF() * t),
                                static_cast<float>(a.blueF() * (1 - t) + b.blueF() * t));
    };
    AnatomyColours c;
    c.dark = dark;
    // The body: a skin tone laid over the page's own surface, so that it sits in either theme.
    c.skin = mix(scheme.surface, QColor(0xe9, 0xc6, 0xa8), dark ? 0.22 : 0.42);
    c.skinOutline = mix(scheme.outline, scheme.onSurface, 0.25);
    c.outlineLayer = mix(c.skinOutline, c.skin, 0.35);
    c.faintFill = mix(c.skin, scheme.onSurface, 0.09);
    c.faintOutline = mix(c.skin, scheme.onSurface, 0.3);
    c.organOutline = dark ? mix(scheme.surface, QColor(Qt::black), 0.3) : mix(scheme.onSurface, QColor(Qt::black), 0.2);
    c.mark = scheme.primary;
    c.leader = scheme.onSurfaceVariant;
    c.highlight = scheme.primaryContainer; // as the lit label
    c.highlightOutline = scheme.primary;
    return c;
}

// ------------------------------------------------------------------ the picture

namespace {
QString styleOf(const QColor &fill, const QColor &stroke, double strokeWidth, double fillOpacity = 1)
{
    return QStringLiteral("fill:%1;fill-opacity:%2;stroke:%3;stroke-width:%4;stroke-linejoin:round")
        .arg(fill.name())
        .arg(fillOpacity)
        .arg(stroke.name())
        .arg(strokeWidth);
}

// A copy of a drawing with the given elements' styles. The link badge and the references to other
// elements go (they would draw those elements again), and so does the outline layer: its band
// has a fixed width that grows with the picture, so the body's own outline is drawn instead.
QByteArray restyled(const QString &text, const QHash<QString, QString> &styles)
{
    static const QRegularExpression links(QStringLiteral("<a\\b[^>]*>.*?</a>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression uses(QStringLiteral("<use\\b[^>]*/>|<use\\b[^>]*[^/]>.*?</use>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tags(QStringLiteral("<([A-Za-z][\\w:.-]*)(\\s[^<>]*?)?(/?)>"));
    static const QRegularExpression idAttribute(QStringLiteral("\\sid=\"([^\"]*)\""));
    static const QRegularExpression styleAttribute(QStringLiteral("\\sstyle=\"[^\"]*\""));
    QString source = text;
    source.remove(links);
    source.remove(uses);
    QString out;
    out.reserve(source.size());
    qsizetype at = 0;
    for (auto it = tags.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch tag = it.next();
        out += QStringView(source).mid(at, tag.capturedStart() - at);
        at = tag.capturedEnd();
        const QString name = tag.captured(1);
        QString attributes = tag.captured(2);
        const QString id = idAttribute.match(attributes).captured(1);
        QString style;
        if (id == QLatin1String("LAYER_OUTLINE"))
            style = styles.value(id, QStringLiteral("display:none"));
        else if (!id.isEmpty())
            style = styles.value(id);
        if (id == skinId && styles.contains(id)) {
            // The skin is a band round the body: its outer edge alone is the body's silhouette.
            static const QRegularExpression path(QStringLiteral("\\sd=\"([^\"]*)\""));
            const QRegularExpressionMatch d = path.match(attributes);
            const qsizetype second = d.captured(1).indexOf(QRegularExpression(QStringLiteral("[Mm]")), 1);
            if (d.hasMatch() && second > 0)
                attributes.replace(d.capturedStart(1), d.capturedLength(1), d.captured(1).left(second));
        }
        if (!style.isEmpty()) {
            attributes.remove(styleAttribute);
            attributes += QStringLiteral(" style=\"%1\"").arg(style);
        }
        out += QLatin1Char('<') + name + attributes + tag.captured(3) + QLatin1Char('>');
    }
    out += QStringView(source).mid(at);
    return out.toUtf8();
}
} // namespace

struct AnatomyPicture::Drawing {
    QString text;
    QHash<QString, QStringList> children; // an element's direct children that have ids
};

namespace {
std::shared_ptr<AnatomyPicture::Drawing> loadDrawing(const std::shared_ptr<AssetLoader> &assets, AnatomyDrawing which);
}

AnatomyPicture::AnatomyPicture(std::shared_ptr<AssetLoader> assets, int imageId, QSize pictureSize)
    : m_scene(&anatomyScene(imageId)), m_size(pictureSize)
{
    for (const AnatomyFigure &figure : m_scene->figures) {
        auto drawing = loadDrawing(assets, figure.drawing);
        if (!drawing) {
            m_ready = false;
            drawing = std::make_shared<Drawing>();
        }
        m_drawings.append(drawing);
    }
    place();
}

AnatomyPicture::~AnatomyPicture() = default;

namespace {
// The drawings are shared by every picture and read once.
std::shared_ptr<AnatomyPicture::Drawing> loadDrawing(const std::shared_ptr<AssetLoader> &assets, AnatomyDrawing which)
{
    static QHash<QString, std::shared_ptr<AnatomyPicture::Drawing>> loaded;
    const QString key = (assets ? assets->directory() : QString()) + QLatin1Char('/') + anatomyDrawingAsset(which);
    if (auto found = loaded.value(key))
        return found;
    QByteArray bytes;
    try {
        bytes = assets ? assets->loadNow(anatomyDrawingAsset(which)) : QByteArray();
    } catch (const std::exception &) {
    }
    if (bytes.isEmpty()) {
        logWarning(QStringLiteral("The anatomical drawing %1 could not be read").arg(anatomyDrawingAsset(which)));
        return nullptr;
    }
    auto drawing = std::make_shared<AnatomyPicture::Drawing>();
    drawing->text = QString::fromUtf8(bytes);
    QXmlStreamReader reader(bytes);
    QStringList open;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString id = reader.attributes().value(QStringLiteral("id")).toString();
            if (!open.isEmpty() && !open.last().isEmpty() && !id.isEmpty())
                drawing->children[open.last()].append(id);
            open.append(id);
        } else if (reader.isEndElement() && !open.isEmpty()) {
            open.removeLast();
        }
    }
    loaded.insert(key, drawing);
    return drawing;
}
} // namespace

AnatomyPicture::Drawing *AnatomyPicture::drawingOf(int figure) const
{
    return m_drawings.value(figure).get();
}

QSvgRenderer *AnatomyPicture::renderer(int figure, const QString &key, const QHash<QString, QString> &styles) const
{
    const QString full = QString::number(figure) + QLatin1Char('/') + key;
    if (auto found = m_renderers.value(full))
        return found.get();
    Drawing *drawing = drawingOf(figure);
    const QByteArray bytes = restyled(drawing ? drawing->text : QString(), styles);
    auto made = std::make_shared<QSvgRenderer>(bytes);
    m_renderers.insert(full, made);
    return made.get();
}

QRectF AnatomyPicture::pictureBounds(int figure, const QString &element) const
{
    QSvgRenderer *masks = maskRenderer(figure);
    if (!masks->elementExists(element))
        return {};
    const QRectF local = masks->transformForElement(element).mapRect(masks->boundsOnElement(element));
    return m_scene->figures.at(figure).toPicture().mapRect(local);
}

bool AnatomyPicture::Mask::contains(QPointF p) const
{
    const QPoint pixel(static_cast<int>(std::floor(p.x())) - box.x(), static_cast<int>(std::floor(p.y())) - box.y());
    if (alpha.isNull() || !alpha.rect().contains(pixel))
        return false;
    return alpha.constScanLine(pixel.y())[pixel.x()] > 127;
}

AnatomyPicture::Mask AnatomyPicture::maskOf(int figure, const QString &element) const
{
    Mask mask;
    if (figure < 0 || figure >= m_scene->figures.size())
        return mask;
    QSvgRenderer *svg = maskRenderer(figure);
    if (!svg->elementExists(element))
        return mask;
    const QRectF local = svg->transformForElement(element).mapRect(svg->boundsOnElement(element));
    const QTransform toPicture = m_scene->figures.at(figure).toPicture();
    mask.box = toPicture.mapRect(local).toAlignedRect().adjusted(-1, -1, 1, 1);
    QImage image(mask.box.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(toPicture * QTransform::fromTranslate(-mask.box.x(), -mask.box.y()));
        svg->render(&painter, element, local);
    }
    mask.alpha = image.convertToFormat(QImage::Format_Alpha8);
    for (int y = 0; y < mask.alpha.height(); ++y) {
        const uchar *line = mask.alpha.constScanLine(y);
        for (int x = 0; x < mask.alpha.width(); ++x)
            mask.area += line[x] > 127;
    }
    return mask;
}

QSvgRenderer *AnatomyPicture::maskRenderer(int figure) const
{
    // Every element a label or the body may need filled solid, so that each one's own shape shows
    // when it is drawn alone (a group's children too, each of which may be drawn alone).
    QHash<QString, QString> styles;
    const QString solid = QStringLiteral("fill:#000000;fill-opacity:1;stroke:none");
    styles.insert(skinId, solid);
    for (const AnatomyAnchor &anchor : m_scene->anchors) {
        if (anchor.figure != figure || anchor.element.isEmpty())
            continue;
        styles.insert(anchor.element, solid);
        if (Drawing *drawing = drawingOf(figure))
            for (const QString &child : drawing->children.value(anchor.element))
                styles.insert(child, solid);
    }
    return renderer(figure, QStringLiteral("mask"), styles);
}

namespace {
// The pixel of the mask nearest the target, preferring one well inside the shape so that the
// leader's end sits on the organ at any size, and never one that `taken` gives to another label.
std::optional<QPointF> nearestInside(const QImage &alpha, QPoint offset, QPointF target,
                                     const std::function<bool(QPointF)> &taken)
{
    auto on = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < alpha.width() && y < alpha.height() && alpha.constScanLine(y)[x] > 127;
    };
    // The deepest point that is not much farther than the nearest one: thin organs (the nerves)
    // have few deep points, and those may lie far from where the label means.
    struct Best {
        double distance = std::numeric_limits<double>::max();
        std::optional<QPointF> point;
    } best[4];
    for (int y = 0; y < alpha.height(); ++y) {
        for (int x = 0; x < alpha.width(); ++x) {
            if (!on(x, y))
                continue;
            const QPointF p(x + offset.x() + 0.5, y + offset.y() + 0.5);
            const double d = QLineF(p, target).length();
            if (d >= best[0].distance + 8 || taken(p))
                continue;
            int depth = 0;
            while (depth < 3 && on(x - depth - 1, y) && on(x + depth + 1, y) && on(x, y - depth - 1) &&
                   on(x, y + depth + 1) && on(x - depth - 1, y - depth - 1) && on(x + depth + 1, y + depth + 1) &&
                   on(x - depth - 1, y + depth + 1) && on(x + depth + 1, y - depth - 1))
                ++depth;
            for (int k = 0; k <= depth; ++k) {
                if (d < best[k].distance)
                    best[k] = {d, p};
            }
        }
    }
    for (int k = 3; k > 0; --k)
        if (best[k].point && best[k].distance <= best[0].distance + 8)
            return best[k].point;
    return best[0].point;
}
} // namespace

void AnatomyPicture::place()
{
    const int count = static_cast<int>(m_scene->anchors.size());
    QHash<QString, int> shared; // how many labels point at each element
    for (const AnatomyAnchor &anchor : m_scene->anchors)
        if (!anchor.element.isEmpty())
            ++shared[QString::number(anchor.figure) + anchor.element];
    QList<QPointF> targets;
    for (int i = 0; i < count; ++i) {
        const AnatomyAnchor &anchor = m_scene->anchors.at(i);
        targets.append(m_scene->figures.value(anchor.figure).toPicture().map(anchor.near));
        m_ends.append(targets.last());
        m_highlightElement.append(anchor.element);
        m_masks.append(anchor.element.isEmpty() || !m_ready ? Mask() : maskOf(anchor.figure, anchor.element));
    }
    if (!m_ready)
        return;
    const QRectF frame(QPointF(0, 0), QSizeF(m_size));
    for (int f = 0; f < m_scene->figures.size(); ++f)
        m_cropped = m_cropped || !frame.contains(pictureBounds(f, skinId).adjusted(2, 2, -2, -2));
    // Each end lies where a press picks its own label: off smaller organs of other labels and
    // away from their marks.
    for (int i = 0; i < count; ++i) {
        const AnatomyAnchor &anchor = m_scene->anchors.at(i);
        if (anchor.element.isEmpty())
            continue;
        auto taken = [&](QPointF p) {
            for (int j = 0; j < count; ++j) {
                if (j == i)
                    continue;
                const AnatomyAnchor &other = m_scene->anchors.at(j);
                if (other.element.isEmpty()) {
                    if (QLineF(p, m_ends.at(j)).length() <= markRadius * 1.6)
                        return true;
                } else if (other.element != anchor.element && m_masks.at(j).area <= m_masks.at(i).area &&
                           m_masks.at(j).contains(p)) {
                    return true;
                }
            }
            return false;
        };
        const Mask &mask = m_masks.at(i);
        m_ends[i] = nearestInside(mask.alpha, mask.box.topLeft(), targets.at(i), taken).value_or(targets.at(i));
    }
    // Where labels share an element (the nerves), each lights the one part it points at.
    for (int i = 0; i < count; ++i) {
        const AnatomyAnchor &anchor = m_scene->anchors.at(i);
        if (anchor.element.isEmpty() || shared.value(QString::number(anchor.figure) + anchor.element) < 2)
            continue;
        for (const QString &child : drawingOf(anchor.figure)->children.value(anchor.element)) {
            if (!pictureBounds(anchor.figure, child).contains(m_ends.at(i)))
                continue;
            Mask part = maskOf(anchor.figure, child);
            if (part.contains(m_ends.at(i))) {
                m_highlightElement[i] = child;
                m_masks[i] = std::move(part);
                break;
            }
        }
    }
    // The solid copy was needed for the masks only.
    releaseRenderers();
}

bool AnatomyPicture::hasMark(int label) const
{
    return label >= 0 && label < m_scene->anchors.size() && m_scene->anchors.at(label).element.isEmpty();
}

std::optional<int> AnatomyPicture::labelOfOrganAt(QPointF p) const
{
    // Marks first, then the smallest organ; labels sharing a part go by the nearest end.
    std::optional<int> best;
    double bestArea = std::numeric_limits<double>::max();
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < m_masks.size(); ++i) {
        double area = 0;
        const double distance = QLineF(p, m_ends.at(i)).length();
        if (hasMark(i)) {
            if (distance > markRadius * 1.5)
                continue;
        } else {
            if (!m_masks.at(i).contains(p))
                continue;
            area = static_cast<double>(m_masks.at(i).area);
        }
        if (area < bestArea || (area == bestArea && distance < bestDistance)) {
            bestArea = area;
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

bool AnatomyPicture::organContains(int figure, const QString &element, QPointF p) const
{
    return maskOf(figure, element).contains(p);
}

bool AnatomyPicture::isCropped() const
{
    return m_cropped;
}

void AnatomyPicture::releaseRenderers()
{
    m_renderers.clear();
}

bool AnatomyPicture::bodyContains(int figure, QPointF p) const
{
    return maskOf(figure, skinId).contains(p);
}

namespace {
// The bones the drawings leave out, drawn in the man's figure (drawing units, his midline at
// x = 53.4): a bone is a rounded bar with knobs at its joints, outlined like the organs.
void paintSkeleton(QPainter &painter, const QColor &bone, const QColor &edge, double unit)
{
    constexpr double m = 53.4;
    auto mirrored = [](QPointF p) { return QPointF(2 * m - p.x(), p.y()); };
    const double outline = 0.9 * unit;
    auto bar = [&](QPointF a, QPointF b, double width, double knobs = 0) {
        for (int pass = 0; pass < 2; ++pass) {
            const double grow = pass == 0 ? 2 * outline : 0;
            painter.setPen(QPen(pass == 0 ? edge : bone, width + grow, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(a, b);
            if (knobs > 0) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(pass == 0 ? edge : bone);
                painter.drawEllipse(a, knobs + grow / 2, knobs + grow / 2);
                painter.drawEllipse(b, knobs * 0.85 + grow / 2, knobs * 0.85 + grow / 2);
            }
        }
    };
    auto shape = [&](const QPainterPath &path) {
        painter.setPen(QPen(edge, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(bone);
        painter.drawPath(path);
    };
    auto curve = [&](const QPainterPath &path, double width) {
        for (int pass = 0; pass < 2; ++pass) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(
                QPen(pass == 0 ? edge : bone, width + (pass == 0 ? 2 * outline : 0), Qt::SolidLine, Qt::RoundCap));
            painter.drawPath(path);
        }
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int side : {-1, 1}) {
        auto at = [&](double x, double y) { return side < 0 ? QPointF(x, y) : mirrored(QPointF(x, y)); };
        // Shoulder blade, behind the ribs.
        QPainterPath scapula;
        scapula.moveTo(at(m - 9.5, 34.2));
        scapula.lineTo(at(m - 16.2, 34.8));
        scapula.quadTo(at(m - 15, 41), at(m - 11.8, 46.5));
        scapula.quadTo(at(m - 10.5, 40), at(m - 9.5, 34.2));
        shape(scapula);
    }
    // The spine, from the skull to the sacrum.
    for (double y = 22.5; y < 83; y += 2.55) {
        QPainterPath vertebra;
        vertebra.addRoundedRect(QRectF(m - 1.4, y, 2.8, 2.0), 0.6, 0.6);
        shape(vertebra);
    }
    for (int side : {-1, 1}) {
        auto at = [&](double x, double y) { return side < 0 ? QPointF(x, y) : mirrored(QPointF(x, y)); };
        // Twelve ribs, the upper ones shorter, sloping down and out from the spine.
        for (int k = 0; k < 12; ++k) {
            const double y = 33.6 + k * 2.05;
            const double reach = std::min(13.0, 7.5 + k * 0.85) - (k > 8 ? (k - 8) * 1.6 : 0);
            QPainterPath rib;
            rib.moveTo(at(m - 1.5, y));
            rib.cubicTo(at(m - reach * 0.55, y - 0.9), at(m - reach, y + 1.4), at(m - reach + 0.4, y + 4.6 + k * 0.15));
            curve(rib, 0.95);
        }
        // Collarbone, upper arm, the forearm's two bones, the hand's root.
        bar(at(m - 1.8, 32.2), at(m - 15.5, 34.2), 1.3);
        bar(at(m - 17.2, 36.6), at(m - 25.9, 63.3), 2.1, 1.9);
        bar(at(m - 26.6, 64.2), at(m - 39.6, 88.4), 0.95);
        bar(at(m - 25.2, 64.6), at(m - 38.2, 89.6), 0.95);
        QPainterPath carpus;
        carpus.addEllipse(at(m - 40.4, 91), 1.7, 1.5);
        shape(carpus);
        for (int f = 0; f < 4; ++f)
            bar(at(m - 40.6 - f * 0.5, 92.2), at(m - 44 - f * 0.9, 98.5 + f * 0.8), 0.5);
        // Hip bone: the wing, the socket, the pubis.
        QPainterPath hip;
        hip.moveTo(at(m - 2.8, 83));
        hip.cubicTo(at(m - 8, 79.5), at(m - 14.5, 80), at(m - 15, 84.5));
        hip.cubicTo(at(m - 14.8, 89), at(m - 11.5, 92), at(m - 9.8, 95.5));
        hip.cubicTo(at(m - 7, 97.5), at(m - 3.5, 97.2), at(m - 0.7, 96.4));
        hip.lineTo(at(m - 0.9, 93.4));
        hip.cubicTo(at(m - 4.5, 93.8), at(m - 6.5, 92), at(m - 5.8, 89.2));
        hip.cubicTo(at(m - 5, 86.5), at(m - 3.5, 85.5), at(m - 2.8, 83));
        shape(hip);
        // Thigh bone, kneecap, shin bone and its slender neighbour.
        bar(at(m - 9.2, 95.6), at(m - 11.9, 137.6), 2.3, 2.0);
        QPainterPath kneecap;
        kneecap.addEllipse(at(m - 11.8, 139.3), 1.5, 1.8);
        shape(kneecap);
        bar(at(m - 14.8, 143), at(m - 12.4, 179.5), 0.9);
        bar(at(m - 11.6, 142.2), at(m - 9.8, 180.5), 2.0, 1.8);
    }
    // Breastbone, sacrum and tailbone.
    QPainterPath sternum;
    sternum.addRoundedRect(QRectF(m - 1.2, 33.2, 2.4, 15.5), 1, 1);
    shape(sternum);
    QPainterPath sacrum;
    sacrum.moveTo(QPointF(m - 3, 83.4));
    sacrum.lineTo(QPointF(m + 3, 83.4));
    sacrum.lineTo(QPointF(m + 0.6, 94.8));
    sacrum.lineTo(QPointF(m, 96.4));
    sacrum.lineTo(QPointF(m - 0.6, 94.8));
    sacrum.closeSubpath();
    shape(sacrum);
    // The skull and the jaw.
    QPainterPath skull;
    skull.addEllipse(QPointF(m, 8.8), 7.1, 8.7);
    shape(skull);
    QPainterPath jaw;
    jaw.moveTo(QPointF(m - 5.6, 13.5));
    jaw.cubicTo(QPointF(m - 5.4, 19.5), QPointF(m - 3, 21.4), QPointF(m, 21.4));
    jaw.cubicTo(QPointF(m + 3, 21.4), QPointF(m + 5.4, 19.5), QPointF(m + 5.6, 13.5));
    jaw.lineTo(QPointF(m + 3.8, 16.8));
    jaw.lineTo(QPointF(m - 3.8, 16.8));
    jaw.closeSubpath();
    shape(jaw);
    painter.setPen(Qt::NoPen);
    painter.setBrush(edge);
    painter.drawEllipse(QPointF(m - 2.9, 10.6), 1.7, 1.4);
    painter.drawEllipse(QPointF(m + 2.9, 10.6), 1.7, 1.4);
    QPainterPath nose;
    nose.moveTo(QPointF(m, 12.2));
    nose.lineTo(QPointF(m - 0.9, 14.6));
    nose.lineTo(QPointF(m + 0.9, 14.6));
    nose.closeSubpath();
    painter.drawPath(nose);
    painter.restore();
}
// The superficial muscles the drawings leave out (only the thigh's are drawn), in the man's
// figure: each a filled belly along its line of pull, with a few of its fibres.
void paintMuscles(QPainter &painter, const QColor &muscle, const QColor &edge, double unit)
{
    constexpr double m = 53.4;
    const QColor fibre = muscle.lighter(118);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    auto shape = [&](const QPainterPath &path) {
        painter.setPen(QPen(edge, 0.8 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(muscle);
        painter.drawPath(path);
    };
    // A spindle between two points, `width` across at its belly.
    auto belly = [&](QPointF a, QPointF b, double width) {
        const QLineF axis(a, b);
        const QPointF normal = QPointF(-axis.dy(), axis.dx()) / axis.length() * (width / 2);
        const QPointF middle = axis.center();
        QPainterPath path;
        path.moveTo(a);
        path.cubicTo(a + (middle - a) * 0.3 + normal * 1.3, middle + (b - middle) * 0.4 + normal * 1.3, b);
        path.cubicTo(middle + (b - middle) * 0.4 - normal * 1.3, a + (middle - a) * 0.3 - normal * 1.3, a);
        shape(path);
        painter.setPen(QPen(fibre, 0.35 * unit * 2, Qt::SolidLine, Qt::RoundCap));
        for (double t : {-0.35, 0.35})
            painter.drawLine(a + (b - a) * 0.18 + normal * t, b - (b - a) * 0.18 + normal * t);
    };
    for (int side : {-1, 1}) {
        auto at = [&](double x, double y) { return side < 0 ? QPointF(x, y) : QPointF(2 * m - x, y); };
        // Neck and shoulders.
        belly(at(m - 5.4, 18.8), at(m - 1.2, 31.2), 1.8);
        QPainterPath trapezius;
        trapezius.moveTo(at(m - 3.8, 24.5));
        trapezius.quadTo(at(m - 5, 29.5), at(m - 15.5, 32.2));
        trapezius.lineTo(at(m - 5.5, 31.4));
        trapezius.closeSubpath();
        shape(trapezius);
        QPainterPath deltoid;
        deltoid.moveTo(at(m - 15.8, 32.4));
        deltoid.cubicTo(at(m - 21.5, 32.4), at(m - 24, 37), at(m - 23.2, 46.5));
        deltoid.cubicTo(at(m - 21, 44), at(m - 18.5, 40), at(m - 16.4, 37));
        deltoid.closeSubpath();
        shape(deltoid);
        // Chest.
        QPainterPath pectoral;
        pectoral.moveTo(at(m - 0.8, 33.6));
        pectoral.lineTo(at(m - 0.8, 47.4));
        pectoral.cubicTo(at(m - 6, 50.6), at(m - 12.5, 48.5), at(m - 16.2, 40.4));
        pectoral.cubicTo(at(m - 15.5, 36), at(m - 9, 33.2), at(m - 0.8, 33.6));
        shape(pectoral);
        painter.setPen(QPen(fibre, 0.7 * unit, Qt::SolidLine, Qt::RoundCap));
        for (int f = 1; f < 5; ++f)
            painter.drawLine(at(m - 1.6, 34.5 + f * 2.6), at(m - 14.5, 39.5 + f * 0.6));
        // Arm: biceps and the forearm's flexors.
        belly(at(m - 18.4, 41.5), at(m - 24.6, 61.5), 3.4);
        belly(at(m - 26.2, 64.4), at(m - 36.8, 84.6), 3.3);
        // Belly wall: the oblique beside the straight muscle.
        QPainterPath oblique;
        oblique.moveTo(at(m - 13.2, 50.5));
        oblique.cubicTo(at(m - 15.2, 60), at(m - 15, 70), at(m - 13.5, 79.5));
        oblique.cubicTo(at(m - 10, 84.5), at(m - 6.5, 85.5), at(m - 4.8, 85));
        oblique.lineTo(at(m - 4.8, 50.5));
        oblique.closeSubpath();
        shape(oblique);
        // Legs: the front of the thigh, the shin's muscle and the calf.
        belly(at(m - 8.6, 92.5), at(m - 11.6, 136.5), 7.2);
        belly(at(m - 10.4, 144), at(m - 9.8, 176), 1.6);
        belly(at(m - 13.6, 142.5), at(m - 12.2, 168), 4.2);
    }
    // The straight muscle of the belly, in its segments.
    for (int side : {-1, 1})
        for (const auto &[top, bottom] : {std::pair{49.2, 56.0}, {56.6, 63.0}, {63.6, 70.0}, {70.6, 84.5}}) {
            QPainterPath segment;
            segment.addRoundedRect(QRectF(side < 0 ? m - 4.4 : m + 0.4, top, 4.0, bottom - top), 1.2, 1.2);
            shape(segment);
        }
    painter.restore();
}

} // namespace

void AnatomyPicture::paintBodies(QPainter &painter, const QTransform &toView, const AnatomyColours &colours) const
{
    if (!m_ready)
        return;
    const QString theme = colours.skin.name() + colours.organOutline.name() + colours.faintFill.name();
    for (int f = 0; f < m_scene->figures.size(); ++f) {
        const AnatomyFigure &figure = m_scene->figures.at(f);
        // Line widths in picture pixels, whatever the figure's scale.
        const double unit = 1.0 / figure.scale;
        QHash<QString, QString> skin{{skinId, styleOf(colours.skin, colours.skinOutline, 1.4 * unit)}};
        // The drawings' own outline (the face, the chest, the joints) under the organs, where its
        // fixed width still reads as a line.
        if (figure.scale <= maxOutlineScale) {
            const QString line = QStringLiteral("fill:%1;stroke:none").arg(colours.outlineLayer.name());
            skin.insert(QStringLiteral("LAYER_OUTLINE"), QStringLiteral("display:inline"));
            skin.insert(QStringLiteral("human_male_outline"), line);
            skin.insert(QStringLiteral("g4437"), line);
        }
        // The other systems' organs faint under this one's, which are drawn whole over them.
        QHash<QString, QString> faint;
        QHash<QString, QString> organs;
        for (const QString &id : faintOrgans())
            faint.insert(id, styleOf(colours.faintFill, colours.faintOutline, 0.7 * unit));
        QHash<BodySystem, int> seen;
        for (const auto &[id, system] : m_scene->organs) {
            faint.remove(id);
            // Neighbouring organs of one system in nearby tones, so that each reads on its own;
            // the overview keeps one colour per system.
            const int nth = seen[system]++;
            QColor fill = colours.system(system);
            if (!m_scene->overview && naturalTones().contains(id)) {
                const auto [hue, sat, light] = naturalTones().value(id);
                fill = QColor::fromHslF(hue / 360.0f, sat, colours.dark ? light + 0.1f : light);
            } else if (!m_scene->overview) {
                float h = 0, sat = 0, light = 0, a = 0;
                fill.getHslF(&h, &sat, &light, &a);
                const float shifts[] = {0, 0.07f, -0.06f, 0.11f, -0.1f, 0.04f};
                const float hues[] = {0, -0.02f, 0.025f, 0.01f, -0.03f, 0.035f};
                h = std::fmod(h + hues[nth % 6] + 1.0f, 1.0f);
                fill = QColor::fromHslF(h, sat, std::clamp(light + shifts[nth % 6], 0.2f, 0.85f));
            }
            const QColor stroke = colours.dark ? fill.darker(190) : fill.darker(165);
            double opacity = 1;
            if (m_scene->overview && system == S::nervous && id == QLatin1String("UBERON_0001021"))
                opacity = 0.6; // the nerves run everywhere: lighter, so the organs show through
            if (m_scene->guest.contains(id))
                opacity = 0.5; // another system's organ that a label names: the system's own show through it
            organs.insert(id, styleOf(fill, stroke, 0.9 * unit, opacity));
        }
        painter.save();
        painter.setTransform(figure.toPicture() * toView, true);
        for (const auto &[key, styles] :
             {std::pair{QStringLiteral("skin:"), skin}, std::pair{QStringLiteral("faint:"), faint},
              std::pair{QStringLiteral("organs:"), organs}}) {
            if (key == QLatin1String("organs:") && m_scene->skeleton && figure.drawing == AnatomyDrawing::male) {
                const auto [hue, saturation, light] = boneTone;
                const QColor bone = QColor::fromHslF(hue / 360.0f, saturation, colours.dark ? light + 0.1f : light);
                paintSkeleton(painter, bone, colours.dark ? bone.darker(230) : bone.darker(175), unit);
            }
            if (key == QLatin1String("organs:") && m_scene->muscles && figure.drawing == AnatomyDrawing::male) {
                const QColor muscle = colours.system(S::muscular);
                paintMuscles(painter, muscle, colours.dark ? muscle.darker(200) : muscle.darker(160), unit);
            }
            QSvgRenderer *svg = renderer(f, key + theme, styles);
            svg->render(&painter, svg->viewBoxF());
        }
        painter.restore();
    }
}

void AnatomyPicture::paintHighlight(QPainter &painter, const QTransform &toView, const AnatomyColours &colours,
                                    int label) const
{
    if (!m_ready || label < 0 || label >= m_scene->anchors.size() || hasMark(label))
        return;
    const AnatomyAnchor &anchor = m_scene->anchors.at(label);
    const QString element = m_highlightElement.value(label);
    const AnatomyFigure &figure = m_scene->figures.at(anchor.figure);
    const double unit = 1.0 / figure.scale;
    // One copy of the drawing holds every label's part lit; each is drawn alone from it.
    QHash<QString, QString> styles;
    for (int i = 0; i < m_scene->anchors.size(); ++i)
        if (m_scene->anchors.at(i).figure == anchor.figure && !m_highlightElement.at(i).isEmpty())
            styles.insert(m_highlightElement.at(i), styleOf(colours.highlight, colours.highlightOutline, 2.2 * unit));
    QSvgRenderer *svg = renderer(anchor.figure, QStringLiteral("lit:") + colours.highlight.name(), styles);
    if (!svg->elementExists(element))
        return;
    const QRectF local = svg->transformForElement(element).mapRect(svg->boundsOnElement(element));
    painter.save();
    painter.setTransform(figure.toPicture() * toView, true);
    svg->render(&painter, element, local);
    painter.restore();
}

void AnatomyPicture::paintMarks(QPainter &painter, const QTransform &toView, const AnatomyColours &colours,
                                std::optional<int> highlighted) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = std::sqrt(std::abs(toView.determinant()));
    // A mark stays visible on a small picture and modest on a large one.
    const double radius = std::max(4.0, markRadius * scale);
    for (int i = 0; i < m_scene->anchors.size(); ++i) {
        if (!hasMark(i))
            continue;
        const QPointF centre = toView.map(m_ends.at(i));
        const bool lit = highlighted == i;
        QColor ring = lit ? colours.highlight : colours.mark;
        QColor fill = ring;
        fill.setAlphaF(lit ? 0.75f : 0.3f);
        painter.setPen(QPen(ring, lit ? 2.5 : 1.6));
        painter.setBrush(fill);
        painter.drawEllipse(centre, radius, radius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ring);
        painter.drawEllipse(centre, radius * 0.3, radius * 0.3);
    }
    painter.restore();
}

} // namespace qly
