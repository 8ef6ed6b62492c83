#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "AbortTester.h"
#include "GaussianBlurSmall.h"
#include "Image.h"
#include "ProgressUpdateSink.h"
#include "RecursiveGaussian.h"
#include "RenderAbortException.h"
#include "RowBands.h"
#include "SampleTraits.h"
#include "SingleChannelImage.h"
#include "SmallGaussianKernel.h"

namespace amplon {

namespace detail {

// One pass of the recursive blur over every row (direction 0) or column (1),
// blocks of lines on up to threads threads (the same result for any count).
// progress(i) is the fraction reported before line i.
template <typename T, typename Progress>
void RecursivePass(SingleChannelImage<T>& image, RecursiveGaussian const& g, AbortTester& abort, bool extendEdges,
                   int direction, bool divide, Progress progress, int threads = 1)
{
    IntRect const& r = image.area;
    int const W = r.Width(), H = r.Height();
    int const P = g.padding;
    int const lines = direction == 0 ? H : W;
    int const length = direction == 0 ? W : H;
    // Lines in blocks of side-by-side lanes: the recursions of neighbouring
    // lines run together, and columns are read and written row by row.
    int const lanes = 32;
    size_t const bufferSize = size_t(2 * P + length) * size_t(lanes);
    using Line = RecursiveGaussian::Sample;
    // Sample k of line i sits at base + i * across + k * along.
    T* const base = TypedSample<T>(image, r.left, r.top, 0);
    int64_t const across = direction == 0 ? image.rowStep : image.pixelStep;
    int64_t const along = direction == 0 ? image.pixelStep : image.rowStep;
    size_t const L = size_t(lanes);
    int const blocks = (lines + lanes - 1) / lanes;
    RowBands(0, blocks, threads, 4, [&](int firstBlock, int endBlock) {
        std::unique_ptr<Line[]> const forward(new Line[bufferSize]()), backward(new Line[bufferSize]());
        Line* const f = forward.get();
        Line* const b = backward.get();
        for (int block = firstBlock; block < endBlock; ++block)
        {
            int const first = block * lanes;
            int const count = std::min(lanes, lines - first);
            for (int line = first; line < first + count; ++line)
            {
                if (threads <= 1)
                    progress(line);
                if (abort.AbortRequested())
                    throw RenderAbortException();
            }
            T* const firstLine = base + int64_t(first) * across;
            for (int c = 0; c < count; ++c)
            {
                Line const lead = extendEdges ? Line(firstLine[c * across]) : 0.0;
                Line const trail = extendEdges ? Line(firstLine[c * across + int64_t(length - 1) * along]) : 0.0;
                for (int k = 0; k < P; ++k)
                {
                    f[size_t(k) * L + size_t(c)] = lead;
                    f[size_t(P + length + k) * L + size_t(c)] = trail;
                }
            }
            BlurLanes::Load(firstLine, across, along, count, length, f + size_t(P) * L, lanes);
            g.FilterLanes(f, b, length, lanes, divide);
            BlurLanes::Store(b + size_t(P) * L, lanes, count, length, firstLine, across, along);
        }
    });
}

} // namespace detail

// How far (in samples) the results of GaussianBlur can depend on what lies
// beyond the image's edge: the 5 x 5 window's radius below sigma 0.5, else
// the recursion's settling distance at the given full scale.
inline int GaussianBlurReach(double sigma, double full)
{
    if (!(sigma >= 0.01))
        return 0;
    if (sigma < 0.5)
        return 2;
    return RecursiveGaussian(sigma, true).SettlingDistance(full);
}

// Gaussian blur of a one-channel image in place: nothing below sigma 0.01
// (negative and NaN sigmas included), the 5 x 5 window below 0.5, else the
// recursive filter, rows then columns (nothing for an area under 4 x 4).
// Results rounded and limited to full scale. An abort request throws
// RenderAbortException; the image then holds the lines finished so far.
// The recursive filter's lines run on up to threads threads (progress then
// reports only the end of the range).
template <typename T>
void GaussianBlur(SingleChannelImage<T>& image, AbortTester& abort, bool extendEdges, ProgressUpdateSink* progress,
                  double sigma, double from, double to, int threads = 1)
{
    if (!(sigma >= 0.01))
        return;
    if (sigma < 0.5)
    {
        GaussianBlurSmall(SmallGaussianKernel::Square(sigma), image, abort, extendEdges, progress, from, to);
        return;
    }
    int const W = image.area.Width(), H = image.area.Height();
    if (W < 4 || H < 4)
        return;
    RecursiveGaussian const g(sigma, extendEdges);
    double const mid = (from + to) * 0.5;
    detail::RecursivePass(
        image, g, abort, extendEdges, 0, false,
        [&](int y) {
            if (progress)
                progress->UpdateProgress(from + double(y) / H * (mid - from));
        },
        threads);
    detail::RecursivePass(
        image, g, abort, extendEdges, 1, false,
        [&](int x) {
            if (progress)
                progress->UpdateProgress(mid + double(x) / W * (to - mid));
        },
        threads);
    if (progress && threads > 1)
        progress->UpdateProgress(to);
}

namespace detail {

template <typename T>
void GaussianBlurOneDirection(SingleChannelImage<T>& image, AbortTester& abort, bool extendEdges,
                              ProgressUpdateSink* progress, double sigma, double from, double to, int direction)
{
    if (!(sigma > 0.0))
        return;
    if (sigma < 0.5)
    {
        SmallGaussianKernel kernel = SmallGaussianKernel::ThreeTap(sigma);
        Image<T> view(image);
        if (direction == 0)
            GaussianBlurRowsSmall(kernel, view, abort, extendEdges, progress, from, to);
        else
            GaussianBlurColumnsSmall(kernel, view, abort, extendEdges, progress, from, to);
        return;
    }
    int const W = image.area.Width(), H = image.area.Height();
    if (W <= 3 || H <= 3)
        return;
    RecursiveGaussian const g(sigma, extendEdges);
    int const lines = direction == 0 ? H : W;
    RecursivePass(image, g, abort, extendEdges, direction, true, [&](int i) {
        if (progress)
            progress->UpdateProgress(from + double(i) / lines * (to - from));
    });
}

} // namespace detail

// The horizontal half of the blur: 3 taps below sigma 0.5, else the
// recursive filter along every row. Sigma 0 or below leaves the image alone.
template <typename T>
void GaussianBlurRows(SingleChannelImage<T>& image, AbortTester& abort, bool extendEdges, ProgressUpdateSink* progress,
                      double sigma, double from, double to)
{
    detail::GaussianBlurOneDirection(image, abort, extendEdges, progress, sigma, from, to, 0);
}

// The vertical half, likewise along every column.
template <typename T>
void GaussianBlurColumns(SingleChannelImage<T>& image, AbortTester& abort, bool extendEdges,
                         ProgressUpdateSink* progress, double sigma, double from, double to)
{
    detail::GaussianBlurOneDirection(image, abort, extendEdges, progress, sigma, from, to, 1);
}

} // namespace amplon
