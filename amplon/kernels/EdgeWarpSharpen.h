#pragma once

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "AbortTester.h"
#include "GaussianBlur.h"
#include "GreyPlaneFromImage.h"
#include "Image.h"
#include "ProgressRange.h"
#include "SampleTraits.h"
#include "SingleChannelImage.h"

namespace amplon {

namespace detail {

// What the resampling of every row shares: the shift per unit of map
// gradient, the limits of the positions and of the top-left sample.
struct WarpGeometry
{
    float k;
    float left, top, maxX, maxY;
    int lastX0, lastY0;
};

// One destination row of the warp, columns x0 .. x1, N channels known at
// compile time (0: the run-time count).
template <typename T, int N>
void WarpRow(Image<T> const& source, WarpGeometry const& w, T const* gRow, int64_t gStride, int y, int x0, int x1,
             T* out, int64_t outStep, int channels)
{
    int const n = N > 0 ? N : channels;
    int64_t const rowStep = source.rowStep, pixelStep = source.pixelStep;
    T const* const origin = TypedSample<T>(source, source.area.left, source.area.top, 0);
    T const* const last = TypedSample<T>(source, source.area.right - 1, source.area.bottom - 1, 0);
    // The resampling of one pixel from the cell (ix, iy) its position fell
    // in and the position's fractions fx and fy within it.
    auto resample = [&](int ix, int iy, float fx, float fy, T* o) {
        T const* p00 = origin + int64_t(iy - source.area.top) * rowStep + int64_t(ix - source.area.left) * pixelStep;
        T const* p01 = p00 + rowStep;
        T const* p10 = p00 + pixelStep;
        T const* p11 = p01 + pixelStep;
        // The bilinear weights (1 - fx)(1 - fy), fx(1 - fy), (1 - fx)fy and
        // fx fy, summed as two blends along the row and one between them:
        // the same sum, but equal samples give exactly their own level, so
        // the truncation below does not take a flat channel one level down.
        if constexpr (SampleTraits<T>::kInteger && (N == 3 || N == 4))
        {
            // The channels of a pixel side by side in one vector: per
            // channel the same operations in the same order as the loop
            // below, and the same truncation.
            typedef float Floats __attribute__((vector_size(16)));
            typedef int32_t Ints __attribute__((vector_size(16)));
            // Four samples read at once (with three channels the fourth,
            // unused, is the next pixel's), but one at a time at the
            // source's last pixel, whose fourth may lie past the buffer.
            typedef T Samples __attribute__((vector_size(4 * sizeof(T))));
            auto pixel = [last](T const* q) {
                if (N == 3 && q == last)
                    return Floats{float(q[0]), float(q[1]), float(q[2]), 0.0f};
                Samples in;
                __builtin_memcpy(&in, q, sizeof in);
                return __builtin_convertvector(__builtin_convertvector(in, Ints), Floats);
            };
            Floats const a = pixel(p00), b = pixel(p10), c = pixel(p01), d = pixel(p11);
            Floats const upper = a + (b - a) * fx;
            Floats const lower = c + (d - c) * fx;
            Floats const v = upper + (lower - upper) * fy;
            float const full = float(SampleTraits<T>::kFullScale);
            Floats const low = v > 0.0f ? v : Floats{};
            Floats const limited = low < full ? low : Floats{full, full, full, full};
            Ints const i = __builtin_convertvector(limited, Ints);
            for (int k = 0; k < N; ++k)
                o[k] = static_cast<T>(i[k]);
            return;
        }
        for (int c = 0; c < n; ++c)
        {
            float const a = float(p00[c]), b = float(p10[c]), e = float(p01[c]), d = float(p11[c]);
            float const upper = a + (b - a) * fx;
            float const lower = e + (d - e) * fx;
            o[c] = SampleTraits<T>::FromFloatTruncated(upper + (lower - upper) * fy);
        }
    };
    int x = x0;
    if constexpr (SampleTraits<T>::kInteger)
    {
        // The positions of eight pixels at a time: per lane the operations
        // of the pixel-by-pixel loop below.
        typedef float Floats __attribute__((vector_size(32)));
        typedef int32_t Ints __attribute__((vector_size(32)));
        typedef T Samples __attribute__((vector_size(8 * sizeof(T))));
        Floats const left = Floats{} + w.left, maxX = Floats{} + w.maxX, top = Floats{} + w.top, maxY = Floats{} + w.maxY;
        Ints const lastX0 = Ints{} + w.lastX0, lastY0 = Ints{} + w.lastY0;
        Ints const lanes = {0, 1, 2, 3, 4, 5, 6, 7};
        Floats const row = Floats{} + float(y);
        for (; x + 8 <= x1; x += 8)
        {
            T const* g = gRow + (x - x0);
            Samples right, leftOf, below, above;
            __builtin_memcpy(&right, g + 1, sizeof right);
            __builtin_memcpy(&leftOf, g - 1, sizeof leftOf);
            __builtin_memcpy(&below, g + gStride, sizeof below);
            __builtin_memcpy(&above, g - gStride, sizeof above);
            Floats const gx = __builtin_convertvector(__builtin_convertvector(right, Ints), Floats) -
                              __builtin_convertvector(__builtin_convertvector(leftOf, Ints), Floats);
            Floats const gy = __builtin_convertvector(__builtin_convertvector(below, Ints), Floats) -
                              __builtin_convertvector(__builtin_convertvector(above, Ints), Floats);
            Floats sx = __builtin_convertvector(lanes + x, Floats) - w.k * gx;
            sx = sx < left ? left : (maxX < sx ? maxX : sx);
            Floats sy = row - w.k * gy;
            sy = sy < top ? top : (maxY < sy ? maxY : sy);
            Ints ix = __builtin_convertvector(sx, Ints), iy = __builtin_convertvector(sy, Ints);
            ix = lastX0 < ix ? lastX0 : ix;
            iy = lastY0 < iy ? lastY0 : iy;
            Floats const fx = sx - __builtin_convertvector(ix, Floats), fy = sy - __builtin_convertvector(iy, Floats);
            for (int lane = 0; lane < 8; ++lane, out += outStep)
            {
                // Where the map is flat the position does not move and the
                // resampling gives the pixel itself.
                if (gx[lane] == 0.0f && gy[lane] == 0.0f)
                {
                    T const* p = origin + int64_t(y - source.area.top) * rowStep +
                                 int64_t(x + lane - source.area.left) * pixelStep;
                    for (int c = 0; c < n; ++c)
                        out[c] = p[c];
                    continue;
                }
                resample(ix[lane], iy[lane], fx[lane], fy[lane], out);
            }
        }
    }
    for (; x < x1; ++x, out += outStep)
    {
        T const* g = gRow + (x - x0);
        float const gx = float(g[1]) - float(g[-1]);
        float const gy = float(g[gStride]) - float(g[-gStride]);
        float sx = float(x) - w.k * gx;
        sx = sx < w.left ? w.left : std::min(sx, w.maxX);
        float sy = float(y) - w.k * gy;
        sy = sy < w.top ? w.top : std::min(sy, w.maxY);
        int const ix = std::min(int(sx), w.lastX0), iy = std::min(int(sy), w.lastY0);
        resample(ix, iy, sx - float(ix), sy - float(iy), out);
    }
}

// How a row of the edge-strength map above or below the grey plane reads
// the rows step apart from it.
enum class MapRowsBeyond
{
    // The row is first taken as the plane's edge row, so it repeats that
    // row's strength (the 8-bit steps).
    RepeatEdgeRow,
    // Each read is moved into the plane on its own, as the columns are, so
    // rows far enough out read the edge row twice and have no strength
    // down (the 16-bit steps).
    ClampEachRead
};

// The 8-bit steps take the first rule, the 16-bit (and float) ones the
// second.
template <typename T>
constexpr MapRowsBeyond MapRowsBeyondFor()
{
    return std::is_same_v<T, unsigned char> ? MapRowsBeyond::RepeatEdgeRow : MapRowsBeyond::ClampEachRead;
}

// One row of the edge-strength map, columns x0 .. x1 into out: half the
// grey plane's differences step pixels apart down and across, truncated.
// Each sampled column is moved into the plane on its own; a row beyond the
// plane reads its neighbours as rows says.
template <typename T>
void EdgeStrengthRow(SingleChannelImage<T> const& L, int step, int y, int x0, int x1, T* out, MapRowsBeyond rows)
{
    IntRect const& sa = L.area;
    int const row = std::clamp(y, sa.top, sa.bottom - 1);
    int const from = rows == MapRowsBeyond::RepeatEdgeRow ? row : y;
    auto lumRow = [&L, &sa](int r) { return TypedSample<T>(L, sa.left, std::clamp(r, sa.top, sa.bottom - 1), 0); };
    T const* const centre = lumRow(row);
    T const* const above = lumRow(from - step);
    T const* const below = lumRow(from + step);
    auto column = [&sa](int x) { return std::clamp(x, sa.left, sa.right - 1) - sa.left; };
    float const full = float(SampleTraits<T>::kFullScale);
    int const fullLevel = int(SampleTraits<T>::kFullScale);
    auto edge = [&](int x) {
        int const cx = column(x);
        float const P = float(centre[column(x - step)]), J = float(centre[column(x + step)]);
        float const N = float(above[cx]), R = float(below[cx]);
        float const v = std::trunc(std::fabs(J - P) * 0.5f + std::fabs(R - N) * 0.5f);
        out[x - x0] = static_cast<T>(v >= full ? full : (v <= 0.0f ? 0.0f : v));
    };
    // Where no read is clamped the loop runs without the clamps, which
    // lets it vectorise: v is not negative, so its truncation is the
    // integer conversion.
    int const first = std::clamp(sa.left + step, x0, x1);
    int const end = std::clamp(sa.right - step, first, x1);
    for (int x = x0; x < first; ++x)
        edge(x);
    {
        T const* c = centre - sa.left;
        T const* a = above - sa.left;
        T const* b = below - sa.left;
        T* o = out - x0;
        for (int x = first; x < end; ++x)
        {
            float const v = std::fabs(float(c[x + step]) - float(c[x - step])) * 0.5f + std::fabs(float(b[x]) - float(a[x])) * 0.5f;
            int const i = int(v);
            o[x] = static_cast<T>(i < fullLevel ? i : fullLevel);
        }
    }
    for (int x = end; x < x1; ++x)
        edge(x);
}

} // namespace detail

// How far (in pixels) EdgeWarpSharpen's results can depend on where its
// image ends: the edge map reads the grey plane step pixels out (clamped at
// the edge) and is blurred, the warp reads the map one pixel out, and a
// position moves by at most factor x amount x 4 pixels (the map's gradient
// is at most full scale), clamped at the edge too.
template <typename T>
int EdgeWarpSharpenReach(double const factors[2], float amount)
{
    float const s = float(std::max(factors[0], factors[1]));
    float const e = std::sqrt(amount) * std::sqrt(s) * 0.9f;
    int const step = int(std::floor(s + 0.5f));
    int const map = step + 1 + GaussianBlurReach(double(e), SampleTraits<T>::kFullScale);
    int const shift = int(std::ceil(double(s) * amount * 4.0)) + 2;
    return std::max(map, shift);
}

// Narrows soft edges of an enlarged strip: every destination pixel is
// resampled (bilinear, truncated) from a position moved along the gradient of a
// blurred edge-strength map, so pixels on an edge's flanks are taken from
// nearer its flat sides. source is a copy of destination (same area and
// layout); factors are the horizontal and vertical enlargement factors. A
// source under 2 x 2 pixels is copied unchanged. Only the pixels of
// destination inside resampled are written (the map is made for the whole
// destination all the same, so they are those of a whole run).
template <typename T>
void EdgeWarpSharpen(Image<T> const& source, Image<T>& destination, double const factors[2],
                     ProgressUpdateSink& progress, AbortTester& abort, float amount, IntRect const& resampled)
{
    IntRect const& sa = source.area;
    if (sa.Width() < 2 || sa.Height() < 2)
    {
        destination.CopyFrom(source, destination.area);
        return;
    }
    ProgressRange mapRange(progress, 0.0, 0.5);
    float const s = float(std::max(factors[0], factors[1]));
    SingleChannelImage<T> L(sa);
    GreyPlaneFromImage(source, L, abort);
    float const e = std::sqrt(amount) * std::sqrt(s) * 0.9f;
    int const margin = std::max(1, int(std::ceil(4.0f * e)));
    IntRect const gArea = destination.area.Expanded(margin);
    SingleChannelImage<T> G(gArea);
    int const m = int(std::floor(s + 0.5f));
    double const total = double(gArea.Width()) * gArea.Height();
    for (int y = gArea.top; y < gArea.bottom; ++y)
    {
        abort.ThrowIfAbortRequested();
        detail::EdgeStrengthRow(L, m, y, gArea.left, gArea.right, TypedSample<T>(G, gArea.left, y, 0),
                                detail::MapRowsBeyondFor<T>());
        mapRange.UpdateProgress(double(y - gArea.top + 1) * gArea.Width() / total);
    }
    GaussianBlur(G, abort, true, nullptr, double(e), 0.0, 1.0);

    float const k = s * amount * 4.0f / float(SampleTraits<T>::kFullScale);
    int const channels = destination.organization.totalChannels;
    IntRect const d = destination.area.Intersection(resampled);
    if (d.IsEmpty() || channels < 1)
        return;
    // Positions stay inside the source; the last column and row are read
    // exactly (a limit below them would blend them with their neighbours
    // even where nothing moves).
    detail::WarpGeometry const geometry{k, float(sa.left), float(sa.top), float(sa.right - 1), float(sa.bottom - 1),
                                        sa.right - 2, sa.bottom - 2};
    for (int y = d.top; y < d.bottom; ++y)
    {
        T* out = TypedSample<T>(destination, d.left, y, 0);
        T const* gRow = TypedSample<T>(G, d.left, y, 0);
        switch (channels)
        {
        case 1: detail::WarpRow<T, 1>(source, geometry, gRow, G.rowStep, y, d.left, d.right, out, destination.pixelStep, channels); break;
        case 3: detail::WarpRow<T, 3>(source, geometry, gRow, G.rowStep, y, d.left, d.right, out, destination.pixelStep, channels); break;
        case 4: detail::WarpRow<T, 4>(source, geometry, gRow, G.rowStep, y, d.left, d.right, out, destination.pixelStep, channels); break;
        default: detail::WarpRow<T, 0>(source, geometry, gRow, G.rowStep, y, d.left, d.right, out, destination.pixelStep, channels); break;
        }
    }
}

// The same over the whole destination.
template <typename T>
void EdgeWarpSharpen(Image<T> const& source, Image<T>& destination, double const factors[2],
                     ProgressUpdateSink& progress, AbortTester& abort, float amount)
{
    EdgeWarpSharpen(source, destination, factors, progress, abort, amount, destination.area);
}

} // namespace amplon
