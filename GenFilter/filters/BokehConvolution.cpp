/*
 * Convolves float planes with depth-dependent kernels by multiplying spectra, then recombines the
 * results pixel by pixel. Planes are allocated and filled first; the layered or the sector method
 * then writes separate output planes from them. The normalised variant wraps those two: it weights
 * the inputs, sends the weight through as one more plane and divides by it at the end. Both
 * methods walk the kernel's levels in list order and rely on their focus values rising. Mixing,
 * highlight boost and edge blending are separate passes that change planes in place.
 */
#include "BokehConvolution.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "BlurSample.h"
#include "BokehKernelImage.h"
#include "BokehKernelSettings.h"
#include "DepthMap.h"
#include "IntRect.h"
#include "ProgressUpdateSink.h"
#include "RealFft2d.h"
#include "RecursiveGaussianBlur.h"
#include "SingleChannelImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace BokehConvolution {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// A null tester turns this into a no-op, so the loops can poll it unconditionally.
void askAbort(AbortTester* abort)
{
    if (abort)
        abort->ThrowIfAbortRequested();
}

void report(ProgressUpdateSink* progress, double fraction)
{
    // Callers add up fractional steps, and rounding can carry the sum slightly past 1; the clamp
    // absorbs that.
    if (progress)
        progress->UpdateProgress(std::min(1.0, std::max(0.0, fraction)));
}

void fill(BlurPlane& plane, float value)
{
    for (int y = plane.area.top; y < plane.area.bottom; ++y) {
        float* row = plane.SampleAt(plane.area.left, y);
        std::fill(row, row + plane.Width(), value);
    }
}

float linear(float v, float gamma)
{
    // A negative base with a fractional exponent would make pow return NaN, so negative samples
    // become 0 first. Gamma 1 skips the costly pow.
    v = std::max(v, 0.0f);
    return gamma == 1.0f ? v : std::pow(v, gamma);
}

// 0 below a, 1 above b, the smooth step between.
float smoothStep(float a, float b, float x)
{
    if (x < a)
        return 0.0f;
    if (x > b)
        return 1.0f;
    // Needs a < b, since equal bounds would give 0 / 0 at x == a. Halfway between them the result
    // is 0.5.
    const float t = (x - a) / (b - a);
    return t * t * (3.0f - 2.0f * t);
}

// 0 below a, 1 at or above b, linear between; a step at a when b <= a.
float ramp(float x, float a, float b)
{
    // Testing the upper end first makes a ramp with a == b jump straight to 1 at that value, and
    // !(b > a) below keeps a zero span out of the division.
    if (x >= b)
        return 1.0f;
    if (x < a || !(b > a))
        return 0.0f;
    return (x - a) / (b - a);
}

// The smallest multiple of 16 at or above n whose sixteenth has no prime
// factor above 5: sizes the transforms handle fast.
int smoothLength(int n)
{
    // For n = 200 the search starts at 208 (13 x 16, rejected for the 13), passes 224 (14 contains
    // a 7) and stops at 240, as 15 = 3 x 5. A zero or negative n gives 16.
    for (int m = std::max(16, (n + 15) / 16 * 16);; m += 16) {
        int r = m / 16;
        for (int p : {2, 3, 5})
            while (r % p == 0)
                r /= p;
        if (r == 1)
            return m;
    }
}

// Fourier convolution over one area, padded with zeros at the right and
// bottom to a size the transforms handle fast (the padding only moves the
// wrap-around further from the area): planes are copied in with zeros
// where they do not reach, kernels drawn over the whole padded area in the
// wrap-around layout.
class AreaConvolver
{
public:
    // The left and top edges stay where they were, so image coordinates remain valid in the padded
    // area and callers can address results with the same x and y as their own planes.
    explicit AreaConvolver(IntRect const& area_)
        : area(area_.left, area_.top, area_.left + smoothLength(area_.Width()),
               area_.top + smoothLength(area_.Height())),
          scratch(area)
    {
        if (!fft.init(area.Height(), area.Width()))
            throw std::bad_alloc();
    }

    // Overwrites scratch, so a reference obtained earlier from inverse() or copyIn() must be used
    // up before the next call.
    void transform(BlurPlane const& plane, RealFft2d::Spectrum& out)
    {
        copyIn(plane);
        fft.forward(scratch.SampleAt(area.left, area.top), scratch.rowStep, out);
    }

