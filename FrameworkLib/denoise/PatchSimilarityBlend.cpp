/*
 * Blends a denoised raster with the noisy input it came from, weighted by patch similarity.
 * keepInput must run first: it reduces the noisy raster to a padded luminance plane, which the
 * next apply consumes. Apply builds the same kind of plane from the denoised raster. Patches are
 * compared within that denoised plane alone, while the values averaged in come from the noisy one.
 * Bands of rows run in parallel, and the averaged luminance is finally put back into the three
 * channels by scaling or shifting them.
 */
#include "PatchSimilarityBlend.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

float sampleAt(BFImageBuffer const& image, int x, int y, int c)
{
    return image.bytesPerSample == 2 ? float(*TypedSample<uint16_t>(image, x, y, c))
                                     : *TypedSample<float>(image, x, y, c);
}

// 2^-t for t >= 0, within 1e-5 relative: the integer power set in the
// exponent bits times a polynomial of the fraction.
inline float exp2Negative(float t)
{
    // The cap keeps the exponent field positive: at 100 it is 127 - 100 = 27, still a normal
    // float. For t = 2.5 the power is 2 and f is -0.5, so the result is 0.7071 * 0.25 = 0.1768.
    float const clamped = std::min(t, 100.0f);
    int32_t const power = int32_t(clamped); // t >= 0: truncation is the floor
    float const whole = float(power);
    float const f = whole - clamped; // in (-1, 0]
    // 2^f on (-1, 0], degree-5 Taylor form in f ln 2.
    float const z = f * 0.69314718f;
    float const p = 1.0f + z * (1.0f + z * (0.5f + z * (1.0f / 6.0f + z * (1.0f / 24.0f + z * (1.0f / 120.0f)))));
    int32_t const bits = (127 - power) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return p * scale;
}

} // namespace

// A plane with a replicated border of pad pixels on every side.
struct PatchSimilarityBlend::PaddedPlane
{
    // The planes here take a pad of the search radius plus one, the extra pixel being the reach of
    // a 3 x 3 patch around the farthest match.
    PaddedPlane(int w, int h, int p)
        : width(w + 2 * p)
        , pad(p)
        , values(size_t(w + 2 * p) * size_t(h + 2 * p))
    {
    }
    // Points at picture column 0, so y from -pad to h + pad - 1 and x from -pad to w + pad - 1 are
    // valid without bounds tests.
    float* row(int y) { return values.data() + size_t(y + pad) * size_t(width) + pad; }
    float const* row(int y) const { return values.data() + size_t(y + pad) * size_t(width) + pad; }
    void replicateBorder(int w, int h)
    {
        for (int y = 0; y < h; ++y)
        {
            float* r = row(y);
            std::fill(r - pad, r, r[0]);
            std::fill(r + w, r + w + pad, r[w - 1]);
        }
        // The side borders must be filled before this, as whole padded rows are copied and the
        // corners take their values from them.
        for (int y = -pad; y < 0; ++y)
            std::copy(row(0) - pad, row(0) + w + pad, row(y) - pad);
        for (int y = h; y < h + pad; ++y)
            std::copy(row(h - 1) - pad, row(h - 1) + w + pad, row(y) - pad);
    }
    int width;
    int pad;
    std::vector<float> values;
};


PatchSimilarityBlend::PatchSimilarityBlend(float perValue, float floor)
    : variancePerValue(perValue)
    , varianceFloor(floor)
{
}

PatchSimilarityBlend::~PatchSimilarityBlend() = default;

// Four bytes per sample are taken to mean float, which is how sampleAt reads anything that is not
// 16-bit.
bool PatchSimilarityBlend::fits(BFImageBuffer const& image)
{
    return image.organization.totalChannels == 3 && (image.bytesPerSample == 2 || image.bytesPerSample == 4) &&
           !image.area.IsEmpty();
}

