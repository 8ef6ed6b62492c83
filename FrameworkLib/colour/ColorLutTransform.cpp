/*
 * Tables are held as interleaved floats with red varying fastest, then green, then blue, and are
 * addressed through components, stride1 and stride2. Loading, copying and the identity builders
 * set the shape first and then go through allocateTable, which refreshes those strides; apply
 * refuses to run until the table is large enough for them. Both image kernels work on the overlap
 * of the two areas, bring samples to the unit range with the input's maximum, call lookUp and
 * blend with the input by the intensity. The image and CubeLUT functions move the same entries in
 * and out in the same order.
 */
#include "ColorLutTransform.h"

#include "BFImageBuffer.h"
#include "CubeLUT.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// The lower limit of 2 keeps n - 1 from being zero where it divides and gives each lookup a cell
// with two ends. The upper limits bound the memory and the int strides: 256 entries per axis with
// four components make a blue stride of 4 * 256 * 256 = 262144.
bool sizeWithinLimits(int dimensions, unsigned n)
{
    if (dimensions == 3)
        return n >= 2 && n <= 256;
    if (dimensions == 1)
        return n >= 2 && n <= 65536;
    return false;
}

// Cell and fraction on one table axis for a normalised input u, through the
// channel's domain. clampTop lets the top of the domain reach the last entry
// exactly; otherwise positions stop 1e-5 short of it. NaN takes the first
// entry.
void cellAndFraction(float u, float minValue, float maxValue, unsigned n, bool clampTop, int& cell, float& fraction)
{
    // With n = 33 and a domain of 0..1, top is 32: u = 0.5 lands on p = 16, cell 16 with fraction
    // 0, and u = 0.51 on p = 16.32, cell 16 with fraction 0.32.
    float const top = float(n - 1);
    float p = (u - minValue) * top / (maxValue - minValue);
    // In long 1-D tables the 1e-5 vanishes in float rounding (65535 - 1e-5 is 65535 again), and
    // the limit on i below is then what keeps the cell valid.
    float const highest = clampTop ? top : top - 1e-5f;
    // Written as a negation because a comparison with NaN is false; p <= 0 would let NaN through
    // to the int conversion, which is undefined for it.
    if (!(p > 0.0f))
        p = 0.0f;
    else if (p > highest)
        p = highest;
    int i = int(p);
    // The lookups also read the entry after the cell, so the cell stops at n - 2. For n = 33 and p
    // = 32, i goes from 32 to 31 and the fraction becomes 1, which gives the last entry exactly.
    if (i > int(n) - 2)
        i = int(n) - 2;
    cell = i;
    fraction = p - float(i);
}

// The weights add up to 1, so three equal channels come back as the same grey, up to rounding.
float luma(float const v[3])
{
    return 0.299f * v[0] + 0.587f * v[1] + 0.114f * v[2];
}

// NaN fails the first comparison and becomes 0, so the integer conversions in writeSample do not
// meet it.
float clampTo(float v, float high)
{
    return v > 0.0f ? (v < high ? v : high) : 0.0f;
}

// Returns the stored code unscaled; applyRows divides colours by the buffer's maximum itself.
// Sizes other than 1 and 2 are read as float, so the caller has to screen the size first.
float readSample(void const* at, int bytesPerSample)
{
    switch (bytesPerSample)
    {
    case 1: return float(*static_cast<uint8_t const*>(at));
    case 2: return float(*static_cast<uint16_t const*>(at));
    default: return *static_cast<float const*>(at);
    }
}

// Integer samples lose their fraction instead of being rounded: 127.9 is stored as 127. Float
// samples are written as they are, so negative values and overshoots survive there and maxValue
// has no effect.
void writeSample(void* at, int bytesPerSample, float v, float maxValue)
{
    switch (bytesPerSample)
    {
    case 1: *static_cast<uint8_t*>(at) = uint8_t(clampTo(v, maxValue)); break;
    case 2: *static_cast<uint16_t*>(at) = uint16_t(clampTo(v, maxValue)); break;
    default: *static_cast<float*>(at) = v; break;
    }
}