    // The kernel image, drawn by the caller over the padded area.
    void transformKernel(BlurPlane const& kernel, RealFft2d::Spectrum& out)
    {
        fft.forward(kernel.SampleAt(area.left, area.top), kernel.rowStep, out);
    }

    // The blurred plane, in scratch; the spectrum is used up.
    BlurPlane const& inverse(RealFft2d::Spectrum& spectrum)
    {
        fft.backward(spectrum, scratch.SampleAt(area.left, area.top), scratch.rowStep);
        return scratch;
    }

    // The plane copied into the area, in scratch.
    BlurPlane const& copyIn(BlurPlane const& plane)
    {
        // Scratch still holds the previous plane or result. Unless the copy covers the whole area,
        // those leftovers would enter the convolution, so they are cleared first.
        if (plane.area != area)
            fill(scratch, 0.0f);
        scratch.CopyFrom(plane);
        return scratch;
    }

    // Must stay declared before scratch: members are initialised in declaration order, and scratch
    // takes its size from the padded area.
    IntRect area;  // padded
    BlurPlane scratch;
    RealFft2d fft;
};

// The area rounded outward at its right and bottom to multiples of 16.
IntRect roundedTo16(IntRect r)
{
    while (r.Width() % 16 != 0)
        ++r.right;
    while (r.Height() % 16 != 0)
        ++r.bottom;
    return r;
}

} // namespace

BlurPlaneList makePlanes(int count, IntRect const& area)
{
    // A count of zero or less yields an empty list, which the routines below treat as nothing to
    // do.
    BlurPlaneList planes;
    for (int i = 0; i < count; ++i)
        planes.push_back(std::make_shared<BlurPlane>(area));
    return planes;
}

void fillPlanes(BFImageBuffer const& buffer, bool hasAlpha, BlurPlaneList const& planes, float gamma)
{
    if (planes.empty() || buffer.area.IsEmpty())
        return;
    // The first plane's area sets the loop bounds for the whole list, so the planes must share one
    // area.
    const IntRect area = planes[0]->area;
    const int count = int(planes.size());
    const int colourStart = hasAlpha ? buffer.organization.ColorStart() : 0;
    const int alphaIndex = buffer.organization.AlphaIndex();
    // With alpha, four planes mean three colours and alpha in planes[3]; without it, the planes
    // are read from channel 0 upward.
    const int colours = hasAlpha ? count - 1 : count;
    // The byte offset in a buffer row of every plane column, mirrored, found once.
    std::vector<int64_t> columns(size_t(area.Width()));
    // Reflection in x does not depend on the row, so it is worked out once per column here and
    // once per row below, instead of for each sample.
    for (int i = 0; i < area.Width(); ++i) {
        const int x = buffer.area.ReflectInside(Vector2<int>(area.left + i, buffer.area.top)).x;
        columns[size_t(i)] = int64_t(x - buffer.area.left) * buffer.pixelStride;
    }
    const int bytes = buffer.bytesPerSample;
    for (int y = area.top; y < area.bottom; ++y) {
        const int sy = buffer.area.ReflectInside(Vector2<int>(buffer.area.left, y)).y;
        const char* base = static_cast<const char*>(buffer(Vector2<int>(buffer.area.left, sy), 0));
        auto read = [&](int column, int channel) {
            return blurSampleAt(base + columns[size_t(column)] + int64_t(channel) * buffer.channelStride, bytes);
        };
        float* alphaRow = hasAlpha ? planes[size_t(count - 1)]->SampleAt(area.left, y) : nullptr;
        // The alpha row has to be complete before the colour loop, which multiplies by it. Alpha
        // goes through the same power as the colours: with gamma 2, a stored 0.5 scales them by
        // 0.25.
        if (hasAlpha)
            for (int i = 0; i < area.Width(); ++i)
                alphaRow[i] = linear(read(i, alphaIndex), gamma);
        for (int c = 0; c < colours; ++c) {
            float* row = planes[size_t(c)]->SampleAt(area.left, y);
            for (int i = 0; i < area.Width(); ++i) {
                const float v = linear(read(i, colourStart + c), gamma);
                row[i] = hasAlpha ? v * alphaRow[i] : v;
            }
        }
    }
}

