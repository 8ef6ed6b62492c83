/*
 * Interpolates the two missing colours of each Bayer pixel in place, with simple neighbour
 * formulas. Each method entry point first checks the buffer and normalises its own copy of the
 * pattern, then runs small passes through a view that turns absolute pixel coordinates into
 * colours and samples. Green has to be finished before red and blue, because those are rebuilt
 * from differences to the green of their neighbours. The interpolation passes write just the
 * missing colours, so the raw samples stay readable throughout. The closing smoothing pass instead
 * reads one complete image and writes another.
 */
#include "BayerBasicMethods.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "BFImageBuffer.h"
#include "DemosaicSupport.h"
#include "WrapIndex.h"

namespace {

constexpr int kBlockSide = 512;
// Must be at least 2: GradientCorrected leaves a two-pixel rim of a block at the plainer
// estimates, and the growth moves that rim outside the part written back, except at the image
// edge.
constexpr int kBlockGrowth = 6;

uint16_t Clamp16(double v)
{
    // Written as a negation so that NaN also gives 0; the cast below would be undefined for it.
    // Fractions are cut off, not rounded: 100.9 becomes 100.
    if (!(v > 0.0))
        return 0;
    return v >= 65535.0 ? 65535 : uint16_t(v);
}

// A view that owns nothing: it refers to the buffer and the pattern, so both must outlive it. It
// is const, yet at() hands out a writable sample.
struct Mosaic
{
    BFImageBuffer& b;
    CfaPattern const& pattern;
    int n;
    // The pattern is indexed row first, by absolute coordinates, so a block cut out of the image
    // keeps the phase of the mosaic.
    int colour(int x, int y) const { return pattern[size_t(WrapIndex(y, n))][size_t(WrapIndex(x, n))]; }
    uint16_t& at(int x, int y, int c) const { return *TypedSample<uint16_t>(b, x, y, c); }
    bool inside(int x, int y) const
    {
        // The right and bottom edges are exclusive.
        return x >= b.area.left && x < b.area.right && y >= b.area.top && y < b.area.bottom;
    }
};

// Green at red and blue pixels inside the inset: the mean of the direct
// neighbours that lie in the area.
void BilinearGreen(Mosaic const& m, int inset)
{
    IntRect const& a = m.b.area;
    int const steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int y = a.top + inset; y < a.bottom - inset; ++y)
        for (int x = a.left + inset; x < a.right - inset; ++x)
        {
            // The direct neighbours of a red or blue pixel are green ones, which this pass skips,
            // so working in place never feeds an estimate into another.
            if (m.colour(x, y) == 1)
                continue;
            uint32_t sum = 0;
            int count = 0;
            for (auto const& s : steps)
                if (m.inside(x + s[0], y + s[1]))
                {
                    sum += m.at(x + s[0], y + s[1], 1);
                    ++count;
                }
            // The mean is truncated: 10, 11, 12 and 14 sum to 47 and give 11. With no neighbour at
            // all, as in an area of one pixel, green keeps its old value.
            if (count)
                m.at(x, y, 1) = uint16_t(sum / uint32_t(count));
        }
}

// Red and blue where missing, inside the inset: green plus the mean
// difference of that colour and green at the 3 x 3 neighbours carrying it.
void ColourDifferenceRedBlue(Mosaic const& m, int inset)
{
    IntRect const& a = m.b.area;
    for (int y = a.top + inset; y < a.bottom - inset; ++y)
        for (int x = a.left + inset; x < a.right - inset; ++x)
        {
            int const own = m.colour(x, y);
            for (int c : {0, 2})
            {
                if (own == c)
                    continue;
                // Signed, because the colour is often below green. For green 100 at the pixel and
                // differences -10 and -5, the sum -15 gives 100 - 7.5, stored as 92.
                int64_t sum = 0;
                int count = 0;
                // Colour c is read just where it is the raw sample, two places around a green
                // pixel and four diagonal ones otherwise, so the order of the pixels does not
                // matter. Green is read at those places too and must already be filled in.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if ((dx || dy) && m.inside(x + dx, y + dy) && m.colour(x + dx, y + dy) == c)
                        {
                            sum += int64_t(m.at(x + dx, y + dy, c)) - int64_t(m.at(x + dx, y + dy, 1));
                            ++count;
                        }
                if (count)
                    m.at(x, y, c) = Clamp16(double(m.at(x, y, 1)) + double(sum) / double(count));
            }
        }
}