// The total must match as well as the colours, so an RGBA input does not pair with an RGB output.
// Four-colour data is refused because the kernels handle one or three colour channels.
bool sameLayout(BFImageBuffer const& in, BFImageBuffer const& out)
{
    if (in.organization.totalChannels != out.organization.totalChannels)
        return false;
    int const colors = in.organization.colorChannels;
    return (colors == 1 || colors == 3) && out.organization.colorChannels == colors;
}
}  // namespace

// The size is not checked again here: 1000, accepted for one dimension, stays when the dimensions
// change to 3. allocateTable and hasTable test the pair together.
bool ColorLutTransform::setDimensions(int d)
{
    if (d != 1 && d != 3)
        return false;
    dimensions = d;
    return true;
}

// The limits depend on the current dimensions, so setDimensions has to come first; while
// dimensions is still 0, every size is refused.
bool ColorLutTransform::setSize(unsigned n)
{
    if (!sizeWithinLimits(dimensions, n))
        return false;
    lutSize = n;
    return true;
}

// NaN also becomes 0, as it fails the comparison. Above 1 the blend goes past the table: with
// intensity 1.5, input 0.4 and table value 0.6 the result is 0.6 * 1.5 - 0.4 * 0.5 = 0.7.
bool ColorLutTransform::setIntensity(float value)
{
    intensity = value > 0.0f ? value : 0.0f;
    return true;
}

// Strides count floats, not entries or bytes. A 3-D table of size 33 with three components steps 3
// for red, 99 for green and 3267 for blue. The stored values go stale when dimensions, lutSize or
// fourComponents change, so this must run before the table is addressed again.
bool ColorLutTransform::updateStrides()
{
    if (dimensions != 1 && dimensions != 3)
        return false;
    components = fourComponents ? 4 : 3;
    if (dimensions == 3)
    {
        stride1 = components * int(lutSize);
        stride2 = components * int(lutSize) * int(lutSize);
    }
    else
    {
        // The 1-D paths index with components alone, so these two values take no part in a curve
        // lookup.
        stride1 = components;
        stride2 = 1;
    }
    return true;
}

size_t ColorLutTransform::entryCount()
{
    if (!updateStrides())
        return 0;
    return dimensions == 3 ? size_t(lutSize) * lutSize * lutSize : size_t(lutSize);
}

bool ColorLutTransform::allocateTable()
{
    if (!sizeWithinLimits(dimensions, lutSize))
        return false;
    // Swapping with an empty vector frees the old storage before the new one is requested, so the
    // two tables are not held at once. It also makes the resize below set every entry to 0,
    // including a fourth component that nothing later fills.
    std::vector<float>().swap(table);
    // entryCount refreshes components as well as the strides, so it has to run before components
    // is used for the size.
    size_t const count = entryCount();
    table.resize(size_t(components) * count);
    return true;
}

bool ColorLutTransform::releaseTable()
{
    // clear() would keep the memory. The shape fields stay set, but hasTable now fails and apply
    // returns false.
    std::vector<float>().swap(table);
    return true;
}

// Stands in front of the lookups, which index without bounds checks. It uses the components value
// computed last, so an object whose strides were never updated fails here; a table larger than its
// shape needs passes.
bool ColorLutTransform::hasTable() const
{
    if (!sizeWithinLimits(dimensions, lutSize) || components < 3)
        return false;
    size_t const count = dimensions == 3 ? size_t(lutSize) * lutSize * lutSize : size_t(lutSize);
    return table.size() >= size_t(components) * count;
}

