/*
 * Resamples an image with a separable filter of four or eight taps whose weights come from a
 * lookup table. Column offsets, column weights and row weights are worked out before the first
 * pixel is written. Then, for each destination row, the source rows its window needs are filtered
 * horizontally into a small cache of float rows, and the cached rows are summed vertically,
 * converted and stored. The cache is a ring with one slot per tap, so neighbouring destination
 * rows share filtered rows as the window moves down. The two public functions differ only in the
 * tap count they pass to ScaleTaps.
 */
#include "BFImageUtilsTapScaling.h"

#include <emmintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "BFImageUtilsLanczos.h"
#include "BFMath.h"

namespace BFImageUtils
{

namespace
{

// Index relative to an edge of extent pixels, mirrored about the outermost
// pixel (which is not repeated), then clamped for taps beyond one reflection.
int Reflect(int rho, int extent)
{
    // For an extent of 5, index -2 becomes 2 and 5 becomes 3. Index -7 turns into 7, which is
    // still outside and is clamped to 4. With an extent of 1 every index gives 0.
    int const last = extent - 1;
    if (rho < 0)
        rho = -rho;
    else if (rho > last)
        rho = 2 * last - rho;
    return std::max(0, std::min(rho, last));
}

int PositiveMod(int v, int m)
{
    // The % operator takes the sign of v, and windows near the top begin at negative rows: -1 % 4
    // is -1, which must become slot 3 to index the cache.
    int const r = v % m;
    return r < 0 ? r + m : r;
}

// Normalised weights of the taps at distances, looked up in the kernel.
template <int Taps>
void LookUpWeights(float const (&distance)[Taps], std::vector<float> const& kernel, float* weights)
{
    // One over the kernel's reach (2 for four taps, 4 for eight), which turns a distance into a
    // fraction of the table.
    constexpr float kSpan = Taps == 4 ? 0.5f : 0.25f;
    int const n = static_cast<int>(kernel.size());
    float const last = static_cast<float>(n - 1);
    float sum = 0.0f;
    for (int k = 0; k < Taps; ++k)
    {
        // The index is truncated, with no blending between entries: distance 0.5 with four taps
        // and 10000 entries gives 0.25 * 9999 = 2499.75, so entry 2499. Distances can exceed the
        // reach, because negative positions truncate toward zero: at X = -0.3 the base is 0 and
        // the tap at +2 is 2.3 away, which takes the last entry.
        int const index = std::min(TruncToIntSafe((distance[k] * kSpan) * last), n - 1);
        weights[k] = kernel[static_cast<size_t>(std::max(index, 0))];
        sum = k == 0 ? weights[0] : sum + weights[k];
    }
    // Dividing by the sum keeps flat areas flat and cancels any constant scale in the table, such
    // as the 1 / s of the tent. The weights found must therefore not sum to zero.
    float const inverse = 1.0f / sum;
    for (int k = 0; k < Taps; ++k)
        weights[k] = weights[k] * inverse;
}

// out[i * samples + c] = sum over k of weights[i * Taps + k] * row[offsets[i * Taps + k] + c], in k order.
template <int Taps>
void FilterRowGather(float const* row, int64_t rowLength, int samples, int const* offsets, float const* weights,
                     int count, float* out)
{
    if (samples == 1)
    {
        int i = 0;
        // Four output pixels are computed together, one per lane, each lane gathering its own
        // taps. Products are added in the same tap order as in the loop for the remaining pixels.
        for (; i + 4 <= count; i += 4)
        {
            int const* o = offsets + i * Taps;
            float const* w = weights + i * Taps;
            __m128 acc = _mm_mul_ps(_mm_setr_ps(w[0], w[Taps], w[2 * Taps], w[3 * Taps]),
                                    _mm_setr_ps(row[o[0]], row[o[Taps]], row[o[2 * Taps]], row[o[3 * Taps]]));
            for (int k = 1; k < Taps; ++k)
                acc = _mm_add_ps(acc, _mm_mul_ps(_mm_setr_ps(w[k], w[Taps + k], w[2 * Taps + k], w[3 * Taps + k]),
                                                 _mm_setr_ps(row[o[k]], row[o[Taps + k]], row[o[2 * Taps + k]],
                                                             row[o[3 * Taps + k]])));
            _mm_storeu_ps(out + i, acc);
        }
        for (; i < count; ++i)
        {
            int const* o = offsets + i * Taps;
            float const* w = weights + i * Taps;
            float acc = w[0] * row[o[0]];
            for (int k = 1; k < Taps; ++k)
                acc = acc + w[k] * row[o[k]];
            out[i] = acc;
        }
        return;
    }
    // Vectors needed for one pixel, rounded up: 3 samples take one vector with a spare lane, 5
    // samples take two with three spare lanes.
    int const vectors = (samples + 3) / 4;
    bool const partial = samples % 4 != 0;
    for (int i = 0; i < count; ++i)
    {
        int const* o = offsets + i * Taps;
        float const* w = weights + i * Taps;
        float* to = out + static_cast<int64_t>(i) * samples;
        // The last pixel has no successor to absorb the spare lanes, so a vector store there could
        // run past the end of out. It is computed sample by sample.
        bool fits = !(partial && i == count - 1);
        // Each load reads 4 * vectors floats from the tap's offset. With 3 samples, a tap on the
        // row's last pixel starts at rowLength - 3 and would read one float too many, so such
        // pixels also take the scalar loop.
        for (int k = 0; k < Taps && fits; ++k)
            fits = o[k] + 4 * vectors <= rowLength;
        if (!fits)
        {
            for (int c = 0; c < samples; ++c)
            {
                float acc = w[0] * row[o[0] + c];
                for (int k = 1; k < Taps; ++k)
                    acc = acc + w[k] * row[o[k] + c];
                to[c] = acc;
            }
            continue;
        }
        // Lanes past the pixel spill into the next pixel, written afterwards.
        for (int v = 0; v < vectors; ++v)
        {
            float const* r = row + 4 * v;
            __m128 acc = _mm_mul_ps(_mm_set1_ps(w[0]), _mm_loadu_ps(r + o[0]));
            for (int k = 1; k < Taps; ++k)
                acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(w[k]), _mm_loadu_ps(r + o[k])));
            _mm_storeu_ps(to + 4 * v, acc);
        }
    }
}

