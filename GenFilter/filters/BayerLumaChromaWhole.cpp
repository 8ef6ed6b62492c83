/*
 * Demosaics a whole area in one go, in a float form and an integer form that share the plane block
 * and the six filter passes but differ in arithmetic and in the area they write. Each form checks
 * its buffers, copies the mosaic into the first plane, runs FilterPasses, has the weights written
 * into the scratch plane and then turns luma and chroma into three samples a pixel. The
 * destination is not written until planes and weights are complete. The float form works on
 * curve-encoded values and decodes the destination as its last step.
 */
#include "BayerLumaChromaWhole.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ChromaBlendWeights.h"
#include "DemosaicCurveWrap.h"
#include "DemosaicToneTables.h"
#include "WrapIndex.h"

namespace {

// hp3 and hp5 give 0 on flat input and pass an alternating one: samples 100, 0, 100, 0, 100 give
// 50 at a 100 and -50 at a 0. lp3 does the reverse, keeping a flat 100 and evening the alternation
// out to 50.
struct FloatFilters
{
    static float hp3(float a, float c, float b) { return c * 0.5f + (a + b) * -0.25f; }
    static float lp3(float a, float c, float b) { return c * 0.5f + (a + b) * 0.25f; }
    static float hp5(float a2, float a, float c, float b, float b2) { return (c - a - b) * 0.25f + (a2 + b2) * 0.125f; }
};

// Each quotient is truncated on its own, so small amounts get lost: lp3 of three 5s is 2 + 2 = 4.
// On flat input hp3 and hp5 still cancel to exactly 0.
struct IntegerFilters
{
    static int32_t hp3(int32_t a, int32_t c, int32_t b) { return c / 2 - (a + b) / 4; }
    static int32_t lp3(int32_t a, int32_t c, int32_t b) { return c / 2 + (a + b) / 4; }
    static int32_t hp5(int32_t a2, int32_t a, int32_t c, int32_t b, int32_t b2) { return (c - a - b) / 4 + (a2 + b2) / 8; }
};

// Five W x H planes in one zero-filled block: the mosaic, the (pi, pi)
// chroma, the horizontal and vertical estimates of the second chroma, and a
// scratch plane that ends as the weights.
template <typename T>
struct LumaChromaPlanes
{
    bool allocate(int width, int height)
    {
        W = width;
        H = height;
        size_t const n = size_t(W) * size_t(H);
        // The trailing parentheses zero-fill the block, which matters because the passes leave the
        // borders of the chroma planes unwritten.
        block.reset(new (std::nothrow) T[n * 5]());
        if (!block)
            return false;
        mosaic = block.get();
        diagonal = mosaic + n;
        horizontal = diagonal + n;
        vertical = horizontal + n;
        scratch = vertical + n;
        return true;
    }
    T& at(T* plane, int x, int r) { return plane[size_t(r) * size_t(W) + size_t(x)]; }

