// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

// The pictures of the anatomical navigator and their clickable regions: fixed data shared by the
// navigator view and by the tool that draws the pictures. Plain C++ so that both can use it.

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace qly::navigator_data {

struct Region {
    std::array<int, 8> corners; // x1, y1, ... x4, y4 in picture pixels
    std::optional<int> id;      // the picture an overview region turns to
    const char *searchTerm;
};

struct Picture {
    int imageId;
    const char *imageName;
    int width;
    int height;
    std::span<const Region> regions;
};

inline constexpr Region daVinciRegions[] = {
    {{84, 57, 81, 113, 289, 113, 276, 55}, 2, "Muscular"},
    {{228, 2, 411, 1, 413, 38, 227, 43}, 1, "Skeletal"},
    {{806, 2, 809, 31, 998, 30, 994, 0}, 7, "Nervous System"},
    {{6, 421, 189, 435, 191, 493, 4, 493}, 5, "Digestive System"},
    {{829, 56, 824, 110, 1072, 127, 1058, 62}, 3, "Respiratory System"},
    {{1047, 430, 1048, 500, 1273, 505, 1277, 431}, 6, "Reproductive"},
    {{221, 915, 421, 908, 421, 963, 218, 961}, 8, "Immune System"},
    {{804, 919, 802, 965, 987, 960, 984, 917}, 9, "Urinary System"},
    {{489, 252, 487, 306, 719, 315, 717, 256}, 4, "Cardiovascular System"},
};

inline constexpr Region digestiveRegions[] = {
    {{506, 244, 504, 298, 686, 300, 686, 248}, std::nullopt, "Esophagus"},
    {{683, 496, 680, 550, 838, 548, 836, 496}, std::nullopt, "Stomach"},
    {{666, 779, 667, 819, 862, 816, 857, 776}, std::nullopt, "Large Intestine"},
    {{494, 1085, 493, 1131, 583, 1136, 584, 1088}, std::nullopt, "Anus"},
    {{497, 1019, 492, 1072, 623, 1070, 626, 1025}, std::nullopt, "Rectum"},
    {{668, 813, 668, 853, 860, 861, 859, 814}, std::nullopt, "Small Intestine"},
    {{31, 637, 30, 688, 198, 694, 202, 641}, std::nullopt, "Galbladder"},
};

inline constexpr Region muscularRegions[] = {
    {{575, 219, 575, 285, 727, 284, 723, 213}, std::nullopt, "Shoulder"},
    {{612, 448, 615, 510, 726, 506, 731, 443}, std::nullopt, "Forearm"},
    {{567, 650, 566, 703, 674, 704, 671, 650}, std::nullopt, "Thigh"},
    {{568, 872, 568, 936, 675, 933, 670, 872}, std::nullopt, "Calve"},
    {{32, 257, 30, 311, 140, 315, 142, 260}, std::nullopt, "Chest"},
    {{54, 431, 51, 472, 140, 468, 145, 428}, std::nullopt, "Abs"},
    {{23, 325, 20, 374, 140, 373, 141, 330}, std::nullopt, "Biceps"},
    {{108, 138, 103, 200, 219, 201, 218, 139}, std::nullopt, "Neck"},
};

inline constexpr Region skeletalRegions[] = {
    {{16, 401, 15, 453, 187, 455, 184, 405}, std::nullopt, "Vertebrae"},
    {{69, 233, 64, 283, 210, 281, 205, 234}, std::nullopt, "Scapula"},
    {{37, 525, 34, 591, 179, 588, 173, 531}, std::nullopt, "Coccyx"},
    {{51, 785, 54, 842, 182, 843, 177, 784}, std::nullopt, "Patella"},
    {{80, 891, 83, 948, 190, 951, 186, 896}, std::nullopt, "Tibia"},
    {{592, 885, 592, 953, 729, 952, 726, 885}, std::nullopt, "Fibula"},
    {{588, 674, 588, 734, 731, 733, 732, 677}, std::nullopt, "Femur"},
    {{595, 455, 600, 518, 722, 516, 714, 455}, std::nullopt, "Pelvis"},
    {{658, 387, 657, 436, 750, 441, 754, 389}, std::nullopt, "Radius"},
    {{559, 246, 557, 315, 720, 309, 713, 240}, std::nullopt, "Rib Cage"},
    {{540, 12, 540, 89, 704, 86, 699, 20}, std::nullopt, "Cranium"},
};

inline constexpr Region nervousRegions[] = {
    {{451, 125, 454, 165, 620, 163, 612, 130}, std::nullopt, "Intercostal Nerve"},
    {{449, 204, 450, 232, 606, 233, 604, 207}, std::nullopt, "Subcostal Nerve"},
    {{480, 231, 477, 264, 612, 264, 610, 222}, std::nullopt, "Lumbar Plexus"},
    {{612, 246, 611, 285, 732, 287, 728, 245}, std::nullopt, "Sacral Plexus"},
    {{472, 316, 473, 349, 604, 354, 600, 319}, std::nullopt, "Sciatic Nerve"},
    {{476, 272, 472, 307, 621, 305, 616, 277}, std::nullopt, "Pudendal Nerve"},
    {{550, 297, 549, 331, 690, 331, 689, 298}, std::nullopt, "Femoral Nerve"},
    {{455, 404, 454, 440, 615, 440, 615, 396}, std::nullopt, "Saphenous Nerve"},
    {{442, 457, 442, 504, 570, 496, 564, 456}, std::nullopt, "Tibial Nerve"},
    {{122, 502, 120, 537, 281, 539, 279, 502}, std::nullopt, "Superfcial Nerve"},
    {{90, 452, 91, 498, 292, 499, 290, 453}, std::nullopt, "Deep Peroneal Nerve"},
    {{59, 366, 57, 404, 276, 411, 281, 372}, std::nullopt, "Common Peroneal Nerve"},
    {{124, 304, 127, 348, 245, 342, 241, 308}, std::nullopt, "Ulnar Nerve"},
    {{32, 269, 32, 303, 195, 302, 187, 274}, std::nullopt, "Obturator Nerve"},
    {{10, 232, 10, 268, 201, 271, 201, 233}, std::nullopt, "Genitofemoral Nerve"},
    {{7, 197, 8, 233, 196, 229, 190, 199}, std::nullopt, "Iliohypogastric Nerve"},
    {{120, 163, 118, 199, 252, 200, 249, 167}, std::nullopt, "Median Nerve"},
    {{136, 136, 139, 174, 259, 171, 263, 139}, std::nullopt, "Radial Nerve"},
    {{33, 106, 32, 137, 246, 137, 246, 108}, std::nullopt, "Musculocutaneous Nerve"},
    {{158, 72, 154, 107, 296, 113, 297, 76}, std::nullopt, "Brachial Plexus"},
    {{456, 343, 458, 381, 746, 379, 747, 343}, std::nullopt, "Muscular Brenches"},
    {{274, 3, 273, 41, 338, 36, 332, 2}, std::nullopt, "Brain"},
    {{414, 32, 406, 71, 522, 66, 517, 33}, std::nullopt, "Celebellum"},
    {{489, 58, 487, 96, 603, 98, 599, 58}, std::nullopt, "Spinal Cord"},
};

inline constexpr Region respiratoryRegions[] = {
    {{217, 71, 216, 104, 302, 101, 303, 71}, std::nullopt, "Pharynx"},
    {{218, 50, 223, 75, 343, 75, 341, 50}, std::nullopt, "Sinuses"},
    {{199, 157, 200, 197, 267, 198, 267, 162}, std::nullopt, "Lungs"},
    {{209, 130, 206, 163, 290, 164, 289, 134}, std::nullopt, "Braonchi"},
    {{217, 98, 212, 132, 325, 130, 322, 93}, std::nullopt, "Esophagus"},
    {{31, 46, 31, 77, 88, 78, 92, 46}, std::nullopt, "Nose"},
    {{25, 74, 23, 103, 87, 103, 86, 76}, std::nullopt, "Laryx"},
    {{7, 98, 9, 129, 86, 130, 85, 99}, std::nullopt, "Trachea"},
};

inline constexpr Region reproductiveRegions[] = {
    {{97, 184, 94, 239, 168, 235, 170, 187}, std::nullopt, "Ovary"},
    {{24, 96, 24, 149, 167, 144, 156, 95}, std::nullopt, "Fallopian Tube"},
    {{503, 229, 504, 273, 583, 274, 583, 233}, std::nullopt, "Uterus"},
    {{507, 324, 511, 372, 591, 366, 585, 330}, std::nullopt, "Cervix"},
    {{497, 434, 496, 486, 580, 477, 570, 432}, std::nullopt, "Vagina"},
};

inline constexpr Region urinaryRegions[] = {
    {{6, 195, 4, 234, 68, 236, 69, 195}, std::nullopt, "Bladder"},
    {{308, 250, 310, 273, 364, 272, 360, 248}, std::nullopt, "Urethra"},
    {{3, 135, 2, 173, 63, 175, 61, 136}, std::nullopt, "Ureter"},
    {{305, 220, 303, 254, 370, 250, 371, 214}, std::nullopt, "Prostate"},
    {{4, 73, 7, 110, 60, 110, 64, 72}, std::nullopt, "Kidney"},
};

inline constexpr Region immuneRegions[] = {
    {{2, 102, 2, 132, 53, 134, 56, 100}, std::nullopt, "Liver"},
    {{307, 99, 311, 141, 371, 140, 370, 95}, std::nullopt, "Spleen"},
    {{3, 51, 1, 86, 74, 87, 71, 52}, std::nullopt, "Thymus"},
    {{310, 17, 305, 50, 370, 54, 369, 18}, std::nullopt, "Tonsils"},
};

inline constexpr Region circulatoryRegions[] = {
    {{566, 144, 562, 198, 757, 203, 757, 148}, std::nullopt, "Arch of Aorta"},
    {{570, 358, 568, 413, 766, 412, 767, 360}, std::nullopt, "Abdominal Aorta"},
    {{562, 261, 559, 308, 768, 305, 769, 262}, std::nullopt, "Pulmonary Circuit"},
    {{34, 252, 31, 309, 330, 310, 334, 261}, std::nullopt, "Superior Vena Cava"},
    {{43, 368, 41, 425, 319, 429, 321, 373}, std::nullopt, "Inferior Vena Cava"},
    {{175, 309, 172, 353, 284, 357, 280, 309}, std::nullopt, "Heart"},
};

// In page order.
inline constexpr Picture pictures[] = {
    {0, "da_vince", 1279, 965, daVinciRegions},
    {5, "digestive", 860, 1146, digestiveRegions},
    {2, "Muscular", 733, 1149, muscularRegions},
    {1, "Skeletal", 754, 1160, skeletalRegions},
    {7, "nervous", 749, 599, nervousRegions},
    {3, "respiratory", 342, 595, respiratoryRegions},
    {6, "reproductive", 842, 595, reproductiveRegions},
    {9, "urinary", 375, 350, urinaryRegions},
    {8, "immune", 375, 429, immuneRegions},
    {4, "cardiovascular", 771, 1146, circulatoryRegions},
};

} // namespace qly::navigator_data
