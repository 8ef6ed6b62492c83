/*
 * Smooths a float YUV image in place, in two independent stages driven by the two strengths. The
 * luminance stage averages neighbours weighted by distance and similarity, reading from a padded
 * copy so that rows already written do not feed into later ones. The chroma stage blurs plane
 * copies of U and V with a separable Gaussian and mixes them in. A strength of 0 skips its stage.
 */
#include "DenoiseYuvImage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ProgressUpdateSink.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Plane copies of one channel, row-major over the image's area.
std::vector<float> ReadPlane(BFImageBuffer const& image, int channel)
{
    int const w = image.Width();
    int const h = image.Height();
    std::vector<float> plane(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
    {
        // The address is looked up once per row; within the row pixelStep, counted in floats,
        // leads to the next pixel's sample.
        float const* p = TypedSample<float>(image, image.area.left, image.area.top + y, channel);
        for (int x = 0; x < w; ++x, p += image.pixelStep)
            plane[size_t(y) * size_t(w) + size_t(x)] = *p;
    }
    return plane;
}

std::vector<float> GaussianHalf(float sigma, int radius)
{
    std::vector<float> half(size_t(radius) + 1);
    float sum = 0.0f;
    for (int k = 0; k <= radius; ++k)
    {
        half[size_t(k)] = std::exp(-0.5f * float(k * k) / (sigma * sigma));
        // Only one side of the kernel is stored, so the entries beyond the centre count twice.
        // After the division the mirrored kernel sums to 1 and flat regions keep their value.
        sum += k == 0 ? half[0] : 2.0f * half[size_t(k)];
    }
    for (float& v : half)
        v /= sum;
    return half;
}

// Separable Gaussian of a plane with clamped borders.
void BlurPlane(std::vector<float>& plane, int w, int h, std::vector<float> const& half, AbortTester& abort)
{
    int const r = int(half.size()) - 1;
    // One buffer serves both passes, hence the larger of the two sizes.
    std::vector<float> line(size_t(std::max(w, h)));
    for (int y = 0; y < h; ++y)
    {
        float* row = plane.data() + size_t(y) * size_t(w);
        // The row is overwritten from left to right, while the kernel still needs the original
        // samples to its left.
        std::copy(row, row + w, line.begin());
        for (int x = 0; x < w; ++x)
        {
            float s = half[0] * line[size_t(x)];
            // Indices past an edge repeat the border sample: at x = 0 and k = 2 the pair is
            // line[0] and line[2].
            for (int k = 1; k <= r; ++k)
                s += half[size_t(k)] * (line[size_t(std::max(x - k, 0))] + line[size_t(std::min(x + k, w - 1))]);
            row[x] = s;
        }
    }
    // An abort here leaves the image's channel untouched, since the plane is a copy that has not
    // been written back.
    abort.ThrowIfAbortRequested();
    for (int x = 0; x < w; ++x)
    {
        for (int y = 0; y < h; ++y)
            line[size_t(y)] = plane[size_t(y) * size_t(w) + size_t(x)];
        for (int y = 0; y < h; ++y)
        {
            float s = half[0] * line[size_t(y)];
            for (int k = 1; k <= r; ++k)
                s += half[size_t(k)] * (line[size_t(std::max(y - k, 0))] + line[size_t(std::min(y + k, h - 1))]);
            plane[size_t(y) * size_t(w) + size_t(x)] = s;
        }
    }
}

}  // namespace

