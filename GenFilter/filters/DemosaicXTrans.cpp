/*
 * Fills in the missing colours of X-Trans raw data by five selectable methods, or from a separate
 * raw plane. Most in-place methods first sort the 36 pattern cells into nine classes, since a
 * cell's class fixes where its nearest samples lie, and then read those samples at tabulated
 * offsets. Methods 2 and 4 complete green first and leave red and blue to
 * InterpolateXTransRedBlue, which needs those greens. Method 3 and the raw plane path load a
 * CfaWorkImage, interpolate inside it and store it only on success.
 */
#include "DemosaicXTrans.h"

#include <new>
#include <vector>

#include <algorithm>
#include <cstdlib>

#include "BFImageBuffer.h"
#include "BayerBasicMethods.h"
#include "CfaWorkImage.h"
#include "DemosaicCurveWrap.h"
#include "DemosaicToneTables.h"
#include "DemosaicSupport.h"
#include "AbortTester.h"
#include "DummyAbortTester.h"
#include "XTransInterpolate.h"
#include "XTransWorkImage.h"

namespace {

constexpr int kMarkesteijnTile = 512;

// The remainder of a negative number is negative in C++, hence the second step: Wrap(-1) is (-1 +
// 6) % 6 = 5. Coordinates left of or above zero so find their pattern cell.
int Wrap(int v)
{
    return ((v % 6) + 6) % 6;
}

// The six greens and five own-colour samples of the clamped green estimate,
// by class 0-3: offsets (dx, dy); the first three greens weigh 6, then 3, 4, 4.
struct GreenEstimate
{
    int greens[6][2];
    int own[5][2];
};

// Each offset lands on a pixel whose sensor sample has the colour wanted, never on an interpolated
// one. That lets the greens be written in place while the scan goes on.
GreenEstimate const kGreenEstimates[4] = {
    {{{0, -1}, {-1, 0}, {1, 0}, {0, 2}, {1, 1}, {-1, 1}}, {{-2, -1}, {0, -2}, {2, -1}, {-1, 2}, {1, 2}}},
    {{{-1, 0}, {1, 0}, {0, 1}, {0, -2}, {1, -1}, {-1, -1}}, {{-2, 1}, {0, 2}, {2, 1}, {-1, -2}, {1, -2}}},
    {{{-1, 0}, {0, -1}, {0, 1}, {2, 0}, {1, -1}, {1, 1}}, {{2, -1}, {-1, -2}, {-2, 0}, {2, 1}, {-1, 2}}},
    {{{1, 0}, {0, -1}, {0, 1}, {-2, 0}, {-1, 1}, {-1, -1}}, {{-2, -1}, {1, -2}, {2, 0}, {-2, 1}, {1, 2}}},
};
// The weights follow the order of GreenEstimate::greens and add up to 29, the divisor in
// DemosaicXTransClampedGreen. A change here needs the same change there.
int const kGreenWeights[6] = {6, 6, 6, 3, 4, 4};

// One weighted term: weight and offset of a sample.
struct Tap
{
    int weight, dx, dy;
};

// Fixed weights by class: the green estimate of a red or blue pixel, the
// opposite colour of a red or blue pixel, and the two colours of a green
// pixel (c' and its opposite). Divisors are the weight sums.
struct ClassWeights
{
    std::vector<Tap> first;
    std::vector<Tap> second;
};

// Indexed by the class from ClassifyXTransCells, so the rows must stay in that order. The weights
// add up to 29 and 7 for classes 0 to 3, to 11 and 11 for 4 to 7, and to 6 and 6 for class 8. No
// offset exceeds two pixels, which is why DemosaicXTransFixedWeights leaves a frame of two.
ClassWeights const kClassWeights[9] = {
    {{{3, 0, 2}, {6, 1, 0}, {6, -1, 0}, {6, 0, -1}, {4, 1, 1}, {4, -1, 1}}, {{3, 0, 1}, {2, -1, -1}, {2, 1, -1}}},
    {{{6, 1, 0}, {6, -1, 0}, {3, 0, -2}, {6, 0, 1}, {4, 1, -1}, {4, -1, -1}}, {{3, 0, -1}, {2, -1, 1}, {2, 1, 1}}},
    {{{6, -1, 0}, {6, 0, -1}, {4, 1, 1}, {6, 0, 1}, {4, 1, -1}, {3, 2, 0}}, {{3, 1, 0}, {2, -1, -1}, {2, -1, 1}}},
    {{{6, 1, 0}, {6, 0, -1}, {4, -1, 1}, {6, 0, 1}, {4, -1, -1}, {3, -2, 0}}, {{3, -1, 0}, {2, 1, -1}, {2, 1, 1}}},
    {{{4, -1, 0}, {3, 1, -1}, {2, 2, 1}, {2, 0, 2}}, {{3, -1, 1}, {4, 0, -1}, {2, 1, 2}, {2, 2, 0}}},
    {{{4, -1, 0}, {3, 1, 1}, {2, 2, -1}, {2, 0, -2}}, {{3, -1, -1}, {4, 0, 1}, {2, 1, -2}, {2, 2, 0}}},
    {{{3, -1, -1}, {4, 1, 0}, {2, -2, 1}, {2, 0, 2}}, {{3, 1, 1}, {4, 0, -1}, {2, -1, 2}, {2, -2, 0}}},
    {{{3, -1, 1}, {4, 1, 0}, {2, -2, -1}, {2, 0, -2}}, {{3, 1, -1}, {4, 0, 1}, {2, -1, -2}, {2, -2, 0}}},
    {{{1, 0, 2}, {1, 0, -2}, {2, -1, 0}, {2, 1, 0}}, {{1, 2, 0}, {1, -2, 0}, {2, 0, 1}, {2, 0, -1}}},
};

// Weighted mean, rounded down, read straight from the buffer. The caller keeps x and y far enough
// from the edge for every tap. The largest sum, 29 times 65535, fits easily into 32 bits, and a
// mean of 16-bit samples fits the result type.
uint16_t Weighted(BFImageBuffer const& b, int x, int y, int channel, std::vector<Tap> const& taps)
{
    uint32_t sum = 0;
    uint32_t weights = 0;
    for (Tap const& t : taps)
    {
        sum += uint32_t(t.weight) * *TypedSample<uint16_t>(b, x + t.dx, y + t.dy, channel);
        weights += uint32_t(t.weight);
    }
    return uint16_t(sum / weights);
}

// Method 3 on a work copy of the whole buffer.
bool Markesteijn(BFImageBuffer& buffer, CfaPattern const& pattern)
{
    CfaWorkImage work;
    work.load(buffer, pattern);
    DummyAbortTester never;
    // A failed load skips the interpolation, and a failed interpolation skips the store, so the
    // buffer then keeps the samples it came with.
    bool const ok = !work.failed && DemosaicXTransMarkesteijn(work, never, 1);
    if (ok)
        work.store(buffer);
    work.release();
    return ok;
}

}  // namespace

