/*
 * Holds a grid of hue, saturation and value corrections, blends two such grids, and applies one to
 * rows of RGB in place. setDivisions must come first, since setDelta ignores writes to an invalid
 * map. applyRows takes each pixel to HSV, looks up the correction between grid points and converts
 * back; the tables from buildEncodingTables let it index the value axis in sRGB encoding.
 */
#include "DngHueSatMap.h"

#include "Dng1dTable.h"
#include "DngFunctionGammaEncodeSrgb.h"

#include <algorithm>
#include <cmath>

namespace {

// HSV with hue in [0, 6).
void rgbToHsv(float r, float g, float b, float& h, float& s, float& v)
{
    v = std::max(r, std::max(g, b));
    const float lowest = std::min(r, std::min(g, b));
    const float range = v - lowest;
    // Greys and pixels without a positive maximum have no hue; leaving here also avoids dividing
    // by zero. v is already set.
    if (!(range > 0.0f) || !(v > 0.0f)) {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    s = range / v;
    // For 0.2, 0.8, 0.4 the range is 0.6, so s is 0.75 and h is 2 + 0.2 / 0.6, about 2.33.
    if (r == v)
        h = (g - b) / range;
    else if (g == v)
        h = 2.0f + (b - r) / range;
    else
        h = 4.0f + (r - g) / range;
    if (h < 0.0f)
        h += 6.0f;
}

void hsvToRgb(float h, float s, float v, float& r, float& g, float& b)
{
    if (!(s > 0.0f)) {
        r = g = b = v;
        return;
    }
    // A hue shift can leave the circle: 6.3 wraps to 0.3.
    h = std::fmod(h, 6.0f);
    if (h < 0.0f)
        h += 6.0f;
    // Adding 6 to a tiny negative hue can round to exactly 6, which would otherwise name a seventh
    // sector.
    const int sector = std::min(int(h), 5);
    const float f = h - float(sector);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
}

} // namespace

void DngHueSatMap::setDivisions(int hueDivisions, int satDivisions, int valDivisions)
{
    m_deltas.clear();
    m_hue = std::max(hueDivisions, 0);
    m_sat = std::max(satDivisions, 0);
    m_val = std::max(valDivisions, 0);
    // Saturation needs two divisions because applyRows reads both s0 and s0 + 1. A grid that is
    // too small keeps no entries, so isValid is false.
    if (m_hue < 1 || m_sat < 2 || m_val < 1)
        return;
    m_deltas.assign(size_t(m_hue) * size_t(m_sat) * size_t(m_val), Delta());
}

bool DngHueSatMap::isValid() const
{
    return m_hue >= 1 && m_sat >= 2 && m_val >= 1 && m_deltas.size() == size_t(m_hue) * size_t(m_sat) * size_t(m_val);
}

DngHueSatMap::Delta DngHueSatMap::delta(int hue, int sat, int val) const
{
    if (!isValid() || hue < 0 || hue >= m_hue || sat < 0 || sat >= m_sat || val < 0 || val >= m_val)
        return Delta();
    return m_deltas[size_t(index(hue, sat, val))];
}

void DngHueSatMap::setDelta(int hue, int sat, int val, const Delta& delta)
{
    if (!isValid() || hue < 0 || hue >= m_hue || sat < 0 || sat >= m_sat || val < 0 || val >= m_val)
        return;
    m_deltas[size_t(index(hue, sat, val))] = delta;
}

bool DngHueSatMap::buildEncodingTables(int encoding, Dng1dTable& encode, Dng1dTable& decode)
{
    // Any other encoding leaves both tables untouched; applyRows works on linear values when
    // either pointer is null.
    if (encoding != Srgb)
        return false;
    encode.initialize(DngFunctionGammaEncodeSrgb::instance());
    decode.initializeInverse(DngFunctionGammaEncodeSrgb::instance());
    return true;
}

DngHueSatMap DngHueSatMap::interpolate(const DngHueSatMap& a, const DngHueSatMap& b, double w)
{
    if (w >= 1.0 || !b.isValid())
        return a;
    if (w <= 0.0 || !a.isValid())
        return b;
    // Grids of different shape cannot be blended entry by entry, so the first map is used whatever
    // the weight.
    if (a.m_hue != b.m_hue || a.m_sat != b.m_sat || a.m_val != b.m_val)
        return a;
    DngHueSatMap result = a;
    const float wa = float(w);
    const float wb = 1.0f - wa;
    for (size_t i = 0; i < result.m_deltas.size(); ++i) {
        Delta& d = result.m_deltas[i];
        const Delta& o = b.m_deltas[i];
        // w is the weight of a: with w 0.25, shifts of 10 and -2 degrees give 2.5 - 1.5 = 1.
        d.hueShift = wa * d.hueShift + wb * o.hueShift;
        d.satScale = wa * d.satScale + wb * o.satScale;
        d.valScale = wa * d.valScale + wb * o.valScale;
    }
    return result;
}

void DngHueSatMap::applyRows(float* red, float* green, float* blue, int64_t n, const Dng1dTable* encode,
                             const Dng1dTable* decode) const
{
    if (!isValid())
        return;
    const bool encoded = encode != nullptr && decode != nullptr;
    // Hue is cyclic, so its divisions cover the whole circle; saturation and value have grid
    // points at both ends and thus one interval fewer.
    const float hueScale = float(m_hue) / 6.0f;
    const float satScale = float(m_sat - 1);
    const float valScale = float(m_val - 1);
    for (int64_t i = 0; i < n; ++i) {
        float h, s, v;
        rgbToHsv(red[i], green[i], blue[i], h, s, v);
        // The map covers values 0..1; brighter pixels use the top of the
        // grid and keep their excess as a ratio, so that the result does not
        // jump where a value crosses 1.
        float vIn = std::min(std::max(v, 0.0f), 1.0f);
        if (encoded)
            vIn = encode->interpolate(vIn);

        const float hf = h * hueScale;
        int h0 = std::min(int(hf), m_hue - 1);
        const float hFrac = hf - float(h0);
        // The last hue division blends into the first. With 90 divisions, h 5.95 lands at 89.25,
        // between entries 89 and 0.
        int h1 = h0 + 1 >= m_hue ? 0 : h0 + 1;
        const float sf = std::min(s, 1.0f) * satScale;
        // At full saturation this picks the last interval with fraction 1, so s0 + 1 stays inside
        // the grid.
        const int s0 = std::min(int(sf), m_sat - 2);
        const float sFrac = sf - float(s0);
        const float vf = vIn * valScale;
        const int v0 = m_val > 1 ? std::min(int(vf), m_val - 2) : 0;
        const float vFrac = m_val > 1 ? vf - float(v0) : 0.0f;
        const int v1 = m_val > 1 ? v0 + 1 : 0;

        float hueShift = 0.0f, sat = 0.0f, val = 0.0f;
        for (int dv = 0; dv < 2; ++dv) {
            const float wv = dv == 0 ? 1.0f - vFrac : vFrac;
            // Skips a value slice without weight, which includes the second slice when there is
            // only one value division.
            if (wv == 0.0f)
                continue;
            for (int dh = 0; dh < 2; ++dh) {
                const float wh = dh == 0 ? 1.0f - hFrac : hFrac;
                for (int ds = 0; ds < 2; ++ds) {
                    // The weights of the eight corners sum to 1, so a uniform grid returns its own
                    // entry.
                    const float w = wv * wh * (ds == 0 ? 1.0f - sFrac : sFrac);
                    const Delta& d = m_deltas[size_t(index(dh == 0 ? h0 : h1, s0 + ds, dv == 0 ? v0 : v1))];
                    hueShift += w * d.hueShift;
                    sat += w * d.satScale;
                    val += w * d.valScale;
                }
            }
        }
        // Shifts are in degrees and h in sixths of the circle, so 30 degrees adds 0.5; hsvToRgb
        // wraps the sum.
        h += hueShift * (6.0f / 360.0f);
        s = std::min(s * sat, 1.0f);
        float vOut = std::min(vIn * val, 1.0f);
        if (encoded)
            vOut = decode->interpolate(vOut);
        // A linear v of 2 is looked up as 1; with a value scale of 0.9 it comes back as 0.9 * 2 =
        // 1.8.
        if (v > 1.0f)
            vOut *= v;
        hsvToRgb(h, s, vOut, red[i], green[i], blue[i]);
    }
}