Vector2<int> kernelExtent(BokehKernelSettings const& kernel, float angle)
{
    int w = 0;
    int h = 0;
    KernelHalfExtents(kernel.radius, std::max(0.0f, kernel.softness), 1.0f, kernel.aspect, w, h);
    // The bounds of a turned w by h rectangle measure w|cos| + h|sin| across, which equals the
    // half-extent of the full 2w by 2h support at that angle. The sector method can therefore add
    // the result on either side of a box. A 10 by 4 rectangle turned by 90 degrees gives about 4
    // by 10.
    IntRect r(0, 0, w, h);
    r.RotateAndBound(double(angle), Vector2<int>(0, 0));
    return Vector2<int>(r.Width(), r.Height());
}

void layered(BlurPlaneList const& in, BlurPlaneList const& out, BokehKernelSettings& kernel, BlurPlane const& depth,
             AbortTester* abort, ProgressUpdateSink* progress)
{
    if (in.empty() || out.empty() || kernel.levels.empty())
        return;
    // Only padding to a fast size is added here, not the kernel's reach. The inputs must already
    // extend past the outputs by that reach, or the cyclic transform wraps samples from the
    // opposite side into them.
    AreaConvolver convolver(in[0]->area);
    const IntRect area = convolver.area;
    const size_t planeCount = std::min(in.size(), out.size());
    const size_t levelCount = kernel.levels.size();
    const double step = 1.0 / double(levelCount + planeCount);
    double done = 0.0;

    // The inputs are transformed once and their spectra kept, so a further level costs one kernel
    // transform and one inverse per plane.
    std::vector<RealFft2d::Spectrum> spectra(planeCount);
    for (size_t i = 0; i < planeCount; ++i) {
        askAbort(abort);
        convolver.transform(*in[i], spectra[i]);
        report(progress, done += step);
    }

    // A level shows only in pixels whose depth lies strictly between its
    // neighbours' values; levels no pixel needs are left out, which leaves
    // every result as it would be.
    auto needed = [&](size_t k) {
        // The outer levels are open-ended, so depths beyond the list still find a level. With
        // levels 0, 0.5 and 1, a map that is 0.5 throughout needs just the middle one.
        const float low = k == 0 ? -std::numeric_limits<float>::infinity() : kernel.levels[k - 1].focus;
        const float high = k + 1 == levelCount ? std::numeric_limits<float>::infinity() : kernel.levels[k + 1].focus;
        for (size_t i = 0; i < planeCount; ++i)
            for (int y = out[i]->area.top; y < out[i]->area.bottom; ++y)
                for (int x = out[i]->area.left; x < out[i]->area.right; ++x) {
                    const float f = DepthAt(depth, x, y);
                    if (f > low && f < high)
                        return true;
                }
        return false;
    };

    BlurPlane kernelImage(area);
    RealFft2d::Spectrum kernelSpectrum;
    RealFft2d::Spectrum product;
    for (size_t k = 0; k < levelCount; ++k) {
        askAbort(abort);
        const float v = kernel.levels[k].focus;
        if (!needed(k)) {
            // Later levels interpolate from what the row already holds, so a skipped first level
            // must still leave defined values behind.
            if (k == 0)
                for (size_t i = 0; i < planeCount; ++i)
                    fill(*out[i], 0.0f);
            report(progress, done += step);
            continue;
        }
        // From 0.999 upward the level counts as sharp: the input plane is used directly, without
        // any transform.
        const bool blurred = v < 0.999f;
        if (blurred) {
            RenderBokehKernel(kernel, kernelImage, v, 0.0f, 0.0f);
            convolver.transformKernel(kernelImage, kernelSpectrum);
        }
        const float previous = k > 0 ? kernel.levels[k - 1].focus : 0.0f;
        const float span = v - previous;
        for (size_t i = 0; i < planeCount; ++i) {
            const BlurPlane* b = in[i].get();
            if (blurred) {
                // The inverse uses product up, so it is sized again for each plane, while
                // spectra[i] stays intact for the next level.
                product.resize(area.Height(), area.Width());
                RealFft2d::multiply(spectra[i], kernelSpectrum, product);
                b = &convolver.inverse(product);
            }
            BlurPlane& o = *out[i];
            for (int y = o.area.top; y < o.area.bottom; ++y) {
                float* row = o.SampleAt(o.area.left, y);
                const float* from = b->SampleAt(o.area.left, y);
                for (int x = 0; x < o.Width(); ++x) {
                    // The first level is written to all pixels as the base that the following
                    // levels blend over or replace.
                    if (k == 0) {
                        row[x] = from[x];
                        continue;
                    }
                    const float f = DepthAt(depth, o.area.left + x, y);
                    // Levels of equal focus would divide by zero: the later one wins.
                    const float t = span > 0.0f ? (f - previous) / span : (f >= v ? 1.0f : -1.0f);
                    // With levels 0.25, 0.5 and 0.75 and depth 0.4, the second level gives t = 0.6
                    // and blends 60% of itself over the first. The third gives t = -0.4 and leaves
                    // the pixel alone. Reaching t >= 1 replaces earlier levels, so a depth above
                    // the last focus ends with the last level.
                    if (t >= 1.0f)
                        row[x] = from[x];
                    else if (t >= 0.0f)
                        row[x] = row[x] + (from[x] - row[x]) * t;
                }
            }
        }
        report(progress, done += step);
    }
}

