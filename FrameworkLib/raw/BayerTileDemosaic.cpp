#include "BayerTileDemosaic.h"

#include <immintrin.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "LSLCDFastFloat.h"
#include "BayerDemosaicInputs.h"
#include "DemosaicWorkBuffer.h"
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

// Where the refinement reads a colour difference's cross: the pixel and its
// four direct neighbours, each as the start of a run of the same parity.
struct BayerCross
{
    const float* centre;
    const float* up;
    const float* down;
    const float* left;
    const float* right;
};

// The neighbours whose colour differences a mean takes, in reading order:
// their greens and differences.
struct BayerNeighbours
{
    int count = 0;
    const float* greens[8];
    const float* diffs[8];
};

struct BayerDiffColumns
{
    int count;
    const float* red;
    const float* green;
    const float* blue;
    float* redDiff;
    float* blueDiff;
};

// A refinement pass over count pixels of one parity of one row, all of
// colour site.
struct BayerRefineColumns
{
    int count;
    int site;
    const float* red;
    const float* green;
    const float* blue;
    BayerCross redCross;
    BayerCross blueCross;
    BayerNeighbours redNeighbours;
    BayerNeighbours blueNeighbours;
    float* outRed;
    float* outGreen;
    float* outBlue;
};

namespace narrow {

using V = __m128;
constexpr int kLanes = 4;
// min and max give the same bits as their scalar forms.
inline V Load(const float* p, V) { return _mm_loadu_ps(p); }
inline void Store(float* p, V v) { _mm_storeu_ps(p, v); }
inline V Splat(float v, V) { return _mm_set1_ps(v); }
inline V Min(V a, V b) { return _mm_min_ps(a, b); }
inline V Max(V a, V b) { return _mm_max_ps(a, b); }
inline V Abs(V a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }

#include "BayerRefineColumns.inc"

}  // namespace narrow

// clang ignores GCC's target pragma; its own attribute push does the same.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace wide {

using V = __m256;
constexpr int kLanes = 8;
inline V Load(const float* p, V) { return _mm256_loadu_ps(p); }
inline void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
inline V Splat(float v, V) { return _mm256_set1_ps(v); }
inline V Min(V a, V b) { return _mm256_min_ps(a, b); }
inline V Max(V a, V b) { return _mm256_max_ps(a, b); }
inline V Abs(V a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }

#include "BayerRefineColumns.inc"

}  // namespace wide
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

struct ColumnLoops
{
    void (*diff)(const BayerDiffColumns&);
    void (*refine)(const BayerRefineColumns&);
};

ColumnLoops LoopsFor(BayerVectorWidth width)
{
    static bool const haveAvx2 = __builtin_cpu_supports("avx2");
    if (width == BayerVectorWidth::Widest && haveAvx2)
        return {wide::DiffColumns, wide::RefineColumns};
    return {narrow::DiffColumns, narrow::RefineColumns};
}

// Rows of the image after each pass (level 0 is the first step, level
// kRefinePasses the result), three of them per level in a ring: a pass reads
// one row around, so rows stream through the passes while they are still in
// cache. Each row is kept as its even and its odd columns apart, so that a
// run of pixels shares one colour and one set of neighbours' colours. Column
// -1 and W are kept too, so that 3 x 3 windows need no tests: they mirror the
// row about its first and last pixel, as the rows beyond the top and bottom
// mirror the area, so that the colour pattern carries on across them.
class RowRings
{
public:
    static constexpr int kLevels = kRefinePasses + 1;
    // Red, green, blue, and the red and blue differences from green.
    static constexpr int kRed = 0, kGreen = 1, kBlue = 2, kRedDiff = 3, kBlueDiff = 4, kPlanes = 5;

    int W = 0;
    int H = 0;

