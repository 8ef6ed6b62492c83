/*
 * Fills the missing colours of a Bayer mosaic in place with separable kernels. The entry points
 * build a kernel with its half-width and hand both to BayerKernelInterpolate, which splits the
 * kernel into phases and runs the passes on the buffer. Green is completed and corrected first,
 * because the red and blue corrections read the finished green. Each pass reads from a copy of its
 * line or image, so no value it writes feeds back into the same pass.
 */
#include "BayerKernelMethods.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "BFImageBuffer.h"
#include "DemosaicSupport.h"
#include "WrapIndex.h"

namespace {

constexpr int kBlockSide = 512;
// The passes skip the outer 3 pixels, the green correction reads green 2 further in and the red
// and blue corrections read that green 1 further still. Results are therefore free of block-edge
// effects from pixel 3 + 2 + 1 = 6 on, and a longer kernel would need more growth.
constexpr int kBlockGrowth = 6;

uint16_t Store(float v)
{
    // The negated test also sends NaN to 0. Both limits must come before the cast, since
    // converting an out-of-range float to uint16_t is undefined; 812.9 is stored as 812.
    if (!(v > 0.0f))
        return 0;
    if (v >= 65535.0f)
        return 65535;
    return uint16_t(std::floor(v));
}

// Holds references only, so the buffer and the pattern must outlive it. Coordinates are those of
// the buffer's area, and colour() wraps them over the n x n pattern.
struct Planes
{
    BFImageBuffer& buffer;
    CfaPattern const& pattern;
    int n;
    int colour(int x, int y) const { return pattern[size_t(WrapIndex(y, n))][size_t(WrapIndex(x, n))]; }
    uint16_t& at(int x, int y, int c) const { return *TypedSample<uint16_t>(buffer, x, y, c); }
};

// Along every row holding the channel: its own samples through the even taps,
// the others through the odd taps, from the row as it was.
void RowPass(Planes const& p, int channel, int d, std::vector<float> const& even, std::vector<float> const& odd)
{
    IntRect const& a = p.buffer.area;
    std::vector<float> row(size_t(a.Width()));
    for (int y = a.top; y < a.bottom; ++y)
    {
        // Bayer colours alternate along a row, so two adjacent pixels show both colours it has.
        // Green occurs in every row, so channel 1 skips none.
        if (p.colour(a.left, y) != channel && p.colour(a.left + 1, y) != channel)
            continue;
        for (int x = a.left; x < a.right; ++x)
            row[size_t(x - a.left)] = p.at(x, y, channel);
        // The outer d pixels at either end keep what they hold, because the taps would reach past
        // the row; a row of 2d pixels or fewer stays unchanged.
        for (int x = a.left + d; x < a.right - d; ++x)
        {
            // From a pixel of the channel, the others that carry it lie at even offsets; from any
            // other pixel they lie at odd ones. The zero taps thus mask positions that have no
            // sample yet.
            std::vector<float> const& taps = p.colour(x, y) == channel ? even : odd;
            float sum = 0.0f;
            for (int k = -d; k <= d; ++k)
                if (taps[size_t(k + d)] != 0.0f)
                    sum += taps[size_t(k + d)] * row[size_t(x + k - a.left)];
            p.at(x, y, channel) = Store(sum);
        }
    }
}

// Down every column: rows holding the channel (filled along by the row pass)
// through the even taps, the others through the odd taps.
void ColumnPass(Planes const& p, int channel, int d, std::vector<float> const& even, std::vector<float> const& odd)
{
    IntRect const& a = p.buffer.area;
    std::vector<float> column(size_t(a.Height()));
    // RowPass has filled whole rows or left them out, so the phase here depends on y alone.
    // Running this before RowPass would read gaps as samples.
    auto rowHolds = [&](int y) { return p.colour(a.left, y) == channel || p.colour(a.left + 1, y) == channel; };
    for (int x = a.left; x < a.right; ++x)
    {
        for (int y = a.top; y < a.bottom; ++y)
            column[size_t(y - a.top)] = p.at(x, y, channel);
        for (int y = a.top + d; y < a.bottom - d; ++y)
        {
            std::vector<float> const& taps = rowHolds(y) ? even : odd;
            float sum = 0.0f;
            for (int k = -d; k <= d; ++k)
                if (taps[size_t(k + d)] != 0.0f)
                    sum += taps[size_t(k + d)] * column[size_t(y + k - a.top)];
            p.at(x, y, channel) = Store(sum);
        }
    }
}

// Down every column, rows top + d .. bottom - d - 1, the full kernel.
void ColumnFilter(Planes const& p, int channel, int d, std::vector<float> const& kernel)
{
    // Serves green, which RowPass has completed in every row, so no phase split is needed. The
    // taps are applied as given: a kernel that does not sum to 1 would change the brightness.
    IntRect const& a = p.buffer.area;
    std::vector<float> column(size_t(a.Height()));
    for (int x = a.left; x < a.right; ++x)
    {
        for (int y = a.top; y < a.bottom; ++y)
            column[size_t(y - a.top)] = p.at(x, y, channel);
        for (int y = a.top + d; y < a.bottom - d; ++y)
        {
            float sum = 0.0f;
            for (int k = -d; k <= d; ++k)
                sum += kernel[size_t(k + d)] * column[size_t(y + k - a.top)];
            p.at(x, y, channel) = Store(sum);
        }
    }
}

// Inside a 2-pixel inset, from the values as they were. Red or blue at a
// pixel of another colour becomes its green plus the mean difference of that
// colour and green at the 3 x 3 neighbours that carry it. Green at a red or
// blue pixel becomes the pixel's own sample plus the mean difference of green
// and that colour at the four pixels of the same colour two away (whose green
// the passes have filled).
void ColourDifferenceCorrect(Planes const& p, int channel)
{
    IntRect const& a = p.buffer.area;
    if (a.Width() < 5 || a.Height() < 5)
        return;
    int const w = a.Width();
    // The green correction reads green two pixels away, at sites the loop also rewrites. Without
    // the copy the result would depend on the scan order.
    std::vector<uint16_t> copy(size_t(w) * size_t(a.Height()) * 3);
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            for (int c = 0; c < 3; ++c)
                copy[(size_t(y - a.top) * size_t(w) + size_t(x - a.left)) * 3 + size_t(c)] = p.at(x, y, c);
    auto old = [&](int x, int y, int c) {
        return float(copy[(size_t(y - a.top) * size_t(w) + size_t(x - a.left)) * 3 + size_t(c)]);
    };
    for (int y = a.top + 2; y < a.bottom - 2; ++y)
        for (int x = a.left + 2; x < a.right - 2; ++x)
        {
            int const own = p.colour(x, y);
            if (own == channel || own < 0 || own > 2)
                continue;
            float sum = 0.0f;
            int count = 0;
            if (channel == 1)
            {
                int const steps[4][2] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}};
                for (auto const& s : steps)
                    if (p.colour(x + s[0], y + s[1]) == own)
                    {
                        sum += old(x + s[0], y + s[1], 1) - old(x + s[0], y + s[1], own);
                        ++count;
                    }
                // With an own sample of 500 and green-minus-own differences of -40, -60, -50 and
                // -50, green becomes 500 - 50 = 450.
                if (count)
                    p.at(x, y, 1) = Store(old(x, y, own) + sum / float(count));
                continue;
            }
            // Around a green pixel two neighbours carry the channel, around the opposite colour
            // the four diagonal ones do. With green 100 and red neighbours 200 and 220 whose
            // greens are 120 and 130, the differences 80 and 90 give red 185.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && p.colour(x + dx, y + dy) == channel)
                    {
                        sum += old(x + dx, y + dy, channel) - old(x + dx, y + dy, 1);
                        ++count;
                    }
            if (count)
                p.at(x, y, channel) = Store(old(x, y, 1) + sum / float(count));
        }
}

}  // namespace