namespace {

int threadCount(int threads)
{
    return threads > 0 ? threads : omp_get_max_threads();
}

// The mean of the three channels into a padded plane.
void lumaInto(BFImageBuffer const& image, PatchSimilarityBlend::PaddedPlane& plane, int threads)
{
    int const w = image.Width(), h = image.Height(), left = image.area.left, top = image.area.top;
#pragma omp parallel for schedule(static) num_threads(threadCount(threads))
    for (int y = 0; y < h; ++y)
    {
        float* row = plane.row(y);
        for (int x = 0; x < w; ++x)
            row[x] = (sampleAt(image, left + x, top + y, 0) + sampleAt(image, left + x, top + y, 1) +
                      sampleAt(image, left + x, top + y, 2)) /
                     3.0f;
    }
    plane.replicateBorder(w, h);
}

} // namespace

bool PatchSimilarityBlend::keepInput(BFImageBuffer const& noisy, int threads)
{
    // Dropped before the check, so that after a refused raster apply finds nothing kept and
    // returns false instead of using an older picture.
    input.reset();
    if (!fits(noisy))
        return false;
    inputArea = noisy.area;
    // Stored because searchRadius is public and may change before apply, which must not search
    // beyond the padding made here.
    inputRadius = std::max(searchRadius, 1);
    input = std::make_unique<PaddedPlane>(noisy.Width(), noisy.Height(), inputRadius + 1);
    lumaInto(noisy, *input, threads);
    return true;
}

