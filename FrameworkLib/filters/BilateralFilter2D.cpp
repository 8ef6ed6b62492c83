#include "BilateralFilter2D.h"

#include "Xfer_BilateralSI.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace
{

constexpr int kMinimumParallelPixels = 25000;
constexpr int kLargestDeviceWindow = 7;

// Reflects u about first and last without repeating the edge, then clamps.
int mirrored(int u, int first, int last)
{
    if (u < first)
        u = 2 * first - u;
    if (u > last)
        u = 2 * last - u;
    return std::min(std::max(u, first), last);
}

// The inner-area form of the range-weighted mean for four neighbouring
// pixels of one float channel whose variance is fixed: the neighbours of the
// four lie side by side, and every lane does what the one-pixel form does,
// operation for operation (no fused multiply-adds on this target).
struct FourPixelSums
{
    int taps;
    int64_t const* offsets;
    float const* weights;
    float const* table;
    float lastEntry;
    float scale;
    int iterations;
    float blend;

    void filter(float const* centre, float* target) const
    {
        __m128 const zero = _mm_setzero_ps();
        __m128 const last = _mm_set1_ps(lastEntry);
        __m128 const scales = _mm_set1_ps(scale);
        __m128 const u = _mm_loadu_ps(centre);
        __m128 rho = u;
        alignas(16) int32_t index[4];
        for (int k = 0; k < iterations; ++k)
        {
            __m128 weightSum = zero, valueSum = zero;
            for (int t = 0; t < taps; ++t)
            {
                __m128 const s = _mm_loadu_ps(centre + offsets[t]);
                __m128 const d = _mm_sub_ps(s, rho);
                __m128 const at = _mm_mul_ps(_mm_mul_ps(d, d), scales);
                // Past the table (or not a number): weight 0, read entry 0.
                __m128 const inside = _mm_cmple_ps(at, last);
                _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_cvttps_epi32(_mm_and_ps(at, inside)));
                __m128 const entry =
                    _mm_set_ps(table[index[3]], table[index[2]], table[index[1]], table[index[0]]);
                __m128 const h = _mm_mul_ps(_mm_set1_ps(weights[t]), _mm_and_ps(entry, inside));
                weightSum = _mm_add_ps(weightSum, h);
                valueSum = _mm_add_ps(valueSum, _mm_mul_ps(h, s));
            }
            __m128 const moved = _mm_cmpgt_ps(weightSum, zero);
            __m128 const mean = _mm_div_ps(valueSum, _mm_or_ps(weightSum, _mm_andnot_ps(moved, _mm_set1_ps(1.0f))));
            rho = _mm_or_ps(_mm_and_ps(moved, mean), _mm_andnot_ps(moved, rho));
        }
        __m128 const kept = _mm_mul_ps(u, _mm_set1_ps(1.0f - blend));
        _mm_storeu_ps(target, _mm_add_ps(kept, _mm_mul_ps(rho, _mm_set1_ps(blend))));
    }
};

}  // namespace

bool BilateralFilter2D::setBlurSigma(bool circular, float sigma)
{
    blurSigma = std::max(sigma, minBlurSigma);
    int const d = int(blurSigma * windowFactor);
    int const w = d | 1;
    int const r = d / 2;
    if (!setKernelShape(w, w, circular))
        return false;
    std::vector<float> entries(size_t(w) * size_t(w));
    float const denominator = (-2.0f * blurSigma) * blurSigma;
    for (int j = 0; j < w; ++j)
        for (int i = 0; i < w; ++i)
        {
            float const q = float((i - r) * (i - r) + (j - r) * (j - r));
            bool const outside = circular && q > float(r * r);
            entries[size_t(j) * size_t(w) + size_t(i)] = outside ? 0.0f : std::exp(q / denominator);
        }
    return setKernelFromArray(entries, w, w, true);
}

