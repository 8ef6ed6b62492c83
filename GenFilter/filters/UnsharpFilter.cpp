/*
 * Sharpens the luminance of a YUV image and turns the image into RGB in the same pass. Apply
 * copies Y into a packed plane, BlurPlane makes the Gaussian version, and the difference between
 * them goes through LiftShaped to become the change added to Y. The constructor prepares the
 * kernel and the power table, which the const methods only read. After a change to kernelRadius or
 * sigma, BuildKernel must run again before the next blur, because BlurPlane finds the centre
 * weight at taps[kernelRadius]. Since Apply replaces YUV with RGB, it must not run twice on the
 * same image.
 */
#include "UnsharpFilter.h"

#include "BFImageBuffer.h"
#include "DetailWorkingImage.h"
#include "FilterSamples.h"
#include "PowerTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

UnsharpFilter::UnsharpFilter(float amount_, int kernelRadius_, float sigma_, float threshold_, float shapeExponent_)
    : amount(amount_), kernelRadius(kernelRadius_), sigma(sigma_), threshold(threshold_), shapeExponent(shapeExponent_)
{
    BuildKernel();
    // An exponent of 1, 0 or below means no shaping, so no table is fetched and the division
    // cannot meet a zero.
    if (shapeExponent != 1.0f && shapeExponent > 0.0f)
        shape = PowerTable::shared(double(1.0f / shapeExponent));
}

void UnsharpFilter::BuildKernel()
{
    int r = std::min(kernelRadius, 10);
    if (r < 2)
        r = 1;
    // Stored back because BlurPlane uses the member as the index of the centre weight; a request
    // of 15 becomes 10, and 0 or a negative one becomes 1.
    kernelRadius = r;
    sigma = std::clamp(sigma, 0.1f, 5.0f);
    taps.assign(size_t(2 * r + 1), 0.0f);
    float sum = 0.0f;
    for (int k = 0; k <= 2 * r; ++k)
    {
        float const d = float(k - r);
        // With r = 1 and sigma = 1 the raw weights are 0.607, 1 and 0.607, which the division by
        // their sum 2.213 turns into 0.274, 0.452 and 0.274. The lower limit on sigma keeps this
        // division away from zero.
        taps[size_t(k)] = std::exp(-d * d * 0.5f / sigma / sigma);
        sum += taps[size_t(k)];
    }
    if (sum > 0.0f)
        for (float& t : taps)
            t /= sum;
}

namespace {

// The first and last r samples of one line through the symmetric kernel
// half (weights[0] at the centre), neighbours mirrored about the sample at
// the line's ends; the line holds at least 2 r + 1 samples.
void BlurEnds(float const* line, int n, float* out, std::vector<float> const& half)
{
    int const r = int(half.size()) - 1;
    auto blur = [&](int i) {
        float s = half[0] * line[i];
        for (int k = 1; k <= r; ++k)
        {
            // At i = 0 and k = 2 the left neighbour would be -2, so sample 2 is used for both
            // sides. A line of at least 2 r + 1 samples keeps the mirrored index inside.
            int const a = i - k >= 0 ? i - k : i + k;
            int const b = i + k < n ? i + k : i - k;
            s += half[size_t(k)] * (line[a] + line[b]);
        }
        out[i] = s;
    };
    for (int i = 0; i < r; ++i)
        blur(i);
    for (int i = std::max(r, n - r); i < n; ++i)
        blur(i);
}

}  // namespace

// Needs at least width * height samples in the input, and an output that is a different vector:
// the vertical pass still reads input rows after it has written the output rows above them.
void UnsharpFilter::BlurPlane(std::vector<float> const& in, std::vector<float>& out, int width, int height) const
{
    if (width <= 0 || height <= 0)
        return;
    size_t const n = size_t(width) * size_t(height);
    out.resize(n);
    // The shorter side limits the radius in both directions: a plane 5 samples wide and 40 high
    // allows (5 - 1) / 2 = 2, even for a kernel of radius 7.
    int const r = std::min(kernelRadius, (std::min(width, height) - 1) / 2);
    if (r < 1)
    {
        std::copy(in.begin(), in.begin() + std::ptrdiff_t(n), out.begin());
        return;
    }
    // The kernel's centre and one side, renormalised when shortened.
    std::vector<float> half(size_t(r) + 1);
    float sum = taps[size_t(kernelRadius)];
    half[0] = sum;
    for (int k = 1; k <= r; ++k)
    {
        half[size_t(k)] = taps[size_t(kernelRadius + k)];
        sum += 2.0f * half[size_t(k)];
    }
    // The full kernel already sums to 1; only a shortened one has lost weight and would darken the
    // plane without this division.
    if (r != kernelRadius && sum > 0.0f)
        for (float& w : half)
            w /= sum;

    // Whole rows at a time, each sample's sum built pair by pair in the
    // order of the one-line form, so the vector loops give its very bits.
    std::vector<float const*> before(static_cast<size_t>(r));
    std::vector<float const*> after(static_cast<size_t>(r));
    for (int y = 0; y < height; ++y)
    {
        for (int k = 1; k <= r; ++k)
        {
            int const a = y - k >= 0 ? y - k : y + k;
            int const b = y + k < height ? y + k : y - k;
            before[size_t(k - 1)] = in.data() + size_t(a) * size_t(width);
            after[size_t(k - 1)] = in.data() + size_t(b) * size_t(width);
        }
        FilterSamples::pairedSums(in.data() + size_t(y) * size_t(width), before.data(), after.data(), half.data(), r,
                                  width, out.data() + size_t(y) * size_t(width));
    }
    std::vector<float> line(static_cast<size_t>(width));
    for (int k = 1; k <= r; ++k)
    {
        // These pointers are relative to the first inner sample, line[r], so output x reads line[x
        // + r - k] and line[x + r + k]. They stay valid for all rows because the line buffer is
        // never resized.
        before[size_t(k - 1)] = line.data() + r - k;
        after[size_t(k - 1)] = line.data() + r + k;
    }
    for (int y = 0; y < height; ++y)
    {
        float* row = out.data() + size_t(y) * size_t(width);
        // The row is overwritten in place, so both the inner sums and BlurEnds must read this
        // untouched copy.
        std::copy(row, row + width, line.begin());
        FilterSamples::pairedSums(line.data() + r, before.data(), after.data(), half.data(), r, width - 2 * r,
                                  row + r);
        BlurEnds(line.data(), width, row, half);
    }
}

