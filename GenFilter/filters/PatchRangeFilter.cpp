/*
 * Smooths a plane or an RGB image with weights that combine distance and guide similarity. Both
 * public filters check sizes, then hand packed data to RunFilter, which gathers weighted sums for
 * every pixel and calls its write callback only once all sums are complete. This order is what
 * lets the output share memory with the input or guide. FillExponentialDecay is separate from that
 * path.
 */
#include "PatchRangeFilter.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "BFImageBuffer.h"
#include "PlaneFilters.h"
#include "SampleWindow.h"

namespace {

struct FilterParameters
{
    int64_t boxRadius;
    int windowRadius;
    float sigmaS;
    float k;  // -0.5 / sigmaR^2
};

// Both radii are raised to at least 1 and both sigmas to at least 0.01, which keeps the division
// finite. sigmaR 0.1 gives k = -50, and sigmaR 0 gives k = -5000.
FilterParameters MakeParameters(int boxRadius, int windowRadius, float sigmaS, float sigmaR)
{
    float const sr = std::max(0.01f, sigmaR);
    return FilterParameters{boxRadius >= 2 ? boxRadius : 1, windowRadius >= 2 ? windowRadius : 1,
                            std::max(0.01f, sigmaS), -0.5f / sr / sr};
}

// Replaces an exp call for each pixel pair by a lookup over squared differences from 0 to 1,
// interpolated between neighbouring entries.
class RangeWeights
{
public:
    explicit RangeWeights(float k) : table(65536)
    {
        for (size_t i = 0; i < 65536; ++i)
            table[i] = std::exp((float(i) / 65535.0f) * k);
        table[65535] = std::exp(k);
    }