// The checks come before the first member changes, which is how a refused LUT leaves the current
// table and shape usable.
bool ColorLutTransform::loadFromCubeLUT(CubeLUT const& lut)
{
    int const d = lut.dimensionCount();
    unsigned const n = lut.size();
    if (!sizeWithinLimits(d, n))
        return false;
    size_t const count = d == 3 ? size_t(n) * n * n : size_t(n);
    if (lut.valueCount() < 3 * count)
        return false;
    dimensions = d;
    lutSize = n;
    // The LUT stores three floats per entry, so with three components here both layouts agree and
    // one linear copy is enough.
    fourComponents = false;
    allocateTable();
    std::copy(lut.table.begin(), lut.table.begin() + std::ptrdiff_t(3 * count), table.begin());
    // The LUT's domain is what its table is addressed by.
    std::copy(lut.domainMin, lut.domainMin + 3, domainMin);
    std::copy(lut.domainMax, lut.domainMax + 3, domainMax);
    // Runs last because it needs the copied values and the fresh components. Values above 1 in a
    // 3-D table are kept as they are.
    if (d == 1)
        normalizeCurves();
    return true;
}

// The source must be a different object, because allocateTable empties this table before the
// reading starts. This transform keeps its own domain, its own settings and its own number of
// components, so a four-component source can be packed into three, or a three-component one spread
// over four with the last left at 0.
bool ColorLutTransform::copyFrom(ColorLutTransform const& source)
{
    if (!sizeWithinLimits(source.dimensions, source.lutSize) || !source.hasTable())
        return false;
    int const size = source.elementSize;
    if (size != 1 && size != 2 && size != 4)
        return false;
    dimensions = source.dimensions;
    lutSize = source.lutSize;
    if (!allocateTable())
        return false;
    // The source's vector serves as a plain byte store here. hasTable measured it in floats, so
    // indices of 1-byte and 2-byte elements stay inside it as well.
    unsigned char const* bytes = reinterpret_cast<unsigned char const*>(source.table.data());
    auto element = [&](size_t index) {
        switch (size)
        {
        case 1: return float(bytes[index]);
        case 2:
        {
            uint16_t v;
            // memcpy reads the element without the alignment and aliasing conditions that a cast
            // pointer would carry.
            std::memcpy(&v, bytes + 2 * index, 2);
            return float(v);
        }
        default:
        {
            float v;
            std::memcpy(&v, bytes + 4 * index, 4);
            return v;
        }
        }
    };
    unsigned const n = lutSize;
    if (dimensions == 3)
    {
        for (unsigned b = 0; b < n; ++b)
            for (unsigned g = 0; g < n; ++g)
                for (unsigned r = 0; r < n; ++r)
                {
                    // Each side uses its own strides, since components may differ. For size 33 and
                    // r = 1, g = 2, b = 0, a four-component source is read at 4 + 2 * 132 = 268
                    // and a three-component table written at 3 + 2 * 99 = 201.
                    size_t const from = size_t(source.components) * r + size_t(source.stride1) * g +
                                        size_t(source.stride2) * b;
                    size_t const to = size_t(components) * r + size_t(stride1) * g + size_t(stride2) * b;
                    for (int c = 0; c < 3; ++c)
                        table[to + size_t(c)] = element(from + size_t(c));
                }
    }
    else
    {
        for (unsigned i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c)
                table[size_t(components) * i + size_t(c)] = element(size_t(source.components) * i + size_t(c));
        // Curves copied as codes, such as 8-bit ones reaching 255, are brought to the unit range
        // here; 3-D entries stay as read.
        normalizeCurves();
    }
    return true;
}

// Each entry holds its own position: with n = 33, the entry at r = 8, g = 16, b = 32 is (0.25,
// 0.5, 1). The domain goes back to 0..1 so that positions and stored values agree.
bool ColorLutTransform::makeIdentity3D(unsigned n)
{
    if (!sizeWithinLimits(3, n))
        return false;
    dimensions = 3;
    lutSize = n;
    allocateTable();
    std::fill(domainMin, domainMin + 3, 0.0f);
    std::fill(domainMax, domainMax + 3, 1.0f);
    float const divisor = float(n - 1);
    for (unsigned b = 0; b < n; ++b)
        for (unsigned g = 0; g < n; ++g)
            for (unsigned r = 0; r < n; ++r)
            {
                float* entry = &table[size_t(components) * r + size_t(stride1) * g + size_t(stride2) * b];
                entry[0] = float(r) / divisor;
                entry[1] = float(g) / divisor;
                entry[2] = float(b) / divisor;
            }
    return true;
}

