#pragma once

#include "NoiseFilter2D.h"

#include "GPBuffer.h"

#include <memory>

#include <algorithm>
#include <utility>

class GPDevice;
struct CDN_DMZ_LCC_struct_;

// The edge-preserving noise filter of the camera denoise: every sample is
// replaced by an iterated, noise-weighted combination of itself and robust
// estimates of it (medians along lines through the pixel and, with zones,
// along bent lines or in the small blocks that hold it). An estimate's weight
// falls with its squared distance from the running result in units of the
// noise variance there, so estimates across an edge count for almost nothing.
//
// method: 0 signal-independent noise (noiseSigma); 1 or 2 the noise-variance
// model on RGB (windows 3 and 5); 3 the mean of nine zone medians (median at
// the border); 5 the window median blended by its noise weight and the
// amount; 6 or 7 the variance model on LCC data (colorSpace 1). The variance model reads varianceTables (65536 entries
// per channel, indexed by the sample clamped into the table) and
// varianceDivisor. Every mode writes float output samples; the output must
// hold them. Results do not depend on the thread count.
class DirectionalMedianZone : public NoiseFilter2D
{
public:
    bool prepare() override { return true; }
    // The base's tables, then the weight lookup's scale.
    bool prepareNoiseModel() override;
    bool run() override;
    bool filterOnCPU() override;
    bool filterOnDevice() override;

    // ---- Medians of small arrays (the arrays may be reordered).
    static void pixel_sort(float& a, float& b)
    {
        // Swaps when a > b; written as selects so that it needs no branch.
        bool const swap = a > b;
        float const low = swap ? b : a;
        float const high = swap ? a : b;
        a = low;
        b = high;
    }
    static float median_3x1(float const* p);
    static float optimum_median3(float* p);
    static float optimum_median4(float* p);
    static float optimum_median5(float* p);
    static float opt_median_3x3(float* p);
    static float opt_median_5x5(float* p);
    static float calc_median(float* p, int n);
    static float combine_average(float const* e, int n);

    // The table weight of a normalised squared distance: 0 beyond the
    // table's range or for a value that is not a number.
    float rangeWeight(float a) const;
    // The iterated weighted combination of n estimates with the prior po.
    float combine_estimates(float const* e, int n, float po, float eVar, float gamma, int iterations) const;
    // The longest run of neighbouring pixels the modes filter together.
    static constexpr int kRun = 4;
    // Independent combinations side by side: chain k combines
    // e[k][0 .. n[k]) starting from po[k], each step as combine_estimates
    // takes it, so every result is the same; the chains' divisions overlap.
    // n[k] = 0 leaves po[k] as it is.
    void combine_estimates_side_by_side(float const (*e)[8], int const* n, float* po, float const* eVar,
                                        float const* gamma, int chains, int iterations) const;

    bool useZones = true;
    bool useDiagonals = true;
    bool useSnrWeighting = true;
    bool useAverageLowValues = false;
    bool useMedianLowValues = false;
    float lowValueSNR = 3.0f;
    float lumaStrengthBreak = 1.0f;
    int rgbBayesianItt = 1;
    int lccBayesianItt = 1;

    static constexpr int kVarianceTableSize = 65536;

    // ---- Device launches (float images of three channels; the whole
    // output): the RGB modes 1 and 2 and the LCC modes 6 and 7.
    bool filter_RGB_gpu();
    bool filter_LCC_gpu();

private:
    // The variance tables and the range weights in one buffer of the
    // device, as the kernels read them; empty without tables.
    GPBufferPtr deviceTables(std::shared_ptr<GPDevice> const& target) const;
    void fillDeviceRecord(CDN_DMZ_LCC_struct_& record) const;
    template <typename Transfer>
    bool launchOnDevice(Transfer& transfer);
    template <typename T>
    bool filter_SignalIndependent();
    template <typename T>
    bool filter_EvarianceModel_Zonal();
    template <typename T>
    bool filter_LCC();
    template <typename T>
    bool dark_5x5_Zonal();
    template <typename T>
    bool filter_EvarianceModel_area();
    // Runs perPixel(x, y, gather) over the interior area and then the
    // processing area's rest; gather(c, window) fills a side x side array of
    // channel c around the pixel, mirrored about the input at the border.
    template <typename T, typename PerPixel>
    void forEachPixel(IntRect const& interior, int side, PerPixel const& perPixel);
    // The same walk in runs of up to kRun neighbouring pixels of a row:
    // perRun(x, count, y, gather) filters pixels x .. x + count - 1.
    template <typename T, typename PerRun>
    void forEachRun(IntRect const& interior, int side, PerRun const& perRun);
    // The interior area and the channels of the RGB modes; false for a
    // refused channel mode or channels without a noise level or output.
    bool rgbChannels(int& first, int& end);
    bool windowFits() const { return kernelColumns == 3 || kernelColumns == 5; }
    float weightScale = 0.0f;
};