void sectors(BlurPlaneList const& in, BlurPlaneList const& out, BokehKernelSettings& kernel, BlurPlane const& depth,
             Vector2<float> centre, float twist, AbortTester* abort, ProgressUpdateSink* progress)
{
    if (in.empty() || out.empty() || kernel.levels.empty())
        return;
    const size_t planeCount = std::min(in.size(), out.size());
    // Results are summed into the outputs, so they start at 0. The inputs are read again for later
    // sectors, so the two lists must not share planes.
    for (size_t i = 0; i < planeCount; ++i)
        fill(*out[i], 0.0f);
    const IntRect outArea = out[0]->area;

    BlurPlane angle(outArea);
    for (int y = outArea.top; y < outArea.bottom; ++y)
        for (int x = outArea.left; x < outArea.right; ++x) {
            // y grows downward, hence the minus sign. Adding pi to negative angles folds opposite
            // directions together: offsets (1, -1) and (-1, 1) from the centre both give pi / 4.
            float a = std::atan2(-(float(y) - centre.y), float(x) - centre.x);
            if (a < 0.0f)
                a += kPi;
            *angle.SampleAt(x, y) = a;
        }
    BlurPlane depthWeight(outArea);
    BlurPlane mask(outArea);

    const int sectorTotal = StretchSectorCount(kernel);
    const size_t levelCount = kernel.levels.size();
    for (size_t k = 0; k < levelCount; ++k) {
        askAbort(abort);
        const float v = kernel.levels[k].focus;
        // Sharper levels get fewer sectors, in step with the smaller stretch passed to the kernel
        // below. With a total of 8, level 0 uses 8, level 0.5 uses 6 and level 1 uses 4.
        const int n = std::max(1, int(std::floor((1.0f - v / 2.0f) * float(sectorTotal) + 0.5f)));
        const float width = kPi / float(n);
        // The first level takes every depth below its own in full: its
        // rise runs from -1 to 0.
        const float previous = k > 0 ? kernel.levels[k - 1].focus : -1.0f;
        const float riseEnd = k > 0 ? v : 0.0f;
        // The last level has no successor, so its fall is moved to 100..101, beyond the 0 to 1
        // depth range, and it keeps its full weight up to the sharp end.
        const float nextStart = k + 1 < levelCount ? v : 100.0f;
        const float next = k + 1 < levelCount ? kernel.levels[k + 1].focus : 101.0f;
        for (int y = outArea.top; y < outArea.bottom; ++y)
            for (int x = outArea.left; x < outArea.right; ++x) {
                // With levels 0, 0.5 and 1, depth 0.3 gets 1 - 0.6 = 0.4 from the first level, 0.6
                // from the second and 0 from the third.
                const float f = DepthAt(depth, x, y);
                *depthWeight.SampleAt(x, y) = ramp(f, previous, riseEnd) - ramp(f, nextStart, next);
            }

        for (int j = 0; j < n; ++j) {
            askAbort(abort);
            const float middle = width / 2.0f + float(j) * width;
            // The bounds start inverted, so a sector that no pixel needs ends with an empty box
            // and is skipped before any kernel is drawn.
            int left = outArea.right, top = outArea.bottom, right = outArea.left, bottom = outArea.top;
            for (int y = outArea.top; y < outArea.bottom; ++y)
                for (int x = outArea.left; x < outArea.right; ++x) {
                    float w = *depthWeight.SampleAt(x, y);
                    if (n > 1) {
                        // d is the angle from the start of this sector's tent, wrapped into half a
                        // turn; the tent peaks at d = width and ends at 2 x width. With four
                        // sectors (width 45 degrees), a pixel at 30 degrees has d = 52.5 in the
                        // first and weight 1 - 7.5 / 45 = 0.83; in the second d = 7.5 gives the
                        // remaining 0.17.
                        float d = *angle.SampleAt(x, y) - (middle - width);
                        if (d < 0.0f)
                            d += kPi;
                        else if (d >= kPi)
                            d -= kPi;
                        const float e = d < -1e-7f ? 0.0f : (d >= width ? 1.0f : (d + 1e-7f) / (width + 1e-7f));
                        const float g =
                            d < width ? 0.0f : (d >= 2.0f * width + 1e-7f ? 1.0f : (d - width) / (width + 1e-7f));
                        w *= e - g;
                    }
                    *mask.SampleAt(x, y) = w;
                    // Weights under 0.001 do not enlarge the box, which keeps the transforms
                    // small; those that fall inside it still count.
                    if (w >= 0.001f) {
                        left = std::min(left, x);
                        right = std::max(right, x + 1);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y + 1);
                    }
                }
            const IntRect box(left, top, right, bottom);
            if (box.IsEmpty())
                continue;
            const float rotation = middle + twist;
            const Vector2<int> extent = kernelExtent(kernel, rotation);
            // Growing the box by the turned kernel's half-extents brings in the neighbours its
            // pixels gather from, and leaves wrap-around to the margin, which is not read back.
            AreaConvolver convolver(roundedTo16(box.Expanded(extent.x, extent.y)));
            BlurPlane kernelImage(convolver.area);
            const bool blurs = RenderBokehKernel(kernel, kernelImage, v, 1.0f - v / 2.0f, rotation);
            RealFft2d::Spectrum kernelSpectrum;
            RealFft2d::Spectrum product;
            // When the renderer reports no blur, the kernel image is not used and the inputs are
            // copied through with the same mask.
            if (blurs)
                convolver.transformKernel(kernelImage, kernelSpectrum);
            for (size_t i = 0; i < planeCount; ++i) {
                const BlurPlane* blurred = nullptr;
                if (blurs) {
                    // The area changes with each sector, so input spectra cannot be kept as in the
                    // layered method. The one spectrum serves as input, product and inverse source
                    // in turn.
                    convolver.transform(*in[i], product);
                    RealFft2d::multiply(product, kernelSpectrum, product);
                    blurred = &convolver.inverse(product);
                } else {
                    blurred = &convolver.copyIn(*in[i]);
                }
                BlurPlane& o = *out[i];
                for (int y = box.top; y < box.bottom; ++y) {
                    float* row = o.SampleAt(box.left, y);
                    const float* from = blurred->SampleAt(box.left, y);
                    const float* m = mask.SampleAt(box.left, y);
                    // Clamping after each addition removes small negative values that transform
                    // rounding can leave, and cuts sums above 1 before the next sector is added.
                    for (int x = 0; x < box.Width(); ++x)
                        row[x] = std::clamp(row[x] + m[x] * from[x], 0.0f, 1.0f);
                }
            }
        }
        report(progress, double(k + 1) / double(levelCount));
    }
}

