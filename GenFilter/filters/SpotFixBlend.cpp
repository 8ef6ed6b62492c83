/*
 * Copies or heals one spot of a float image through a 16-bit mask, and draws the mask and boundary
 * data for display. A heal runs in a fixed order: find the zero-mask pixels that touch the mask,
 * measure how far the destination differs from the source there, then spread those differences
 * over the spot and add them to the source. The list of boundary points carries the data between
 * these steps, so they can run whole or in strips. A clone needs no boundary and blends the source
 * straight in. Nothing is kept between calls.
 */
#include "SpotFixBlend.h"

#include "AbortTester.h"
#include "DummyAbortTester.h"
#include "DummyProgressUpdateSink.h"
#include "ProgressRange.h"

#include <algorithm>
#include <cmath>

namespace SpotFixBlend {

namespace {

// A mask sample of 32768 becomes exactly 1.0 and 16384 becomes 0.5; the factor is a power of two,
// so the scaling adds no rounding.
constexpr float kMaskScale = 1.0f / 32768.0f;
// Must not exceed the length of BoundaryPoint::difference, which ComputeBoundaryErrors fills up to
// this count.
constexpr int kMaxChannels = 6;

// Reads one float sample at image coordinates, not at an index from the buffer's corner. The image
// must hold 4-byte float samples and contain the point.
float sample(const BFImageBuffer& image, int x, int y, int c)
{
    return *TypedSample<float>(image, x, y, c);
}

// Bilinear value of channel c at (gx, gy).
float bilinearAt(const BFImageBuffer& source, float gx, float gy, int c)
{
    // floor and not a cast, because a cast rounds negative values toward zero: -0.25 has to give
    // pixel -1 with fraction 0.75, not pixel 0 with a negative weight.
    float const fi = std::floor(gx);
    float const fj = std::floor(gy);
    int const i0 = int(fi);
    int const j0 = int(fj);
    float const fx = gx - fi;
    float const fy = gy - fj;
    // All four neighbours are read even when a fraction is 0, so column i0 + 1 and row j0 + 1 must
    // exist in the source. At gx = 10 column 11 is still read, with weight 0.
    float const s00 = sample(source, i0, j0, c);
    float const s10 = sample(source, i0 + 1, j0, c);
    float const s01 = sample(source, i0, j0 + 1, c);
    float const s11 = sample(source, i0 + 1, j0 + 1, c);
    return (s00 * (1 - fx) + s10 * fx) * (1 - fy) + (s01 * (1 - fx) + s11 * fx) * fy;
}

// Turns the source position of the mask's corner into a shift that holds for every pixel. With the
// mask's left at 100 and a source x of 130.5 the shift is 30.5, and pixel 104 reads 134.5. It is
// tied to the mask and not to the destination, so strips of one spot get the same shift.
Vector2<float> offsetOf(const Vector2<float>& sourcePosition, const SingleChannelImage<unsigned short>& mask)
{
    return Vector2<float>(sourcePosition.x - float(mask.area.left), sourcePosition.y - float(mask.area.top));
}

// For each pixel, averages the differences of all boundary points, so the cost is pixels times
// boundary points. The boundary must not be empty: total would stay 0 and the division below would
// give NaN. ApplyMembrane returns early in that case.
template <int Channels>
void membrane(const BFImageBuffer& source, const Vector2<float>& offset, const SingleChannelImage<unsigned short>& mask,
              const std::vector<BoundaryPoint>& boundary, BFImageBuffer& destination, AbortTester& abortTester)
{
    IntRect const r = mask.area.Intersection(destination.area);
    for (int y = r.top; y < r.bottom; ++y)
    {
        // Tested once a row, since each pixel walks the whole boundary. An abort leaves the rows
        // above already healed.
        abortTester.ThrowIfAbortRequested();
        for (int x = r.left; x < r.right; ++x)
        {
            float total = 0;
            float sums[Channels] = {};
            for (const BoundaryPoint& point : boundary)
            {
                float const dx = float(x - point.x);
                float const dy = float(y - point.y);
                // The added 0.1 keeps the weight finite where the pixel is itself a boundary
                // point: distance 0 gives 1 / 0.001 = 1000. A direct neighbour at distance 1 gets
                // about 0.75, so near points dominate strongly.
                float const dist = std::sqrt(dx * dx + dy * dy) + 0.1f;
                float const w = 1.0f / (dist * dist * dist);
                total += w;
                for (int c = 0; c < Channels; ++c)
                    sums[c] += w * point.difference[c];
            }
            float const m = float(*mask.SampleAt(x, y)) * kMaskScale;
            float const gx = float(x) + offset.x;
            float const gy = float(y) + offset.y;
            float const inverseTotal = 1.0f / total;
            for (int c = 0; c < Channels; ++c)
            {
                // Dividing by the total makes this a weighted mean, so the correction stays
                // between the smallest and largest boundary difference. Two equally distant points
                // with 0.2 and 0.4 give 0.3.
                float const e = sums[c] * inverseTotal;
                float const b = bilinearAt(source, gx, gy, c);
                float* d = TypedSample<float>(destination, x, y, c);
                // With b = 0.5, e = 0.1, a destination of 0.4 and half coverage, the result is
                // (0.6 - 0.4) * 0.5 + 0.4 = 0.5. The sum b + e can leave the 0 to 1 range, hence
                // the clamp, which also applies to pixels of zero coverage.
                float const result = (b + e - *d) * m + *d;
                *d = std::clamp(result, 0.0f, 1.0f);
            }
        }
    }
}

void cloneSpot(const BFImageBuffer& source, const Vector2<float>& sourcePosition, BFImageBuffer& destination,
               const SingleChannelImage<unsigned short>& mask, const IntRect& area, int channels)
{
    // sourcePosition is matched to the upper-left corner of this intersection. A caller whose area
    // or destination cuts off the top or left of the mask has to move the position by the same
    // amount, as CloneTask does for its strips.
    IntRect const r = mask.area.Intersection(area).Intersection(destination.area);
    if (r.IsEmpty())
        return;
    float const fi = std::floor(sourcePosition.x);
    float const fj = std::floor(sourcePosition.y);
    int const i0 = int(fi);
    int const j0 = int(fj);
    float const fx = sourcePosition.x - fi;
    float const fy = sourcePosition.y - fj;
    for (int y = r.top; y < r.bottom; ++y)
    {
        int const v = y - r.top;
        // The whole copy moves by one fractional shift, so the weights fx and fy are the same for
        // every pixel and two source row pointers suffice. Row j0 + v + 1 and one pixel past the
        // last column are read as well.
        float const* s0 = TypedSample<float>(source, i0, j0 + v, 0);
        float const* s1 = TypedSample<float>(source, i0, j0 + v + 1, 0);
        float* d = TypedSample<float>(destination, r.left, y, 0);
        unsigned short const* m = mask.SampleAt(r.left, y);
        for (int x = r.left; x < r.right; ++x)
        {
            float const weight = float(*m) * kMaskScale;
            for (int c = 0; c < channels; ++c)
            {
                float const b = (s0[c] * (1 - fx) + s0[c + source.pixelStep] * fx) * (1 - fy) +
                                (s1[c] * (1 - fx) + s1[c + source.pixelStep] * fx) * fy;
                // Full coverage takes the source value itself, which the
                // blend would miss by a rounding.
                d[c] = *m == 32768 ? b : (b - d[c]) * weight + d[c];
            }
            s0 += source.pixelStep;
            s1 += source.pixelStep;
            d += destination.pixelStep;
            m += mask.pixelStep;
        }
    }
}

// Draws the boundary as 1 on 0. r has to lie inside the mask area, because FindOutsideBoundary
// reads the mask at each of its pixels.
SingleChannelImage<float> boundaryImage(const SingleChannelImage<unsigned short>& mask, const IntRect& r)
{
    std::vector<BoundaryPoint> boundary;
    FindOutsideBoundary(mask, r, boundary);
    SingleChannelImage<float> image(r);
    // Only boundary points are written afterwards, so the rest has to be cleared here.
    for (int y = r.top; y < r.bottom; ++y)
        std::fill_n(image.SampleAt(r.left, y), r.Width(), 0.0f);
    for (const BoundaryPoint& p : boundary)
        *image.SampleAt(p.x, p.y) = 1.0f;
    return image;
}

// Every channel of the destination over the image's area takes its value.
void writeEveryChannel(const SingleChannelImage<float>& image, BFImageBuffer& destination)
{
    IntRect const r = image.area.Intersection(destination.area);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            for (int c = 0; c < destination.organization.totalChannels; ++c)
                *TypedSample<float>(destination, x, y, c) = *image.SampleAt(x, y);
}

// Integer division rounds toward zero, which would fold -1 and 1 onto the same coarse pixel. This
// rounds down on both sides of 0: 3 gives 1, -3 gives -2, -4 gives -2.
int floorHalf(int v)
{
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

// Rounds up by mirroring floorHalf: 5 gives 3, -5 gives -2.
int ceilHalf(int v)
{
    return -floorHalf(-v);
}

void convolve(SingleChannelImage<float>& image, const std::vector<float>& kernel)
{
    DummyAbortTester never;
    DummyProgressUpdateSink nowhere;
    ProgressRange range(&nowhere, 0.0, 1.0);
    ConvolveSeparableInPlace(image, kernel, kernel, never, range);
}

// One pass along lines (rows when horizontal) of the image.
void convolveLines(SingleChannelImage<float>& image, const std::vector<float>& kernel, bool horizontal,
                   ProgressRange& progress, double from, double to)
{
    IntRect const& a = image.area;
    int const length = horizontal ? a.Width() : a.Height();
    int const count = horizontal ? a.Height() : a.Width();
    int const taps = int(kernel.size());
    int const half = taps / 2;
    // The line is copied before it is overwritten, because later outputs still need the unfiltered
    // samples. The zeros at both ends stand for the pixels outside the image: 5 taps need 2 on
    // each side.
    std::vector<float> line(size_t(length) + 2 * size_t(half), 0.0f);
    for (int i = 0; i < count; ++i)
    {
        float* first = horizontal ? image.SampleAt(a.left, a.top + i) : image.SampleAt(a.left + i, a.top);
        int64_t const step = horizontal ? image.pixelStep : image.rowStep;
        for (int k = 0; k < length; ++k)
            line[size_t(half + k)] = first[k * step];
        for (int k = 0; k < length; ++k)
        {
            float out = 0;
            // Output k takes inputs k - half to k + half. The kernel is not mirrored, so an
            // asymmetric one is applied in the order it is stored.
            for (int t = 0; t < taps; ++t)
                out += kernel[size_t(t)] * line[size_t(k + t)];
            first[k * step] = out;
        }
        progress.UpdateProgress(from + (to - from) * double(i) / double(count));
    }
}

}  // namespace

void FindOutsideBoundary(const SingleChannelImage<unsigned short>& mask, const IntRect& rect,
                         std::vector<BoundaryPoint>& boundary)
{
    // Old points are dropped even on the early return below, so a reused vector never carries
    // points of another spot.
    boundary.clear();
    IntRect const& m = mask.area;
    if (m.Width() < 2 || m.Height() < 2 || rect.IsEmpty())
        return;
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        int const y0 = y > m.top ? y - 1 : y;
        int const y1 = y < m.bottom - 1 ? y + 1 : y;
        for (int x = rect.left; x < rect.right; ++x)
        {
            if (*mask.SampleAt(x, y) != 0)
                continue;
            int const x0 = x > rect.left ? x - 1 : x;
            int const x1 = x < rect.right - 1 ? x + 1 : x;
            bool touches = false;
            // Diagonal neighbours count too. The pixel itself lies in this window but is known to
            // be 0, so it cannot set the flag.
            for (int ny = y0; ny <= y1 && !touches; ++ny)
                for (int nx = x0; nx <= x1 && !touches; ++nx)
                    touches = *mask.SampleAt(nx, ny) != 0;
            if (touches)
            {
                BoundaryPoint p;
                p.x = x;
                p.y = y;
                boundary.push_back(p);
            }
        }
    }
}

void ComputeBoundaryErrors(const BFImageBuffer& source, const Vector2<float>& offset,
                           const BFImageBuffer& destination, std::vector<BoundaryPoint>& boundary)
{
    // The count comes from the source, so the destination needs at least as many channels.
    // Differences beyond the count keep their old values.
    int const channels = std::min(source.organization.totalChannels, kMaxChannels);
    for (BoundaryPoint& p : boundary)
    {
        float const gx = float(p.x) + offset.x;
        float const gy = float(p.y) + offset.y;
        for (int c = 0; c < channels; ++c)
            p.difference[c] = sample(destination, p.x, p.y, c) - bilinearAt(source, gx, gy, c);
    }
}

void FindBoundaryAndErrors(const BFImageBuffer& source, const Vector2<float>& sourcePosition,
                           const SingleChannelImage<unsigned short>& mask, const BFImageBuffer& destination,
                           std::vector<BoundaryPoint>& boundary)
{
    FindOutsideBoundary(mask, mask.area.Intersection(destination.area), boundary);
    ComputeBoundaryErrors(source, offsetOf(sourcePosition, mask), destination, boundary);
}

void ApplyMembrane(const BFImageBuffer& source, const Vector2<float>& sourcePosition,
                   const SingleChannelImage<unsigned short>& mask, const std::vector<BoundaryPoint>& boundary,
                   BFImageBuffer& destination, AbortTester& abortTester)
{
    // Without boundary points there is no weight to divide by.
    if (boundary.empty())
        return;
    Vector2<float> const offset = offsetOf(sourcePosition, mask);
    switch (source.organization.totalChannels)
    {
    case 1:
        membrane<1>(source, offset, mask, boundary, destination, abortTester);
        break;
    case 2:
        membrane<2>(source, offset, mask, boundary, destination, abortTester);
        break;
    case 3:
        membrane<3>(source, offset, mask, boundary, destination, abortTester);
        break;
    case 4:
        membrane<4>(source, offset, mask, boundary, destination, abortTester);
        break;
    default:
        break;
    }
}

void BlendWithShepardsMethod(const BFImageBuffer& source, const Vector2<float>& sourcePosition,
                             const SingleChannelImage<unsigned short>& mask, BFImageBuffer& destination,
                             AbortTester& abortTester)
{
    // A source that rounds to the mask's own corner is taken as no move: with left = 100, any x
    // from 99.5 up to but not including 100.5. Both axes must match, otherwise the heal runs.
    if (int(std::floor(sourcePosition.x + 0.5f)) == mask.area.left &&
        int(std::floor(sourcePosition.y + 0.5f)) == mask.area.top)
        return;
    std::vector<BoundaryPoint> boundary;
    FindBoundaryAndErrors(source, sourcePosition, mask, destination, boundary);
    if (boundary.empty())
        return;
    abortTester.ThrowIfAbortRequested();
    ApplyMembrane(source, sourcePosition, mask, boundary, destination, abortTester);
}

void CloneSpot3(const BFImageBuffer& source, const Vector2<float>& sourcePosition, BFImageBuffer& destination,
                const SingleChannelImage<unsigned short>& mask, const IntRect& area)
{
    cloneSpot(source, sourcePosition, destination, mask, area, 3);
}

void CloneSpot4(const BFImageBuffer& source, const Vector2<float>& sourcePosition, BFImageBuffer& destination,
                const SingleChannelImage<unsigned short>& mask, const IntRect& area)
{
    cloneSpot(source, sourcePosition, destination, mask, area, 4);
}

// Pixels beside the boundary are overwritten with 0, so the picture does not show through.
void ShowOutsideBoundary(const SingleChannelImage<unsigned short>& mask, BFImageBuffer& destination)
{
    IntRect const r = mask.area.Intersection(destination.area);
    if (r.IsEmpty())
        return;
    writeEveryChannel(boundaryImage(mask, r), destination);
}

void ShowPyramidBoundaryResponse(const BFImageBuffer&, const Vector2<float>&,
                                 const SingleChannelImage<unsigned short>& mask, BFImageBuffer& destination,
                                 AbortTester&)
{
    static const std::vector<float> analysis = {0.15071461f, 0.68357849f, 1.0334191f, 0.68357849f, 0.15071461f};
    static const std::vector<float> level = {3.1184901e-2f, 0.77528542f, 3.1184901e-2f};
    static const std::vector<float> synthesis = {4.0624519e-3f, 1.8425586e-2f, 2.78554e-2f, 1.8425586e-2f,
                                                 4.0624519e-3f};
    IntRect const r = mask.area.Intersection(destination.area);
    if (r.IsEmpty())
        return;
    std::vector<SingleChannelImage<float>> levels;
    levels.push_back(boundaryImage(mask, r));
    // One level for each halving of the longer side: 100 pixels give 7 levels, 64 give 6, and a
    // single pixel still gets one.
    int const n = std::max(1, int(std::ceil(std::log2(float(std::max(r.Width(), r.Height()))))));
    for (int j = 1; j < n; ++j)
    {
        SingleChannelImage<float>& finer = levels.back();
        // Filtered before every second pixel is dropped, so that the dropped pixels still
        // contribute to the coarser level. The reference to finer must not be used after the
        // push_back below, which may move the vector's elements.
        convolve(finer, analysis);
        IntRect const a = finer.area;
        SingleChannelImage<float> coarser(IntRect(floorHalf(a.left), floorHalf(a.top), ceilHalf(a.right),
                                                  ceilHalf(a.bottom)));
        // A level starting at an odd coordinate has a last column (or row)
        // no finer sample lands on: it is 0, never what the memory held.
        IntRect const c = coarser.area;
        for (int y = c.top; y < c.bottom; ++y)
            std::fill_n(coarser.SampleAt(c.left, y), c.Width(), 0.0f);
        // Sampling starts at the area's own corner, odd or even: a left of 5 takes columns 5, 7
        // and 9 into 2, 3 and 4. The way up uses the same mapping, so values return to the columns
        // they came from.
        for (int y = a.top; y < a.bottom; y += 2)
            for (int x = a.left; x < a.right; x += 2)
                *coarser.SampleAt(floorHalf(x), floorHalf(y)) = *finer.SampleAt(x, y);
        levels.push_back(coarser);
    }
    convolve(levels.back(), level);
    // Runs from coarse to fine because each level adds the finished result of the one below it.
    for (int l = n - 2; l >= 0; --l)
    {
        SingleChannelImage<float>& target = levels[size_t(l)];
        convolve(target, level);
        IntRect const a = target.area;
        // The coarse values land on every second pixel with zeros between; the synthesis kernel
        // then spreads them into the gaps.
        SingleChannelImage<float> up(a);
        for (int y = a.top; y < a.bottom; ++y)
            std::fill_n(up.SampleAt(a.left, y), a.Width(), 0.0f);
        for (int y = a.top; y < a.bottom; y += 2)
            for (int x = a.left; x < a.right; x += 2)
                *up.SampleAt(x, y) = *levels[size_t(l + 1)].SampleAt(floorHalf(x), floorHalf(y));
        convolve(up, synthesis);
        for (int y = a.top; y < a.bottom; ++y)
            for (int x = a.left; x < a.right; ++x)
                *target.SampleAt(x, y) += *up.SampleAt(x, y);
    }
    writeEveryChannel(levels.front(), destination);
}

void ShowMask(const SingleChannelImage<unsigned short>& mask, BFImageBuffer& destination)
{
    IntRect const r = mask.area.Intersection(destination.area);
    // Colour need not begin at sample 0, so the start is asked for and alpha stays out of the
    // loop.
    int const first = destination.organization.ColorStart();
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
        {
            float const v = float(*mask.SampleAt(x, y)) / 32768.0f;
            for (int c = 0; c < destination.organization.colorChannels; ++c)
                *TypedSample<float>(destination, x, y, first + c) = v;
        }
}

void ConvolveSeparableInPlace(SingleChannelImage<float>& image, const std::vector<float>& horizontal,
                              const std::vector<float>& vertical, AbortTester& abortTester, ProgressRange& progress)
{
    double const h = double(horizontal.size());
    double const v = double(vertical.size());
    // Progress is shared by kernel length: 5 and 15 taps give the first pass a quarter. Two empty
    // kernels would divide 0 by 0, hence the 0.5.
    double const split = h + v > 0 ? h / (h + v) : 0.5;
    convolveLines(image, horizontal, true, progress, 0.0, split);
    // Aborts are noticed only between and after the passes, so an abort here leaves the image
    // filtered along its rows only.
    abortTester.ThrowIfAbortRequested();
    convolveLines(image, vertical, false, progress, split, 1.0);
    abortTester.ThrowIfAbortRequested();
}

}  // namespace SpotFixBlend
