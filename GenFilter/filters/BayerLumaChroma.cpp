/*
 * Rebuilds full colour from a Bayer mosaic in place, block by block, by splitting each raw value
 * into luma and two chroma values and recombining them. LumaChromaDemosaicBlock first gathers the
 * raw samples into plane M, so that the image can be overwritten later, and then filters M into
 * the planes C1, C2h and C2v. The weight plane E sets the shares of C2h and C2v at each pixel. The
 * same three planes then take the results, and a last loop turns these into red, green and blue.
 */
#include "BayerLumaChroma.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "BFImageBuffer.h"
#include "ChromaBlendWeights.h"
#include "DemosaicSupport.h"
#include "AhdTileSteps.h"
#include "PlaneFilters.h"
#include "WrapIndex.h"

namespace {

constexpr int kBlockSide = 512;
constexpr int kBlockGrowth = 6;

// Slot s as an 11-entry tap vector (zero past its tap count) and its radius.
std::vector<float> SlotTaps(ChromaFilterBank const& bank, int s, int& radius)
{
    // The vector keeps its full length whatever the tap count, while the radius follows the count:
    // 9 taps give radius 4, and an empty slot gives radius 0 with all taps zero.
    std::vector<float> taps(ChromaFilterBank::kSlotWords, 0.0f);
    int const count = std::min<int32_t>(bank.tapCount(s), ChromaFilterBank::kSlotWords);
    for (int k = 0; k < count; ++k)
        taps[size_t(k)] = bank.slot(s)[k];
    radius = count > 0 ? count / 2 : 0;
    return taps;
}

uint16_t ToSample(float v)
{
    // Written as a negated test so that NaN also gives 0. The cast at the end needs a value in
    // range and drops the fraction, so 99.9 becomes 99.
    if (!(v > 0.0f))
        return 0;
    if (v > 65535.0f)
        return 65535;
    return uint16_t(v);
}


// Weight mode -1: the share of the column energy of the 11-tap band-pass
// (box means of radius 2 of its magnitude along the rows and the columns).
void EnergyWeights(std::vector<float> const& M, std::vector<float>& C1, std::vector<float>& C2h, int w, int h,
                   ChromaFilterBank const& bank, std::vector<float>& E)
{
    std::vector<float> const taps(bank.taps.begin(), bank.taps.begin() + 11);
    // C1 and C2h only lend their storage here. The caller must run this before its own filters,
    // which need both planes for the chroma.
    FilterRows(M, C1, w, h, taps, 5);
    FilterColumns(M, C2h, w, h, taps, 5);
    std::vector<double> table;
    for (std::vector<float>* energy : {&C1, &C2h})
    {
        for (float& v : *energy)
            v = std::fabs(v);
        BuildIntegralImage(*energy, w, h, table, 0);
        BoxMeanFromIntegral(table, w, h, *energy, 2);
    }
    // The small constant keeps the divisor above zero: with no energy either way the weight is
    // 0.5, and column energy 3 against row energy 1 gives about 0.75.
    for (size_t i = 0; i < E.size(); ++i)
        E[i] = (C2h[i] + 0.0001f) / ((C1[i] + 0.0001f) + (C2h[i] + 0.0001f));
}

}  // namespace

void BuildLumaChromaTriples(std::vector<float> const& M, std::vector<float> const& C1, std::vector<float> const& C2h,
                            std::vector<float> const& C2v, CfaPattern const& pattern, IntRect const& area,
                            std::vector<int32_t>& horizontal, std::vector<int32_t>& vertical)
{
    int const w = area.Width(), h = area.Height();
    int const n = int(pattern.size());
    size_t const size = size_t(w) * size_t(h);
    horizontal.assign(size * 3, 0);
    vertical.assign(size * 3, 0);
    // A luma of 65535 becomes 419424000, well inside int32_t; the cast holds for magnitudes up to
    // about 335000.
    auto put = [](int32_t* t, float a, float b, float c) {
        t[0] = int32_t(a * 6400.0f);
        t[1] = int32_t(b * 6400.0f);
        t[2] = int32_t(c * 6400.0f);
    };
    for (int y = 0; y < h; ++y)
    {
        auto const& row = pattern[size_t(WrapIndex(area.top + y, n))];
        bool const redRow = row[size_t(WrapIndex(area.left, n))] == 0 || row[size_t(WrapIndex(area.left + 1, n))] == 0;
        for (int x = 0; x < w; ++x)
        {
            size_t const i = size_t(y) * size_t(w) + size_t(x);
            int32_t* ht = &horizontal[i * 3];
            int32_t* vt = &vertical[i * 3];
            float const m = M[i], c1 = C1[i], ch = C2h[i], cv = C2v[i];
            switch (row[size_t(WrapIndex(area.left + x, n))])
            {
            case 1:
                // At green sites the two estimates carry opposite signs, and both flip between red
                // and blue rows. At red and blue sites the sign depends on the colour alone.
                put(ht, m - c1, c1, redRow ? ch : -ch);
                put(vt, m - c1, c1, redRow ? -cv : cv);
                break;
            case 0:
                put(ht, m - c1 - 2.0f * ch, -c1, -ch);
                put(vt, m - c1 - 2.0f * cv, -c1, -cv);
                break;
            case 2:
                put(ht, m - c1 - 2.0f * ch, -c1, ch);
                put(vt, m - c1 - 2.0f * cv, -c1, cv);
                break;
            default: break;
            }
        }
    }
}