void fillWeight(BlurPlane& weight, BlurPlane const& depth)
{
    for (int y = weight.area.top; y < weight.area.bottom; ++y) {
        float* row = weight.SampleAt(weight.area.left, y);
        for (int x = 0; x < weight.Width(); ++x) {
            const float f = DepthAt(depth, weight.area.left + x, y);
            // The first step is 1 from depth 0 upward and fades out below it; the second removes
            // sharp pixels. Depth 0.95 gives 1 - 0.5 = 0.5.
            row[x] = smoothStep(-0.1f, 0.0f, f) - smoothStep(0.9f, 1.0f, f);
        }
    }
}

bool isZero(BlurPlane const& plane, IntRect const& area)
{
    // Only the part of the area inside the plane is examined, so an area that misses the plane
    // counts as zero.
    const IntRect r = area.Intersection(plane.area);
    for (int y = r.top; y < r.bottom; ++y) {
        const float* row = plane.SampleAt(r.left, y);
        for (int x = 0; x < r.Width(); ++x)
            if (row[x] != 0.0f)
                return false;
    }
    return true;
}

void normalised(BlurPlaneList const& in, BlurPlaneList const& out, BokehKernelSettings& kernel,
                BlurPlane const& depth, BlurPlane& weight, float twist, Vector2<float> centre, AbortTester* abort,
                ProgressUpdateSink* progress)
{
    if (in.empty() || out.empty())
        return;
    auto blurredWeight = std::make_shared<BlurPlane>(in[0]->area);
    // Replaces whatever weight held. It must cover the input planes, because the loop below reads
    // it at their coordinates, and it must be filled before they are multiplied.
    fillWeight(weight, depth);
    for (const auto& plane : in)
        for (int y = plane->area.top; y < plane->area.bottom; ++y) {
            float* row = plane->SampleAt(plane->area.left, y);
            const float* w = weight.SampleAt(plane->area.left, y);
            for (int x = 0; x < plane->Width(); ++x)
                row[x] *= w[x];
        }
    // The lists are copied so that the caller's keep their length, but the planes themselves are
    // shared. in and out must be equally long, or the appended weight planes no longer pair up.
    BlurPlaneList inputs = in;
    BlurPlaneList outputs = out;
    // The weight is blurred like a colour: it holds what each blurred pixel
    // gathered.
    inputs.push_back(std::shared_ptr<BlurPlane>(&weight, [](BlurPlane*) {}));
    outputs.push_back(blurredWeight);
    // Only a kernel squeezed to almost nothing takes the layered method;
    // every other one goes through the sectors as in a render without a
    // selection, so a selection changes what is blurred, never how (the
    // same kernels, the same hold of the sums to [0, 1]).
    if (kernel.aspect <= 0.01f)
        layered(inputs, outputs, kernel, depth, abort, progress);
    else
        sectors(inputs, outputs, kernel, depth, centre, twist, abort, progress);
    for (const auto& plane : out)
        for (int y = plane->area.top; y < plane->area.bottom; ++y) {
            float* row = plane->SampleAt(plane->area.left, y);
            const float* c = blurredWeight->SampleAt(plane->area.left, y);
            // If half of what a pixel gathers is colour 0.8 at weight 1 and half is sharp colour
            // at weight 0, the sum is 0.4 and the weight 0.5, which restores 0.8. A pixel that
            // gathered practically nothing becomes 0 instead of being divided by almost zero.
            for (int x = 0; x < plane->Width(); ++x)
                row[x] = c[x] > 1e-7f ? row[x] / c[x] : 0.0f;
        }
}

