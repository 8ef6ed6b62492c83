#include "BayerTileDemosaic.h"

#include <emmintrin.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "LSLCDFastFloat.h"
#include "BayerDemosaicInputs.h"
#include "LSLCDSteps.h"
#include "WrapIndex.h"

namespace {

// Refinement passes. Each reads one pixel around, so the first step's
// result is needed that far beyond the tile. A second pass still clears
// false colour the first left; a third gains little.
constexpr int kRefinePasses = 2;

// When neighbours' colour differences are averaged, a neighbour's weight
// falls from 1 as its green moves away from the pixel's, to kFarSideWeight
// at kSideTolerance codes and beyond: neighbours across an edge count little.
constexpr float kSideTolerance = 4096.0f;
constexpr float kFarSideWeight = 1.0f / 64.0f;

// Four lanes of floats; min and max give the same bits as their scalar forms.
inline __m128 Min(__m128 a, __m128 b) { return _mm_min_ps(a, b); }
inline __m128 Max(__m128 a, __m128 b) { return _mm_max_ps(a, b); }
inline __m128 Abs(__m128 a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }
inline float Abs(float a) { return a < 0.0f ? -a : a; }
inline float Min(float a, float b) { return b < a ? b : a; }
inline float Max(float a, float b) { return a < b ? b : a; }

template <typename T>
inline T Median3(T a, T b, T c)
{
    return Max(Min(a, b), Min(Max(a, b), c));
}

template <typename T>
T Load(const float* p);
template <>
inline float Load<float>(const float* p) { return *p; }
template <>
inline __m128 Load<__m128>(const float* p) { return _mm_loadu_ps(p); }
template <typename T>
T Splat(float v);
template <>
inline float Splat<float>(float v) { return v; }
template <>
inline __m128 Splat<__m128>(float v) { return _mm_set1_ps(v); }
inline void Store(float* p, float v) { *p = v; }
inline void Store(float* p, __m128 v) { _mm_storeu_ps(p, v); }

// Calls body(T{}, x) for x in [0, count): four at a time as __m128, the rest
// as float.
template <typename Body>
inline void ForColumns(int count, Body body)
{
    int x = 0;
    for (; x + 4 <= count; x += 4)
        body(__m128(), x);
    for (; x < count; ++x)
        body(0.0f, x);
}

// Which colour a row's pixels carry, by column parity: pick(code, x, a, b)
// is a where column x (the first of four for the vector form, always even)
// has colour code, else b.
class RowColours
{
public:
    RowColours(int even, int odd)
    {
        for (int code = 0; code < 3; ++code)
        {
            has[code][0] = even == code;
            has[code][1] = odd == code;
            int const a = has[code][0] ? -1 : 0;
            int const b = has[code][1] ? -1 : 0;
            masks[code] = _mm_castsi128_ps(_mm_setr_epi32(a, b, a, b));
            masks[code + 3] = _mm_castsi128_ps(_mm_setr_epi32(b, a, b, a));
            unit[code] = _mm_and_ps(masks[code], _mm_set1_ps(1.0f));
            unit[code + 3] = _mm_and_ps(masks[code + 3], _mm_set1_ps(1.0f));
        }
    }

    __m128 pick(int code, int, __m128 a, __m128 b) const
    {
        return _mm_or_ps(_mm_and_ps(masks[code], a), _mm_andnot_ps(masks[code], b));
    }
    float pick(int code, int x, float a, float b) const { return has[code][x & 1] ? a : b; }

    // 1 where column x + dx has colour code, else 0.
    __m128 ones(int code, int, int dx, __m128) const { return unit[code + 3 * (dx & 1)]; }
    float ones(int code, int x, int dx, float) const { return has[code][(x + dx) & 1] ? 1.0f : 0.0f; }

private:
    __m128 masks[6];
    __m128 unit[6];
    bool has[3][2];
};

// Rows of the image after each pass (level 0 is the first step, level
// kRefinePasses the result), three of them per level in a ring: a pass reads
// one row around, so rows stream through the passes while they are still in
// cache. Each row is W floats with one pixel of edge left and right (index -1
// and W) so that 3 x 3 windows need no tests. The edges mirror the row about
// its first and last pixel, as the rows beyond the top and bottom mirror the
// area, so that the colour pattern carries on across them.
class RowRings
{
public:
    static constexpr int kLevels = kRefinePasses + 1;
    // Red, green, blue, and the red and blue differences from green.
    static constexpr int kRed = 0, kGreen = 1, kBlue = 2, kRedDiff = 3, kBlueDiff = 4, kPlanes = 5;