bool PatchSimilarityBlend::apply(BFImageBuffer& denoised, int maxValue, int threads)
{
    // Moving the plane into a local frees it on every way out; a second apply needs a new
    // keepInput.
    std::unique_ptr<PaddedPlane> const kept = std::move(input);
    if (!kept || !fits(denoised) || denoised.area != inputArea)
        return false;
    PaddedPlane const& inputLuma = *kept;
    int const w = denoised.Width(), h = denoised.Height();
    int const radius = inputRadius;
    int const left = denoised.area.left, top = denoised.area.top;
    // The guide is a copy of the luminance before any write, so a band can read neighbouring rows
    // whether or not another band has already rewritten them in denoised.
    PaddedPlane guide(w, h, radius + 1);
    lumaInto(denoised, guide, threads);
    int const rowThreads = threadCount(threads);
    float const white = float(std::max(maxValue, 1));
    float const inverseScale = 1.0f / std::max(distanceScale, 1e-3f);
    int const band = 16;
    // Rounded up: 40 rows give 3 bands, the last one with 8 rows. Each band writes its own rows
    // only.
    int const bands = (h + band - 1) / band;
#pragma omp parallel for schedule(dynamic, 1) num_threads(rowThreads)
    for (int b = 0; b < bands; ++b)
    {
        int const y0 = b * band, y1 = std::min(h, y0 + band), rows = y1 - y0;
        size_t const stride = size_t(w);
        // The sums start with the denoised pixel counted selfWeight times, so with a positive
        // selfWeight the later division has a nonzero divisor even if no patch matches.
        std::vector<float> weightSum(size_t(rows) * stride, selfWeight), lumaSum(size_t(rows) * stride, 0.0f);
        // Row sums of three squared differences, for the band and a row
        // either side.
        std::vector<float> rowSums(size_t(rows + 2) * stride), squares(size_t(w + 2));
        std::vector<float> inverseVariance(size_t(rows) * stride);
        for (int y = y0; y < y1; ++y)
        {
            float const* g = guide.row(y);
            float* l = lumaSum.data() + size_t(y - y0) * stride;
            float* iv = inverseVariance.data() + size_t(y - y0) * stride;
            for (int x = 0; x < w; ++x)
            {
                l[x] = selfWeight * g[x];
                // The mean of three samples; a patch sum of nine squared
                // differences of two such means.
                float const variance = std::max(g[x] * variancePerValue + varianceFloor, 1e-3f) / 3.0f;
                // Noise in both patches gives an expected sum of 9 * 2 * variance, so the
                // normalised distance is about 1 for patches that differ by noise alone. With a
                // variance of 100 the factor is 1/1800, and a patch sum of 1800 becomes 1.
                iv[x] = 1.0f / (2.0f * 9.0f * variance);
            }
        }
        // Going offset by offset lets neighbouring pixels share their row sums, instead of adding
        // up nine squares for each pixel and offset.
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
            {
                // The pixel compared with itself has distance 0, so its own noisy value would
                // always enter at full weight.
                if (dx == 0 && dy == 0)
                    continue;
                for (int r = 0; r < rows + 2; ++r)
                {
                    int const y = y0 + r - 1;
                    // Both pointers start one column early, so squares[x + 1] belongs to pixel x
                    // and out[x] covers columns x - 1 to x + 1.
                    float const* a = guide.row(y) - 1;
                    float const* m = guide.row(y + dy) + dx - 1;
                    for (int x = 0; x < w + 2; ++x)
                    {
                        float const e = a[x] - m[x];
                        squares[size_t(x)] = e * e;
                    }
                    float* out = rowSums.data() + size_t(r) * stride;
                    for (int x = 0; x < w; ++x)
                        out[x] = squares[size_t(x)] + squares[size_t(x) + 1] + squares[size_t(x) + 2];
                }
                for (int y = y0; y < y1; ++y)
                {
                    size_t const r = size_t(y - y0);
                    // Row sums begin one row above the band, so index r holds the row above y and
                    // r + 2 the row below it.
                    float const* above = rowSums.data() + r * stride;
                    float const* here = above + stride;
                    float const* below = here + stride;
                    float const* invVar = inverseVariance.data() + r * stride;
                    float const* match = inputLuma.row(y + dy) + dx;
                    float* ws = weightSum.data() + r * stride;
                    float* ls = lumaSum.data() + r * stride;
                    for (int x = 0; x < w; ++x)
                    {
                        float const d = above[x] + here[x] + below[x];
                        float const excess = std::max(d * invVar[x] - distanceBias, 0.0f);
                        // The constant is 1 / ln 2, which makes this exp(-excess / distanceScale).
                        // With the default bias 0.5 and scale 0.6, a distance of 1.1 leaves an
                        // excess of 0.6 and a weight of 0.37; distances up to 0.5 weigh 1.
                        float const weight = exp2Negative(excess * inverseScale * 1.44269504f);
                        ws[x] += weight;
                        ls[x] += weight * match[x];
                    }
                }
            }
        for (int y = y0; y < y1; ++y)
        {
            float const* g = guide.row(y);
            float const* ws = weightSum.data() + size_t(y - y0) * stride;
            float const* ls = lumaSum.data() + size_t(y - y0) * stride;
            for (int x = 0; x < w; ++x)
            {
                float const old = g[x];
                float const luma = ls[x] / ws[x];
                // Scaling keeps the pixel's colour; a black pixel takes the
                // change evenly.
                float const ratio = old > 1.0f ? luma / old : 1.0f;
                for (int c = 0; c < 3; ++c)
                {
                    float const before = sampleAt(denoised, left + x, top + y, c);
                    // With old 200 and luma 210 a channel of 300 becomes 315. At old 0.5 and luma
                    // 2 each channel gains 1.5, since a ratio against a value near zero would blow
                    // up.
                    float const after = old > 1.0f ? before * ratio : before + (luma - old);
                    float const held = std::min(std::max(after, 0.0f), white);
                    // Truncated as the float results are to 16 bits.
                    if (denoised.bytesPerSample == 2)
                        *TypedSample<uint16_t>(denoised, left + x, top + y, c) = uint16_t(held);
                    else
                        *TypedSample<float>(denoised, left + x, top + y, c) = held;
                }
            }
        }
    }
    return true;
}