// The three channels hold the same ramp: with n = 5 it is 0, 0.25, 0.5, 0.75, 1.
bool ColorLutTransform::makeIdentity1D(unsigned n)
{
    if (!sizeWithinLimits(1, n))
        return false;
    dimensions = 1;
    lutSize = n;
    allocateTable();
    float const divisor = float(n - 1);
    for (unsigned i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            table[size_t(components) * i + size_t(c)] = float(i) / divisor;
    return true;
}

// Curves written as integer codes (0..255, 0..1023, ...) are divided by the
// code range 2^k - 1 that holds their maximum.
void ColorLutTransform::normalizeCurves()
{
    size_t const step = size_t(components);
    for (int c = 0; c < 3; ++c)
    {
        // Each channel is judged by its own maximum, so the channels of one table may be divided
        // by different ranges, or one may be left alone.
        float m = 0.0f;
        for (unsigned i = 0; i < lutSize; ++i)
            m = std::max(m, table[size_t(i) * step + size_t(c)]);
        if (m <= 1.001f)
            continue;
        // A maximum of 1023 gives t = 9.9986, whole = 9 and k = 10, so the divisor is 1023. When t
        // is within 0.001 above a whole number it is the exponent itself: a maximum of 256 gives k
        // = 8 and a divisor of 255.
        float const t = float(std::log(double(m)) / std::log(2.0));
        float const whole = std::trunc(t);
        float const k = (t - whole > 0.001f) ? whole + 1.0f : t;
        float const s = std::pow(2.0f, k) - 1.0f;
        // Maxima above 1.001 and up to 2 give k = 1 and s = 1, so float curves that overshoot a
        // little keep their values.
        if (s <= 1.001f)
            continue;
        for (unsigned i = 0; i < lutSize; ++i)
            table[size_t(i) * step + size_t(c)] /= s;
    }
}

// Each cell index must be at most n - 2, as cellAndFraction ensures, or the far corners lie
// outside the table. Trilinear weighs all eight corners. Tetrahedral walks from c000 to c111 along
// one axis at a time, largest fraction first, and so reads four; where the three fractions are
// equal, the two corners between cancel out and just c000 and c111 count.
void ColorLutTransform::lookUpCell(int const cell[3], float const f[3], float result[3]) const
{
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
        float const c000 = base[c];
        float const c111 = base[r + g + b + c];
        if (interpolation == 0)
        {
            float const c100 = base[r + c];
            float const c010 = base[g + c];
            float const c110 = base[r + g + c];
            float const c001 = base[b + c];
            float const c101 = base[r + b + c];
            float const c011 = base[g + b + c];
            result[c] = c000 * (1 - fr) * (1 - fg) * (1 - fb) + c100 * fr * (1 - fg) * (1 - fb) +
                        c010 * (1 - fr) * fg * (1 - fb) + c110 * fr * fg * (1 - fb) + c001 * (1 - fr) * (1 - fg) * fb +
                        c101 * fr * (1 - fg) * fb + c011 * (1 - fr) * fg * fb + c111 * fr * fg * fb;
        }
        else if (fr > fg)
        {
            // Red is above green in this half, and blue's place picks the path. With fractions
            // (0.75, 0.25, 0.5) the order is red, blue, green, through c100 and c101, and each of
            // the four corners gets the weight 0.25.
            if (fb >= fg && fb >= fr)
                result[c] = c000 + fb * (base[b + c] - c000) + fr * (base[r + b + c] - base[b + c]) +
                            fg * (c111 - base[r + b + c]);
            else if (fb >= fg)
                result[c] = c000 + fr * (base[r + c] - c000) + fb * (base[r + b + c] - base[r + c]) +
                            fg * (c111 - base[r + b + c]);
            else
                result[c] = c000 + fr * (base[r + c] - c000) + fg * (base[r + g + c] - base[r + c]) +
                            fb * (c111 - base[r + g + c]);
        }
        else
        {
            // Green is at least red here. Ties may fall on either side: with fr equal to fg the
            // corner between those two steps drops out of the sum, so neighbouring paths agree
            // where they meet.
            if (fb >= fr && fb >= fg)
                result[c] = c000 + fb * (base[b + c] - c000) + fg * (base[g + b + c] - base[b + c]) +
                            fr * (c111 - base[g + b + c]);
            else if (fb >= fr)
                result[c] = c000 + fg * (base[g + c] - c000) + fb * (base[g + b + c] - base[g + c]) +
                            fr * (c111 - base[g + b + c]);
            else
                result[c] = c000 + fg * (base[g + c] - c000) + fr * (base[r + g + c] - base[g + c]) +
                            fb * (c111 - base[r + g + c]);
        }
    }
}

