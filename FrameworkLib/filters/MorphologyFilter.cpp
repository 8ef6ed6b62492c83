/*
 * Erodes and dilates one channel of an image with a structuring element kept as a kernel. The
 * kernel has to be in place first, since runMorphology refuses an empty one; it then binds the
 * buffers, builds the tap list and dispatches on the sample type. Binary operations stop at the
 * first deciding sample, grey-scale ones with a flat element use running row extremes in tiles,
 * and other elements are evaluated tap by tap. The tap-based paths read inner pixels through raw
 * offsets and border pixels through mirrored coordinates.
 */
#include "MorphologyFilter.h"

#include "FilterSamples.h"
#include "ParallelTeam.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Samples a disc or a Gaussian around the grid's centre, with r as the cut-off or as the sigma.
// With the default minimum, a flat size of 3 gives r = 1.5 and side 3; the corners lie 1.41 away,
// so all nine weights are 1. The Gaussian of that size has side 9.
float MorphologyFilter::setStructuringElement(bool flat, float size)
{
    flatElement = flat;
    float const r = std::max(minimumRadius, size / 2.0f);
    int const b = flat ? int(r + r + 0.4999f) : int(6.0f * r);
    // The side is made odd so that a centre sample exists. b / 2 equals n / 2 either way, so the
    // loops cover the whole square: b = 12 gives n = 13 and h = 6.
    int const n = b | 1;
    int const h = b / 2;
    std::vector<float> weights(size_t(n) * size_t(n), 0.0f);
    for (int dy = -h; dy <= h; ++dy)
        for (int dx = -h; dx <= h; ++dx)
        {
            float const d2 = float(dx * dx + dy * dy);
            float& w = weights[size_t(dy + n / 2) * size_t(n) + size_t(dx + n / 2)];
            w = flat ? (std::sqrt(d2) <= r ? 1.0f : 0.0f) : std::exp(-d2 / (r * r + r * r));
        }
    setKernelFromArray(weights, n, n, false);
    m_elementSize = n;
    m_radius = r;
    return r;
}

uint16_t MorphologyFilter::binaryMinimum(int bytes) const
{
    return bytes == 1 ? minimum8 : (bytes == 2 || bytes == 4 ? minimum16 : 0);
}

uint16_t MorphologyFilter::binaryLow(int bytes) const
{
    return bytes == 1 ? minimum8 : (bytes == 2 || bytes == 4 ? low16 : 0);
}

uint16_t MorphologyFilter::binaryMid(int bytes) const
{
    return bytes == 1 ? mid8 : (bytes == 2 ? mid16 : (bytes == 4 ? uint16_t(floatMid) : 1));
}

uint16_t MorphologyFilter::binaryHigh(int bytes) const
{
    return bytes == 1 ? high8 : (bytes == 2 || bytes == 4 ? high16 : 1);
}

uint16_t MorphologyFilter::binaryMaximum(int bytes) const
{
    return bytes == 1 ? high8 : (bytes == 2 || bytes == 4 ? maximum16 : 1);
}

// high is the threshold for reading a sample, set the value written: by default a 16-bit 32766
// counts as set and comes out as 32767. Sizes other than 1 and 2 bytes get the float levels.
MorphologyFilter::Levels MorphologyFilter::binaryLevels(int bytes) const
{
    if (bytes == 1)
        return {float(high8), float(high8), float(minimum8)};
    if (bytes == 2)
        return {float(high16), float(maximum16), float(minimum16)};
    return {float(high16) / float(maximum16), 1.0f, 0.0f};
}

// Compares half-open byte ranges, so buffers that merely touch end to end do not overlap. The
// whole buffers count, not the areas in use, and a null data pointer gives false.
bool MorphologyFilter::sharesMemory(BFImageBuffer const& a, BFImageBuffer const& b)
{
    auto const* a0 = static_cast<char const*>(a.data);
    auto const* b0 = static_cast<char const*>(b.data);
    return a0 && b0 && a0 < b0 + b.bufferSize && b0 < a0 + a.bufferSize;
}