void SplitKernelPhases(std::vector<float> const& kernel, int32_t d, std::vector<float>& evenOut,
                       std::vector<float>& oddOut)
{
    if (d < 3 || kernel.size() < size_t(2 * d + 1))
        return;
    // The odd round reads kernel after evenOut has been written, so kernel must not be the same
    // vector as evenOut.
    for (int parity = 0; parity < 2; ++parity)
    {
        std::vector<float> taps(size_t(2 * d + 1), 0.0f);
        float sum = 0.0f;
        float magnitude = 0.0f;
        int count = 0;
        for (int k = -d; k <= d; ++k)
            if (std::abs(k) % 2 == parity)
            {
                taps[size_t(k + d)] = kernel[size_t(k + d)];
                sum += kernel[size_t(k + d)];
                magnitude += std::fabs(kernel[size_t(k + d)]);
                ++count;
            }
        for (int k = -d; k <= d; ++k)
            if (std::abs(k) % 2 == parity)
            {
                float& t = taps[size_t(k + d)];
                // Taps 0.25, 0.5, 0.25 around the centre split into a single even tap of 1 and two
                // odd taps of 0.5. Even taps -1, 2, -1 sum to 0 and are divided by 4 instead,
                // giving -0.25, 0.5, -0.25.
                t = sum != 0.0f ? t / sum : (magnitude != 0.0f ? t / magnitude : 1.0f / float(count));
            }
        (parity == 0 ? evenOut : oddOut) = taps;
    }
}