    int W = 0, H = 0;
    std::unique_ptr<T[]> block;
    T* mosaic = nullptr;
    T* diagonal = nullptr;
    T* horizontal = nullptr;
    T* vertical = nullptr;
    T* scratch = nullptr;
};

// The six filter passes, checkpoint() after each.
template <typename T, typename F, typename Checkpoint>
void FilterPasses(LumaChromaPlanes<T>& p, Checkpoint checkpoint)
{
    int const W = p.W, H = p.H;
    T* m = p.mosaic;
    T* s = p.scratch;
    // Scratch is used three times over. Each second pass reads only cells that the pass just
    // before it wrote, so leftovers of an earlier use do not leak in; a change to one loop range
    // means checking its partner.
    for (int r = 0; r < H; ++r)
        for (int x = 1; x <= W - 2; ++x)
            p.at(s, x, r) = F::hp3(p.at(m, x - 1, r), p.at(m, x, r), p.at(m, x + 1, r));
    checkpoint();
    for (int r = 1; r <= H - 2; ++r)
        for (int x = 1; x <= W - 2; ++x)
            p.at(p.diagonal, x, r) = F::hp3(p.at(s, x, r - 1), p.at(s, x, r), p.at(s, x, r + 1));
    checkpoint();
    // The 5-tap filter needs two neighbours on each side, so the vertical estimate stays 0 in the
    // outer two rows, as the horizontal one does in the outer two columns.
    for (int r = 2; r <= H - 3; ++r)
        for (int x = 0; x < W; ++x)
            p.at(s, x, r) = F::hp5(p.at(m, x, r - 2), p.at(m, x, r - 1), p.at(m, x, r), p.at(m, x, r + 1),
                                   p.at(m, x, r + 2));
    checkpoint();
    for (int r = 2; r <= H - 3; ++r)
        for (int x = 1; x <= W - 2; ++x)
            p.at(p.vertical, x, r) = F::lp3(p.at(s, x - 1, r), p.at(s, x, r), p.at(s, x + 1, r));
    checkpoint();
    for (int r = 0; r < H; ++r)
        for (int x = 2; x <= W - 3; ++x)
            p.at(s, x, r) = F::hp5(p.at(m, x - 2, r), p.at(m, x - 1, r), p.at(m, x, r), p.at(m, x + 1, r),
                                   p.at(m, x + 2, r));
    checkpoint();
    for (int r = 1; r <= H - 2; ++r)
        for (int x = 2; x <= W - 3; ++x)
            p.at(p.horizontal, x, r) = F::lp3(p.at(s, x, r - 1), p.at(s, x, r), p.at(s, x, r + 1));
    checkpoint();
}

bool IsSingleSample16(BFImageBuffer const& b)
{
    return b.bytesPerSample == 2 && b.pixelStep == 1 && b.data;
}

bool IsRgb16(BFImageBuffer const& b)
{
    return b.bytesPerSample == 2 && b.pixelStep >= 3 && b.data;
}

// True when row y of the pattern holds red at the working area's first or
// second column.
bool RedRow(CfaPattern const& pattern, int y, int left)
{
    int const n = int(pattern.size());
    auto const& row = pattern[size_t(WrapIndex(y, n))];
    return row[size_t(WrapIndex(left, n))] == 0 || row[size_t(WrapIndex(left + 1, n))] == 0;
}

uint16_t ToSample(float v)
{
    if (!(v > 0.0f))
        return 0;
    return v > 65535.0f ? uint16_t(65535) : uint16_t(v);
}

uint16_t ToSample(int64_t v)
{
    if (v <= 0)
        return 0;
    return v > 65535 ? uint16_t(65535) : uint16_t(v);
}

}  // namespace

bool DemosaicBayerLumaChroma(BFImageBuffer const& source, BFImageBuffer& destination, CfaPattern const& pattern,
                             AbortTester& abort)
{
    IntRect const& D = destination.area;
    if (!IsSingleSample16(source) || !IsRgb16(destination) || !IsSquareCfaPattern(pattern) ||
        !D.EnclosedBy(source.area))
        return false;
    int const n = int(pattern.size());
    // Growing by the pattern size, 2 pixels for a 2 x 2 pattern, gives the filters true neighbours
    // around the destination. Where the source ends there too, all chroma is 0 in the outermost
    // ring and the three samples come out equal.
    IntRect const R = source.area.Intersection(D.Expanded(n, int(pattern[0].size())));
    if (R.Width() < 11 || R.Height() < 11)
        return false;
    LumaChromaPlanes<float> p;
    if (!p.allocate(R.Width(), R.Height()))
        return false;
    abort.ThrowIfAbortRequested();
    DemosaicToneTables const& tables = DemosaicToneTables::shared();
    abort.ThrowIfAbortRequested();

    for (int y = R.top; y < R.bottom; ++y)
    {
        uint16_t const* in = TypedSample<uint16_t>(source, R.left, y, 0);
        for (int x = 0; x < p.W; ++x)
            p.at(p.mosaic, x, y - R.top) = tables.forward[in[x]];
    }
    abort.ThrowIfAbortRequested();
    // A throw from a checkpoint unwinds through the planes, which free themselves, before any
    // destination row is written.
    FilterPasses<float, FloatFilters>(p, [&abort] { abort.ThrowIfAbortRequested(); });
    if (!ComputeChromaBlendWeights(p.mosaic, p.horizontal, p.vertical, p.W, p.H, p.scratch, abort))
        return false;
    abort.ThrowIfAbortRequested();

    for (int y = D.top; y < D.bottom; ++y)
    {
        abort.ThrowIfAbortRequested();
        bool const redRow = RedRow(pattern, y, R.left);
        auto const& row = pattern[size_t(WrapIndex(y, n))];
        uint16_t* out = TypedSample<uint16_t>(destination, D.left, y, 0);
        for (int x = D.left; x < D.right; ++x, out += destination.pixelStep)
        {
            size_t const i = size_t(y - R.top) * size_t(p.W) + size_t(x - R.left);
            float const w = p.scratch[i];
            float const h = p.horizontal[i];
            float const v = p.vertical[i];
            float const cm = h * w + v * (1.0f - w);
            float const m = p.mosaic[i];
            float const d = p.diagonal[i];
            float S = 0.0f, T = 0.0f, U = 0.0f;
            switch (row[size_t(WrapIndex(x, n))])
            {
            case 1:
                S = m - d;
                T = d;
                U = redRow ? h * w - v * (1.0f - w) : v * (1.0f - w) - h * w;
                break;
            case 0: S = m - d - 2.0f * cm, T = -d, U = -cm; break;
            case 2: S = m - d - 2.0f * cm, T = -d, U = cm; break;
            default: break;
            }
            // Luma is cut to 65535 and the chroma shrinks in step: S 131070 gives k 0.5, so T and
            // U count half.
            float const L = std::min(65535.0f, S);
            float const k = S > 65535.0f ? 65535.0f / S : 1.0f;
            out[0] = ToSample(L - k * T - 2.0f * k * U);
            out[1] = ToSample(L + k * T);
            out[2] = ToSample(L - k * T + 2.0f * k * U);
        }
    }
    abort.ThrowIfAbortRequested();
    // Must wait until all rows are written, since it works on the whole destination; this function
    // makes no abort check after it.
    DecodeAfterDemosaic(destination);
    return true;
}