// Output pixels are written while other threads still read neighbouring input samples, so shared
// memory is refused up front. The taps are built from this input because their offsets are added
// to its sample pointers, and the channel members are read only after selectChannels has
// succeeded.
bool MorphologyFilter::runMorphology(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area,
                                     Operation op)
{
    if (!areImagesCompatible(input, output, output) || !isValidArea(output, area) || sharesMemory(input, output) ||
        !isFilterableLayout(input) || !isFilterableLayout(output))
        return false;
    mskImg.reset();
    mskArea = IntRect();
    if (!SpatialFilter2D::setImages(input, output, area) || kernelValues.empty() || !buildKernelTaps(input) ||
        !selectChannels(-1, -1))
        return false;
    bool const grey = op == Operation::GrayscaleErosion || op == Operation::GrayscaleDilation;
    bool const dilate = op == Operation::BinaryDilation || op == Operation::GrayscaleDilation;
    int const in = firstInChannel;
    int const out = firstOutChannel;
    return FilterSamples::bySampleType(input.bytesPerSample, [&](auto sample) {
        using T = decltype(sample);
        return grey ? grayscaleMorphology<T>(dilate, in, out) : binaryMorphology<T>(dilate, in, out);
    });
}

namespace
{

// Runs the inner rows through the tap list, a row at a time (rowOp), and the
// border pixels through the element's non-zero positions with mirrored
// reads (pixelOp).
template <typename RowOp, typename PixelOp>
void runPasses(IntRect const& area, IntRect const& inner, bool border, int threads, RowOp rowOp, PixelOp pixelOp)
{
    // The row pass reads neighbours without a bounds test, so inner must keep the element's reach
    // inside the input.
    if (!inner.IsEmpty())
    {
#pragma omp parallel for schedule(dynamic, 4) num_threads(threads)
        for (int y = inner.top; y < inner.bottom; ++y)
            rowOp(y);
    }
    if (border)
        FilterSamples::forEachBorderPixel(area, inner, threads, pixelOp);
}

// Keeps a when the comparison fails, so a NaN in b is ignored while a NaN in a stays. Callers must
// therefore pass the running value first, as with smaller.
inline float larger(float a, float b)
{
    return a < b ? b : a;
}

inline float smaller(float a, float b)
{
    return b < a ? b : a;
}

}  // namespace

// Dilation asks whether any sample under the element is set, erosion whether all are. result
// starts from the centre, and the search goes on only while it equals the undecided answer: a set
// sample settles a dilation, an unset one an erosion.
template <typename T>
bool MorphologyFilter::binaryMorphology(bool dilate, int inputChannel, int outputChannel)
{
    if (!computeInnerArea(false))
        return false;
    BFImageBuffer const& in = *inImg;
    BFImageBuffer& out = *outImg;
    Levels const levels = binaryLevels(in.bytesPerSample);
    float const high = levels.high;
    T const set = T(levels.set);
    T const unset = T(levels.unset);
    IntRect const inner = innerArea;
    int const taps = tapCount;
    int64_t const* const offsets = tapOffsets.data();
    int64_t const ps = in.pixelStep;
    int const rows = kernelRows;
    int const columns = kernelColumns;
    float const* const element = kernelValues.data();
    IntRect const bounds = in.area;
    ParallelTeam team(threadsForArea(out.area, 0, FilterSamples::kParallelPixels));
    // A NaN is never set.
    auto isSet = [high](T v) { return float(v) >= high; };
    runPasses(
        processingArea, inner, needsBorderPass, team.size(),
        [&](int y) {
            T const* src = TypedSample<T>(in, inner.left, y, inputChannel);
            T* dst = TypedSample<T>(out, inner.left, y, outputChannel);
            int const n = inner.right - inner.left;
            for (int x = 0; x < n; ++x)
            {
                T const* p = src + x * ps;
                bool result = isSet(*p);
                if (result != dilate)
                    for (int t = 0; t < taps && result != dilate; ++t)
                        result = isSet(p[offsets[t]]);
                dst[x * out.pixelStep] = result ? set : unset;
            }
        },
        [&](int x, int y) {
            bool result = isSet(*TypedSample<T>(in, x, y, inputChannel));
            for (int r = 0; r < rows && result != dilate; ++r)
            {
                // Mirrors at the edges of the input buffer, not of the processed area, so real
                // samples beside the area are used where they exist.
                int const v = mirrorCoordinate(y + r - rows / 2, bounds.top, bounds.bottom - 1);
                for (int c = 0; c < columns && result != dilate; ++c)
                    if (element[r * columns + c] != 0.0f)
                        result = isSet(*TypedSample<T>(
                            in, mirrorCoordinate(x + c - columns / 2, bounds.left, bounds.right - 1), v, inputChannel));
            }
            *TypedSample<T>(out, x, y, outputChannel) = result ? set : unset;
        });
    return true;
}

