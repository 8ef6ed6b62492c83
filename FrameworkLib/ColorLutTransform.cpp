/*
 * Looks float pixels up in a private copy of a colour table and blends the result with the input.
 * loadFromCubeLUT has to succeed before apply, because it sets the dimensions, size, strides and
 * table that the look-ups index without further checks. For each pixel, apply normalises the
 * samples, runs lookUp3D or lookUp1D, scales the result to the output range, then blends and
 * clamps it.
 */
#include "ColorLutTransform.h"

#include "BFImageBuffer.h"
#include "CubeLUT.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The lower limit of 2 gives every interpolation cell two ends. The upper limits keep the int
// strides small: at 256 points per axis stride2 is 3 * 256 * 256 = 196608.
bool sizeWithinLimits(int dimensions, unsigned n)
{
    if (dimensions == 3)
        return n >= 2 && n <= 256;
    if (dimensions == 1)
        return n >= 2 && n <= 65536;
    return false;
}

// Table cell and fraction along one axis for a normalised input u.
void cellAndFraction(float u, float minValue, float maxValue, unsigned n, int& cell, float& fraction)
{
    float const clamped = std::min(std::max(u, 0.0f), 1.0f);
    // With n = 33 and a range of 0 to 1, u = 0.5 gives position 16, so cell 16 and fraction 0.
    float const position = (minValue + clamped * (maxValue - minValue)) * float(n - 1);
    int i = int(position);
    float f = position - float(i);
    // The cell stops at n - 2 because the look-ups also read cell + 1. For n = 33, u = 1 gives
    // position 32, which becomes cell 31 with fraction 1, exactly the last entry.
    if (i > int(n) - 2)
    {
        i = int(n) - 2;
        f = 1.0f;
    }
    else if (i < 0)
    {
        i = 0;
        f = 0.0f;
    }
    cell = i;
    fraction = f;
}
}  // namespace

bool ColorLutTransform::loadFromCubeLUT(CubeLUT const& lut)
{
    int const d = lut.dimensionCount();
    unsigned const n = lut.size();
    if (!sizeWithinLimits(d, n))
        return false;
    // Widened to size_t before multiplying; each entry holds three floats, hence the factor 3
    // below.
    size_t const count = d == 3 ? size_t(n) * n * n : size_t(n);
    // Both checks come before the first assignment, so a rejected table leaves the object as it
    // was.
    if (lut.valueCount() < 3 * count)
        return false;
    dimensions = d;
    lutSize = n;
    updateStrides();
    table.assign(lut.table.begin(), lut.table.begin() + std::ptrdiff_t(3 * count));
    if (d == 1)
        normalizeCurves();
    return true;
}

bool ColorLutTransform::setIntensity(float value)
{
    intensity = std::max(0.0f, value);
    return true;
}

bool ColorLutTransform::releaseTable()
{
    // Swapping with an empty vector gives the memory back, which clear() would not do. apply
    // returns false from then on, until another table is loaded.
    std::vector<float>().swap(table);
    return true;
}

void ColorLutTransform::updateStrides()
{
    components = 3;
    if (dimensions == 3)
    {
        // Strides count floats, with red varying fastest: for 33 points a step in green is 99
        // floats and a step in blue 3267.
        stride1 = components * int(lutSize);
        stride2 = components * int(lutSize) * int(lutSize);
    }
    else
    {
        stride1 = components;
        stride2 = 1;
    }
}

// Curves written as integer codes (0..255, 0..1023, ...) are divided by the
// code range 2^k - 1 that holds their maximum.
void ColorLutTransform::normalizeCurves()
{
    for (int c = 0; c < 3; ++c)
    {
        float m = 0.0f;
        for (unsigned i = 0; i < lutSize; ++i)
            m = std::max(m, table[size_t(i) * 3 + size_t(c)]);
        if (m <= 1.001f)
            continue;
        // The exponent is rounded up to a whole number of bits unless it is already whole within
        // 0.001. A maximum of 1023 gives t of about 9.9986, so k = 10 and s = 1023.
        float const t = float(std::log(double(m)) / std::log(2.0));
        float const whole = std::trunc(t);
        float const k = (t - whole > 0.001f) ? whole + 1.0f : t;
        float const s = std::pow(2.0f, k) - 1.0f;
        // A maximum between 1.001 and 2 gives k = 1 and s = 1, so such a curve keeps its values
        // above 1.
        if (s <= 1.001f)
            continue;
        for (unsigned i = 0; i < lutSize; ++i)
            table[size_t(i) * 3 + size_t(c)] /= s;
    }
}

// apply returns true both when it has written and when it skips unsuitable buffers, so this test
// is how a caller tells the two apart.
bool ColorLutTransform::acceptsBuffers(BFImageBuffer const& in, BFImageBuffer const& out)
{
    if (in.bytesPerSample != 4 || out.bytesPerSample != 4)
        return false;
    if (in.organization.totalChannels != out.organization.totalChannels)
        return false;
    int const colors = in.organization.colorChannels;
    return (colors == 1 || colors == 3) && out.organization.colorChannels == colors;
}