template <typename T>
void LoadSamples(T const* in, int64_t step, int samples, int count, float* out)
{
    // Pixels that adjoin form one unbroken run, so 10 pixels of 3 samples are loaded as 30 values
    // in a single call. Otherwise the values between the wanted samples are stepped over.
    if (step == samples)
    {
        LanczosLoadRow(in, static_cast<int64_t>(count) * samples, out);
        return;
    }
    for (int i = 0; i < count; ++i, in += step)
        for (int c = 0; c < samples; ++c)
            *out++ = static_cast<float>(in[c]);
}

// Number of source rows filtered together. It sizes both pending arrays and sourceRows, and
// reaching it triggers a flush.
constexpr int kBatch = 4;

template <int Taps, typename T>
void ScaleTaps(Image<T>& destination, Image<T> const& source, IntRect const& sourceRect,
               IntRect const& destinationRect, std::vector<float> const& kernel)
{
    constexpr int kFirstTap = Taps == 4 ? -1 : -3;
    IntRect const& dst = destination.area;
    IntRect const& src = source.area;
    // A turned-over destination rectangle would move the row window upward,
    // which the row cache is not built for.
    if (dst.IsEmpty() || src.IsEmpty() || destinationRect.IsEmpty() || kernel.empty())
        return;
    // When the pixel steps differ, the smaller one decides: from 4 to 3, three samples are
    // filtered. Extra values in a wider destination pixel are not written.
    int const samples = static_cast<int>(std::min(source.pixelStep, destination.pixelStep));
    if (samples <= 0)
        return;

    int const srcW = sourceRect.Width();
    int const srcH = sourceRect.Height();
    int const dstW = destinationRect.Width();
    int const dstH = destinationRect.Height();
    float const scaleX = static_cast<float>(srcW) / static_cast<float>(dstW);
    float const scaleY = static_cast<float>(srcH) / static_cast<float>(dstH);
    float const cx = static_cast<float>(sourceRect.left) + static_cast<float>(srcW - 1) * 0.5f;
    float const cy = static_cast<float>(sourceRect.top) + static_cast<float>(srcH - 1) * 0.5f;
    float const dx = static_cast<float>(destinationRect.left) + static_cast<float>(dstW - 1) * 0.5f;
    float const dy = static_cast<float>(destinationRect.top) + static_cast<float>(dstH - 1) * 0.5f;

    int const width = dst.Width();
    int const height = dst.Height();
    int const imageW = src.Width();
    int const imageH = src.Height();

    // Columns: reflected source columns relative to the image's left edge.
    std::vector<float> xWeights(static_cast<size_t>(width) * Taps);
    std::vector<int> xColumns(static_cast<size_t>(width) * Taps);
    for (int i = 0; i < width; ++i)
    {
        // Centre maps to centre. From 8 columns to 4 the scale is 2, so column 0 reads at (0 -
        // 1.5) * 2 + 3.5 = 0.5 and column 3 at 6.5. With four taps the latter uses columns 5 to 8,
        // and 8 is mirrored to 6.
        float const X = (static_cast<float>(dst.left + i) - dx) * scaleX + cx;
        int const b = TruncToIntSafe(X);
        float const f = X - static_cast<float>(b);
        float distance[Taps];
        for (int k = 0; k < Taps; ++k)
        {
            distance[k] = std::fabs(f - static_cast<float>(kFirstTap + k));
            // Mirroring happens at the edges of the source image, not of sourceRect, so taps may
            // use pixels outside sourceRect where the image holds them.
            xColumns[i * Taps + k] = Reflect(b + kFirstTap + k - src.left, imageW);
        }
        LookUpWeights<Taps>(distance, kernel, xWeights.data() + i * Taps);
    }
    // Rows: window start and weights per destination row.
    std::vector<float> yWeights(static_cast<size_t>(height) * Taps);
    std::vector<int> yStart(static_cast<size_t>(height));
    for (int j = 0; j < height; ++j)
    {
        float const Y = (static_cast<float>(dst.top + j) - dy) * scaleY + cy;
        int const b = TruncToIntSafe(Y);
        float distance[Taps];
        for (int k = 0; k < Taps; ++k)
            distance[k] = std::fabs(Y - static_cast<float>(b + kFirstTap + k));
        // The start stays unmirrored, unlike the columns. The cache relies on window rows being
        // consecutive, and mirroring is left until a row is loaded.
        yStart[j] = b + kFirstTap;
        LookUpWeights<Taps>(distance, kernel, yWeights.data() + j * Taps);
    }

    // Only the span of columns the taps read is converted.
    int const colMin = *std::min_element(xColumns.begin(), xColumns.end());
    int const colMax = *std::max_element(xColumns.begin(), xColumns.end()) + 1;
    std::vector<int> offsets(xColumns.size());
    // Offsets count floats from the start of a converted row, which begins at colMin rather than
    // at the image's left edge.
    for (size_t n = 0; n < xColumns.size(); ++n)
        offsets[n] = (xColumns[n] - colMin) * samples;

    // Away from the image's edges a column's taps read consecutive columns:
    // that middle run takes the contiguous-window filter, the ends gather.
    auto contiguous = [&](int i) {
        for (int k = 1; k < Taps; ++k)
            if (xColumns[i * Taps + k] != xColumns[i * Taps] + k)
                return false;
        return true;
    };
    // If no column is contiguous, both bounds end at width and the first gather does the whole
    // row. Columns after the run may have any offsets, since the second gather accepts them all.
    int runStart = 0;
    while (runStart < width && !contiguous(runStart))
        ++runStart;
    int runEnd = runStart;
    while (runEnd < width && contiguous(runEnd))
        ++runEnd;
    std::vector<int> starts(static_cast<size_t>(width));
    for (int i = runStart; i < runEnd; ++i)
        starts[i] = offsets[i * Taps];

    int64_t const rowLength = static_cast<int64_t>(width) * samples;
    size_t const span = static_cast<size_t>(colMax - colMin) * samples;
    // Four samples of padding let the last window's vector loads run on.
    std::vector<float> sourceRows((span + 4) * kBatch, 0.0f);
    std::vector<float> cache(static_cast<size_t>(rowLength) * Taps);
    // Window row held by each slot; window rows are consecutive, so a window
    // always occupies distinct slots.
    int cachedRow[Taps];
    // INT_MIN marks an empty slot, so the first destination row fills the whole cache.
    std::fill(cachedRow, cachedRow + Taps, INT_MIN);
    std::vector<float> summed(static_cast<size_t>(rowLength));
    float const* rows[Taps];
    T const max = static_cast<T>(destination.maxValue);
    std::vector<T> scratch(static_cast<size_t>(rowLength));
    // Only when the destination's samples adjoin can a converted row be written straight into the
    // image. Otherwise it goes through scratch and is spread out, leaving the values in between
    // alone.
    bool const packedOut = destination.pixelStep == samples && destination.channelStep == 1;

    // Rows missing from the cache are filtered in batches sharing the weights.
    int pendingRows[kBatch];
    float* pendingOut[kBatch];
    int pending = 0;
    // Filters the pending rows into their cache slots. Every row is completed in three stretches:
    // columns before runStart, the contiguous run for all rows in one call, and columns from
    // runEnd on. The stride of span + 4 must match the layout of sourceRows.
    auto flush = [&] {
        float const* in[kBatch];
        float* runOut[kBatch];
        for (int b = 0; b < pending; ++b)
        {
            float* converted = sourceRows.data() + b * (span + 4);
            LoadSamples(source.PixelAt(src.left + colMin, pendingRows[b]), source.pixelStep, samples,
                        colMax - colMin, converted);
            in[b] = converted;
            runOut[b] = pendingOut[b] + static_cast<int64_t>(runStart) * samples;
            FilterRowGather<Taps>(converted, static_cast<int64_t>(span), samples, offsets.data(), xWeights.data(),
                                  runStart, pendingOut[b]);
        }
        LanczosFilterRows(in, pending, static_cast<int64_t>(span) + 4, samples, starts.data() + runStart,
                          xWeights.data() + static_cast<int64_t>(runStart) * Taps, Taps, Taps, runEnd - runStart,
                          runOut);
        for (int b = 0; b < pending; ++b)
            FilterRowGather<Taps>(in[b], static_cast<int64_t>(span), samples, offsets.data() + runEnd * Taps,
                                  xWeights.data() + runEnd * Taps, width - runEnd,
                                  pendingOut[b] + static_cast<int64_t>(runEnd) * samples);
        pending = 0;
    };

    for (int j = 0; j < height; ++j)
    {
        for (int k = 0; k < Taps; ++k)
        {
            int const windowRow = yStart[j] + k;
            // With four taps, window rows 5 to 8 occupy slots 1, 2, 3 and 0. When the window moves
            // on to 6 to 9, three rows are found in place and only row 9 is filtered, replacing
            // row 5. If the window has not moved, nothing is filtered.
            int const slot = PositiveMod(windowRow, Taps);
            float* filtered = cache.data() + slot * rowLength;
            rows[k] = filtered;
            if (cachedRow[slot] == windowRow)
                continue;
            // Two window rows can mirror to the same source row near an edge; each is then
            // filtered into its own slot.
            pendingRows[pending] = src.top + Reflect(windowRow - src.top, imageH);
            pendingOut[pending] = filtered;
            // The slot is marked before its data exists. This holds because nothing reads the
            // cache until the pending rows have been flushed.
            cachedRow[slot] = windowRow;
            if (++pending == kBatch)
                flush();
        }
        // A partly filled batch must be finished here, as the column filter reads all the slots
        // next.
        if (pending > 0)
            flush();
        // The pointers in rows follow window order even though the slots are rotated, so weight k
        // meets window row k.
        LanczosFilterColumns(rows, yWeights.data() + j * Taps, Taps, rowLength, summed.data());
        T* out = destination.PixelAt(dst.left, dst.top + j);
        if (packedOut)
        {
            LanczosConvertRow(summed.data(), rowLength, max, out);
            continue;
        }
        LanczosConvertRow(summed.data(), rowLength, max, scratch.data());
        T const* v = scratch.data();
        for (int i = 0; i < width; ++i, out += destination.pixelStep)
            for (int c = 0; c < samples; ++c)
                out[c] = *v++;
    }
}

}  // namespace