// Looks for a single run of ones in each row; anything else gives an empty list, which sends the
// caller to the weighted path. The centre must be 1 because that path always includes it and the
// chords would leave it out. A flat disc of radius 2 gives {-2, 0, 1}, {-1, -1, 3}, {0, -2, 5},
// {1, -1, 3} and {2, 0, 1}.
std::vector<MorphologyFilter::Chord> MorphologyFilter::flatChords() const
{
    int const rows = kernelRows;
    int const columns = kernelColumns;
    std::vector<float> const& k = kernelValues;
    if (k.size() != size_t(rows) * size_t(columns) || k[size_t(rows / 2) * size_t(columns) + size_t(columns / 2)] != 1.0f)
        return {};
    std::vector<Chord> chords;
    for (int r = 0; r < rows; ++r)
    {
        float const* row = k.data() + size_t(r) * size_t(columns);
        int first = -1;
        int last = -1;
        for (int c = 0; c < columns; ++c)
        {
            if (row[c] != 0.0f && row[c] != 1.0f)
                return {};
            if (row[c] == 0.0f)
                continue;
            if (first >= 0 && last != c - 1)
                return {};
            if (first < 0)
                first = c;
            last = c;
        }
        if (first >= 0)
            chords.push_back({r - rows / 2, first - columns / 2, last - first + 1});
    }
    return chords;
}