void ColorLutTransform::lookUp(float const u[3], bool clampTop, float result[3]) const
{
    int cell[3];
    float f[3];
    for (int c = 0; c < 3; ++c)
        cellAndFraction(u[c], domainMin[c], domainMax[c], lutSize, clampTop, cell[c], f[c]);
    if (dimensions == 3)
    {
        lookUpCell(cell, f, result);
        return;
    }
    // Each curve is read at its own cell, so an output channel depends on its own input channel
    // alone.
    for (int c = 0; c < 3; ++c)
    {
        float const low = table[size_t(cell[c]) * size_t(components) + size_t(c)];
        float const high = table[size_t(cell[c] + 1) * size_t(components) + size_t(c)];
        result[c] = (1 - f[c]) * low + f[c] * high;
    }
}

// Generic goes through the same test, since it shares applyPerPixel. The areas are not compared,
// so an accepted pair that does not overlap still has nothing written.
bool ColorLutTransform::acceptsBuffers(BFImageBuffer const& in, BFImageBuffer const& out)
{
    return in.bytesPerSample == 4 && out.bytesPerSample == 4 && sameLayout(in, out);
}

// clampResult lets lookUp reach the last entry and also limits the blended value to 0..maxOut. A
// pixel's samples are read into locals before its first write, which is what allows in and out to
// be one buffer.
bool ColorLutTransform::applyPerPixel(BFImageBuffer const& in, BFImageBuffer& out, bool clampResult) const
{
    IntRect const area = out.area.Intersection(in.area);
    // A declined pair also returns true, so the result does not tell whether pixels were written;
    // acceptsBuffers answers that for the sample format and layout.
    if (area.IsEmpty() || !acceptsBuffers(in, out))
        return true;

    bool const grey = in.organization.colorChannels == 1;
    int const channels = grey ? 1 : 3;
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
            float source[3];
            float u[3];
            for (int c = 0; c < 3; ++c)
            {
                // A grey sample feeds all three channels, since the table may answer with a tint;
                // luma then brings the three results back to one.
                source[c] = *static_cast<float const*>(in(p, inStart + (grey ? 0 : c)));
                u[c] = source[c] / maxIn;
            }
            float looked[3];
            lookUp(u, clampResult, looked);
            float results[3] = {looked[0] * maxOut, looked[1] * maxOut, looked[2] * maxOut};
            if (grey)
                results[0] = luma(results);
            for (int c = 0; c < channels; ++c)
            {
                float const v = results[c] * a + source[c] * (1.0f - a);
                *static_cast<float*>(out(p, outStart + c)) = clampResult ? clampTo(v, maxOut) : v;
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

// Row by row: a row is read into float arrays, looked up and blended as a
// whole and written out. Table values are in the unit range of the input
// scaled by its maximum; integer outputs are scaled to their maximum,
// clamped and truncated.
bool ColorLutTransform::applyRows(BFImageBuffer const& in, BFImageBuffer& out) const
{
    IntRect const area = out.area.Intersection(in.area);
    bool const inOk = in.bytesPerSample == 2 || in.bytesPerSample == 4;
    bool const outOk = out.bytesPerSample == 1 || out.bytesPerSample == 2 || out.bytesPerSample == 4;
    if (area.IsEmpty() || !inOk || !outOk || !sameLayout(in, out))
        return true;

    bool const grey = in.organization.colorChannels == 1;
    int const channels = grey ? 1 : 3;
    int const inStart = in.organization.ColorStart();
    int const outStart = out.organization.ColorStart();
    bool const alpha = in.organization.hasAlpha && out.organization.hasAlpha;
    int const inAlpha = in.organization.AlphaIndex();
    int const outAlpha = out.organization.AlphaIndex();
    float const maxIn = float(in.maxValue);
    float const maxOut = float(out.maxValue);
    float const alphaScale = maxOut / maxIn;
    float const a = intensity;
    int const width = area.right - area.left;

    // Three floats per pixel are kept even for grey, with its value repeated, so that lookUp and
    // the blend see one layout.
    std::vector<float> input(size_t(3) * size_t(width));
    std::vector<float> working(size_t(3) * size_t(width));
    std::vector<float> alphas(alpha ? size_t(width) : 0);
    for (int y = area.top; y < area.bottom; ++y)
    {
        for (int i = 0; i < width; ++i)
        {
            Vector2<int> const p(area.left + i, y);
            for (int c = 0; c < 3; ++c)
                input[size_t(3 * i + c)] =
                    readSample(in(p, inStart + (grey ? 0 : c)), in.bytesPerSample) / maxIn;
            if (alpha)
                alphas[size_t(i)] = readSample(in(p, inAlpha), in.bytesPerSample);
        }
        // The top of the domain is not clamped onto the last entry here: with n = 33 an input of 1
        // is looked up at about 31.99999, a hair below it.
        for (int i = 0; i < width; ++i)
            lookUp(&input[size_t(3 * i)], false, &working[size_t(3 * i)]);
        // The blend happens in the unit range and is scaled afterwards, so the two buffers may
        // have different maxima. Input 0.25 and table value 0.75 at intensity 0.5 give 0.5, which
        // is 127.5 and is stored as 127 in 8 bits.
        for (size_t k = 0; k < working.size(); ++k)
            working[k] = (input[k] * (1.0f - a) + working[k] * a) * maxOut;
        for (int i = 0; i < width; ++i)
        {
            Vector2<int> const p(area.left + i, y);
            float const* v = &working[size_t(3 * i)];
            if (grey)
                writeSample(out(p, outStart), out.bytesPerSample, luma(v), maxOut);
            else
                for (int c = 0; c < channels; ++c)
                    writeSample(out(p, outStart + c), out.bytesPerSample, v[c], maxOut);
            // Alpha bypasses the table and the intensity and is just rescaled from the input's
            // maximum to the output's.
            if (alpha)
                writeSample(out(p, outAlpha), out.bytesPerSample, alphas[size_t(i)] * alphaScale, maxOut);
        }
    }
    return true;
}

bool ColorLutTransform::apply(BFImageBuffer const& in, BFImageBuffer& out) const
{
    if ((dimensions != 1 && dimensions != 3) || !hasTable())
        return false;
    if (kernel == Optimized)
        return applyRows(in, out);
    // Generic applies to 3-D tables alone; a 1-D table with Generic selected goes on to the
    // clamping kernel below.
    if (dimensions == 3 && kernel == Generic)
        return applyPerPixel(in, out, false);
    return applyPerPixel(in, out, true);
}

// Replaces this object's own table with the identity, which leaves shape and storage ready for
// readFromImage once the image has been processed.
std::shared_ptr<BFImageBuffer> ColorLutTransform::makeIdentityImage(int dimensionsCode, unsigned n, int bytesPerSample)
{
    if (bytesPerSample != 1 && bytesPerSample != 2 && bytesPerSample != 4)
        return nullptr;
    if (dimensionsCode == 3)
    {
        if (!makeIdentity3D(n))
            return nullptr;
    }
    else if (dimensionsCode == 1)
    {
        if (!makeIdentity1D(n))
            return nullptr;
    }
    else
        return nullptr;
    size_t const count = entryCount();
    // Sides of 3e and 2e have the area 6e^2 = count. Cutting them to whole pixels can lose some,
    // so rows are added until all entries fit: 33^3 = 35937 gives w = 232 and h = 154, or 35728
    // pixels, and one more row makes 35960.
    double const e = std::sqrt(double(count) / 6.0);
    int const w = int(3.0 * e);
    int h = int(2.0 * e);
    while (size_t(w) * size_t(h) < count)
        ++h;
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.colorSpace = PixelOrganization::kColorSpaceUnassigned;
    auto image = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, w, h), bytesPerSample);
    float const maxValue = float(image->maxValue);
    for (size_t k = 0; k < size_t(w) * size_t(h); ++k)
    {
        Vector2<int> const p(int(k % size_t(w)), int(k / size_t(w)));
        for (int c = 0; c < 3; ++c)
        {
            // Pixels after the last entry are filled with black, and readFromImage does not read
            // them.
            float const v = k < count ? table[size_t(components) * k + size_t(c)] * maxValue : 0.0f;
            writeSample((*image)(p, c), bytesPerSample, clampTo(v, maxValue), maxValue);
        }
    }
    return image;
}

