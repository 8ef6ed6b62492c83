/*
 * Turns hue angles into sRGB bytes, gradients and wheel images. The constructor samples the
 * lightness curve and a constant chroma into two tables, which lookup interpolates; colorAt then
 * converts lightness, chroma and hue to bytes. Single colours and gradient stops go through
 * colorForHue, while wheelImage derives a hue from each pixel's position inside the circle and
 * calls lookup and colorAt itself.
 */
#include "CIELABColorWheel.h"

#include "ColorManager.h"
#include "ColorSpaceConversion.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831855f;

// A Gaussian bump at c that wraps once around the circle; its width is a
// divisor, divided by rather than multiplied by its reciprocal, so that every
// table entry comes out to the same float.
float bump(float h, float c, float divisor)
{
    const float d = h - c;
    // Distance to the same bump one turn higher, so the bump centred at 0 also acts on hues just
    // below 2π. Taking the larger value instead of the sum keeps the peak at 1.
    const float e = h - c - kTwoPi;
    return std::max(std::exp(-(d * d) / divisor), std::exp(-(e * e) / divisor));
}

} // namespace

CIELABColorWheel& CIELABColorWheel::instance()
{
    static CIELABColorWheel wheel;
    return wheel;
}

float CIELABColorWheel::lightnessCurve(float h, bool withLastBump)
{
    // Starts from 0.6, rises to about 0.9 near 1.571 and falls to about 0.4 at 0 and 2π, where the
    // ends must nearly meet for the circle to look closed.
    float l = 0.6f + 0.3f * bump(h, 1.571f, 0.32000002f) - 0.2f * bump(h, 3.142f, 0.5f)
              - 0.2f * bump(h, 4.912f, 0.32000002f) - 0.2f * bump(h, 0.0f, 0.24499999f);
    if (withLastBump)
        l += 0.2f * bump(h, 3.927f, 0.125f);
    return l;
}

CIELABColorWheel::CIELABColorWheel()
{
    lightnessTable.Init(wheelTableSize, kTwoPi);
    chromaTable.Init(wheelTableSize, kTwoPi);
    for (int i = 0; i < wheelTableSize; ++i) {
        // Dividing by the size minus one puts the last entry at 2π itself, which lookup relies on
        // when it scales a hue to an index.
        lightnessTable.data[i] = lightnessCurve(float(i) * kTwoPi / float(wheelTableSize - 1));
        chromaTable.data[i] = 1.0f;
    }
}

void CIELABColorWheel::lookup(float hue, float& chroma, float& lightness) const
{
    // Only NaN differs from itself; it is read as hue 0, since converting it to an index would be
    // undefined.
    if (!(hue == hue))
        hue = 0.0f;
    // Corrects by one turn at most; a hue still out of range is clamped to an end of the table
    // below.
    if (hue < 0.0f)
        hue += kTwoPi;
    else if (hue > kTwoPi)
        hue -= kTwoPi;
    const float p = std::min(std::max(hue, 0.0f), kTwoPi) * float(wheelTableSize - 1) / kTwoPi;
    // Stops one short of the last entry so that i + 1 stays inside the table. At 2π, i is 4094 and
    // f about 1, which gives entry 4095.
    const int i = std::min(int(p), wheelTableSize - 2);
    const float f = p - float(i);
    lightness = lightnessTable.data[i] * (1.0f - f) + lightnessTable.data[i + 1] * f;
    chroma = chromaTable.data[i] * (1.0f - f) + chromaTable.data[i + 1] * f;
}

void CIELABColorWheel::toBytes(unsigned char& r, unsigned char& g, unsigned char& b, float red, float green,
                               float blue)
{
    // Truncates, so 0.5 gives 127 and only 1 or more gives 255. With 0 as the first argument of
    // max, NaN becomes 0.
    const auto byte = [](float v) { return (unsigned char)(std::min(1.0f, std::max(0.0f, v)) * 255.0f); };
    r = byte(red);
    g = byte(green);
    b = byte(blue);
}