    int W = 0;
    int H = 0;

    void allocate(int width, int height)
    {
        W = width;
        H = height;
        stride = size_t(W) + 2;
        // Every sample is written before it is read.
        storage.reset(new float[stride * size_t(kLevels * 3 * kPlanes)]);
    }
    // The area row a row index stands for: rows -1 and H mirror rows 1 and
    // H - 2.
    int mirrored(int y) const
    {
        if (y < 0)
            return std::min(1, H - 1);
        if (y >= H)
            return std::max(0, H - 2);
        return y;
    }
    // Plane k of row y of a level (pixel 0 of the row; -1 and W are valid).
    float* row(int level, int k, int y)
    {
        int const slot = mirrored(y) % 3;
        return storage.get() + (size_t((level * 3 + slot) * kPlanes + k)) * stride + 1;
    }
    void mirrorEdges(float* r) const
    {
        r[-1] = r[std::min(1, W - 1)];
        r[W] = r[std::max(0, W - 2)];
    }

private:
    size_t stride = 0;
    std::unique_ptr<float[]> storage;
};

// The colour differences of a level's row, for the next pass to read.
void FinishRow(RowRings& p, int level, int y)
{
    using P = RowRings;
    const float* r = p.row(level, P::kRed, y);
    float* g = p.row(level, P::kGreen, y);
    const float* b = p.row(level, P::kBlue, y);
    float* dr = p.row(level, P::kRedDiff, y);
    float* db = p.row(level, P::kBlueDiff, y);
    ForColumns(p.W, [&](auto t, int x) {
        using T = decltype(t);
        T const gx = Load<T>(g + x);
        Store(dr + x, Load<T>(r + x) - gx);
        Store(db + x, Load<T>(b + x) - gx);
    });
    p.mirrorEdges(g);
    p.mirrorEdges(dr);
    p.mirrorEdges(db);
}

// The median of a pixel and its four direct neighbours.
template <typename T>
inline T CrossMedian(const float* up, const float* mid, const float* down, int x)
{
    T const a = Load<T>(up + x);
    T const b = Load<T>(down + x);
    T const c = Load<T>(mid + x - 1);
    T const d = Load<T>(mid + x + 1);
    // The median of five: the centre's median with the larger of the pairs'
    // minima and the smaller of their maxima.
    T const f = Max(Min(a, b), Min(c, d));
    T const g = Min(Max(a, b), Max(c, d));
    return Median3(Load<T>(mid + x), f, g);
}

// One refinement pass over row y, from level - 1 into level. Each missing
// colour is rebuilt from the pixel's own sample and a colour difference: the
// middle one of three estimates of it, the first step's own, the median over
// the pixel's cross (which clears false colour), and the mean over the
// neighbours where one of its colours was sampled (which keeps colour detail
// smaller than the cross).
void RefineRow(RowRings& p, int level, int y, const std::vector<std::vector<int>>& pattern, const IntRect& area)
{
    using P = RowRings;
    int const from = level - 1;
    const float* r = p.row(from, P::kRed, y);
    const float* g = p.row(from, P::kGreen, y);
    const float* b = p.row(from, P::kBlue, y);
    const float* dr = p.row(from, P::kRedDiff, y);
    const float* db = p.row(from, P::kBlueDiff, y);
    float* outRed = p.row(level, P::kRed, y);
    float* outGreen = p.row(level, P::kGreen, y);
    float* outBlue = p.row(level, P::kBlue, y);
    std::vector<int> const& colours = pattern[size_t(WrapIndex(area.top + y, 2))];
    RowColours const k(colours[size_t(WrapIndex(area.left, 2))], colours[size_t(WrapIndex(area.left + 1, 2))]);
    // The neighbours' rows and colours.
    const float* greens[3];
    const float* reds[3];
    const float* blues[3];
    RowColours around[3] = {k, k, k};
    for (int dy = -1; dy <= 1; ++dy)
    {
        greens[dy + 1] = p.row(from, P::kGreen, y + dy);
        reds[dy + 1] = p.row(from, P::kRedDiff, y + dy);
        blues[dy + 1] = p.row(from, P::kBlueDiff, y + dy);
        std::vector<int> const& c = pattern[size_t(WrapIndex(area.top + y + dy, 2))];
        around[dy + 1] = RowColours(c[size_t(WrapIndex(area.left, 2))], c[size_t(WrapIndex(area.left + 1, 2))]);
    }
    ForColumns(p.W, [&](auto t, int x) {
        using T = decltype(t);
        // The means of each difference over the neighbours where one of
        // its colours is sampled (red or green sites for red, blue or
        // green ones for blue), weighted towards those whose green is
        // close to the pixel's, so that they keep to its side of an edge.
        T const centre = Load<T>(g + x);
        T const slope = Splat<T>(1.0f / kSideTolerance);
        T const floor = Splat<T>(kFarSideWeight);
        T sums[4] = {Splat<T>(0.0f), Splat<T>(0.0f), Splat<T>(0.0f), Splat<T>(0.0f)};
        T weights[3] = {Splat<T>(0.0f), Splat<T>(0.0f), Splat<T>(0.0f)};
        auto add = [&](int dy, int dx) {
            T const w = Max(floor, Splat<T>(1.0f) - slope * Abs(Load<T>(greens[dy] + x + dx) - centre));
            RowColours const& c = around[dy];
            // The weight where the neighbour has the colour, else 0.
            T const atRed = w * c.ones(0, x, dx, t);
            T const atGreen = w * c.ones(1, x, dx, t);
            T const atBlue = w * c.ones(2, x, dx, t);
            T const red = Load<T>(reds[dy] + x + dx);
            T const blue = Load<T>(blues[dy] + x + dx);
            sums[0] = sums[0] + atRed * red;
            sums[1] = sums[1] + atGreen * red;
            sums[2] = sums[2] + atBlue * blue;
            sums[3] = sums[3] + atGreen * blue;
            weights[0] = weights[0] + atRed;
            weights[1] = weights[1] + atGreen;
            weights[2] = weights[2] + atBlue;
        };
        add(0, -1);
        add(0, 0);
        add(0, 1);
        add(1, -1);
        add(1, 1);
        add(2, -1);
        add(2, 0);
        add(2, 1);
        // Red and blue sites have green neighbours, green ones both others;
        // a pattern without one of the colours gives 0, not 0 / 0.
        T const none = Splat<T>(1e-30f);
        T const redMean = k.pick(0, x, sums[1], sums[0]) / (k.pick(0, x, weights[1], weights[0]) + none);
        T const blueMean = k.pick(2, x, sums[3], sums[2]) / (k.pick(2, x, weights[1], weights[2]) + none);
        T const red = Median3(Load<T>(dr + x), CrossMedian<T>(reds[0], dr, reds[2], x), redMean);
        T const blue = Median3(Load<T>(db + x), CrossMedian<T>(blues[0], db, blues[2], x), blueMean);
        T const rx = Load<T>(r + x);
        T const gx = Load<T>(g + x);
        T const bx = Load<T>(b + x);
        // Green at red and blue sites moves halfway to what the refined
        // difference gives: the first step's green holds fine luma
        // detail (small saturated shapes) the differences blur.
        T const green = k.pick(1, x, gx, Splat<T>(0.5f) * (gx + k.pick(0, x, rx - red, bx - blue)));
        Store(outGreen + x, green);
        Store(outRed + x, k.pick(0, x, rx, green + red));
        Store(outBlue + x, k.pick(2, x, bx, green + blue));
    });
}

// Rounded to the nearest code within 0..65535; NaN gives 0.
inline uint16_t ToSample(float v)
{
    if (!(v > 0.0f))
        return 0;
    return uint16_t(int(std::min(v, 65535.0f) + 0.5f));
}

}  // namespace