    // Weight of a squared difference; a full unit or more (and NaN) gets the last entry.
    float operator()(float d) const
    {
        float const kd = d * 65535.0f;
        // Written as a negated comparison so that NaN takes this branch too and is never turned
        // into a table index.
        if (!(kd < 65535.0f))
            return table[65535];
        if (kd <= 0.0f)
            return table[0];
        float const lo = std::floor(kd);
        float const hi = std::ceil(kd);
        // On a whole index both interpolation factors below would be 0 and the weight would
        // vanish. Between entries, kd = 10.25 gives 0.75 of entry 10 plus 0.25 of entry 11.
        if (lo == hi)
            return table[size_t(lo)];
        return (hi - kd) * table[size_t(lo)] + (kd - lo) * table[size_t(hi)];
    }

private:
    std::vector<float> table;
};

template <int C>
float SquaredDifference(float const* guide, int64_t p, int64_t q)
{
    if (C == 1)
    {
        float const d = guide[q] - guide[p];
        return d * d;
    }
    float const dr = guide[3 * q] - guide[3 * p];
    float const dg = guide[3 * q + 1] - guide[3 * p + 1];
    float const db = guide[3 * q + 2] - guide[3 * p + 2];
    return ((dr * dr + dg * dg) + db * db) / 3.0f;
}

// Runs the filter on packed planes of C channels; on success calls
// write(index, channel, value) for every output value and returns true.
template <int C, typename Write>
bool RunFilter(float const* input, float const* guide, int64_t w, int64_t h, FilterParameters const& fp, Write const& write)
{
    size_t const n = size_t(w) * size_t(h);
    SampleWindow window(int(std::min<int64_t>(w, INT32_MAX)), fp.windowRadius, 1, kSampleWindowCentreFirst);
    std::vector<SampleOffset> entries;
    std::vector<float> spatial;
    int const count = window.gaussianWeights(entries, spatial, fp.sigmaS);
    window.release();
    RangeWeights const range(fp.k);

    std::vector<float> pairWeights, wsum, vsum;
    std::vector<double> integral;  // double: exact enough on any image size
    // The work memory is 16 + 4C bytes a pixel, 28 for RGB, so a 24-megapixel image takes about
    // 672 MB here. Failing at this point is harmless to the caller because write has not been
    // called yet.
    try
    {
        pairWeights.resize(n);
        integral.resize(n);
        wsum.resize(n);
        vsum.resize(n * C);
    }
    catch (std::bad_alloc const&)
    {
        return false;
    }

    for (size_t p = 0; p < n; ++p)
    {
        // Entry 0 stands for the pixel itself. Its guide difference is 0 and its range weight 1,
        // so the spatial weight alone starts both sums.
        wsum[p] = spatial[0];
        for (int c = 0; c < C; ++c)
            vsum[p * C + c] = input[p * C + c] * spatial[0];
    }
    float const e0 = std::exp(fp.k);
    int64_t const r = fp.boxRadius;
    float const patchArea = float((2 * r + 1) * (2 * r + 1));
    // The weight of a pair is the same seen from either end, so one evaluation serves both pixels.
    auto credit = [&](int64_t p, int64_t q, float weight) {
        wsum[size_t(p)] += weight;
        wsum[size_t(q)] += weight;
        for (int c = 0; c < C; ++c)
        {
            vsum[size_t(p) * C + c] += weight * input[q * C + c];
            vsum[size_t(q) * C + c] += weight * input[p * C + c];
        }
    };

    for (int e = 1; e < count; ++e)
    {
        int64_t const dx = entries[size_t(e)].dx;
        int64_t const dy = entries[size_t(e)].dy;
        // Half of the window is enough since credit serves both ends: offset (1, 0) is handled
        // here and (-1, 0) is skipped as its mirror image.
        if (!(dy > 0 || (dy == 0 && dx > 0)))
            continue;
        float const ws = spatial[size_t(e)];
        // Pixels whose partner lies outside the image keep the weight of a full-unit difference.
        // The refill also clears the values of the previous offset, which patch sums near the
        // border would otherwise pick up.
        std::fill(pairWeights.begin(), pairWeights.end(), e0);
        // Limits x so that x + dx stays in the row: dx = -3 starts at 3, dx = 2 ends before w - 2.
        // An offset wider than the image leaves the range empty.
        int64_t const x0 = std::max<int64_t>(0, -dx);
        int64_t const x1 = std::min<int64_t>(w, w - dx);
        for (int64_t y = 0; y < h - dy; ++y)
            for (int64_t x = x0; x < x1; ++x)
            {
                int64_t const p = y * w + x;
                pairWeights[size_t(p)] = range(SquaredDifference<C>(guide, p, p + dy * w + dx)) * ws;
            }
        // One summed-area table per offset makes a patch sum four lookups whatever the box radius,
        // so the run time grows with the window and not with the patch.
        BuildIntegralImage(pairWeights, int(w), int(h), integral, 0);
        auto table = [&](int64_t y, int64_t x) { return integral[size_t(y * w + x)]; };
        for (int64_t y = 0; y < h; ++y)
        {
            // The lookups reach back to row y - r - 1 and on to y + r, hence the uneven margins:
            // with r = 1 the first interior row is 2 and the last is h - 2.
            bool const interiorRow = y >= r + 1 && y < h - r;
            for (int64_t x = 0; x < w; ++x)
            {
                int64_t const p = y * w + x;
                if (interiorRow && x >= r + 1 && x < w - r)
                {
                    if (x + dx < 0 || x + dx >= w || y + dy >= h)
                        continue;
                    // The table entries include their own row and column. With r = 1 this sums the
                    // 3 x 3 weights around p, each already multiplied by ws.
                    double const sum = table(y + r, x + r) - table(y + r, x - r - 1) - table(y - r - 1, x + r) +
                                       table(y - r - 1, x - r - 1);
                    credit(p, p + dy * w + dx, float(sum) / patchArea);
                    continue;
                }
                // Near the border no full patch exists, so the weight comes from the single pair.
                // A partner outside is mirrored about x, then clamped: x = 0 with dx = -2 uses
                // column 2.
                int64_t qx = x + dx;
                if (qx < 0 || qx >= w)
                    qx = x - dx;
                qx = std::min(std::max<int64_t>(qx, 0), w - 1);
                int64_t qy = y + dy;
                if (qy >= h)
                    qy = y - dy;
                qy = std::min(std::max<int64_t>(qy, 0), h - 1);
                int64_t const q = qy * w + qx;
                credit(p, q, range(SquaredDifference<C>(guide, p, q)) * ws);
            }
        }
    }
    for (size_t p = 0; p < n; ++p)
        for (int c = 0; c < C; ++c)
            write(p, c, vsum[p * C + c] / wsum[p]);
    return true;
}

// A pixelStep above 3 is accepted; the extra samples are neither read nor written.
bool IsFloatRgb(BFImageBuffer const& b)
{
    return b.bytesPerSample == 4 && !b.IsPlanar() && b.pixelStep >= 3;
}

// The buffer's three colour samples as a packed vector.
std::vector<float> PackRgb(BFImageBuffer const& b)
{
    int64_t const w = b.Width(), h = b.Height();
    std::vector<float> out(size_t(w * h * 3));
    auto const* base = static_cast<float const*>(b.Values(0));
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                out[size_t((y * w + x) * 3 + c)] = base[y * b.rowStep + x * b.pixelStep + c];
    return out;
}

}  // namespace