    // From work when given. Throws std::bad_alloc.
    void allocate(int width, int height, DemosaicWorkBuffer* work)
    {
        W = width;
        H = height;
        half = size_t(W + 1) / 2 + 2;
        // Every sample is written before it is read.
        size_t const count = 2 * half * size_t(kLevels * 3 * kPlanes);
        if (work)
            base = work->floats(DemosaicWorkBuffer::kRows, count);
        else
        {
            storage.reset(new float[count]);
            base = storage.get();
        }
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
    // Plane k of row y of a level, its columns of one parity: index i is
    // column 2 i + parity; -1 and the one past the last are valid.
    float* row(int level, int k, int y, int parity)
    {
        int const slot = mirrored(y) % 3;
        return base + (size_t(((level * 3 + slot) * kPlanes + k) * 2 + parity)) * half + 1;
    }
    // Column x of a plane row, as row(..., 0) and row(..., 1) give.
    static float& at(float* even, float* odd, int x) { return (x & 1 ? odd : even)[x >> 1]; }
    void mirrorEdges(int level, int k, int y)
    {
        float* even = row(level, k, y, 0);
        float* odd = row(level, k, y, 1);
        at(even, odd, -1) = at(even, odd, std::min(1, W - 1));
        at(even, odd, W) = at(even, odd, std::max(0, W - 2));
    }
    // How many columns of a parity a row has.
    int count(int parity) const { return (W + 1 - parity) / 2; }

private:
    size_t half = 0;
    std::unique_ptr<float[]> storage;
    float* base = nullptr;
};

// The colour differences of a level's row, for the next pass to read.
void FinishRow(RowRings& p, const ColumnLoops& loops, int level, int y)
{
    using P = RowRings;
    for (int parity = 0; parity < 2; ++parity)
        loops.diff({p.count(parity), p.row(level, P::kRed, y, parity), p.row(level, P::kGreen, y, parity),
                    p.row(level, P::kBlue, y, parity), p.row(level, P::kRedDiff, y, parity),
                    p.row(level, P::kBlueDiff, y, parity)});
    for (int k : {P::kGreen, P::kRedDiff, P::kBlueDiff})
        p.mirrorEdges(level, k, y);
}

// One refinement pass over row y, from level - 1 into level.
void RefineRow(RowRings& p,
               const ColumnLoops& loops,
               int level,
               int y,
               const std::vector<std::vector<int>>& pattern,
               const IntRect& area)
{
    using P = RowRings;
    int const from = level - 1;
    auto colourAt = [&](int row, int column) {
        std::vector<int> const& colours = pattern[size_t(WrapIndex(area.top + row, 2))];
        return colours[size_t(WrapIndex(area.left + column, 2))];
    };
    for (int parity = 0; parity < 2; ++parity)
    {
        BayerRefineColumns j;
        j.count = p.count(parity);
        j.site = colourAt(y, parity);
        j.red = p.row(from, P::kRed, y, parity);
        j.green = p.row(from, P::kGreen, y, parity);
        j.blue = p.row(from, P::kBlue, y, parity);
        // Column 2 i + parity's neighbours at dx are at index i + shift[dx + 1]
        // of the row of the other parity (or of this one for dx 0).
        int const shift[3] = {parity - 1, 0, parity};
        auto at = [&](int k, int dy, int dx) {
            return p.row(from, k, y + dy, dx == 0 ? parity : 1 - parity) + shift[dx + 1];
        };
        for (auto [k, cross] : {std::pair(P::kRedDiff, &j.redCross), std::pair(P::kBlueDiff, &j.blueCross)})
            *cross = {at(k, 0, 0), at(k, -1, 0), at(k, 1, 0), at(k, 0, -1), at(k, 0, 1)};
        // Red and blue sites take their differences from green neighbours,
        // green ones from the colour's own; a pattern without one of the
        // colours has none.
        int const redFrom = j.site == 0 ? 1 : 0;
        int const blueFrom = j.site == 2 ? 1 : 2;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                if (dy == 0 && dx == 0)
                    continue;
                int const colour = colourAt(y + dy, parity + dx);
                BayerNeighbours* n = colour == redFrom ? &j.redNeighbours
                                     : colour == blueFrom ? &j.blueNeighbours
                                                          : nullptr;
                if (!n)
                    continue;
                n->greens[n->count] = at(P::kGreen, dy, dx);
                n->diffs[n->count] = at(n == &j.redNeighbours ? P::kRedDiff : P::kBlueDiff, dy, dx);
                ++n->count;
            }
        j.outRed = p.row(level, P::kRed, y, parity);
        j.outGreen = p.row(level, P::kGreen, y, parity);
        j.outBlue = p.row(level, P::kBlue, y, parity);
        loops.refine(j);
    }
}

// Rounded to the nearest code within 0..65535; NaN gives 0.
inline uint16_t ToSample(float v)
{
    float const positive = v > 0.0f ? v : 0.0f;
    return uint16_t(int(std::min(positive, 65535.0f) + 0.5f));
}

}  // namespace