bool Usable(BFImageBuffer const& buffer, CfaPattern& pattern)
{
    // The pattern is normalised in place as part of the test, so callers take its size afterwards.
    return buffer.bytesPerSample == 2 && buffer.pixelStep >= 3 && NormaliseBayerPattern(pattern);
}

// The gradient-corrected estimates at pixels 2 or more in from the edge,
// from the raw samples of source into out.
void GradientCorrected(Mosaic const& raw, Mosaic const& out)
{
    IntRect const& a = raw.b.area;
    auto r = [&](int x, int y) { return double(raw.at(x, y, raw.colour(x, y))); };
    for (int y = a.top + 2; y < a.bottom - 2; ++y)
        for (int x = a.left + 2; x < a.right - 2; ++x)
        {
            int const own = raw.colour(x, y);
            double const c = r(x, y);
            double const cross = r(x - 1, y) + r(x + 1, y) + r(x, y - 1) + r(x, y + 1);
            double const far = r(x - 2, y) + r(x + 2, y) + r(x, y - 2) + r(x, y + 2);
            double const diagonal = r(x - 1, y - 1) + r(x + 1, y - 1) + r(x - 1, y + 1) + r(x + 1, y + 1);
            if (own != 1)
            {
                // The weights sum to 8, so a flat field is reproduced exactly. With a centre of
                // 120, cross 400 and far 400, the result is (480 + 800 - 400) / 8 = 110: half of
                // the centre's excess of 20 goes into green.
                out.at(x, y, 1) = Clamp16((4 * c + 2 * cross - far) / 8);
                // Red and blue are codes 0 and 2, so 2 - own is the opposite colour, whose raw
                // samples lie on the diagonals.
                out.at(x, y, 2 - own) = Clamp16((6 * c + 2 * diagonal - 1.5 * far) / 8);
                continue;
            }
            double const horizontal = r(x - 1, y) + r(x + 1, y);
            double const vertical = r(x, y - 1) + r(x, y + 1);
            double const farH = r(x - 2, y) + r(x + 2, y);
            double const farV = r(x, y - 2) + r(x, y + 2);
            // Along the row: the colour of the horizontal neighbours.
            double const alongRow = (5 * c + 4 * horizontal - diagonal - farH + 0.5 * farV) / 8;
            // The same formula turned by 90 degrees. In both, the weights 5 + 8 - 4 - 2 + 1 sum to
            // 8.
            double const alongColumn = (5 * c + 4 * vertical - diagonal - farV + 0.5 * farH) / 8;
            // Which of red and blue lies along the row alternates from row to row, so the target
            // sample is looked up from the neighbour.
            out.at(x, y, raw.colour(x + 1, y)) = Clamp16(alongRow);
            out.at(x, y, raw.colour(x, y + 1)) = Clamp16(alongColumn);
        }
}

}  // namespace

bool DemosaicBayerMethod1(BFImageBuffer& buffer, CfaPattern pattern)
{
    if (!Usable(buffer, pattern))
        return false;
    Mosaic const m{buffer, pattern, int(pattern.size())};
    BilinearGreen(m, 0);
    ColourDifferenceRedBlue(m, 0);
    return true;
}

bool DemosaicBayerMethod2(DemosaicOptions const& options, BFImageBuffer& buffer, CfaPattern pattern)
{
    if (!Usable(buffer, pattern))
        return false;
    int const n = int(pattern.size());
    ProcessBlocksOfMosaic(buffer, kBlockSide, kBlockGrowth, [&](BFImageBuffer& work) {
        BFImageBuffer raw(work.organization, work.area, 2);
        if (!raw.data)
            throw std::bad_alloc();
        CopyArea16(work, raw, IntRect());
        Mosaic const w{work, pattern, n};
        BilinearGreen(w, 0);
        ColourDifferenceRedBlue(w, 0);
        // Overwrites the method 1 estimates except in the two-pixel rim, where the 5 x 5
        // neighbourhood would leave the area.
        GradientCorrected(Mosaic{raw, pattern, n}, w);
        return true;
    });
    // Runs over the whole buffer after the blocks are done, so its neighbourhoods cross block
    // borders. It needs a copy as its source because it writes while it still reads neighbours.
    if (!options.skipArtifactPass)
    {
        BFImageBuffer demosaiced(buffer.organization, buffer.area, 2);
        if (!demosaiced.data)
            throw std::bad_alloc();
        CopyArea16(buffer, demosaiced, IntRect());
        SuppressDemosaicArtifacts(demosaiced, buffer, 255, 2);
    }
    return true;
}

