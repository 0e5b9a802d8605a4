// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QRgb>

namespace qly {

// Colours in the hue / chroma / tone space: CAM16 hue and chroma under the standard viewing
// conditions, with CIE L* as the tone. Used to derive the theme's tonal palettes from a seed.
struct Hct {
    double hue = 0;
    double chroma = 0;
    double tone = 0;

    static Hct fromRgb(QRgb rgb);
    // The sRGB colour closest to the wanted hue, chroma and tone: tone and hue are kept, the
    // chroma is lowered to what sRGB can show at that tone.
    static QRgb toRgb(double hue, double chroma, double tone);
};

// A palette of one hue and chroma across tones 0 (black) to 100 (white).
class TonalPalette final {
public:
    TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(chroma) {}
    QRgb tone(int tone) const { return Hct::toRgb(m_hue, m_chroma, tone); }

private:
    double m_hue;
    double m_chroma;
};

} // namespace qly