// The table must already have its shape and storage; the entries alone are overwritten. entryCount
// runs first, so hasTable tests against refreshed components.
bool ColorLutTransform::readFromImage(BFImageBuffer const& image)
{
    size_t const count = entryCount();
    if (count == 0 || !hasTable() || image.organization.colorChannels != 3 || image.bytesPerSample != 4)
        return false;
    int const w = image.Width();
    int const h = image.Height();
    if (size_t(w) * size_t(h) < count)
        return false;
    float const scale = 1.0f / float(image.maxValue);
    int const start = image.organization.ColorStart();
    // Entries are found by folding k at the image's width, so the image must keep the width it was
    // made with. One of another width passes the size test but gives entries the wrong pixels.
    for (size_t k = 0; k < count; ++k)
    {
        Vector2<int> const p(image.area.left + int(k % size_t(w)), image.area.top + int(k / size_t(w)));
        for (int c = 0; c < 3; ++c)
            table[size_t(components) * k + size_t(c)] = *static_cast<float const*>(image(p, start + c)) * scale;
    }
    return true;
}

// Copies entry by entry so that a fourth component is dropped on the way; copyTableTo makes one
// flat copy instead and therefore insists on three components.
bool ColorLutTransform::exportToCubeLUT(CubeLUT& lut) const
{
    if ((dimensions != 1 && dimensions != 3) || !hasTable())
        return false;
    lut.allocateTable(dimensions, lutSize);
    lut.setDomainMin(0.0f, 0.0f, 0.0f);
    lut.setDomainMax(1.0f, 1.0f, 1.0f);
    size_t const count = lut.table.size() / 3;
    for (size_t k = 0; k < count; ++k)
        for (int c = 0; c < 3; ++c)
            lut.table[3 * k + size_t(c)] = table[size_t(components) * k + size_t(c)];
    return true;
}

bool ColorLutTransform::copyTableTo(CubeLUT& lut) const
{
    if (!hasTable() || components != 3)
        return false;
    lut.allocateTable(dimensions, lutSize);
    std::copy(table.begin(), table.begin() + std::ptrdiff_t(lut.table.size()), lut.table.begin());
    return true;
}
