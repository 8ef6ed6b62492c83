/*
 * Convolves images in place with small Gaussian windows: 5 x 5 over one channel, or three taps
 * along rows or columns over every channel. Each routine first copies the area into a padded
 * buffer, so results can overwrite the image while later windows still read unfiltered samples.
 * Weights are normalised to sum to 1, and output goes column by column in both directions, with
 * abort tested before each column. An abort therefore leaves the columns to the left filtered and
 * the rest as they were.
 */
#pragma once

#include <cmath>
#include <vector>

#include "AbortTester.h"
#include "Image.h"
#include "MirrorIndex.h"
#include "ProgressUpdateSink.h"
#include "RenderAbortException.h"
#include "SampleTraits.h"
#include "SingleChannelImage.h"
#include "SmallGaussianKernel.h"

namespace amplon {

// The 5 x 5 convolution of a one-channel image in place, columns left to
// right, each top to bottom; results rounded and limited to full scale. With
// extendEdges the window reads mirrored samples beyond the area, else zeros.
// An abort request throws RenderAbortException at the top of a column.
template <typename T>
void GaussianBlurSmall(SmallGaussianKernel const& kernel, SingleChannelImage<T>& image, AbortTester& abort,
                       bool extendEdges, ProgressUpdateSink* progress, double from, double to)
{
    IntRect const& r = image.area;
    if (r.IsEmpty())
        return;
    int const R = 2;
    int const W = r.Width(), H = r.Height();
    int const ew = W + 2 * R;
    // Zero-filled because the loop below skips the border when extendEdges is false. An area of 10
    // x 6 needs 14 x 10 samples.
    std::vector<T> extended(size_t(ew) * size_t(H + 2 * R), T(0));
    for (int y = -R; y < H + R; ++y)
        for (int x = -R; x < W + R; ++x)
        {
            bool const inside = x >= 0 && x < W && y >= 0 && y < H;
            if (!extendEdges && !inside)
                continue;
            int const sx = MirrorIndex(r.left + x, r.left, r.right);
            int const sy = MirrorIndex(r.top + y, r.top, r.bottom);
            // Image sample (x, y), relative to the area, lands at (x + 2, y + 2) in the buffer.
            extended[size_t(y + R) * size_t(ew) + size_t(x + R)] = *image.SampleAt(sx, sy);
        }
    double weights[5][5];
    double sum = 0.0;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
        {
            // The exponent uses the squared distance from the centre tap: 0 in the middle, 8 at
            // the corners.
            weights[j][i] = std::exp(-double((R - i) * (R - i) + (R - j) * (R - j)) * kernel.coefficient);
            sum += weights[j][i];
        }
    // Keeps a constant area constant. The sum includes taps that fall on zero padding, so without
    // extendEdges samples near the border are pulled towards zero.
    for (auto& row : weights)
        for (double& w : row)
            w /= sum;
    // Multiplied as doubles, so a large area cannot overflow int; the empty check above keeps it
    // from being zero.
    double const total = double(W) * double(H);
    for (int x = 0; x < W; ++x)
    {
        if (abort.AbortRequested())
            throw RenderAbortException();
        for (int y = 0; y < H; ++y)
        {
            double value = 0.0;
            for (int j = 0; j < 5; ++j)
            {
                // Points at the window's left end without subtracting R, since the padding already
                // shifts by it: buffer column x is image column x - 2.
                T const* e = extended.data() + size_t(y + j) * size_t(ew) + size_t(x);
                for (int i = 0; i < 5; ++i)
                    value += weights[j][i] * double(e[i]);
            }
            *image.SampleAt(r.left + x, r.top + y) = SampleTraits<T>::FromReal(value);
        }
        if (progress)
            progress->UpdateProgress(from + (to - from) * (double(x + 1) * H) / total);
    }
}

namespace detail {

// The 3-tap convolution along one direction (0 rows, 1 columns) of every channel.
template <typename T>
void GaussianBlurThreeTap(SmallGaussianKernel& kernel, Image<T>& image, AbortTester& abort, bool extendEdges,
                          ProgressUpdateSink* progress, double from, double to, int direction)
{
    IntRect const& r = image.area;
    int const channels = image.organization.totalChannels;
    // The negated comparison also turns away a NaN sigma, and zero must not reach the division
    // below.
    if (r.IsEmpty() || channels <= 0 || !(kernel.sigma > 0.0))
        return;
    int const R = 1;
    int const W = r.Width(), H = r.Height();
    // Pads only along the filtered direction: 10 x 6 becomes 12 x 6 for rows and 10 x 8 for
    // columns.
    int const ew = direction == 0 ? W + 2 * R : W;
    int const eh = direction == 0 ? H : H + 2 * R;
    int const ox = direction == 0 ? R : 0, oy = direction == 0 ? 0 : R;
    std::vector<T> extended(size_t(ew) * size_t(eh) * size_t(channels), T(0));
    for (int y = 0; y < eh; ++y)
        for (int x = 0; x < ew; ++x)
        {
            int const lx = x - ox, ly = y - oy;
            bool const inside = lx >= 0 && lx < W && ly >= 0 && ly < H;
            if (!extendEdges && !inside)
                continue;
            T const* p = image.PixelAt(MirrorIndex(r.left + lx, r.left, r.right), MirrorIndex(r.top + ly, r.top, r.bottom));
            T* e = extended.data() + (size_t(y) * size_t(ew) + size_t(x)) * size_t(channels);
            // The buffer holds a pixel's channels side by side whatever the image's channelStep,
            // so the taps below need only one stride.
            for (int c = 0; c < channels; ++c)
                e[c] = p[c * image.channelStep];
        }
    // Overwrites the coefficient in the caller's kernel, so whatever it held before has no effect.
    kernel.coefficient = 1.0 / (2.0 * kernel.sigma * kernel.sigma);
    double w[3];
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        // The factor in front of exp is the same for all three taps and cancels in the division by
        // sum. Sigma 0.4 gives coefficient 3.125 and weights of about 0.040, 0.919 and 0.040.
        w[i] = kernel.sigma * 2.5066282747946493 * std::exp(-double((R - i) * (R - i)) * kernel.coefficient);
        sum += w[i];
    }
    for (double& v : w)
        v /= sum;
    // Distance in samples between taps: with 3 channels and W = 10, it is 3 along a row and 30
    // down a column.
    size_t const stepAlong = direction == 0 ? size_t(channels) : size_t(ew) * size_t(channels);
    double const total = double(W) * double(H);
    for (int x = 0; x < W; ++x)
    {
        abort.ThrowIfAbortRequested();
        for (int y = 0; y < H; ++y)
        {
            // Window start: (x, y) in extended coordinates is (x + ox - R, y + oy - R) along the direction.
            T const* e = extended.data() +
                         ((size_t(y + oy - (direction == 1 ? R : 0)) * size_t(ew)) + size_t(x + ox - (direction == 0 ? R : 0))) *
                             size_t(channels);
            T* out = image.PixelAt(r.left + x, r.top + y);
            for (int c = 0; c < channels; ++c)
            {
                double acc = 0.0;
                for (int i = 0; i < 3; ++i)
                    acc += w[i] * double(e[size_t(i) * stepAlong + size_t(c)]);
                // Converted only after the three taps are summed in double, so each direction
                // rounds once; running both directions rounds twice.
                out[c * image.channelStep] = SampleTraits<T>::FromReal(acc);
            }
        }
        // Counts finished columns, so the last one reports the end of the range; with W = 4 the
        // first reports a quarter of the way.
        if (progress)
            progress->UpdateProgress(from + (to - from) * (double(x + 1) * H) / total);
    }
}

} // namespace detail

// Three taps along each row, every channel, in place.
template <typename T>
void GaussianBlurRowsSmall(SmallGaussianKernel& kernel, Image<T>& image, AbortTester& abort, bool extendEdges,
                           ProgressUpdateSink* progress, double from, double to)
{
    detail::GaussianBlurThreeTap(kernel, image, abort, extendEdges, progress, from, to, 0);
}

// Three taps along each column, every channel, in place.
template <typename T>
void GaussianBlurColumnsSmall(SmallGaussianKernel& kernel, Image<T>& image, AbortTester& abort, bool extendEdges,
                              ProgressUpdateSink* progress, double from, double to)
{
    detail::GaussianBlurThreeTap(kernel, image, abort, extendEdges, progress, from, to, 1);
}

} // namespace amplon