bool demosaicBayerTile(BFImageBuffer* source,
                       BFImageBuffer* output,
                       const std::vector<std::vector<int>>& pattern,
                       AbortTester& abort)
{
    if (lslcdWorkArea(source, output, pattern).IsEmpty())
        return false;
    try
    {
        BFImageBuffer first(PixelOrganization(), bayerRefineArea(*source, *output), 2);
        return LSLCDFastFloat(source, &first, pattern, abort) &&
               refineBayerTile(*source, first, output, pattern, abort);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

IntRect bayerRefineArea(const BFImageBuffer& source, const BFImageBuffer& output)
{
    return output.area.Expanded(kRefinePasses).Intersection(source.area);
}

bool refineBayerTile(const BFImageBuffer& source,
                     const BFImageBuffer& firstStep,
                     BFImageBuffer* output,
                     const std::vector<std::vector<int>>& pattern,
                     AbortTester& abort)
{
    if (!bayerDemosaicInputsUsable(&source, output, pattern) || firstStep.bytesPerSample != 2 ||
        firstStep.pixelStep < 3 || !bayerRefineArea(source, *output).EnclosedBy(firstStep.area))
        return false;
    IntRect const area = bayerRefineArea(source, *output);
    RowRings p;
    try
    {
        p.allocate(area.Width(), area.Height());
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    using P = RowRings;
    auto loadRow = [&](int y) {
        const uint16_t* in = TypedSample<uint16_t>(firstStep, area.left, area.top + y, 0);
        const uint16_t* raw = TypedSample<uint16_t>(source, area.left, area.top + y, 0);
        std::vector<int> const& colours = pattern[size_t(WrapIndex(area.top + y, 2))];
        float* rgb[3] = {p.row(0, P::kRed, y), p.row(0, P::kGreen, y), p.row(0, P::kBlue, y)};
        int64_t const step = firstStep.pixelStep;
        for (int x = 0; x < p.W; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[c][x] = float(in[x * step + c]);
        // Each pixel keeps its own mosaic sample exactly.
        for (int parity = 0; parity < 2; ++parity)
        {
            int const code = colours[size_t(WrapIndex(area.left + parity, 2))];
            if (code < 0 || code > 2)
                continue;
            for (int x = parity; x < p.W; x += 2)
                rgb[code][x] = float(raw[x * source.pixelStep]);
        }
    };
    const IntRect& out = output->area;
    auto storeRow = [&](int row) {
        int const y = area.top + row;
        std::vector<int> const& colours = pattern[size_t(WrapIndex(y, 2))];
        int const last = P::kLevels - 1;
        const float* rgb[3] = {p.row(last, P::kRed, row), p.row(last, P::kGreen, row), p.row(last, P::kBlue, row)};
        uint16_t* o = TypedSample<uint16_t>(*output, out.left, y, 0);
        int64_t const step = output->pixelStep;
        int const offset = out.left - area.left;
        for (int i = 0; i < out.Width(); ++i)
            for (int c = 0; c < 3; ++c)
                o[i * step + c] = ToSample(rgb[c][offset + i]);
        for (int parity = 0; parity < 2; ++parity)
        {
            int const code = colours[size_t(WrapIndex(out.left + parity, 2))];
            if (code >= 0 && code <= 2)
                continue;
            for (int i = parity; i < out.Width(); i += 2)
                o[i * step] = o[i * step + 1] = o[i * step + 2] = 0;
        }
    };

    // The rows each level must hold: the output's, grown by one a pass still
    // to come. next[level] is the next row to make.
    int begin[P::kLevels];
    int end[P::kLevels];
    int next[P::kLevels];
    for (int level = 0; level < P::kLevels; ++level)
    {
        int const reach = P::kLevels - 1 - level;
        begin[level] = std::max(0, out.top - area.top - reach);
        end[level] = std::min(p.H, out.bottom - area.top + reach);
        next[level] = begin[level];
    }
    // Each step makes a row at the highest level whose rows below are all
    // made (rows y - 1 to y + 1, as mirrored), or else the next first-step
    // row; so a level's ring never drops a row still to be read.
    while (next[P::kLevels - 1] < end[P::kLevels - 1])
    {
        int level = P::kLevels - 1;
        for (; level > 0; --level)
            if (next[level] < end[level] && next[level - 1] >= std::min(next[level] + 2, p.H))
                break;
        int const y = next[level]++;
        if (level == 0)
            loadRow(y);
        else
            RefineRow(p, level, y, pattern, area);
        if (level < P::kLevels - 1)
            FinishRow(p, level, y);
        else
            storeRow(y);
        if ((y & 63) == 0)
            abort.ThrowIfAbortRequested();
    }
    return true;
}