// ---- Inline: the mode loops call these for every sample.

inline float DirectionalMedianZone::median_3x1(float const* p)
{
    // The decisions of the comparison tree, taken as selects: noisy data
    // would mispredict the branches half of the time.
    bool const firstAbove = p[0] > p[1];
    bool const firstBelowLast = p[0] < p[2];
    bool const middleAbove = p[1] > p[2];
    bool const firstAboveLast = p[0] > p[2];
    float const whenAbove = firstBelowLast ? p[0] : (middleAbove ? p[1] : p[2]);
    float const otherwise = middleAbove ? (firstAboveLast ? p[0] : p[2]) : p[1];
    return firstAbove ? whenAbove : otherwise;
}

inline float DirectionalMedianZone::optimum_median3(float* p)
{
    pixel_sort(p[0], p[1]);
    pixel_sort(p[1], p[2]);
    pixel_sort(p[0], p[1]);
    return p[1];
}

inline float DirectionalMedianZone::optimum_median4(float* p)
{
    pixel_sort(p[0], p[1]);
    pixel_sort(p[2], p[3]);
    pixel_sort(p[0], p[2]);
    pixel_sort(p[1], p[3]);
    pixel_sort(p[1], p[2]);
    return 0.5f * (p[1] + p[2]);
}

inline float DirectionalMedianZone::optimum_median5(float* p)
{
    pixel_sort(p[0], p[1]);
    pixel_sort(p[3], p[4]);
    pixel_sort(p[0], p[3]);
    pixel_sort(p[1], p[4]);
    pixel_sort(p[1], p[2]);
    pixel_sort(p[2], p[3]);
    pixel_sort(p[1], p[2]);
    return p[2];
}

inline float DirectionalMedianZone::rangeWeight(float a) const
{
    // Also 0 for NaN and infinity: a variance of 0 or a broken noise model
    // gives no weight rather than an undefined index.
    if (!(a <= rangeLimit) || rangeTable.empty())
        return 0.0f;
    int const top = int(rangeTable.size()) - 1;
    int const i = int(a * weightScale);
    return rangeTable[size_t(std::min(std::max(i, 0), top))];
}

inline void DirectionalMedianZone::combine_estimates_side_by_side(float const (*e)[8], int const* n, float* po,
                                                                 float const* eVar, float const* gamma, int chains,
                                                                 int iterations) const
{
    constexpr int kMost = 3 * kRun;
    float d[kMost];
    float psum[kMost];
    float wsum[kMost];
    int most = 0;
    chains = std::min(chains, kMost);
    for (int k = 0; k < chains; ++k)
    {
        d[k] = gamma[k] * eVar[k];
        most = std::max(most, n[k]);
    }
    for (int it = 0; it < iterations; ++it)
    {
        for (int k = 0; k < chains; ++k)
        {
            psum[k] = po[k];
            wsum[k] = 1.0f;
        }
        for (int h = 0; h < most; ++h)
            for (int k = 0; k < chains; ++k)
            {
                if (h >= n[k])
                    continue;
                float const diff = e[k][h] - po[k];
                float const w = rangeWeight(diff * diff / d[k]);
                psum[k] += w * e[k][h];
                wsum[k] += w;
                po[k] = psum[k] / wsum[k];
            }
    }
}

inline float DirectionalMedianZone::combine_estimates(float const* e, int n, float po, float eVar, float gamma,
                                               int iterations) const
{
    float const d = gamma * eVar;
    for (int it = 0; it < iterations; ++it)
    {
        float psum = po;
        float wsum = 1.0f;
        for (int h = 0; h < n; ++h)
        {
            float const diff = e[h] - po;
            float const w = rangeWeight(diff * diff / d);
            psum += w * e[h];
            wsum += w;
            po = psum / wsum;
        }
    }
    return po;
}