// fillRow reduces one image row to its extremes for each distinct chord length; each output row
// then combines the chords of the rows around it. The work per pixel grows with the number of
// chords, not with the element's area. computeInnerArea is not needed, as fillRow mirrors beyond
// the input's edges itself.
template <typename T>
bool MorphologyFilter::flatGrayscaleMorphology(std::vector<Chord> const& chords, bool dilate, int inputChannel,
                                               int outputChannel)
{
    BFImageBuffer const& in = *inImg;
    BFImageBuffer& out = *outImg;
    IntRect const area = processingArea;
    IntRect const bounds = in.area;
    int const rows = kernelRows;
    int const reach = kernelColumns / 2;
    int64_t const ps = in.pixelStep;
    // The distinct chord lengths, and the slot of each chord's length.
    std::vector<int> lengths;
    for (Chord const& c : chords)
        if (std::find(lengths.begin(), lengths.end(), c.length) == lengths.end())
            lengths.push_back(c.length);
    std::vector<int> slotOf;
    for (Chord const& c : chords)
        slotOf.push_back(int(std::find(lengths.begin(), lengths.end(), c.length) - lengths.begin()));
    // Needs at least one chord, which the caller has checked. A longest chord of 5 gives 3 levels,
    // for runs of 1, 2 and 4 samples.
    int const longest = *std::max_element(lengths.begin(), lengths.end());
    int levels = 1;
    while ((2 << (levels - 1)) <= longest)
        ++levels;
    auto combine = [dilate](float const* a, float const* b, int64_t n, float* o) {
        if (dilate)
            FilterSamples::largerOfRows(a, b, n, o);
        else
            FilterSamples::smallerOfRows(a, b, n, o);
    };
    // NaN never wins against a number (the plain form keeps a number once it
    // has one), so it enters the running extremes as the neutral value; a
    // NaN centre is the result.
    float const neutral = dilate ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    // acc holds strip values, so a tile must not be wider. Each tile computes rows - 1 lead-in
    // rows before its first output row, a cost shared by up to 128 rows.
    int const strip = 512;
    int const block = 128;
    FilterSamples::Tiles const tiles{area, strip, block};
    ParallelTeam team(threadsForArea(out.area, 0, FilterSamples::kParallelPixels));
#pragma omp parallel num_threads(team.size())
    {
        // Each row's samples run from reach columns left of the strip to
        // reach columns right of it; level k holds the extremes of 2^k
        // samples, a ring slot the extremes of each chord length of one row.
        int64_t const padded = strip + 2 * reach;
        // The buffers outlive the run and may hold old values; each tile fills the entries it
        // reads first.
        thread_local std::vector<float> level;
        thread_local std::vector<float> ring;
        thread_local std::vector<float> acc;
        level.resize(size_t(levels) * size_t(padded));
        ring.resize(size_t(rows) * lengths.size() * size_t(padded));
        acc.resize(size_t(strip));
#pragma omp for schedule(dynamic, 1)
        for (int task = 0; task < tiles.count(); ++task)
        {
            IntRect const tile = tiles[task];
            int const x0 = tile.left;
            int const x1 = tile.right;
            int const y0 = tile.top;
            int const y1 = tile.bottom;
            int64_t const n = x1 - x0;
            int64_t const span = n + 2 * reach;
            int const top = y0 - rows / 2;
            // The rows y - rows / 2 to y + rows / 2 of an odd element fill the ring exactly, so
            // each new row takes the slot of the one that has just left. top is the lowest u used,
            // which keeps the remainder non-negative.
            auto slot = [&](int u) { return ring.data() + size_t((u - top) % rows) * lengths.size() * size_t(padded); };
            // Loads row u, mirrored when it lies outside the input, into level 0, where entry i
            // stands for column x0 - reach + i, then derives the row's chord extremes.
            auto fillRow = [&](int u) {
                int const v = mirrorCoordinate(u, bounds.top, bounds.bottom - 1);
                float* p = level.data();
                int const a = std::max(x0 - reach, bounds.left);
                int const b = std::min(x1 + reach, bounds.right);
                T const* src = TypedSample<T>(in, bounds.left, v, inputChannel);
                auto sample = [&](int x) {
                    float const s = float(src[int64_t(x - bounds.left) * ps]);
                    return s == s ? s : neutral;
                };
                for (int x = x0 - reach; x < a; ++x)
                    p[x - (x0 - reach)] = sample(mirrorCoordinate(x, bounds.left, bounds.right - 1));
                if (ps == 1)
                {
                    T const* from = src + (a - bounds.left);
                    float* to = p + (a - (x0 - reach));
                    float const fill = neutral;
                    int const count = b - a;
#pragma omp simd
                    for (int i = 0; i < count; ++i)
                    {
                        float const f = float(from[i]);
                        to[i] = f == f ? f : fill;
                    }
                }
                else
                    for (int x = a; x < b; ++x)
                        p[x - (x0 - reach)] = sample(x);
                for (int x = std::max(a, b); x < x1 + reach; ++x)
                    p[x - (x0 - reach)] = sample(mirrorCoordinate(x, bounds.left, bounds.right - 1));
                // Entry i of level k covers samples i to i + 2^k - 1, joined from two adjacent
                // runs of half that length. Only span - 2^k + 1 such runs fit in the row.
                for (int k = 1; k < levels; ++k)
                {
                    int64_t const half = int64_t(1) << (k - 1);
                    float const* lower = level.data() + size_t(k - 1) * size_t(padded);
                    combine(lower, lower + half, span - 2 * half + 1, level.data() + size_t(k) * size_t(padded));
                }
                float* chordRows = slot(u);
                for (size_t d = 0; d < lengths.size(); ++d)
                {
                    int const length = lengths[d];
                    int k = 0;
                    while ((2 << k) <= length)
                        ++k;
                    // Two runs of the largest power of two not above length, one at each end,
                    // cover the chord. For length 5 they cover samples 0 to 3 and 1 to 4; the
                    // overlap does not change a minimum or maximum.
                    float const* runs = level.data() + size_t(k) * size_t(padded);
                    combine(runs, runs + (length - (1 << k)), span - length + 1, chordRows + d * size_t(padded));
                }
            };
            for (int u = top; u < top + rows - 1; ++u)
                fillRow(u);
            for (int y = y0; y < y1; ++y)
            {
                fillRow(y + rows / 2);
                for (size_t c = 0; c < chords.size(); ++c)
                {
                    // Chord rows begin at column x0 - reach, so entry reach + first is where the
                    // chord for column x0 starts.
                    float const* from = slot(y + chords[c].dy) + size_t(slotOf[c]) * size_t(padded) +
                                        (reach + chords[c].first);
                    if (c == 0)
                        std::copy(from, from + n, acc.data());
                    else
                        combine(acc.data(), from, n, acc.data());
                }
                T const* centre = TypedSample<T>(in, x0, y, inputChannel);
                T* dst = TypedSample<T>(out, x0, y, outputChannel);
                // The centre belongs to the element, so when it is a number the extreme rests on
                // at least one real sample and not only on the infinities standing in for NaN.
                float const* extremes = acc.data();
                if (ps == 1 && out.pixelStep == 1)
                {
#pragma omp simd
                    for (int64_t x = 0; x < n; ++x)
                    {
                        float const c = float(centre[x]);
                        float const e = extremes[x];
                        dst[x] = T(c == c ? e : c);
                    }
                }
                else
                    for (int64_t x = 0; x < n; ++x)
                    {
                        float const c = float(centre[x * ps]);
                        dst[x * out.pixelStep] = T(c == c ? extremes[x] : c);
                    }
            }
        }
    }
    return true;
}

