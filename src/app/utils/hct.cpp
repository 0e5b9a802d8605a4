// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace qly {

namespace {

using Vec3 = std::array<double, 3>;

Vec3 multiply(const double (&m)[3][3], const Vec3 &v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// sRGB <-> XYZ (D65), components 0..100.
constexpr double kRgbToXyz[3][3] = {
    {0.41233895, 0.35762064, 0.18051042}, {0.2126, 0.7152, 0.0722}, {0.01932141, 0.11916382, 0.95034478}};
constexpr double kXyzToRgb[3][3] = {{3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
                                    {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
                                    {0.05562093689691305, -0.20395524564742123, 1.0571799111220335}};
// CAM16 cone responses.
constexpr double kXyzToCone[3][3] = {
    {0.401288, 0.650173, -0.051461}, {-0.250268, 1.204414, 0.045854}, {-0.002079, 0.048952, 0.953127}};
constexpr double kConeToXyz[3][3] = {
    {1.8620678, -1.0112547, 0.14918678}, {0.38752654, 0.62144744, -0.00897398}, {-0.0158415, -0.03412294, 1.0499644}};

double linearized(int component)
{
    const double v = component / 255.0;
    return (v <= 0.040449936 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4)) * 100.0;
}

int delinearized(double component)
{
    const double v = component / 100.0;
    const double d = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    return std::clamp(static_cast<int>(std::lround(d * 255.0)), 0, 255);
}

double yFromLstar(double lstar)
{
    return lstar > 8.0 ? std::pow((lstar + 16.0) / 116.0, 3.0) * 100.0 : lstar / (24389.0 / 27.0) * 100.0;
}

double lstarFromY(double y)
{
    const double yn = y / 100.0;
    return yn <= 216.0 / 24389.0 ? yn * (24389.0 / 27.0) : 116.0 * std::cbrt(yn) - 16.0;
}

double signum(double v)
{
    return v < 0 ? -1.0 : (v > 0 ? 1.0 : 0.0);
}

// The standard viewing conditions: D65 white, a mid-grey (L* 50) background, average surround,
// adapting luminance of a 200 lux scene.
struct Viewing {
    Vec3 rgbD{};
    double fl = 0, flRoot = 0, n = 0, z = 0, nbb = 0, ncb = 0, c = 0, nc = 0, aw = 0;

    Viewing()
    {
        const Vec3 white{95.047, 100.0, 108.883};
        const double adaptingLuminance = 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0;
        const double surround = 2.0;
        const Vec3 rgbW = multiply(kXyzToCone, white);
        const double f = 0.8 + surround / 10.0;
        c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0) : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        nc = f;
        for (int i = 0; i < 3; ++i)
            rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        fl = k4 * adaptingLuminance + 0.1 * (1.0 - k4) * (1.0 - k4) * std::cbrt(5.0 * adaptingLuminance);
        flRoot = std::pow(fl, 0.25);
        n = yFromLstar(50.0) / white[1];
        z = 1.48 + std::sqrt(n);
        nbb = 0.725 / std::pow(n, 0.2);
        ncb = nbb;
        Vec3 adapted{};
        for (int i = 0; i < 3; ++i) {
            const double factor = std::pow(fl * rgbD[i] * rgbW[i] / 100.0, 0.42);
            adapted[i] = 400.0 * factor / (factor + 27.13);
        }
        aw = (2.0 * adapted[0] + adapted[1] + 0.05 * adapted[2]) * nbb;
    }
};

const Viewing &viewing()
{
    static const Viewing conditions;
    return conditions;
}

// Linear sRGB (0..100) of the CAM16 colour with lightness J, chroma C and hue h (degrees).
Vec3 linearRgbFromJch(double j, double chroma, double hueDegrees)
{
    const Viewing &vc = viewing();
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double h = hueDegrees * std::numbers::pi / 180.0;
    const double eHue = 0.25 * (std::cos(h + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(h);
    const double hCos = std::cos(h);
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    const Vec3 adapted{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                       (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 cone{};
    for (int i = 0; i < 3; ++i) {
        const double base = std::max(0.0, 27.13 * std::abs(adapted[i]) / (400.0 - std::abs(adapted[i])));
        cone[i] = signum(adapted[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42) / vc.rgbD[i];
    }
    return multiply(kXyzToRgb, multiply(kConeToXyz, cone));
}

double yOfLinearRgb(const Vec3 &rgb)
{
    return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
}

// The linear RGB of hue and chroma whose luminance is y: J is found by bisection, as Y grows
// with J for a fixed hue and chroma.
Vec3 solveForY(double hue, double chroma, double y)
{
    double low = 0.0;
    double high = 100.0;
    while (yOfLinearRgb(linearRgbFromJch(high, chroma, hue)) < y && high < 1000.0)
        high *= 2.0;
    Vec3 rgb{};
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2.0;
        rgb = linearRgbFromJch(mid, chroma, hue);
        if (yOfLinearRgb(rgb) < y)
            low = mid;
        else
            high = mid;
    }
    return linearRgbFromJch((low + high) / 2.0, chroma, hue);
}

QRgb rgbFromLinear(const Vec3 &rgb)
{
    return qRgb(delinearized(rgb[0]), delinearized(rgb[1]), delinearized(rgb[2]));
}

// The post-adaptation cone responses of a colour given in XYZ.
Vec3 adaptedResponses(const Vec3 &xyz)
{
    const Viewing &vc = viewing();
    const Vec3 cone = multiply(kXyzToCone, xyz);
    Vec3 adapted{};
    for (int i = 0; i < 3; ++i) {
        const double d = vc.rgbD[i] * cone[i];
        const double factor = std::pow(vc.fl * std::abs(d) / 100.0, 0.42);
        adapted[i] = signum(d) * 400.0 * factor / (factor + 27.13);
    }
    return adapted;
}

// The CAM16 hue (degrees) of a linear sRGB colour.
double hueOfLinear(const Vec3 &linear)
{
    const Vec3 adapted = adaptedResponses(multiply(kRgbToXyz, linear));
    const double a = (11.0 * adapted[0] - 12.0 * adapted[1] + adapted[2]) / 11.0;
    const double b = (adapted[0] + adapted[1] - 2.0 * adapted[2]) / 9.0;
    const double hue = std::atan2(b, a) * 180.0 / std::numbers::pi;
    return hue < 0 ? hue + 360.0 : hue;
}

double positiveAngle(double degrees)
{
    return std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
}

// Whether b lies strictly between a and c going round in the positive direction.
bool inCyclicOrder(double a, double b, double c)
{
    return positiveAngle(b - a) < positiveAngle(c - a);
}

// The colour of the given luminance on the edge of the sRGB cube whose hue is the wanted one.
// The plane of equal luminance cuts the cube in a polygon; its corners lie on the cube's edges.
// A segment between two corners that brackets the hue is found first, then bisected. At very
// light or dark tones the neutral axis of CAM16 can leave the cube, and the polygon then spans
// only part of the hue circle; the bisection ends on one side of that range.
Vec3 edgeColourForHue(double y, double hue)
{
    const double kr = 0.2126, kg = 0.7152, kb = 0.0722;
    std::vector<Vec3> corners;
    for (int n = 0; n < 12; ++n) {
        const double first = n % 4 <= 1 ? 0.0 : 100.0;
        const double second = n % 2 == 0 ? 0.0 : 100.0;
        Vec3 corner{};
        if (n < 4)
            corner = {(y - first * kg - second * kb) / kr, first, second};
        else if (n < 8)
            corner = {second, (y - second * kr - first * kb) / kg, first};
        else
            corner = {first, second, (y - first * kr - second * kg) / kb};
        if (std::all_of(corner.begin(), corner.end(), [](double v) { return v >= 0.0 && v <= 100.0; }))
            corners.push_back(corner);
    }
    if (corners.empty())
        return {y, y, y};
    Vec3 left = corners.front();
    Vec3 right = left;
    double leftHue = hueOfLinear(left);
    double rightHue = leftHue;
    bool uncut = true;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const double midHue = hueOfLinear(corners[i]);
        if (uncut || inCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            if (inCyclicOrder(leftHue, hue, midHue)) {
                right = corners[i];
                rightHue = midHue;
            } else {
                left = corners[i];
                leftHue = midHue;
            }
        }
    }
    for (int i = 0; i < 60; ++i) {
        Vec3 mid{};
        for (int k = 0; k < 3; ++k)
            mid[k] = (left[k] + right[k]) / 2.0;
        const double midHue = hueOfLinear(mid);
        if (inCyclicOrder(leftHue, hue, midHue)) {
            right = mid;
        } else {
            left = mid;
            leftHue = midHue;
        }
    }
    Vec3 result{};
    for (int k = 0; k < 3; ++k)
        result[k] = (left[k] + right[k]) / 2.0;
    return result;
}

} // namespace

Hct Hct::fromRgb(QRgb argb)
{
    const Viewing &vc = viewing();
    const Vec3 linear{linearized(qRed(argb)), linearized(qGreen(argb)), linearized(qBlue(argb))};
    const Vec3 xyz = multiply(kRgbToXyz, linear);
    const Vec3 adapted = adaptedResponses(xyz);
    const double a = (11.0 * adapted[0] - 12.0 * adapted[1] + adapted[2]) / 11.0;
    const double b = (adapted[0] + adapted[1] - 2.0 * adapted[2]) / 9.0;
    const double u = (20.0 * adapted[0] + 20.0 * adapted[1] + 21.0 * adapted[2]) / 20.0;
    const double p2 = (40.0 * adapted[0] + 20.0 * adapted[1] + adapted[2]) / 20.0;
    double hue = std::atan2(b, a) * 180.0 / std::numbers::pi;
    hue = hue < 0 ? hue + 360.0 : (hue >= 360.0 ? hue - 360.0 : hue);
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * std::numbers::pi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double chroma = alpha * std::sqrt(j / 100.0);
    return Hct{hue, chroma, lstarFromY(xyz[1])};
}

QRgb Hct::toRgb(double hue, double chroma, double tone)
{
    if (chroma < 1e-4 || tone < 1e-4 || tone > 99.9999) {
        const int grey = delinearized(yFromLstar(tone));
        return qRgb(grey, grey, grey);
    }
    hue = positiveAngle(hue);
    const double y = yFromLstar(tone);
    const Vec3 exact = solveForY(hue, chroma, y);
    // Within a hair of the cube counts as inside: the channel is rounded to 8 bits anyway.
    if (std::all_of(exact.begin(), exact.end(), [](double v) { return v >= 0.0 && v <= 100.01; }))
        return rgbFromLinear(exact);
    // Too much chroma for this tone: the most colourful colour of that hue and tone.
    return rgbFromLinear(edgeColourForHue(y, hue));
}

} // namespace qly