bool PatchRangeFilterPlane(std::vector<float> const& input,
                           std::vector<float>& output,
                           std::vector<float> const& guide,
                           int width,
                           int height,
                           float sigmaS,
                           float sigmaR,
                           int boxRadius,
                           int windowRadius)
{
    if (width < 0 || height < 0)
        return false;
    size_t const n = size_t(width) * size_t(height);
    // Tested before the vector sizes, so empty vectors are fine for an empty plane.
    if (n == 0)
        return true;
    if (input.size() < n || output.size() < n || guide.size() < n)
        return false;
    FilterParameters const fp = MakeParameters(boxRadius, windowRadius, sigmaS, sigmaR);
    // Sums first, output last, so that output may alias input or guide.
    std::vector<float> result;
    try
    {
        result.resize(n);
    }
    catch (std::bad_alloc const&)
    {
        return false;
    }
    if (!RunFilter<1>(input.data(), guide.data(), width, height, fp,
                      [&result](size_t p, int, float v) { result[p] = v; }))
        return false;
    std::copy(result.begin(), result.end(), output.begin());
    return true;
}

bool PatchRangeFilterRgb(BFImageBuffer& image,
                         BFImageBuffer const& guide,
                         int boxRadius,
                         int windowRadius,
                         float sigmaS,
                         float sigmaR)
{
    if (image.Width() != guide.Width() || image.Height() != guide.Height())
        return false;
    if (!IsFloatRgb(image) || !IsFloatRgb(guide))
        return false;
    if (image.Width() == 0 || image.Height() == 0)
        return true;
    FilterParameters const fp = MakeParameters(boxRadius, windowRadius, sigmaS, sigmaR);
    std::vector<float> in, g;
    try
    {
        in = PackRgb(image);
        // Both images are copied before any result is written, so guide may be the image itself.
        g = PackRgb(guide);
    }
    catch (std::bad_alloc const&)
    {
        return false;
    }
    int64_t const w = image.Width();
    auto* base = static_cast<float*>(image.Values(0));
    // Turns the packed index back into a row and column; w is not 0 here because empty images have
    // returned above.
    return RunFilter<3>(in.data(), g.data(), w, image.Height(), fp, [&](size_t p, int c, float v) {
        int64_t const y = int64_t(p) / w, x = int64_t(p) % w;
        base[y * image.rowStep + x * image.pixelStep + c] = v;
    });
}

float FillExponentialDecay(std::vector<float>& table, int n, float x)
{
    if (n <= 0)
        return x;
    if (table.size() < size_t(n))
        table.resize(size_t(n));
    // A single entry would divide 0 by 0 below. For n = 5 and x = 2 the loop writes about 1,
    // 0.607, 0.368, 0.223 and 0.135.
    if (n == 1)
    {
        table[0] = 1.0f;
        return 1.0f;
    }
    float const a = float(n - 1);
    float last = 1.0f;
    for (int i = 0; i < n; ++i)
    {
        last = std::exp((float(i) / a) * (-x));
        table[size_t(i)] = last;
    }
    return last;
}