bool demosaicBayerTile(BFImageBuffer* source,
                       BFImageBuffer* output,
                       const std::vector<std::vector<int>>& pattern,
                       AbortTester& abort,
                       BayerVectorWidth width,
                       DemosaicWorkBuffer* work)
{
    if (lslcdWorkArea(source, output, pattern).IsEmpty())
        return false;
    try
    {
        IntRect const area = bayerRefineArea(*source, *output);
        if (!work)
        {
            BFImageBuffer first(PixelOrganization(), area, 2);
            return LSLCDFastFloat(source, &first, pattern, abort) &&
                   refineBayerTile(*source, first, output, pattern, abort, width);
        }
        PixelOrganization const organization;
        int64_t const rowBytes = BFImageBuffer::calculateRowStride(organization, area, 2);
        uint64_t const bytes = uint64_t(rowBytes) * uint64_t(area.Height());
        void* memory = work->floats(DemosaicWorkBuffer::kFirstStep, size_t(bytes + 3) / sizeof(float));
        BFImageBuffer first(memory, bytes, area, int(rowBytes), 2, organization);
        return LSLCDFastFloat(source, &first, pattern, abort, work) &&
               refineBayerTile(*source, first, output, pattern, abort, width, work);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool demosaicBayerTile(BFImageBuffer* source,
                       BFImageBuffer* output,
                       const std::vector<std::vector<int>>& pattern,
                       AbortTester& abort)
{
    return demosaicBayerTile(source, output, pattern, abort, BayerVectorWidth::Widest, nullptr);
}

bool demosaicBayerTile(BFImageBuffer* source,
                       BFImageBuffer* output,
                       const std::vector<std::vector<int>>& pattern,
                       AbortTester& abort,
                       BayerVectorWidth width)
{
    return demosaicBayerTile(source, output, pattern, abort, width, nullptr);
}

IntRect bayerRefineArea(const BFImageBuffer& source, const BFImageBuffer& output)
{
    return output.area.Expanded(kRefinePasses).Intersection(source.area);
}

bool refineBayerTile(const BFImageBuffer& source,
                     const BFImageBuffer& firstStep,
                     BFImageBuffer* output,
                     const std::vector<std::vector<int>>& pattern,
                     AbortTester& abort,
                     BayerVectorWidth width,
                     DemosaicWorkBuffer* work)
{
    if (!bayerDemosaicInputsUsable(&source, output, pattern) || firstStep.bytesPerSample != 2 ||
        firstStep.pixelStep < 3 || !bayerRefineArea(source, *output).EnclosedBy(firstStep.area))
        return false;
    IntRect const area = bayerRefineArea(source, *output);
    RowRings p;
    try
    {
        p.allocate(area.Width(), area.Height(), work);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    using P = RowRings;
    ColumnLoops const loops = LoopsFor(width);
    auto loadRow = [&](int y) {
        const uint16_t* in = TypedSample<uint16_t>(firstStep, area.left, area.top + y, 0);
        const uint16_t* raw = TypedSample<uint16_t>(source, area.left, area.top + y, 0);
        std::vector<int> const& colours = pattern[size_t(WrapIndex(area.top + y, 2))];
        int64_t const step = firstStep.pixelStep;
        for (int parity = 0; parity < 2; ++parity)
        {
            float* red = p.row(0, P::kRed, y, parity);
            float* green = p.row(0, P::kGreen, y, parity);
            float* blue = p.row(0, P::kBlue, y, parity);
            int const n = p.count(parity);
            const uint16_t* q = in + parity * step;
            for (int i = 0; i < n; ++i, q += 2 * step)
            {
                red[i] = float(q[0]);
                green[i] = float(q[1]);
                blue[i] = float(q[2]);
            }
            // Each pixel keeps its own mosaic sample exactly.
            int const code = colours[size_t(WrapIndex(area.left + parity, 2))];
            if (code < 0 || code > 2)
                continue;
            float* own = code == 0 ? red : code == 1 ? green : blue;
            const uint16_t* m = raw + parity * source.pixelStep;
            for (int i = 0; i < n; ++i, m += 2 * source.pixelStep)
                own[i] = float(*m);
        }
    };
    const IntRect& out = output->area;
    auto storeRow = [&](int row) {
        int const y = area.top + row;
        std::vector<int> const& colours = pattern[size_t(WrapIndex(y, 2))];
        int const last = P::kLevels - 1;
        uint16_t* o = TypedSample<uint16_t>(*output, out.left, y, 0);
        int64_t const step = output->pixelStep;
        int const offset = out.left - area.left;
        for (int parity = 0; parity < 2; ++parity)
        {
            // Output pixels first, first + 2, ... are the area's columns of
            // this parity from index (offset + first) / 2 on.
            int const first = (parity ^ offset) & 1;
            int const start = (offset + first) >> 1;
            const float* red = p.row(last, P::kRed, row, parity) + start;
            const float* green = p.row(last, P::kGreen, row, parity) + start;
            const float* blue = p.row(last, P::kBlue, row, parity) + start;
            uint16_t* d = o + first * step;
            for (int i = 0; first + 2 * i < out.Width(); ++i, d += 2 * step)
            {
                d[0] = ToSample(red[i]);
                d[1] = ToSample(green[i]);
                d[2] = ToSample(blue[i]);
            }
        }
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
            RefineRow(p, loops, level, y, pattern, area);
        if (level < P::kLevels - 1)
            FinishRow(p, loops, level, y);
        else
            storeRow(y);
        if ((y & 63) == 0)
            abort.ThrowIfAbortRequested();
    }
    return true;
}

bool refineBayerTile(const BFImageBuffer& source,
                     const BFImageBuffer& firstStep,
                     BFImageBuffer* output,
                     const std::vector<std::vector<int>>& pattern,
                     AbortTester& abort)
{
    return refineBayerTile(source, firstStep, output, pattern, abort, BayerVectorWidth::Widest, nullptr);
}

bool refineBayerTile(const BFImageBuffer& source,
                     const BFImageBuffer& firstStep,
                     BFImageBuffer* output,
                     const std::vector<std::vector<int>>& pattern,
                     AbortTester& abort,
                     BayerVectorWidth width)
{
    return refineBayerTile(source, firstStep, output, pattern, abort, width, nullptr);
}