void mix(BlurPlaneList const& in, BlurPlaneList const& out, BlurPlane const& weight)
{
    for (size_t i = 0; i < std::min(in.size(), out.size()); ++i) {
        BlurPlane& o = *out[i];
        for (int y = o.area.top; y < o.area.bottom; ++y) {
            // Weight 1 keeps the output and weight 0 returns the input; 0.25 between input 0.2 and
            // output 0.6 gives 0.3. Both in and weight must cover the output's area.
            float* row = o.SampleAt(o.area.left, y);
            const float* from = in[i]->SampleAt(o.area.left, y);
            const float* w = weight.SampleAt(o.area.left, y);
            for (int x = 0; x < o.Width(); ++x)
                row[x] = from[x] + (row[x] - from[x]) * w[x];
        }
    }
}

void highlightBoost(BlurPlaneList const& colourPlanes, BlurPlane const& depth, float threshold, float width,
                    float gain)
{
    if (colourPlanes.empty())
        return;
    // A width of 0 would divide by zero in the band formula; this minimum turns it into a
    // practically hard threshold.
    const float e = std::max(width, 1e-6f);
    const float top = threshold + e / 2.0f;
    const IntRect area = colourPlanes[0]->area;
    const bool rgb = colourPlanes.size() > 2;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            // With fewer than three planes the first alone stands for the brightness.
            const float h = rgb ? 0.299f * *colourPlanes[0]->SampleAt(x, y) + 0.587f * *colourPlanes[1]->SampleAt(x, y)
                                      + 0.114f * *colourPlanes[2]->SampleAt(x, y)
                                : *colourPlanes[0]->SampleAt(x, y);
            float p = 0.0f;
            if (h >= top) {
                p = 1.0f;
            } else if (h >= threshold - e / 2.0f && std::fabs(h - top) <= e) {
                // For threshold 0.8 and width 0.2, top is 0.9 and a brightness of 0.8 gives q = 1
                // - 0.25 = 0.75 and p = 0.5625.
                const float q = 1.0f - (h - top) * (h - top) / (e * e);
                p = q * q;
            }
            const float weight = std::fabs(1.0f - DepthAt(depth, x, y)) * p;
            if (weight == 0.0f)
                continue;
            // One weight serves the colour planes alike, so their ratios hold. Results are not
            // clamped: value 0.8 with gain 3 and weight 0.28125 becomes 0.8 + 1.6 x 0.28125 =
            // 1.25.
            for (const auto& plane : colourPlanes) {
                float& v = *plane->SampleAt(x, y);
                v = v + (v * gain - v) * weight;
            }
        }
}