// Low weights draw a sample towards M in an erosion and towards 0 in a dilation. With M = 255, a
// neighbour of 100 under weight 0.5 erodes as 50 + 127.5 = 177.5, which replaces a centre of 200
// and is stored as 177 in 8 bits; a dilation counts it as 50 and keeps 200.
template <typename T>
bool MorphologyFilter::grayscaleMorphology(bool dilate, int inputChannel, int outputChannel)
{
    std::vector<Chord> const chords = flatChords();
    if (!chords.empty())
        return flatGrayscaleMorphology<T>(chords, dilate, inputChannel, outputChannel);
    if (!computeInnerArea(false))
        return false;
    BFImageBuffer const& in = *inImg;
    BFImageBuffer& out = *outImg;
    // Erosion: the minimum over the element of n w + M (1 - w), with M the
    // buffer's full value (n itself under a weight of 1); dilation: the
    // maximum of n w. The centre always takes part unweighted.
    float const M = float(in.maxValue);
    IntRect const inner = innerArea;
    int const taps = tapCount;
    int64_t const* const offsets = tapOffsets.data();
    float const* const weights = tapWeights.data();
    // Stays zero for a dilation, so that sample * weight + lift serves both operations. One entry
    // is kept even without taps.
    std::vector<float> lifts(size_t(std::max(taps, 1)), 0.0f);
    if (!dilate)
        for (int t = 0; t < taps; ++t)
            lifts[size_t(t)] = M * (1.0f - weights[t]);
    float const* const lift = lifts.data();
    int64_t const ps = in.pixelStep;
    int const rows = kernelRows;
    int const columns = kernelColumns;
    float const* const element = kernelValues.data();
    IntRect const bounds = in.area;
    auto combine = [dilate](float d, float v) { return dilate ? larger(d, v) : smaller(d, v); };
    ParallelTeam team(threadsForArea(out.area, 0, FilterSamples::kParallelPixels));
    runPasses(
        processingArea, inner, needsBorderPass, team.size(),
        [&](int y) {
            int const n = inner.right - inner.left;
            T const* src = TypedSample<T>(in, inner.left, y, inputChannel);
            if constexpr (std::is_same<T, float>::value)
            {
                if (ps == 1 && out.pixelStep == 1)
                {
                    T* dst = TypedSample<T>(out, inner.left, y, outputChannel);
                    if (dilate)
                        FilterSamples::maximumRow(src, n, offsets, weights, taps, dst);
                    else
                        FilterSamples::minimumRow(src, n, offsets, weights, lift, taps, dst);
                    return;
                }
            }
            thread_local std::vector<float> d;
            d.resize(size_t(n));
            float* const acc = d.data();
            for (int x = 0; x < n; ++x)
                acc[x] = float(src[x * ps]);
            // Applies one tap to the whole row at a time. acc starts as the centre samples, so a
            // NaN centre stays and other NaN samples are passed over.
            for (int t = 0; t < taps; ++t)
            {
                T const* s = src + offsets[t];
                float const w = weights[t];
                float const l = lift[t];
                for (int x = 0; x < n; ++x)
                    acc[x] = combine(acc[x], float(s[x * ps]) * w + l);
            }
            T* dst = TypedSample<T>(out, inner.left, y, outputChannel);
            for (int x = 0; x < n; ++x)
                dst[x * out.pixelStep] = T(acc[x]);
        },
        [&](int x, int y) {
            float d = float(*TypedSample<T>(in, x, y, inputChannel));
            for (int r = 0; r < rows; ++r)
            {
                int const v = mirrorCoordinate(y + r - rows / 2, bounds.top, bounds.bottom - 1);
                for (int c = 0; c < columns; ++c)
                {
                    float const w = element[r * columns + c];
                    // Zero weights lie outside the element; if counted, their 0 would win a
                    // dilation over negative float samples.
                    if (w == 0.0f)
                        continue;
                    int const u = mirrorCoordinate(x + c - columns / 2, bounds.left, bounds.right - 1);
                    float const n = float(*TypedSample<T>(in, u, v, inputChannel));
                    d = combine(d, n * w + (dilate ? 0.0f : M * (1.0f - w)));
                }
            }
            *TypedSample<T>(out, x, y, outputChannel) = T(d);
        });
    return true;
}
