/*
 * Scales a whole image to the size of another, with progress and abort. Scale picks a plain copy,
 * one interpolating stretch, one single-axis pass, or two passes through an intermediate image.
 * Vertical and Horizontal in turn pick CopyPixels, Shrink or Stretch for their axis. The public
 * functions only forward to these helpers, so each of the helpers they reach checks the layouts
 * itself. Outcomes travel as BFResult, and only the two-pass part of Scale turns allocation
 * exceptions into one.
 */
#include "BFImageUtilsProgressiveScale.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

#include "BFInterpolate.h"
#include "PixelOrganization.h"

namespace
{

BFResult const kDone(BFResult::kSuccess);
BFResult const kAborted(BFResult::kAborted);
BFResult const kOutOfMemory(BFResult::kOutOfMemory);
BFResult const kUnusable(BFResult::kFailure);

bool Aborted(AbortTester* tester)
{
    return tester && tester->AbortRequested();
}

// Corner-aligned scale of one axis: the first and last destination pixels fall
// on the first and last source pixels; a destination of one pixel takes the first.
double AxisScale(int sourceSize, int destinationSize)
{
    // Five source pixels onto three give 4 / 2 = 2, so the destination pixels fall on source
    // pixels 0, 2 and 4. For a single destination pixel the 0.5 is multiplied by offset 0 and does
    // not move the position, but it still sets the kernel width in Shrink.
    return destinationSize >= 2 ? double(sourceSize - 1) / double(destinationSize - 1) : 0.5;
}

template <typename T>
bool SameLayout(Image<T> const& source, Image<T> const& destination)
{
    // The loops here copy or sum the channels of a pixel as adjacent samples, using one channel
    // count for both images. That holds only for interleaved layouts with equal counts.
    return source.organization.totalChannels == destination.organization.totalChannels &&
           !source.organization.IsPlanar() && !destination.organization.IsPlanar();
}

// A source without pixels can only feed a destination without pixels.
template <typename T>
bool CanFeed(Image<T> const& source, Image<T> const& destination)
{
    return !(source.area.IsEmpty() && !destination.area.IsEmpty());
}

// Turns a weighted mean into a stored sample. There is no general definition, so a new sample type
// needs its own specialisation.
template <typename T>
T ShrinkResult(double v);

template <>
unsigned char ShrinkResult<unsigned char>(double v)
{
    // Adding 0.5 before the truncating cast rounds to nearest: 127.5 becomes 128. The limits are
    // tested before the cast because converting an out-of-range double to an integer is undefined;
    // 254.6 becomes 255.1 and is held at 255.
    v += 0.5;
    return v < 0.0 ? 0 : v > 255.0 ? 255 : static_cast<unsigned char>(v);
}

template <>
unsigned short ShrinkResult<unsigned short>(double v)
{
    // Sixteen-bit results end at 32768, not 65535. Only Shrink applies this limit; CopyPixels
    // passes larger samples through unchanged.
    v += 0.5;
    return v < 0.0 ? 0 : v > 32768.0 ? 32768 : static_cast<unsigned short>(v);
}

template <>
float ShrinkResult<float>(double v)
{
    // Float samples are neither rounded nor limited, so negative values and values above 1
    // survive.
    return static_cast<float>(v);
}

// Equal sizes: every sample of the matching source pixel, unchanged. Progress
// per row; the abort tester is never asked.
template <typename T>
BFResult CopyPixels(Image<T> const& source, Image<T>& destination, ProgressUpdateSink* sink, double start,
                    double end)
{
    // The areas may have different origins, so pixels are matched by their offset from the top
    // left corner. With a source starting at column 10 and a destination at 0, dx is 10.
    int const channels = source.organization.totalChannels;
    int const dx = source.area.left - destination.area.left;
    int const dy = source.area.top - destination.area.top;
    typename Image<T>::LeftToRightTopToBottomIterator it(destination);
    for (it.Start(destination.area, sink, start, end); it.Iterating(); it++)
    {
        T const* from = source.PixelAt(it.position.x + dx, it.position.y + dy);
        std::copy(from, from + channels, it.pixel.values);
    }
    return kDone;
}

// Samples each destination pixel at a single interpolated point. Called directly through
// StretchImage it also accepts a smaller destination, but then source pixels between the points
// are skipped rather than averaged.
template <typename T>
BFResult Stretch(Image<T> const& source, Image<T>& destination, AbortTester* tester, ProgressUpdateSink* sink,
                 double start, double end)
{
    if (!SameLayout(source, destination) || !CanFeed(source, destination))
        return kUnusable;
    IntRect const& s = source.area;
    IntRect const& d = destination.area;
    double const scaleX = AxisScale(s.Width(), d.Width());
    double const scaleY = AxisScale(s.Height(), d.Height());

    typename Image<T>::LeftToRightTopToBottomIterator it(destination);
    for (it.Start(d, sink, start, end); it.Iterating(); it++)
    {
        // Asking only at a row start means that an abort leaves complete rows behind and no
        // half-written one.
        if (it.AtRowStart() && Aborted(tester))
            return kAborted;
        // Positions are taken relative to the destination origin, scaled, then moved to the source
        // origin. Widening 3 pixels to 5 gives a scale of 0.5, so column 1 reads source position
        // 0.5, halfway between the first two pixels.
        Vector2<double> const p((it.position.x - d.left) * scaleX + s.left, (it.position.y - d.top) * scaleY + s.top);
        BFInterpolate::Interpolate(source, p, it.pixel);
    }
    return kDone;
}

// Taps of one destination position along the reduced axis, inside the source.
struct ShrinkTaps
{
    int first = 0;  // first source position taken
    std::vector<double> weights;
};

// Computes the kernel of each destination position once. The weights depend only on the position
// along the reduced axis, so Shrink uses the same table for all lines.
std::vector<ShrinkTaps> GaussianTaps(int sourceFirst, int sourceEnd, int destinationFirst, int count, double scale)
{
    // The kernel reaches two sigma to each side. With scale 2 and centre 2, sigma is 0.5 and reach
    // is 1, so positions 1 and 2 are taken with weights exp(-2), about 0.135, and 1; position 3 is
    // the excluded end.
    double const sigma = scale / 4.0;
    double const sigma2 = sigma * sigma;
    double const reach = scale / 2.0;
    std::vector<ShrinkTaps> taps(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        int const position = destinationFirst + i;
        double const c = (position - destinationFirst) * scale + sourceFirst;
        // Clamping both ends to the source leaves positions near an edge with fewer taps, which
        // the division by the weight sum in Shrink makes up for.
        int const from = std::max(static_cast<int>(std::floor(c - reach)), sourceFirst);
        int const to = std::min(static_cast<int>(std::ceil(c + reach)), sourceEnd);
        ShrinkTaps& t = taps[size_t(i)];
        t.first = from;
        for (int u = from; u < to; ++u)
        {
            double const du = u - c;
            double const dv = 0.0;  // the other axis is sampled at the centre itself
            t.weights.push_back(std::exp(-0.5 * (du * du + dv * dv) / sigma2));
        }
    }
    return taps;
}

// Reduces one axis by weighted means and walks the other pixel for pixel. A line is a row when the
// width is reduced and a column otherwise; the steps and pointers below are chosen accordingly, so
// one loop serves both directions.
template <typename T>
BFResult Shrink(Image<T> const& source, Image<T>& destination, bool reduceWidth, AbortTester* tester,
                ProgressUpdateSink* sink, double start, double end)
{
    if (!SameLayout(source, destination) || !CanFeed(source, destination))
        return kUnusable;
    IntRect const& s = source.area;
    IntRect const& d = destination.area;
    // The axis that is not reduced is walked pixel for pixel.
    if (reduceWidth ? s.Height() != d.Height() : s.Width() != d.Width())
        return kUnusable;

    int const channels = destination.organization.totalChannels;
    int const lines = reduceWidth ? d.Height() : d.Width();
    int const lineLength = reduceWidth ? d.Width() : d.Height();
    if (lines <= 0)
        return kDone;

    double const scale = reduceWidth ? AxisScale(s.Width(), d.Width()) : AxisScale(s.Height(), d.Height());
    // The table is indexed by the offset within a line, so it has lineLength entries, each holding
    // absolute source positions.
    std::vector<ShrinkTaps> const taps = reduceWidth ? GaussianTaps(s.left, s.right, d.left, lineLength, scale)
                                                     : GaussianTaps(s.top, s.bottom, d.top, lineLength, scale);
    std::vector<double> sums(size_t(std::max(channels, 0)));
    // These steps move along the reduced axis: from pixel to pixel within a row, or from row to
    // row within a column.
    int64_t const sourceStep = reduceWidth ? source.pixelStep : source.rowStep;
    int64_t const destinationStep = reduceWidth ? destination.pixelStep : destination.rowStep;

    for (int line = 0; line < lines; ++line)
    {
        // Progress is reported before the line is worked on, so the end value itself is not
        // reached here. Four lines over 0 .. 1 report 0, 0.25, 0.5 and 0.75.
        if (sink)
            sink->UpdateProgress(start + (end - start) * (double(line) / double(lines)));
        if (Aborted(tester))
            return kAborted;

        // Along a row (reduceWidth) or a column; the other coordinate is shared.
        int const sourceLine = reduceWidth ? s.top + line : s.left + line;
        T* out = reduceWidth ? destination.PixelAt(d.left, d.top + line) : destination.PixelAt(d.left + line, d.top);
        for (int i = 0; i < lineLength; ++i, out += destinationStep)
        {
            ShrinkTaps const& t = taps[size_t(i)];
            std::fill(sums.begin(), sums.end(), 0.0);
            double weightSum = 0.0;
            T const* in = nullptr;
            // A position without taps has nothing to read, so no source address is formed for it.
            if (!t.weights.empty())
                in = reduceWidth ? source.PixelAt(t.first, sourceLine) : source.PixelAt(sourceLine, t.first);
            for (double const w : t.weights)
            {
                for (int c = 0; c < channels; ++c)
                    sums[size_t(c)] += w * static_cast<double>(in[c]);
                weightSum += w;
                in += sourceStep;
            }
            // Dividing by the weights actually used keeps a uniform area at its value even where
            // the kernel is cut off at an edge. A position without taps, as when a one-pixel
            // source gives scale 0, yields 0 instead of dividing by zero.
            for (int c = 0; c < channels; ++c)
                out[c] = weightSum > 0.0 ? ShrinkResult<T>(sums[size_t(c)] / weightSum) : T(0);
        }
    }
    return kDone;
}

template <typename T>
BFResult Vertical(Image<T> const& source, Image<T>& destination, AbortTester* tester, ProgressUpdateSink* sink,
                  double start, double end)
{
    if (!SameLayout(source, destination) || !CanFeed(source, destination) ||
        source.area.Width() != destination.area.Width())
        return kUnusable;
    int const sH = source.area.Height();
    int const dH = destination.area.Height();
    // Equal heights need no resampling, and the copy keeps every sample exact. This path does not
    // ask the abort tester.
    if (sH == dH)
        return CopyPixels(source, destination, sink, start, end);
    if (dH < sH)
        return Shrink(source, destination, false, tester, sink, start, end);
    return Stretch(source, destination, tester, sink, start, end);
}

template <typename T>
BFResult Horizontal(Image<T> const& source, Image<T>& destination, AbortTester* tester, ProgressUpdateSink* sink,
                    double start, double end)
{
    // The heights must agree because this pass changes only the width. In the two-pass path the
    // intermediate image is built so that this holds.
    if (!SameLayout(source, destination) || !CanFeed(source, destination) ||
        source.area.Height() != destination.area.Height())
        return kUnusable;
    int const sW = source.area.Width();
    int const dW = destination.area.Width();
    if (sW == dW)
        return CopyPixels(source, destination, sink, start, end);
    if (dW < sW)
        return Shrink(source, destination, true, tester, sink, start, end);
    return Stretch(source, destination, tester, sink, start, end);
}

template <typename T>
BFResult Scale(Image<T> const& source, Image<T>& destination, AbortTester* tester, ProgressUpdateSink* sink,
               double start, double end)
{
    if (!SameLayout(source, destination) || !CanFeed(source, destination))
        return kUnusable;
    IntRect const& s = source.area;
    IntRect const& d = destination.area;
    int const sW = s.Width(), sH = s.Height(), dW = d.Width(), dH = d.Height();

    // The order of these tests matters. Once the stretch test has failed, at least one axis
    // shrinks, so equal widths then mean a shrinking height and equal heights a shrinking width.
    // Past all four tests both sizes differ, and two passes are needed.
    if (sW == dW && sH == dH)
        return CopyPixels(source, destination, sink, start, end);
    if (dW >= sW && dH >= sH)
        return Stretch(source, destination, tester, sink, start, end);
    if (sW == dW)
        return Vertical(source, destination, tester, sink, start, end);
    if (sH == dH)
        return Horizontal(source, destination, tester, sink, start, end);

    // Two passes, the growing axis first; when both shrink, the height first.
    bool const horizontalFirst = dW > sW;
    // The intermediate takes the destination's extent on the axis handled first and the source's
    // on the other. Going from 100 x 80 to 50 x 200, the height goes first, the intermediate is
    // 100 x 200, and the second pass reduces the width.
    IntRect const between = horizontalFirst ? IntRect(d.left, s.top, d.right, s.bottom)
                                            : IntRect(s.left, d.top, s.right, d.bottom);
    double const mid = start + (end - start) * 0.5;
    // Only the two passes report running out of memory as a result; a layout
    // too large to address is memory that cannot be had as well.
    try
    {
        // Using the source's organisation lets the intermediate pass the layout checks of both
        // passes.
        Image<T> intermediate(PixelOrganization(source.organization), between);
        // Cleared so that no sample of the result ever comes from stale memory.
        intermediate.Fill(T(0), between);

        BFResult const first = horizontalFirst ? Horizontal(source, intermediate, tester, sink, start, mid)
                                               : Vertical(source, intermediate, tester, sink, start, mid);
        // An abort or failure in the first pass returns before anything is written to the
        // destination.
        if (first.code != BFResult::kSuccess)
            return first;
        return horizontalFirst ? Vertical(intermediate, destination, tester, sink, mid, end)
                               : Horizontal(intermediate, destination, tester, sink, mid, end);
    }
    catch (std::bad_alloc const&)
    {
        return kOutOfMemory;
    }
    catch (std::length_error const&)
    {
        return kOutOfMemory;
    }
}

}  // namespace