void ColorLutTransform::lookUp3D(float const u[3], float result[3]) const
{
    int cell[3];
    float f[3];
    for (int c = 0; c < 3; ++c)
        cellAndFraction(u[c], domainMin[c], domainMax[c], lutSize, cell[c], f[c]);
    // Points at the low corner of the cell. Each cell index is at most lutSize - 2, so one more
    // step along every axis stays inside the table.
    float const* base = table.data() + std::ptrdiff_t(components) * cell[0] + std::ptrdiff_t(stride1) * cell[1] +
                        std::ptrdiff_t(stride2) * cell[2];
    std::ptrdiff_t const r = components;
    std::ptrdiff_t const g = stride1;
    std::ptrdiff_t const b = stride2;
    float const fr = f[0];
    float const fg = f[1];
    float const fb = f[2];
    for (int c = 0; c < 3; ++c)
    {
        // The three digits are the steps taken in red, green and blue: c101 is one step up in red
        // and blue.
        float const c000 = base[c];
        float const c100 = base[r + c];
        float const c010 = base[g + c];
        float const c110 = base[r + g + c];
        float const c001 = base[b + c];
        float const c101 = base[r + b + c];
        float const c011 = base[g + b + c];
        float const c111 = base[r + g + b + c];
        if (interpolation == 0)
        {
            result[c] = c000 * (1 - fr) * (1 - fg) * (1 - fb) + c100 * fr * (1 - fg) * (1 - fb) +
                        c010 * (1 - fr) * fg * (1 - fb) + c110 * fr * fg * (1 - fb) + c001 * (1 - fr) * (1 - fg) * fb +
                        c101 * fr * (1 - fg) * fb + c011 * (1 - fr) * fg * fb + c111 * fr * fg * fb;
        }
        else if (fr > fg)
        {
            // Tetrahedral: walks from c000 to c111 one axis at a time, largest fraction first.
            // With fr = 0.6, fg = 0.2 and fb = 0.3 the order is red, blue, green, giving 0.4 *
            // c000 + 0.3 * c100 + 0.1 * c101 + 0.2 * c111. The weights sum to 1, so a flat cell
            // keeps its value.
            if (fb >= fg && fb >= fr)
                result[c] = c000 + fb * (c001 - c000) + fr * (c101 - c001) + fg * (c111 - c101);
            else if (fb >= fg)
                result[c] = c000 + fr * (c100 - c000) + fb * (c101 - c100) + fg * (c111 - c101);
            else
                result[c] = c000 + fr * (c100 - c000) + fg * (c110 - c100) + fb * (c111 - c110);
        }
        else
        {
            // The same walk for the cases where green is at least red; equal fractions give the
            // same result in either order.
            if (fb >= fr && fb >= fg)
                result[c] = c000 + fb * (c001 - c000) + fg * (c011 - c001) + fr * (c111 - c011);
            else if (fb >= fr)
                result[c] = c000 + fg * (c010 - c000) + fb * (c011 - c010) + fr * (c111 - c011);
            else
                result[c] = c000 + fg * (c010 - c000) + fr * (c110 - c010) + fb * (c111 - c110);
        }
    }
}

void ColorLutTransform::lookUp1D(float const u[3], float result[3]) const
{
    for (int c = 0; c < 3; ++c)
    {
        int cell;
        float f;
        cellAndFraction(u[c], domainMin[c], domainMax[c], lutSize, cell, f);
        float const low = table[size_t(cell) * 3 + size_t(c)];
        float const high = table[size_t(cell + 1) * 3 + size_t(c)];
        result[c] = (1 - f) * low + f * high;
    }
}

bool ColorLutTransform::apply(BFImageBuffer const& in, BFImageBuffer& out) const
{
    if ((dimensions != 1 && dimensions != 3) || table.empty())
        return false;
    IntRect const area = out.area.Intersection(in.area);
    if (area.IsEmpty() || !acceptsBuffers(in, out))
        return true;

    bool const grey = in.organization.colorChannels == 1;
    int const inStart = in.organization.ColorStart();
    int const outStart = out.organization.ColorStart();
    bool const copyAlpha = in.organization.hasAlpha && out.organization.hasAlpha;
    int const inAlpha = in.organization.AlphaIndex();
    int const outAlpha = out.organization.AlphaIndex();
    float const maxIn = float(in.maxValue);
    float const maxOut = float(out.maxValue);
    float const a = intensity;

    for (int y = area.top; y < area.bottom; ++y)
    {
        for (int x = area.left; x < area.right; ++x)
        {
            Vector2<int> const p(x, y);
            // All colour samples of the pixel are read before any is written, which is what lets
            // in and out be the same buffer.
            float source[3];
            float u[3];
            for (int c = 0; c < 3; ++c)
            {
                // A grey sample feeds all three inputs, and the three outputs are merged into one
                // again below.
                int const channel = grey ? 0 : c;
                source[c] = *static_cast<float const*>(in(p, inStart + channel));
                u[c] = source[c] / maxIn;
            }
            float looked[3];
            if (dimensions == 3)
                lookUp3D(u, looked);
            else
                lookUp1D(u, looked);
            for (int c = 0; c < 3; ++c)
                looked[c] = (looked[c] - domainMin[c]) * maxOut;

            int const channels = grey ? 1 : 3;
            float results[3];
            if (grey)
                results[0] = 0.299f * looked[0] + 0.587f * looked[1] + 0.114f * looked[2];
            else
                std::memcpy(results, looked, sizeof(results));
            for (int c = 0; c < channels; ++c)
            {
                // Intensity 1 gives the looked-up value and 0 the source. Above 1 it extrapolates:
                // at 1.5, a source of 100 and a look-up of 200 give 250, so the clamp is needed to
                // stay in range.
                float const v = results[c] * a + source[c] * (1.0f - a);
                *static_cast<float*>(out(p, outStart + c)) = std::min(std::max(v, 0.0f), maxOut);
            }
            if (copyAlpha)
            {
                float const* from = static_cast<float const*>(in(p, inAlpha));
                float* to = static_cast<float*>(out(p, outAlpha));
                if (from != to)
                    *to = *from;
            }
        }
    }
    return true;
}