bool InterpolateXTransRedBlue(BFImageBuffer& buffer, CfaPattern pattern)
{
    // Only the number of rows is checked here. Each row must also hold 6 entries, which
    // NormaliseXTransPattern has made sure of when the call comes through DemosaicXTrans.
    if (buffer.bytesPerSample != 2 || pattern.size() != 6)
        return false;
    IntRect const& a = buffer.area;
    int const w = a.Width();
    auto colour = [&pattern](int x, int y) { return pattern[size_t(Wrap(y))][size_t(Wrap(x))]; };
    // Reads come from the values as they were: a raw sample of each colour
    // and the completed greens.
    std::vector<uint16_t> copy(size_t(w) * size_t(a.Height()) * 3);
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            for (int c = 0; c < 3; ++c)
                copy[(size_t(y - a.top) * size_t(w) + size_t(x - a.left)) * 3 + size_t(c)] =
                    *TypedSample<uint16_t>(buffer, x, y, c);
    auto old = [&](int x, int y, int c) {
        return int64_t(copy[(size_t(y - a.top) * size_t(w) + size_t(x - a.left)) * 3 + size_t(c)]);
    };
    // Starting two pixels in keeps the 5 x 5 window below inside the buffer, and so inside the
    // copy.
    for (int y = a.top + 2; y <= a.bottom - 3; ++y)
        for (int x = a.left + 2; x <= a.right - 3; ++x)
        {
            int const own = colour(x, y);
            for (int c : {0, 2})
            {
                // The pixel's own sensor sample is never replaced. At a green pixel both red and
                // blue are computed, at a red or blue pixel just the opposite colour.
                if (c == own)
                    continue;
                // The samples of colour c within two pixels, weighted by
                // closeness (4 for a direct neighbour down to 1 at the
                // corners of the 5 x 5).
                int64_t sum = 0, greens = 0, weights = 0;
                int64_t low = 65535, high = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                    {
                        if (colour(x + dx, y + dy) != c)
                            continue;
                        // By integer division, a direct neighbour weighs 5 - 1 - 0 = 4, a diagonal
                        // one 5 - 1 - 1 = 3, an offset of (2, 0) or (2, 1) weighs 2, and a corner
                        // 5 - 2 - 2 = 1.
                        int const weight = 5 - std::max(std::abs(dx), std::abs(dy)) - (std::abs(dx) + std::abs(dy)) / 2;
                        int64_t const v = old(x + dx, y + dy, c);
                        sum += weight * v;
                        greens += weight * old(x + dx, y + dy, 1);
                        weights += weight;
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
                if (weights == 0)
                    continue;
                // The pixel's green plus the weighted mean of colour minus green. Samples of 1000
                // and 1200 with weights 4 and 2, over greens of 900 and 1000, at a pixel with
                // green 1000, give (6400 + 6000 - 5600) / 6 = 1133. The clamp that follows keeps
                // the value between the lowest and highest sample, here 1000 and 1200, so a strong
                // green edge cannot cause an overshoot.
                int64_t const estimate = (sum + weights * old(x, y, 1) - greens) / weights;
                *TypedSample<uint16_t>(buffer, x, y, c) = uint16_t(std::min(high, std::max(low, estimate)));
            }
        }
    return true;
}

bool DemosaicXTransClampedGreen(DemosaicOptions const& options, BFImageBuffer& buffer, CfaPattern pattern)
{
    if (buffer.bytesPerSample != 2 || pattern.size() != 6)
        return false;
    std::array<int32_t, 36> const classes = ClassifyXTransCells(pattern);
    IntRect const& a = buffer.area;
    for (int y = a.top + 2; y < a.bottom - 2; ++y)
        for (int x = a.left + 2; x < a.right - 2; ++x)
        {
            int const k = classes[size_t(6 * Wrap(y) + Wrap(x))];
            // Classes 4 to 8 are green pixels, which already hold their green.
            if (k > 3)
                continue;
            int const own = pattern[size_t(Wrap(y))][size_t(Wrap(x))];
            GreenEstimate const& e = kGreenEstimates[k];
            int32_t weighted = 0, low = 65535, high = 0, sameColour = 0;
            for (int i = 0; i < 6; ++i)
            {
                int32_t const g = *TypedSample<uint16_t>(buffer, x + e.greens[i][0], y + e.greens[i][1], 1);
                weighted += kGreenWeights[i] * g;
                low = std::min(low, g);
                high = std::max(high, g);
            }
            for (auto const& o : e.own)
                sameColour += *TypedSample<uint16_t>(buffer, x + o[0], y + o[1], own);
            int32_t const centre = *TypedSample<uint16_t>(buffer, x, y, own);
            // The mean green around the pixel, shifted by how far its own sample stands out from
            // the five nearby ones of its colour. With a centre of 1000, a green mean of 900 and a
            // same-colour mean of 950 the estimate is 950. It is then limited to the range of the
            // six greens.
            int32_t const estimate = centre + weighted / 29 - sameColour / 5;
            *TypedSample<uint16_t>(buffer, x, y, 1) = uint16_t(std::min(high, std::max(low, estimate)));
        }
    // This has to follow the green loop, because red and blue are derived from their difference to
    // green.
    InterpolateXTransRedBlue(buffer, pattern);
    if (!options.skipArtifactPass)
        for (IntRect const& block : a.DivideIntoBlocks(512))
        {
            // The extra 4 pixels let the pass see across block borders. Only the block itself is
            // copied back, so the margin's results are dropped.
            IntRect grown = block.Expanded(4);
            grown.Intersect(a);
            BFImageBuffer in(buffer.organization, grown, 2);
            BFImageBuffer out(buffer.organization, grown, 2);
            if (!in.data || !out.data)
                throw std::bad_alloc();
            CopyArea16(buffer, in, IntRect());
            CopyArea16(buffer, out, IntRect());
            SuppressDemosaicArtifacts(in, out, 255, 2);
            CopyArea16(out, buffer, block);
        }
    return true;
}

bool DemosaicXTransDirectional(DemosaicOptions const& options, BFImageBuffer& buffer, CfaPattern pattern,
                               int32_t border)
{
    if (buffer.bytesPerSample != 2 || pattern.size() != 6)
        return false;
    // The offsets used below reach two pixels, so the frame can never be narrower than that.
    int const b = border >= 3 ? border : 2;
    std::array<int32_t, 36> const classes = ClassifyXTransCells(pattern);
    IntRect const& a = buffer.area;
    for (int y = a.top + b; y < a.bottom - b; ++y)
        for (int x = a.left + b; x < a.right - b; ++x)
        {
            int const k = classes[size_t(6 * Wrap(y) + Wrap(x))];
            if (k > 3)
                continue;
            int const own = pattern[size_t(Wrap(y))][size_t(Wrap(x))];
            // The table is written for class 0; the other classes turn it.
            auto turn = [k](int dx, int dy, int& tx, int& ty) {
                // Class 0 has its greens left, right and above. For class 1 the offset (0, -1)
                // becomes (0, 1), below; for class 2 it becomes (-1, 0), left; for class 3 it
                // becomes (1, 0), right. The three adjacent greens of each class are thus
                // addressed alike.
                switch (k)
                {
                case 1: tx = -dx; ty = -dy; break;
                case 2: tx = dy; ty = dx; break;
                case 3: tx = -dy; ty = -dx; break;
                default: tx = dx; ty = dy; break;
                }
            };
            auto G = [&](int dx, int dy) {
                int tx = 0, ty = 0;
                turn(dx, dy, tx, ty);
                return int32_t(*TypedSample<uint16_t>(buffer, x + tx, y + ty, 1));
            };
            auto X = [&](int dx, int dy) {
                int tx = 0, ty = 0;
                turn(dx, dy, tx, ty);
                return int32_t(*TypedSample<uint16_t>(buffer, x + tx, y + ty, own));
            };
            // Each entry is twice a green estimate, to keep half steps until the final division.
            // In a flat area with green 400 and own colour 900, the first is 400 + 400 + 900 - 900
            // = 800, and the other three also give 800.
            int32_t const e[4] = {
                G(-1, 0) + G(1, 0) + X(0, 0) - ((X(-2, -1) + X(2, -1)) >> 1),
                X(0, 0) + (2 * G(0, 2) + 4 * G(0, -1)) / 3 - (X(0, -2) + X(-1, 2) + X(1, 2)) / 3,
                X(0, 0) + (4 * G(1, 1) + 2 * G(-2, -2)) / 3 - ((X(1, 2) + X(-2, -1)) >> 1),
                X(0, 0) + (4 * G(-1, 1) + 2 * G(2, -2)) / 3 - ((X(-1, 2) + X(2, -1)) >> 1),
            };
            // One gradient for each estimate, in the same order. The weights of the differences
            // add up to 3 in all four, so they can be compared with each other.
            int32_t const d[4] = {
                std::abs(G(-1, 1) - G(1, 1)) + ((std::abs(G(-1, -2) - G(1, -2)) + 3 * std::abs(G(-1, 0) - G(1, 0))) >> 1),
                (3 * (2 * std::abs(G(0, -1) - G(0, 2)) + std::abs(G(-1, -2) - G(-1, 1)) + std::abs(G(1, -2) - G(1, 1)))) >> 2,
                (3 * (2 * std::abs(G(1, 1) - G(-2, -2)) + std::abs(G(0, 2) - G(-2, 0)) + std::abs(G(2, 1) - G(-1, -2)))) >> 2,
                (3 * (2 * std::abs(G(-1, 1) - G(2, -2)) + std::abs(G(0, 2) - G(2, 0)) + std::abs(G(-2, 1) - G(1, -2)))) >> 2,
            };
            int32_t const smallest = *std::min_element(d, d + 4);
            // With gradients 20, 28, 31 and 90 and a gradientFloor of 0 the limit is 30, so the
            // first two directions are averaged. A gradientFloor of 50 raises the limit to 49 and
            // lets the third in, so that in smooth areas small differences do not decide the
            // direction.
            int32_t const limit = std::max((3 * smallest) >> 1, options.gradientFloor - 1);
            int32_t sum = 0;
            int32_t used = 0;
            for (int i = 0; i < 4; ++i)
                if (d[i] <= limit || d[i] == smallest)
                {
                    sum += e[i];
                    ++used;
                }
            // The divisor 2 * used averages the directions and undoes the doubling, and adding
            // used rounds to nearest. Four estimates of 800 give (3200 + 4) / 8 = 400. The result
            // may fall outside 16 bits and is clamped before it is stored.
            int32_t const g = (sum + used) / (2 * used);
            *TypedSample<uint16_t>(buffer, x, y, 1) = uint16_t(g >= 65535 ? 65535 : (g <= 0 ? 0 : g));
        }
    InterpolateXTransRedBlue(buffer, pattern);
    return true;
}

bool DemosaicXTransMarkesteijn(CfaWorkImage& work, AbortTester& abort, int32_t passes)
{
    if (!work.rgbx || work.patternSize != 6)
        return false;
    // The core works on the loaded samples themselves.
    XTransWorkImage core;
    // Copying the pattern and the curve can run out of memory. This happens before any sample is
    // touched, so false here means the work image is unchanged.
    try
    {
        core.localPattern = work.pattern;
        core.labCurve = work.labCurve;
    }
    catch (std::bad_alloc const&)
    {
        return false;
    }
    // The core gets a plain pointer, and work keeps ownership. The interpolation therefore writes
    // its result into work itself, which must outlive core.
    core.borrowed = work.rgbx.get();
    core.area = work.region;
    core.width = work.width;
    core.height = work.height;
    core.patternSize = work.patternSize;
    return xtransInterpolate(core, abort, passes, kMarkesteijnTile);
}

void FillXTransBorder(CfaWorkImage& work, int32_t border)
{
    if (work.rgbx && work.patternSize == 6)
        xtransBorderFill(work.rgbx.get(), work.width, work.height, work.pattern, border);
}

bool DemosaicXTransFromPlane(BFImageBuffer const& source, BFImageBuffer& destination, CfaPattern pattern,
                             AbortTester& abort)
{
    if (destination.bytesPerSample != 2 || destination.pixelStep < 3 || !NormaliseXTransPattern(pattern))
        return false;
    // Only one 16-bit sample a pixel is a raw plane; wider samples would be
    // read as something they are not.
    if (source.bytesPerSample != 2 || source.pixelStep != 1 || !destination.area.EnclosedBy(source.area))
        return false;
    abort.ThrowIfAbortRequested();
    // The surrounding pixels give the interpolation real neighbours at the destination's edges. A
    // destination from column 100 to 200 is worked on from 94 to 206 where the source reaches that
    // far.
    IntRect const region = destination.area.Expanded(6, 6).Intersection(source.area);
    std::vector<float> plane;
    try
    {
        plane.assign(size_t(region.Width()) * size_t(region.Height()), 0.0f);
    }
    catch (std::bad_alloc const&)
    {
        return false;
    }
    DemosaicToneTables const& t = DemosaicToneTables::shared();
    abort.ThrowIfAbortRequested();
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x)
            plane[size_t(y - region.top) * size_t(region.Width()) + size_t(x - region.left)] =
                t.forward[*TypedSample<uint16_t>(source, x, y, 0)];
    // Up to the store below, nothing is written to the destination, so an abort or a failure until
    // then leaves it as it was.
    abort.ThrowIfAbortRequested();
    CfaWorkImage work;
    work.loadFromPlane(plane, region, pattern);
    bool const ok = !work.failed && DemosaicXTransMarkesteijn(work, abort, 1);
    if (ok)
        work.store(destination);
    work.release();
    if (!ok)
        return false;
    abort.ThrowIfAbortRequested();
    // The plane was filled through the forward table, so the stored samples are still in the curve
    // domain and must be decoded here.
    DecodeAfterDemosaic(destination);
    return true;
}