void ComputeHomogeneityWeights(std::vector<int32_t> const& horizontal, std::vector<int32_t> const& vertical, int w,
                               int h, std::vector<float>& E)
{
    std::vector<int32_t> pairs;
    std::vector<uint8_t> counts;
    AhdHomogeneityMap(horizontal, vertical, pairs, w, h);
    AhdHomogeneityCounts(pairs, counts, w, h, true);
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n && i < E.size(); ++i)
    {
        uint8_t const ch = counts[i * 2], cv = counts[i * 2 + 1];
        E[i] = cv < ch ? 1.0f : (ch < cv ? 0.0f : 0.5f);
    }
}

bool LumaChromaDemosaicBlock(BFImageBuffer& block, CfaPattern pattern, int32_t packedLayout, int32_t separable,
                             float weightMode, ChromaFilterBank bank)
{
    IntRect const& area = block.area;
    int const w = area.right - area.left;
    int const h = area.bottom - area.top;
    if (w < 11 || h < 11)
        return false;
    // The pattern came by value, so folding the second green code into the first leaves the
    // caller's copy alone.
    for (auto& row : pattern)
        std::replace(row.begin(), row.end(), 3, 1);
    int const n = int(pattern.size());
    auto colourAt = [&pattern, n](int x, int y) {
        return pattern[size_t(WrapIndex(y, n))][size_t(WrapIndex(x, n))];
    };

    size_t const size = size_t(w) * size_t(h);
    std::vector<float> M, C1, C2h, C2v, E;
    if (!AssignZeroedPlanes(size, {&M, &C1, &C2h, &C2v, &E}))
        return false;

    int64_t const step = block.pixelStep;
    auto pixel = [&](int x, int y) -> uint16_t* {
        if (packedLayout)
            return static_cast<uint16_t*>(block.data) + (size_t(y) * size_t(w) + size_t(x)) * 3;
        return TypedSample<uint16_t>(block, area.left, area.top + y, 0) + int64_t(x) * step;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Only the sample of the site's own colour is raw data, so the other two are not read.
            // Sites with another code stay 0 in M.
            int const c = colourAt(area.left + x, area.top + y);
            if (c >= 0 && c <= 2)
                M[size_t(y) * size_t(w) + size_t(x)] = float(pixel(x, y)[c]);
        }

    // Has to come before the filters, because it uses C1 and C2h as scratch. The modes are small
    // whole numbers, which float holds exactly, so comparing with == works.
    if (weightMode == -1.0f)
        EnergyWeights(M, C1, C2h, w, h, bank, E);

    if (bank.kind() != 0 || separable)
    {
        int r[7] = {0, 0, 0, 0, 0, 0, 0};
        std::vector<float> slots[7];
        for (int s = 1; s <= 6; ++s)
            slots[s] = SlotTaps(bank, s, r[s]);
        SeparableFilter(M, C1, w, h, slots[1], r[1], slots[2], r[2], true);
        SeparableFilter(M, C2h, w, h, slots[3], r[3], slots[4], r[4], true);
        SeparableFilter(M, C2v, w, h, slots[5], r[5], slots[6], r[6], false);
    }
    else
    {
        // The kernels follow the 11 band-pass taps in the bank: 25 values for 5 x 5, then 27 for 9
        // x 3 and 27 for 3 x 9, so the bank must hold at least 90.
        ConvolveKernel2D(M, C1, w, h, std::vector<float>(bank.taps.begin() + 11, bank.taps.begin() + 36), 2, 2);
        ConvolveKernel2D(M, C2h, w, h, std::vector<float>(bank.taps.begin() + 36, bank.taps.begin() + 63), 4, 1);
        ConvolveKernel2D(M, C2v, w, h, std::vector<float>(bank.taps.begin() + 63, bank.taps.begin() + 90), 1, 4);
    }

    bool blended = false;
    // If this returns false, blended stays false and the fixed weights 0.25 and 0.75 are used; the
    // block still succeeds.
    if (weightMode == -2.0f)
        blended = ComputeChromaBlendWeights(M, C2h, C2v, w, h, E);
    else if (weightMode == -3.0f)
    {
        std::vector<int32_t> horizontal, vertical;
        BuildLumaChromaTriples(M, C1, C2h, C2v, pattern, area, horizontal, vertical);
        ComputeHomogeneityWeights(horizontal, vertical, w, h, E);
        blended = true;
    }
    else
        blended = weightMode == -1.0f;

    for (int y = 0; y < h; ++y)
    {
        auto const& row = pattern[size_t(((area.top + y) % n + n) % n)];
        bool const redRow = row[size_t(WrapIndex(area.left, n))] == 0 || row[size_t(WrapIndex(area.left + 1, n))] == 0;
        for (int x = 0; x < w; ++x)
        {
            size_t const i = size_t(y) * size_t(w) + size_t(x);
            float const a = blended ? E[i] : 0.25f;
            float const b = blended ? 1.0f - E[i] : 0.75f;
            float const S = a * C2h[i] + b * C2v[i];
            int const c = colourAt(area.left + x, area.top + y);
            float L = 0.0f;
            float k1 = 0.0f;
            float k2 = 0.0f;
            if (c == 1)
            {
                L = M[i] - C1[i];
                k1 = C1[i];
                k2 = redRow ? a * C2h[i] - b * C2v[i] : b * C2v[i] - a * C2h[i];
            }
            else if (c == 0 || c == 2)
            {
                // The sums are built so that a site's own colour returns its raw value. Red with M
                // 1000, C1 100 and S 50 gives L 800, k1 -100 and k2 -50, hence red 800 + 100 + 100
                // = 1000, green 700 and blue 800.
                L = M[i] - C1[i] - 2.0f * S;
                k1 = -C1[i];
                k2 = c == 0 ? -S : S;
            }
            // Luma above the 16-bit range is cut to 65535 and both chroma values shrink by the
            // same factor, which keeps the balance of the colours: L 131070 halves k1 and k2.
            float const s = L > 65535.0f ? 65535.0f / L : 1.0f;
            // From here the planes change meaning: C1 holds k1, C2h holds k2 and C2v holds luma.
            // The old values at i were all read above, so they can be overwritten.
            C1[i] = s * k1;
            C2h[i] = s * k2;
            C2v[i] = std::min(L, 65535.0f);
        }
    }

    bool const all = packedLayout != 0;
    for (int y = all ? 0 : 1; y < (all ? h : h - 1); ++y)
        for (int x = all ? 0 : 1; x < (all ? w : w - 1); ++x)
        {
            size_t const i = size_t(y) * size_t(w) + size_t(x);
            float const L = C2v[i];
            float const k1 = C1[i];
            float const k2 = C2h[i];
            uint16_t* p = pixel(x, y);
            p[0] = ToSample(L - k1 - 2.0f * k2);
            p[1] = ToSample(L + k1);
            p[2] = ToSample(L - k1 + 2.0f * k2);
        }
    return true;
}

bool DemosaicBayerLumaChromaTiled(BFImageBuffer& image, CfaPattern& pattern)
{
    if (image.bytesPerSample != 2 || !NormaliseBayerPattern(pattern))
        return false;
    ChromaFilterBank const bank = ChromaFilterBank::production();
    // Vectors made while a block is worked on can throw, and the caller is promised false instead.
    try
    {
        return ProcessBlocksOfMosaic(image, kBlockSide, kBlockGrowth, [&](BFImageBuffer& block) {
            return LumaChromaDemosaicBlock(block, pattern, 0, 1, -2.0f, bank);
        });
    }
    catch (std::bad_alloc const&)
    {
        return false;
    }
}