namespace {

// Lift with the filter's shaping settled: shaped says whether the shape
// applies, power is its power and table its table (none: the power itself).
inline float LiftShaped(float e, float y, bool shaped, float power, PowerTable const* table)
{
    if (y <= 0.0f || e <= 0.0f)
        return 0.0f;
    float c = std::min(e, UnsharpFilter::kHaloLimit);
    if (shaped) {
        // The curve runs from 0 to the halo limit and keeps both ends fixed. With exponent 2 the
        // power is 0.5: c = 0.1 gives base 0.5, its root 0.707, and a shaped c of 0.2 * 0.293 =
        // 0.059.
        float const base = std::fabs(1.0f - c / UnsharpFilter::kHaloLimit);
        float const shapedBase = table ? table->at(base) : std::pow(base, power);
        c = UnsharpFilter::kHaloLimit * (1.0f - shapedBase);
    }
    // From h upwards the full change applies; below it a parabola falls smoothly to 0 at black, so
    // dark pixels are not lifted abruptly. For c = 0.1, h is 0.05: luminance 0.05 gets 0.1, and
    // 0.025 gets 0.075.
    float const h = c / 2.0f;
    if (y >= h)
        return c;
    return (2.0f * c / h + 1.0f - c * y / (h * h)) * y - y;
}

}  // namespace

// Settles the shape for a single value by the same test that Apply makes once per image; the two
// must stay alike to give equal results.
float UnsharpFilter::Lift(float e, float y) const
{
    float const e0 = shapeExponent;
    bool const shaped = e0 != 1.0f && e0 > 0.0f;
    float const power = shaped ? 1.0f / e0 : 1.0f;
    // The table of the power made with the filter, unless the shape was changed since.
    PowerTable const* const table = shaped && shape && shape->exponent() == double(power) ? shape.get() : nullptr;
    return LiftShaped(e, y, shaped, power, table);
}

void UnsharpFilter::Apply(BFImageBuffer& work) const
{
    std::vector<float> yIn;
    std::vector<float> yBlur;
    Apply(work, yIn, yBlur);
}

void UnsharpFilter::Apply(BFImageBuffer& work, std::vector<float>& yIn, std::vector<float>& yBlur) const
{
    int const width = work.Width();
    int const height = work.Height();
    // An image that does not fit is left as it is, still in YUV, since the conversion to RGB
    // happens only in the last loop.
    if (width <= 0 || height <= 0 || work.bytesPerSample != 4 || work.organization.totalChannels < 3)
        return;
    size_t const n = size_t(width) * size_t(height);
    // The blur writes every sample of its output.
    yIn.resize(n);
    for (int y = 0; y < height; ++y)
    {
        float const* p = TypedSample<float>(work, work.area.left, work.area.top + y, 0);
        for (int x = 0; x < width; ++x, p += work.pixelStep)
            yIn[size_t(y) * size_t(width) + size_t(x)] = *p;
    }
    BlurPlane(yIn, yBlur, width, height);

    float const gain = amount / 100.0f;
    float const t = threshold;
    float const e0 = shapeExponent;
    bool const shaped = e0 != 1.0f && e0 > 0.0f;
    float const power = shaped ? 1.0f / e0 : 1.0f;
    PowerTable const* const table = shaped && shape && shape->exponent() == double(power) ? shape.get() : nullptr;
    auto const lift = [shaped, power, table](float e, float y) { return LiftShaped(e, y, shaped, power, table); };
    int64_t const cs = work.channelStep;
    for (int y = 0; y < height; ++y)
    {
        float* p = TypedSample<float>(work, work.area.left, work.area.top + y, 0);
        for (int x = 0; x < width; ++x, p += work.pixelStep)
        {
            size_t const j = size_t(y) * size_t(width) + size_t(x);
            float const luma = p[0];
            float const d = yIn[j] - yBlur[j];
            float delta = 0.0f;
            if (t == 0.0f)
            {
                // An e of -0.1 at luminance 0.5 with a linear shape lowers Y by 0.05, while +0.1
                // raises it by 0.1.
                float const e = d * gain;
                // Dark halos at half the strength of bright ones.
                delta = e >= 0.0f ? lift(e, luma) : -0.5f * lift(-e, luma);
            }
            else if (d > t || d < -t)
            {
                // The threshold is subtracted and not just compared, so the change grows from zero
                // at the threshold: d = 0.05, t = 0.02 and a gain of 1.5 give e = 0.045. Here dark
                // and bright halos have equal strength.
                float const e = (d > t ? d - t : d + t) * gain;
                delta = e >= 0.0f ? lift(e, luma) : -lift(-e, luma);
            }
            // Runs for every pixel, also where delta is 0, because the whole image has to leave as
            // RGB.
            DetailWorkingImage::YuvToRgb(luma + delta, p[cs], p[2 * cs], p[0], p[cs], p[2 * cs]);
        }
    }
}