template <typename T>
void ScaleImage4tap(Image<T>& destination, Image<T> const& source, IntRect const& sourceRect,
                    IntRect const& destinationRect, std::vector<float> const& kernel)
{
    ScaleTaps<4>(destination, source, sourceRect, destinationRect, kernel);
}

template <typename T>
void ScaleImage8tap(Image<T>& destination, Image<T> const& source, IntRect const& sourceRect,
                    IntRect const& destinationRect, std::vector<float> const& kernel)
{
    ScaleTaps<8>(destination, source, sourceRect, destinationRect, kernel);
}

#define BF_TAP_INSTANCES(T)                                                                                          \
    template void ScaleImage4tap<T>(Image<T>&, Image<T> const&, IntRect const&, IntRect const&,                     \
                                    std::vector<float> const&);                                                     \
    template void ScaleImage8tap<T>(Image<T>&, Image<T> const&, IntRect const&, IntRect const&,                     \
                                    std::vector<float> const&);
// Every sample type listed here also needs the row loading and conversion helpers used in
// ScaleTaps to exist for it.
BF_TAP_INSTANCES(unsigned char)
BF_TAP_INSTANCES(unsigned short)
BF_TAP_INSTANCES(float)
#undef BF_TAP_INSTANCES

}  // namespace BFImageUtils