namespace BFImageUtils
{

template <typename T>
BFResult ScaleImage(Image<T> const& source, Image<T>& destination, AbortTester* tester, ProgressUpdateSink* sink,
                    double start, double end)
{
    return Scale(source, destination, tester, sink, start, end);
}

template <typename T>
BFResult StretchImage(Image<T> const& source, Image<T>& destination, AbortTester* tester, ProgressUpdateSink* sink,
                      double start, double end)
{
    return Stretch(source, destination, tester, sink, start, end);
}

template <typename T>
BFResult ScaleImageVertical(Image<T> const& source, Image<T>& destination, AbortTester* tester,
                            ProgressUpdateSink* sink, double start, double end)
{
    return Vertical(source, destination, tester, sink, start, end);
}

template <typename T>
BFResult ScaleImageHorizontal(Image<T> const& source, Image<T>& destination, AbortTester* tester,
                              ProgressUpdateSink* sink, double start, double end)
{
    return Horizontal(source, destination, tester, sink, start, end);
}

template <typename T>
BFResult ShrinkImageInOneDimension(Image<T> const& source, Image<T>& destination, bool reduceWidth,
                                   AbortTester* tester, ProgressUpdateSink* sink, double start, double end)
{
    return Shrink(source, destination, reduceWidth, tester, sink, start, end);
}

// The template definitions are visible only in this .cpp, so each supported sample type must be
// instantiated here. A new type also needs a ShrinkResult specialisation.
#define LV_PROGRESSIVE_SCALE_INSTANCES(T)                                                                          \
    template BFResult ScaleImage<T>(Image<T> const&, Image<T>&, AbortTester*, ProgressUpdateSink*, double,       \
                                    double);                                                                     \
    template BFResult StretchImage<T>(Image<T> const&, Image<T>&, AbortTester*, ProgressUpdateSink*, double,     \
                                      double);                                                                   \
    template BFResult ScaleImageVertical<T>(Image<T> const&, Image<T>&, AbortTester*, ProgressUpdateSink*,       \
                                            double, double);                                                     \
    template BFResult ScaleImageHorizontal<T>(Image<T> const&, Image<T>&, AbortTester*, ProgressUpdateSink*,     \
                                              double, double);                                                   \
    template BFResult ShrinkImageInOneDimension<T>(Image<T> const&, Image<T>&, bool, AbortTester*,               \
                                                   ProgressUpdateSink*, double, double);

LV_PROGRESSIVE_SCALE_INSTANCES(unsigned char)
LV_PROGRESSIVE_SCALE_INSTANCES(unsigned short)
LV_PROGRESSIVE_SCALE_INSTANCES(float)

#undef LV_PROGRESSIVE_SCALE_INSTANCES

}  // namespace BFImageUtils