void CIELABColorWheel::colorAt(unsigned char& r, unsigned char& g, unsigned char& b, float lightness, float chroma,
                               float hue) const
{
    float red, green, blue;
    ColorSpaceConversion::instance().LCHToSRGB(red, green, blue, lightness, chroma, hue);
    toBytes(r, g, b, red, green, blue);
}

void CIELABColorWheel::colorForHue(unsigned char& r, unsigned char& g, unsigned char& b, float hue) const
{
    float chroma, lightness;
    lookup(hue, chroma, lightness);
    // The colour is taken at the hue the lightness was read at, so that a hue
    // one turn below or above gives the same colour.
    float wrapped = hue == hue ? hue : 0.0f;
    // Must follow the same single-turn rule as lookup, or lightness and hue would belong to
    // different angles.
    if (wrapped < 0.0f)
        wrapped += kTwoPi;
    else if (wrapped > kTwoPi)
        wrapped -= kTwoPi;
    colorAt(r, g, b, lightness, chroma, wrapped);
}

QColor CIELABColorWheel::qColorForHue(double fraction) const
{
    unsigned char r, g, b;
    colorForHue(r, g, b, float(fraction * 6.283185307179586));
    return QColor(r, g, b, 255);
}

QLinearGradient CIELABColorWheel::hueGradient(bool reversed, double start, double end) const
{
    // From 0.8 to 0.2 the span is -0.6 + 1 = 0.4, and the inner stops are 0.933 and 1.067, which
    // wraps to 0.067. Equal ends give a span of 0 and a single colour.
    double span = end - start;
    if (span < 0.0)
        span += 1.0;
    double p1 = start + span / 3.0;
    double p2 = start + 2.0 * span / 3.0;
    if (p1 > 1.0)
        p1 -= 1.0;
    if (p2 > 1.0)
        p2 -= 1.0;
    const double fractions[4] = {start, p1, p2, end};
    QLinearGradient gradient(0.0, 0.0, 1.0, 0.0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    for (int k = 0; k < 4; ++k)
        gradient.setColorAt(k / 3.0, qColorForHue(fractions[reversed ? 3 - k : k]));
    return gradient;
}

BFImageBufferPtr CIELABColorWheel::wheelImage(int n, bool cross, bool direct) const
{
    // Callers get a null pointer for a size below 1.
    if (n < 1)
        return nullptr;
    PixelOrganization org(ColorModelRGB, 3, true);
    auto image = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, n, n), 1);
    image->organization.SetColorSpace(ColorManager::kSRGB);
    const ColorSpaceConversion& engine = ColorSpaceConversion::instance();
    const float r = float(n - 1) / 2.0f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            uint8_t* p = static_cast<uint8_t*>((*image)(Vector2<int>(x, y), 0));
            const float dx = float(x) - r;
            // Rows run downwards, so y is flipped to make hue grow counter-clockwise on screen.
            const float dy = float(n - 1 - y) - r;
            if (dx * dx + dy * dy > r * r) {
                p[0] = p[1] = p[2] = 80;
                p[3] = 0;
                continue;
            }
            float chroma = 0.0f, hue = 0.0f, lightness;
            // A wheel of one pixel has no direction; it shows hue 0.
            if (r > 0.0f)
                engine.ABToCH(chroma, hue, dx / r, dy / r);
            // Overwrites the chroma ABToCH derived from the distance to the centre, leaving only
            // the angle to decide the colour.
            lookup(hue, chroma, lightness);
            if (direct)
                lightness = lightnessCurve(hue, false);
            // With an even size the cross lies just past the centre: for n = 4 it is row and
            // column 2, while the centre is at 1.5.
            if (cross && (y == n / 2 || x == n / 2))
                lightness = 0.0f;
            colorAt(p[0], p[1], p[2], lightness, chroma, hue);
            p[3] = 255;
        }
    return image;
}

BFImageBufferPtr CIELABColorWheel::makeColorWheel(int size, bool cross) const
{
    return wheelImage(size, cross, false);
}

BFImageBufferPtr CIELABColorWheel::makeColorWheelDirect(int size, bool cross) const
{
    return wheelImage(size, cross, true);
}