bool BayerKernelInterpolate(BFImageBuffer& buffer, CfaPattern pattern, int32_t d, std::vector<float> const& horizontal,
                            std::vector<float> const& vertical)
{
    // The lengths are checked before any tap is indexed. The pattern is a by-value copy, so
    // normalising it does not reach the caller.
    if (buffer.bytesPerSample != 2 || buffer.pixelStep < 3 || d < 3 || horizontal.size() < size_t(2 * d + 1) ||
        vertical.size() < size_t(2 * d + 1) || !NormaliseBayerPattern(pattern))
        return false;
    std::vector<float> he, ho, ve, vo;
    SplitKernelPhases(horizontal, d, he, ho);
    SplitKernelPhases(vertical, d, ve, vo);
    Planes const p{buffer, pattern, int(pattern.size())};
    RowPass(p, 1, d, he, ho);
    ColumnFilter(p, 1, d, vertical);
    ColourDifferenceCorrect(p, 1);
    for (int channel : {0, 2})
    {
        RowPass(p, channel, d, he, ho);
        ColumnPass(p, channel, d, ve, vo);
        ColourDifferenceCorrect(p, channel);
    }
    return true;
}

bool BayerKernelInterpolateOne(BFImageBuffer& buffer, CfaPattern pattern, int32_t d, std::vector<float> const& kernel)
{
    return BayerKernelInterpolate(buffer, pattern, d, kernel, kernel);
}

std::vector<float> WindowedSincKernel(int32_t halfWidth, float bandwidth, int32_t& d)
{
    // Limits the half-width to 3..10 and reports it through d; the caller must pass on this d, not
    // halfWidth, as the kernel has 2d + 1 taps.
    d = std::min(halfWidth, 10) >= 4 ? std::min(halfWidth, 10) : 3;
    // The negated comparison turns a NaN bandwidth into 0.1 as well.
    float const w = !(bandwidth >= 0.1f) ? 0.1f : std::min(bandwidth, 1.0f);
    std::vector<float> kernel(size_t(2 * d + 1));
    float sum = 0.0f;
    for (int i = 0; i <= 2 * d; ++i)
    {
        // Scales the offsets so that the end taps lie at 1.75 for any d. The cosine window would
        // reach zero at 3, so each tap is computed and the ends keep some weight. With d = 7 and
        // bandwidth 1, offset 4 gives x = 1, where the sinc is practically 0.
        double const x = std::fabs(double(i - d) * 1.75 / double(d));
        float tap = 0.0f;
        if (x <= 3.0)
        {
            double const t = x * double(w) * 3.1416;
            double const s = t == 0.0 ? 1.0 : std::sin(t) / t;
            tap = float(std::cos(x * 3.1416 / 6.0) * s);
        }
        kernel[size_t(i)] = tap;
        sum += tap;
    }
    for (float& t : kernel)
        t /= sum;
    return kernel;
}

std::vector<float> Kernel7(float a, float b)
{
    float const e = 1.0f + a;
    float const f = 0.5f * b + 0.5f;
    float const g = -0.5f * a;
    float const h = -0.5f * b;
    // The terms in a and b cancel, so the sum is 2 apart from rounding, and the even and odd
    // offsets contribute 1 each. After the phase split, a = 0.5 gives even taps -0.25, 1.5, -0.25,
    // and b = 0.25 gives odd taps -0.125, 0.625, 0.625, -0.125.
    float const sum = ((((((0.0f + h) + g) + f) + e) + f) + g) + h;
    return {h / sum, g / sum, f / sum, e / sum, f / sum, g / sum, h / sum};
}

bool DemosaicBayerWindowedSinc(BFImageBuffer& buffer, CfaPattern pattern, int32_t halfWidth, float bandwidth)
{
    int32_t d = 3;
    std::vector<float> const kernel = WindowedSincKernel(halfWidth, bandwidth, d);
    return BayerKernelInterpolate(buffer, pattern, d, kernel, kernel);
}

bool DemosaicBayerKernel7(BFImageBuffer& buffer, CfaPattern pattern, float centreBoost, float sideLift)
{
    std::vector<float> const kernel = Kernel7(centreBoost, sideLift);
    return BayerKernelInterpolate(buffer, pattern, 3, kernel, kernel);
}

bool DemosaicBayerMethod7(BFImageBuffer& buffer, CfaPattern pattern, float v)
{
    return BayerKernelInterpolateOne(buffer, pattern, 3, Kernel7(v, v));
}

bool DemosaicBayerBlockLinear(BFImageBuffer& buffer, CfaPattern pattern)
{
    // The same taps as Kernel7(0, 0): 0.5, 1, 0.5 divided by 2.
    std::vector<float> const linear = {-0.0f, -0.0f, 0.25f, 0.5f, 0.25f, -0.0f, -0.0f};
    return ProcessBlocksOfMosaic(buffer, kBlockSide, kBlockGrowth, [&](BFImageBuffer& block) {
        BayerKernelInterpolateOne(block, pattern, 3, linear);
        return true;
    });
}
