/*
 * Re-estimates the missing Bayer colours as weighted means of nearby mosaic samples, with the
 * weights taken from a provisional full-colour guide. Each block is copied to make the guide,
 * which the two method 10 passes complete, while the block itself still holds the mosaic. The
 * refinement visits pairs of pixels, adds each one's raw sample to the sums of the other, and
 * writes to the block once all sums are ready. Where the sums carry too little weight, the guide's
 * value is taken over.
 */
#include "BayerCrossBilateral.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "BFImageBuffer.h"
#include "BayerBasicMethods.h"
#include "DemosaicSupport.h"
#include "SampleWindow.h"
#include "WrapIndex.h"

namespace {

constexpr int kBlockSide = 512;
// The guide's outer 2 pixels are not interpolated and the window reaches 2 further (3 x 0.66 =
// 1.98, rounded up), so pixels of the block proper need a margin of 2 + 2.
constexpr int kBlockGrowth = 4;
constexpr float kWeightThreshold = 0.025f;

}  // namespace

bool RefineByCrossBilateral(BFImageBuffer& target, BFImageBuffer& guide, CfaPattern pattern, float wR, float wG,
                            float wB, float spatialSigma, float rangeSigma)
{
    int const w = target.Width();
    int const h = target.Height();
    if (guide.Width() != w || guide.Height() != h)
        return false;
    // Signs are dropped and the weights scaled to sum to 1; if all are zero, nearly equal thirds
    // replace them.
    float const s = (std::fabs(wG) + std::fabs(wR)) + std::fabs(wB);
    if (s > 0.0f)
    {
        wR = std::fabs(wR) / s;
        wG = std::fabs(wG) / s;
        wB = std::fabs(wB) / s;
    }
    else
    {
        wR = 0.3333f;
        wG = 0.3334f;
        wB = 0.3333f;
    }
    float const sigmaS = std::max(0.1f, spatialSigma);
    int const r = int(std::ceil(3.0f * sigmaS));
    SampleWindow window(w, r, 1, kSampleWindowCentreFirst);
    std::vector<SampleOffset> entries;
    std::vector<float> g;
    window.gaussianWeights(entries, g, sigmaS);
    float const sigmaR = std::max(0.01f, rangeSigma);
    float const f = -0.5f / sigmaR / sigmaR;

    int const n = int(pattern.size());
    int const left = guide.area.left;
    int const top = guide.area.top;
    // Takes coordinates counted from the area's corner and adds the guide's origin to get the
    // phase of the pattern.
    auto colour = [&](int x, int y) { return pattern[size_t(WrapIndex(top + y, n))][size_t(WrapIndex(left + x, n))]; };
    auto G = [&](int x, int y, int c) { return float(*TypedSample<uint16_t>(guide, left + x, top + y, c)); };
    auto T = [&](int x, int y, int c) -> uint16_t& {
        return *TypedSample<uint16_t>(target, target.area.left + x, target.area.top + y, c);
    };
    // Weight and weighted-value sums, three colours per pixel. They are gathered apart from target
    // because its mosaic samples are read until the last pair is done.
    std::vector<float> wsum(size_t(w) * size_t(h) * 3, 0.0f);
    std::vector<float> vsum(size_t(w) * size_t(h) * 3, 0.0f);
    auto index = [w](int x, int y, int c) { return (size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c); };

    int const count = std::min<int>(int(entries.size()), window.count);
    // Without this test a small block would have no centre whose whole window fits; it then falls
    // through to the guide's values.
    if (count >= 2 && h - r > r && w - r > r)
        for (int k = 1; k < count; ++k)
        {
            int const dx = entries[size_t(k)].dx;
            int const dy = entries[size_t(k)].dy;
            // Keeps one offset of each opposite pair, (1, 0) but not (-1, 0), since the body below
            // credits both ends at once.
            if (!(dy > 0 || (dy == 0 && dx > 0)))
                continue;
            for (int y = r; y <= h - r - 1; ++y)
                for (int x = r; x <= w - r - 1; ++x)
                {
                    int const qx = x + dx;
                    int const qy = y + dy;
                    int const cp = colour(x, y);
                    int const cq = colour(qx, qy);
                    // Equal colours have nothing to give each other. A pixel's own colour thus
                    // gathers no weight, and the final loop takes it from the guide, where it is
                    // still the raw sample.
                    if (cp == cq || cp < 0 || cp > 2 || cq < 0 || cq > 2)
                        continue;
                    float const d0 = G(qx, qy, 0) - G(x, y, 0);
                    float const d1 = G(qx, qy, 1) - G(x, y, 1);
                    float const d2 = G(qx, qy, 2) - G(x, y, 2);
                    float const D = wB * d2 * d2 + (wR * d0 * d0 + wG * d1 * d1);
                    float const weight = std::exp(f * D) * g[size_t(k)];
                    wsum[index(x, y, cq)] += weight;
                    vsum[index(x, y, cq)] += weight * float(T(qx, qy, cq));
                    wsum[index(qx, qy, cp)] += weight;
                    vsum[index(qx, qy, cp)] += weight * float(T(x, y, cp));
                }
        }

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
            {
                float const ws = wsum[index(x, y, c)];
                float v = G(x, y, c);
                if (ws > kWeightThreshold)
                    v = vsum[index(x, y, c)] / ws;
                // The negated test sends NaN to 0 as well; fractions are cut off.
                T(x, y, c) = !(v > 0.0f) ? 0 : (v > 65535.0f ? 65535 : uint16_t(v));
            }
    return true;
}

bool DemosaicBayerCrossBilateral(BFImageBuffer& image, CfaPattern& pattern)
{
    // The pattern is a reference, so the caller's copy ends up normalised too.
    if (image.bytesPerSample != 2 || image.pixelStep < 3 || !NormaliseBayerPattern(pattern))
        return false;
    return ProcessBlocksOfMosaic(image, kBlockSide, kBlockGrowth, [&](BFImageBuffer& target) {
        BFImageBuffer guide(target.organization, target.area, 2);
        if (!guide.data)
            throw std::bad_alloc();
        CopyArea16(target, guide, IntRect());
        // Pass 1 fills green, which pass 0 needs for red and blue.
        DemosaicBayerMethod10Pass(guide, 1, pattern);
        DemosaicBayerMethod10Pass(guide, 0, pattern);
        RefineByCrossBilateral(target, guide, pattern, 0.3333f, 0.3334f, 0.3333f, 0.66f, 0.2f);
        return true;
    });
}