bool BilateralFilter2D::filterOnCPU()
{
    if (!inImg || !outImg || outImg->bytesPerSample != 4)
        return false;
    if (noiseModel < 0 || noiseModel > 2)
        return false;
    if (inImg->bytesPerSample == 4)
        return filterSamples<float>();
    if (inImg->bytesPerSample == 2)
        return filterSamples<uint16_t>();
    return false;
}

template <typename T>
bool BilateralFilter2D::filterSamples()
{
    BFImageBuffer const& in = *inImg;
    BFImageBuffer& out = *outImg;
    bool const varianceModel = noiseModel != 0;
    int first = 0;
    int end = 0;
    float blend = 1.0f;
    if (!buildKernelTaps(in) || !computeInnerArea(false) || !channelRange(in, first, end, blend))
        return false;
    end = std::min(end, 3);
    if (varianceModel)
        for (int c = first; c < end; ++c)
            if (!varianceTables[c])
                return false;
    if (rangeTable.size() < 2)
        prepareNoiseModel();
    int const n = int(rangeTable.size());
    float const F = 1.0f / (rangeLimit / float(n - 1));
    float const sigma2 = lumaStrength * lumaStrength + lumaStrength * lumaStrength;
    float fixedVariance[3] = {};
    for (int c = 0; c < 3; ++c)
        fixedVariance[c] = sigma2 * thresholds[c] * thresholds[c];
    float const S = sigma2 / varianceDivisor;
    float const* const table = rangeTable.data();
    int const taps = tapCount;
    int64_t const* const offsets = tapOffsets.data();
    float const* const weights = tapWeights.data();
    int const iterationCount = iterations;

    // The range weight of a squared difference d2 at a centre whose
    // variance gives scale = F / V: the table entry at d2 / V x F, 0 past R.
    float const lastEntry = float(n - 1);
    auto rangeWeight = [&](float d2, float scale) -> float {
        float const at = d2 * scale;
        if (!(at <= lastEntry))
            return 0.0f;
        return table[int(at)];
    };
    // The centre value and its range variance; a variance of 0 (or less)
    // leaves the channel unfiltered.
    auto centreOf = [&](T const* p, int c, float& u, float& V) {
        u = float(*p);
        if (varianceModel)
        {
            int const level = std::min(std::max(int(u), 0), 65535);
            u = float(level);
            V = varianceTables[c][level] * S;
        }
        else
        {
            V = fixedVariance[c];
        }
    };

    // One output sample: the centre value moved iterationCount times to the
    // range-weighted mean of the neighbours that forEachNeighbour hands to
    // add(spatial weight, sample), then blended with the centre value.
    auto filteredSample = [&](T const* centre, int c, auto const& forEachNeighbour) -> float {
        float u, V;
        centreOf(centre, c, u, V);
        float rho = u;
        float const scale = F / V;
        if (V > 0.0f)
            for (int k = 0; k < iterationCount; ++k)
            {
                float weightSum = 0.0f, valueSum = 0.0f;
                forEachNeighbour([&](float g, float s) {
                    float const h = g * rangeWeight((s - rho) * (s - rho), scale);
                    weightSum += h;
                    valueSum += h * s;
                });
                if (weightSum > 0.0f)
                    rho = valueSum / weightSum;
            }
        return u * (1.0f - blend) + rho * blend;
    };

    // One float channel with a fixed variance: four neighbouring pixels at a
    // time, each with the operations of filteredSample in their order, so the
    // results are the same to the bit.
    bool const fourAtOnce = std::is_same<T, float>::value && !varianceModel && end - first == 1 &&
                            in.pixelStep == 1 && out.pixelStep == 1 && fixedVariance[first] > 0.0f;
    FourPixelSums const four{taps, offsets, weights, table, lastEntry, F / fixedVariance[first], iterationCount,
                             blend};

    IntRect const inner = innerArea;
    int const threads = threadsForArea(out.area, 0, kMinimumParallelPixels);
    // Pixels of the processing area outside the inner area take mirrored
    // neighbours. Both loops run in one parallel region: they write
    // different pixels and read only the input.
    IntRect const p = processingArea;
    IntRect const a = in.area;
    int const w = kernelColumns;
    int const hw = kernelColumns / 2;
    int const hh = kernelRows / 2;
    float const* const dense = kernelValues.data();
    bool const border = needsBorderPass;
#pragma omp parallel num_threads(threads)
    {
        if (!inner.IsEmpty())
        {
#pragma omp for schedule(static) nowait
            for (int y = inner.top; y < inner.bottom; ++y)
            {
                int x = inner.left;
                if constexpr (std::is_same<T, float>::value)
                    if (fourAtOnce)
                        for (; x + 4 <= inner.right; x += 4)
                            four.filter(TypedSample<float>(in, x, y, first), TypedSample<float>(out, x, y, first));
                for (; x < inner.right; ++x)
                    for (int c = first; c < end; ++c)
                    {
                        T const* centre = TypedSample<T>(in, x, y, c);
                        *TypedSample<float>(out, x, y, c) = filteredSample(centre, c, [&](auto const& add) {
                            for (int t = 0; t < taps; ++t)
                                add(weights[t], float(centre[offsets[t]]));
                        });
                    }
            }
        }
        if (border)
        {
#pragma omp for schedule(static)
            for (int y = p.top; y < p.bottom; ++y)
                for (int x = p.left; x < p.right; ++x)
                {
                    if (y >= inner.top && y < inner.bottom && x >= inner.left && x < inner.right)
                        continue;
                    for (int c = first; c < end; ++c)
                        *TypedSample<float>(out, x, y, c) =
                            filteredSample(TypedSample<T>(in, x, y, c), c, [&](auto const& add) {
                                for (int j = 0; j < kernelRows; ++j)
                                {
                                    int const yy = mirrored(y + j - hh, a.top, a.bottom - 1);
                                    for (int i = 0; i < w; ++i)
                                    {
                                        float const g = dense[j * w + i];
                                        if (g == 0.0f)
                                            continue;
                                        int const xx = mirrored(x + i - hw, a.left, a.right - 1);
                                        add(g, float(*TypedSample<T>(in, xx, yy, c)));
                                    }
                                }
                            });
                }
        }
    }
    return true;
}