bool DemosaicBayerMethod10Pass(BFImageBuffer& buffer, int pass, CfaPattern pattern)
{
    if (!Usable(buffer, pattern))
        return false;
    Mosaic const m{buffer, pattern, int(pattern.size())};
    IntRect const& a = buffer.area;
    // Pass 0 reads the green that the other pass produces, so callers run pass 1 first. Any value
    // other than 0 selects the green pass.
    if (pass == 0)
    {
        ColourDifferenceRedBlue(m, 2);
        return true;
    }
    for (int y = a.top + 2; y < a.bottom - 2; ++y)
        for (int x = a.left + 2; x < a.right - 2; ++x)
        {
            int const own = m.colour(x, y);
            if (own == 1)
                continue;
            double const c = m.at(x, y, own);
            double const gl = m.at(x - 1, y, 1), gr = m.at(x + 1, y, 1);
            double const gu = m.at(x, y - 1, 1), gd = m.at(x, y + 1, 1);
            // Pixels two apart carry the same colour, so these second differences use raw samples
            // alone.
            double const ch = 2 * c - m.at(x - 2, y, own) - m.at(x + 2, y, own);
            double const cv = 2 * c - m.at(x, y - 2, own) - m.at(x, y + 2, own);
            double const dh = std::fabs(gl - gr) + std::fabs(ch);
            double const dv = std::fabs(gu - gd) + std::fabs(cv);
            // Greens 100 and 104 with own samples 100, 110, 100 give ch = 20 and eh = 102 + 5 =
            // 107, at a gradient dh of 4 + 20 = 24.
            double const eh = (gl + gr) / 2 + ch / 4;
            double const ev = (gu + gd) / 2 + cv / 4;
            m.at(x, y, 1) = Clamp16(dh < dv ? eh : (dv < dh ? ev : (eh + ev) / 2));
        }
    return true;
}

void SuppressDemosaicArtifacts(BFImageBuffer const& source, BFImageBuffer& destination, int threshold, int border)
{
    IntRect const& a = source.area;
    if (a.IsEmpty())
        return;
    // Also keeps a border of 0 or less from letting the 3 x 3 reads leave the image.
    if (border < 3)
        border = 2;
    int const w = a.Width();
    int const h = a.Height();
    std::vector<int32_t> luma(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint16_t const* p = TypedSample<uint16_t>(source, a.left + x, a.top + y, 0);
            luma[size_t(y) * size_t(w) + size_t(x)] = (3 * int32_t(p[0]) + 6 * int32_t(p[1]) + int32_t(p[2])) / 10;
        }
    // The full copy supplies the border and the quiet pixels, which the loop below does not write.
    CopyArea16(source, destination, IntRect());
    auto L = [&](int x, int y) { return luma[size_t(y) * size_t(w) + size_t(x)]; };
    for (int y = border; y < h - border; ++y)
        for (int x = border; x < w - border; ++x)
        {
            int64_t horizontal = 0;
            int64_t vertical = 0;
            for (int k = -1; k <= 1; ++k)
            {
                horizontal += std::abs(L(x + 1, y + k) - L(x - 1, y + k));
                vertical += std::abs(L(x + k, y + 1) - L(x + k, y - 1));
            }
            int64_t const g = std::max(horizontal, vertical);
            if (g <= threshold)
                continue;
            // One g serves all three colours, so they move by the same fraction g / (g + 1020). At
            // g = 1020, a value of 1000 with mean 900 becomes 950. The result lies between value
            // and mean and needs no clamp.
            for (int c = 0; c < 3; ++c)
            {
                auto s = [&](int dx, int dy) {
                    return int64_t(*TypedSample<uint16_t>(source, a.left + x + dx, a.top + y + dy, c));
                };
                int64_t const v = s(0, 0);
                int64_t const mean =
                    (4 * v + 2 * (s(-1, 0) + s(1, 0) + s(0, -1) + s(0, 1)) + s(-1, -1) + s(1, -1) + s(-1, 1) + s(1, 1)) /
                    16;
                *TypedSample<uint16_t>(destination, a.left + x, a.top + y, c) =
                    uint16_t((1020 * v + g * mean) / (g + 1020));
            }
        }
}