void DenoiseYuvImage(BFImageBuffer& image, DenoiseYuvSettings const& settings, std::vector<float> const*,
                     ProgressUpdateSink& progress, AbortTester& abort)
{
    int const w = image.Width();
    int const h = image.Height();
    progress.UpdateProgress(0.0);
    // The samples are read as float below and channels 0 to 2 are addressed, so other images are
    // left unchanged. Progress still reaches 1.
    if (w <= 0 || h <= 0 || image.bytesPerSample != 4 || image.organization.totalChannels < 3)
    {
        progress.UpdateProgress(1.0);
        return;
    }
    float const luma = std::clamp(settings.luminanceStrength, 0.0f, 100.0f) / 100.0f;
    float const chroma = std::clamp(settings.chromaStrength, 0.0f, 100.0f) / 100.0f;
    // The share of the removed texture that is put back: 0 at detail 5, 0.3 at 50 and 0.6 at 95,
    // so some smoothing remains even at the highest setting.
    float const keep = (std::clamp(settings.detail, 5.0f, 95.0f) - 5.0f) / 90.0f * 0.6f;
    float const smooth = std::clamp(settings.smooth, 1.0f, 99.0f) / 99.0f;

    if (luma > 0.0f)
    {
        // The spatial reach (at most 4 pixels) follows the smoothing, the
        // tolerance for luminance differences the strength.
        float const spatialSigma = 0.6f + 1.4f * smooth;
        // Two sigmas are covered. The default smooth of 25 gives a sigma of about 0.95 and radius
        // 2; 99 gives sigma 2 and radius 4.
        int const radius = int(std::ceil(2.0f * spatialSigma));
        // The added 0.002 keeps the tolerance, and with it the divisor of rangeScale, above zero
        // at tiny strengths. A strength of 50 gives 0.032.
        float const rangeSigma = 0.002f + 0.06f * luma;
        std::vector<float> spatial(size_t(2 * radius + 1) * size_t(2 * radius + 1));
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                spatial[size_t(dy + radius) * size_t(2 * radius + 1) + size_t(dx + radius)] =
                    std::exp(-0.5f * float(dx * dx + dy * dy) / (spatialSigma * spatialSigma));
        // The range weight of a difference d is 1 / (1 + z + z^2 / 2 + z^3 / 6)
        // with z = d^2 / (2 rangeSigma^2): exp(-z) for small differences,
        // falling off more slowly for large ones; it needs no table, so
        // whole rows are weighted at a time.
        float const rangeScale = 0.5f / (rangeSigma * rangeSigma);

        // The plane with its border repeated `radius` samples outwards (and
        // rows rounded up to whole blocks of 8), so that the window needs no
        // clamping and rows are weighted 8 samples at a time.
        constexpr int kBlock = 8;
        // A width of 13 becomes 16, and with radius 2 a padded row has 20 samples.
        int const wv = (w + kBlock - 1) / kBlock * kBlock;
        int const pw = wv + 2 * radius;
        std::vector<float> padded(size_t(pw) * size_t(h + 2 * radius));
        for (int py = 0; py < h + 2 * radius; ++py)
        {
            // With radius 2 the padded rows 0, 1 and 2 all read the first image row. The area's
            // top is added after clamping because areas need not start at 0.
            int const sy = image.area.top + std::clamp(py - radius, 0, h - 1);
            float* dst = padded.data() + size_t(py) * size_t(pw);
            for (int px = 0; px < pw; ++px)
                dst[px] = *TypedSample<float>(image, image.area.left + std::clamp(px - radius, 0, w - 1), sy, 0);
        }
        int const side = 2 * radius + 1;
        std::vector<float> sums(static_cast<size_t>(wv));
        std::vector<float> weights(static_cast<size_t>(wv));
        for (int row = 0; row < h; ++row)
        {
            // Points at the row's first real sample, past the padding above it and to its left.
            float const* __restrict__ centre = padded.data() + size_t(row + radius) * size_t(pw) + size_t(radius);
            std::fill(sums.begin(), sums.end(), 0.0f);
            std::fill(weights.begin(), weights.end(), 0.0f);
            float* __restrict__ sum = sums.data();
            float* __restrict__ weight = weights.data();
            // The window offsets are the outer loops and x the inner one, so one spatial weight
            // applies to a whole row and the inner loop has a fixed length of 8.
            for (int dy = 0; dy < side; ++dy)
                for (int dx = 0; dx < side; ++dx)
                {
                    // Starts dx - radius columns and dy - radius rows from centre, so line[x] is
                    // that neighbour of centre[x]. At dx = dy = radius both point to the same
                    // sample.
                    float const* __restrict__ line = padded.data() + size_t(row + dy) * size_t(pw) + size_t(dx);
                    float const sw = spatial[size_t(dy) * size_t(side) + size_t(dx)];
                    for (int x0 = 0; x0 < wv; x0 += kBlock)
                        for (int k = 0; k < kBlock; ++k)
                        {
                            int const x = x0 + k;
                            float const v = line[x];
                            float const d = v - centre[x];
                            float const z = d * d * rangeScale;
                            // A difference of one rangeSigma gives z = 0.5 and a factor of 0.608,
                            // where exp(-z) would be 0.607. At three rangeSigma it is 0.032
                            // against 0.011.
                            float const wgt = sw / (1.0f + z * (1.0f + z * (0.5f + z * (1.0f / 6.0f))));
                            sum[x] += wgt * v;
                            weight[x] += wgt;
                        }
                }
            float* out = TypedSample<float>(image, image.area.left, image.area.top + row, 0);
            // Stops at w, so the sums for the columns added by rounding up are dropped.
            for (int x = 0; x < w; ++x, out += image.pixelStep)
            {
                // The centre sample alone adds a weight of 1, so ordinary input takes the
                // quotient. A NaN weight fails the comparison and keeps the centre value.
                float const smoothed = weight[x] > 0.0f ? sum[x] / weight[x] : centre[x];
                *out = smoothed + keep * (centre[x] - smoothed);
            }
            abort.ThrowIfAbortRequested();
            progress.UpdateProgress(0.7 * double(row + 1) / double(h));
        }
    }

    if (chroma > 0.0f)
    {
        // Strength 40 gives sigma 1.7 and radius 5, strength 100 sigma 3.5 and radius 9. Sigma
        // stays at 0.5 or more, which GaussianHalf needs for its division.
        float const sigma = 0.5f + 3.0f * chroma;
        std::vector<float> const half = GaussianHalf(sigma, int(std::ceil(2.5f * sigma)));
        for (int c = 1; c <= 2; ++c)
        {
            std::vector<float> plane = ReadPlane(image, c);
            BlurPlane(plane, w, h, half, abort);
            for (int row = 0; row < h; ++row)
            {
                float* out = TypedSample<float>(image, image.area.left, image.area.top + row, c);
                float const* in = plane.data() + size_t(row) * size_t(w);
                // The strength acts twice: it widens the blur and sets the share of it mixed in,
                // so strength 40 moves a sample 40% of the way to its blurred value.
                for (int x = 0; x < w; ++x, out += image.pixelStep)
                    *out += chroma * (in[x] - *out);
            }
            abort.ThrowIfAbortRequested();
            // U ends at 0.85 and V at 1.0, following the 0.7 at which the luminance stage stops.
            progress.UpdateProgress(0.7 + 0.15 * c);
        }
    }
    progress.UpdateProgress(1.0);
}