bool DemosaicBayerLumaChromaFixed(BFImageBuffer const& source, BFImageBuffer& destination,
                                  CfaPattern const& pattern)
{
    if (!IsSingleSample16(source) || !IsRgb16(destination) || !IsSquareCfaPattern(pattern))
        return false;
    IntRect const R = source.area.Intersection(destination.area);
    if (R.Width() < 11 || R.Height() < 11)
        return false;
    LumaChromaPlanes<int32_t> p;
    if (!p.allocate(R.Width(), R.Height()))
        return false;
    for (int y = R.top; y < R.bottom; ++y)
    {
        uint16_t const* in = TypedSample<uint16_t>(source, R.left, y, 0);
        for (int x = 0; x < p.W; ++x)
            p.at(p.mosaic, x, y - R.top) = in[x];
    }
    FilterPasses<int32_t, IntegerFilters>(p, [] {});
    if (!ComputeChromaBlendWeightsFixed(p.mosaic, p.horizontal, p.vertical, p.W, p.H, p.scratch))
        return false;

    int const n = int(pattern.size());
    // The outer two rows and columns are left out because at least one of the two second-chroma
    // estimates is unwritten there.
    for (int y = R.top + 2; y <= R.bottom - 3; ++y)
    {
        bool const redRow = RedRow(pattern, y, R.left);
        auto const& row = pattern[size_t(WrapIndex(y, n))];
        for (int x = R.left + 2; x <= R.right - 3; ++x)
        {
            size_t const i = size_t(y - R.top) * size_t(p.W) + size_t(x - R.left);
            int64_t const w = p.scratch[i];
            int64_t const h = p.horizontal[i];
            int64_t const v = p.vertical[i];
            int64_t const m = p.mosaic[i];
            int64_t const d = p.diagonal[i];
            int64_t S = 0, T = 0, U = 0;
            switch (row[size_t(WrapIndex(x, n))])
            {
            case 1:
                S = m - d;
                T = d;
                // The weights are in 1/10000 and the division comes last, after 64-bit products.
                // With w 2500, h 40 and v 80 a red row gives (100000 - 600000) / 10000 = -50.
                U = redRow ? (h * w - v * (10000 - w)) / 10000 : (v * (10000 - w) - h * w) / 10000;
                break;
            case 0:
                // U already has its minus sign here, hence + 2 * U in S: w 2500, h 40 and v 80
                // give U -70 at red and 70 at blue.
                U = ((w - 10000) * v - h * w) / 10000;
                S = m - d + 2 * U;
                T = -d;
                break;
            case 2:
                U = (h * w + v * (10000 - w)) / 10000;
                S = m - d - 2 * U;
                T = -d;
                break;
            default: break;
            }
            int64_t L = S;
            if (S >= 65536)
            {
                // Scales by 6553 / q, a whole-number form of 65535 / S. S is at least 65536 here,
                // so q is at least 6553 and cannot be 0. S 131072 and T 1000 give q 13107 and T
                // 499.
                int64_t const q = S / 10;
                T = T * 6553 / q;
                U = U * 6553 / q;
                L = 65535;
            }
            uint16_t* out = TypedSample<uint16_t>(destination, x, y, 0);
            out[0] = ToSample(L - T - 2 * U);
            out[1] = ToSample(L + T);
            out[2] = ToSample(L - T + 2 * U);
        }
    }
    return true;
}