void smoothBlending(BlurPlaneList const& planes, BlurPlane const& mask, ProgressUpdateSink* progress,
                    AbortTester* abort, float sigma, float gamma)
{
    if (planes.empty())
        return;
    // Rows of the mask and the planes are read at the same coordinates, so the work is confined to
    // what they have in common.
    IntRect area = planes[0]->area.Intersection(mask.area);
    for (const auto& plane : planes)
        area = area.Intersection(plane->area);
    if (area.IsEmpty())
        return;
    // Two steps for the edge mask and three per plane: four planes make 14.
    const double step = 1.0 / double(3 * planes.size() + 2);
    double done = 0.0;

    BlurPlane edge(area);
    edge.CopyFrom(mask);
    RecursiveGaussianBlur(edge, abort, true, nullptr, double(sigma) / 2.0);
    report(progress, done += step);
    bool anyEdge = false;
    for (int y = area.top; y < area.bottom; ++y) {
        float* row = edge.SampleAt(area.left, y);
        for (int x = 0; x < area.Width(); ++x) {
            const float g = row[x];
            // Turns the blurred mask into a band around its edge: 0.5 gives the full weight 1,
            // 0.25 and 0.75 give 0.5, and 0 or 1 give none.
            row[x] = std::clamp(smoothStep(0.0f, 0.5f, g) - smoothStep(0.5f, 1.0f, g), 0.0f, 1.0f);
            anyEdge = anyEdge || row[x] > 0.0f;
        }
    }
    report(progress, done += step);
    // Away from the edge nothing changes: the planes keep their values
    // exactly, without a trip through the encoding.
    if (!anyEdge) {
        report(progress, 1.0);
        return;
    }

    const float inverse = gamma > 0.0f ? 1.0f / gamma : 1.0f;
    BlurPlane encoded(area);
    BlurPlane blurred(area);
    for (const auto& plane : planes) {
        for (int y = area.top; y < area.bottom; ++y) {
            askAbort(abort);
            const float* from = plane->SampleAt(area.left, y);
            float* to = encoded.SampleAt(area.left, y);
            for (int x = 0; x < area.Width(); ++x)
                to[x] = std::pow(std::max(from[x], 0.0f), inverse);
        }
        report(progress, done += step);
        // The Gaussian works in place, and the unblurred encoded values are needed again for the
        // blend, so it gets its own copy.
        blurred.CopyFrom(encoded);
        RecursiveGaussianBlur(blurred, abort, true, nullptr, double(sigma));
        report(progress, done += step);
        for (int y = area.top; y < area.bottom; ++y) {
            askAbort(abort);
            float* row = plane->SampleAt(area.left, y);
            // The edge weight moves the encoded value towards its blurred one, and raising the
            // result to gamma undoes the 1 / gamma encoding. Negative blends are cut to 0 before
            // that power.
            const float* d = encoded.SampleAt(area.left, y);
            const float* b = blurred.SampleAt(area.left, y);
            const float* e = edge.SampleAt(area.left, y);
            for (int x = 0; x < area.Width(); ++x)
                row[x] = std::pow(std::max(0.0f, d[x] + (b[x] - d[x]) * e[x]), gamma);
        }
        report(progress, done += step);
    }
}

} // namespace BokehConvolution