bool BilateralFilter2D::deviceCanRun() const
{
    if (!inImg || !outImg || inImg->bytesPerSample != 4 || outImg->bytesPerSample != 4)
        return false;
    if (inImg->organization.hasAlpha || outImg->organization.hasAlpha)
        return false;
    // The kernel's local tile holds one channel and windows up to 7 x 7; it
    // ignores the blend, the channel mode and the noise model.
    return inImg->organization.totalChannels == 1 && outImg->organization.totalChannels == 1 &&
           kernelColumns <= kLargestDeviceWindow && kernelRows == kernelColumns && noiseModel == 0 &&
           channelMode == 0 && strength == 1.0f && outImg->area.EnclosedBy(inImg->area) &&
           processingArea == outImg->area && thresholds[0] > 0.0f && lumaStrength > 0.0f;
}

bool BilateralFilter2D::filterOnDevice()
{
    if (!deviceCanRun())
        return false;
    Xfer_BilateralSI transfer;
    SHWB_BilateralSI_struct& record = Xfer_BilateralSI::record();
    record.lumaStrength = lumaStrength;
    record.threshold1 = thresholds[0];
    record.threshold2 = thresholds[1];
    record.threshold3 = thresholds[2];
    record.iterations = iterations;
    record.window = kernelColumns;
    record.blurSigma = blurSigma;
    record.isCircular = isCircular ? 1 : 0;
    record.argMax = rangeLimit > 0.0f ? rangeLimit : 18.0f;
    transfer.setLaunchFlag(true);
    // Every launch asks the engine, so the choice rotates over the allowed
    // devices; a device the algorithm holds is not used.
    std::shared_ptr<GPDevice> launchDevice;
    return transfer.run(inImg, outImg, launchDevice);
}