std::array<int32_t, 36> ClassifyXTransCells(CfaPattern const& pattern)
{
    std::array<int32_t, 36> classes{};
    auto green = [&pattern](int r, int c) {
        auto const& row = pattern[size_t(Wrap(r))];
        // Both green codes count, so the pattern may be classified before or after normalising.
        // The length check makes a missing entry count as not green.
        return size_t(Wrap(c)) < row.size() && (row[size_t(Wrap(c))] == 1 || row[size_t(Wrap(c))] == 3);
    };
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
        {
            // True when exactly two of the three cells from column j on are green. As greens
            // repeat every three cells, this tells a row with green pairs from a row with solitary
            // greens, whatever the column; columnPair does the same for columns.
            auto rowPair = [&](int r) { return green(r, j) + green(r, j + 1) + green(r, j + 2) == 2; };
            auto columnPair = [&](int c) { return green(i, c) + green(i + 1, c) + green(i + 2, c) == 2; };
            bool const P = rowPair(i);
            bool const Q = rowPair(i + 1);
            bool const U = columnPair(j);
            bool const V = columnPair(j + 1);
            // Within a green-pair row, h is 0 for the upper row of the pair and 1 for the lower.
            // The value 2 goes no further, because h is used below only when P holds.
            int const h = (P && Q) ? 0 : (P ? 1 : 2);
            int c = 0;
            // For the corner G G R / G G B / B R G, cell (0, 0) has P, Q, U and V and becomes
            // class 4. Cell (0, 2) has P and Q but not U and becomes class 0. Cell (2, 2) has
            // neither P nor U and becomes class 8, the solitary green.
            if (U && V)
                c = P ? h + 4 : 2;
            else if (U)
                c = P ? h + 6 : 3;
            else
                c = P ? h : 8;
            classes[size_t(6 * i + j)] = c;
        }
    return classes;
}

bool DemosaicXTransFixedWeights(BFImageBuffer& buffer, CfaPattern pattern)
{
    if (buffer.bytesPerSample != 2 || pattern.size() != 6)
        return false;
    std::array<int32_t, 36> const classes = ClassifyXTransCells(pattern);
    auto colour = [&pattern](int x, int y) { return pattern[size_t(Wrap(y))][size_t(Wrap(x))]; };
    IntRect const& a = buffer.area;
    for (int y = a.top + 2; y < a.bottom - 2; ++y)
        for (int x = a.left + 2; x < a.right - 2; ++x)
        {
            int const k = classes[size_t(6 * Wrap(y) + Wrap(x))];
            ClassWeights const& w = kClassWeights[k];
            // Only the missing colours are written, and the taps read only sensor samples, so the
            // order in which pixels are visited does not affect the result.
            uint16_t* out = TypedSample<uint16_t>(buffer, x, y, 0);
            if (k <= 3)
            {
                int const own = colour(x, y);
                out[1] = Weighted(buffer, x, y, 1, w.first);
                // 2 - own swaps red (0) and blue (2).
                out[2 - own] = Weighted(buffer, x, y, 2 - own, w.second);
            }
            else
            {
                // A green pixel needs to know which colour lies beside it in its row, since the
                // first tap list belongs to that one. Classes 4 and 5 are the left column of a
                // green block, with another green on their right, so they look left; the others
                // look right.
                int const beside = (k == 4 || k == 5) ? colour(x - 1, y) : colour(x + 1, y);
                out[beside] = Weighted(buffer, x, y, beside, w.first);
                out[2 - beside] = Weighted(buffer, x, y, 2 - beside, w.second);
            }
        }
    return true;
}

bool DemosaicXTrans(DemosaicOptions const& options, BFImageBuffer& buffer, CfaPattern pattern, int32_t method,
                    bool applyCurve)
{
    if (buffer.bytesPerSample != 2 || buffer.pixelStep < 3 || !NormaliseXTransPattern(pattern))
        return false;
    int32_t const chosen = (method >= 0 && method <= 4) ? method : 2;
    // Encoding waits until all checks have passed, so a refused buffer keeps its samples.
    if (applyCurve)
        EncodeForDemosaic(buffer);
    bool ok = false;
    if (chosen == 3)
        ok = Markesteijn(buffer, pattern);
    else if (chosen == 4)
        ok = DemosaicXTransDirectional(options, buffer, pattern, 2);
    else if (chosen == 2)
        ok = DemosaicXTransClampedGreen(options, buffer, pattern);
    else
        ok = DemosaicXTransFixedWeights(buffer, pattern);
    if (ok && applyCurve)
        DecodeAfterDemosaic(buffer);
    return ok;
}
