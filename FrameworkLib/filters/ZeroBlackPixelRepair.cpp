/*
 * Repairs defective samples on the processor in two separate passes, one for low samples and one
 * for dips below the neighbours. Each public method validates its images and settings, picks a
 * thread count and dispatches on the sample size to a uint16_t or float template. The passes read
 * their windows from input and write to output, so rows can be shared among threads without one
 * repair feeding the next.
 */
#include "ZeroBlackPixelRepair.h"

#include "PixelRepairAccess.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

using namespace PixelRepairAccess;

namespace
{

// NaN ranks below every number, so a window holding NaNs still has an order.
bool lessWithNaNFirst(float a, float b)
{
    // Two NaNs compare as equivalent, which keeps this the strict weak ordering std::nth_element
    // requires; a plain < breaks it once a NaN is present.
    if (std::isnan(a))
        return !std::isnan(b);
    return !std::isnan(b) && a < b;
}

template <typename T>
void copyRgb(BFImageBuffer const& from, BFImageBuffer const& to, IntRect const& area, int threads)
{
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<T>(to, x, y, c) = *TypedSample<T>(from, x, y, c);
}

} // namespace

template <typename T>
void ZeroBlackPixelRepair::zeroPixels(BFImageBuffer const& input, BFImageBuffer const& output, int threads) const
{
    IntRect const a = input.area;
    int const n = settings.zeroPixelWindow;
    int const low = -(n / 2);
    // The median's index in the sorted window: 4 of 9 samples for n = 3, 12 of 25 for n = 5.
    int const middle = n * n / 2;
    float const threshold = settings.zeroPixelThreshold;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = a.top; y < a.bottom; ++y)
    {
        // Room for the largest window, 5 x 5; declared inside the parallel loop so that each
        // thread has its own.
        float window[25];
        for (int x = a.left; x < a.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                float const v = load<T>(input, x, y, c);
                // NaN fails this test and so goes on to the median; testing for v <= threshold
                // instead would let it through.
                if (v > threshold)
                {
                    store<T>(output, x, y, c, v);
                    continue;
                }
                int k = 0;
                for (int j = low; j < low + n; ++j)
                {
                    int const yy = reflect(y + j, a.top, a.bottom - 1);
                    for (int i = low; i < low + n; ++i)
                        window[k++] = load<T>(input, reflect(x + i, a.left, a.right - 1), yy, c);
                }
                // The centre takes part too. In a 3 x 3 window with four zeros and 10, 11, 12, 13,
                // 14, entry 4 is 10, so up to four low samples are outvoted.
                std::nth_element(window, window + middle, window + k, lessWithNaNFirst);
                store<T>(output, x, y, c, window[middle]);
            }
    }
}

bool ZeroBlackPixelRepair::fix_zero_pixels(BFImageBufferPtr input, BFImageBufferPtr output)
{
    // The order matters: input is dereferenced only after isRepairable has accepted it.
    if (!isRepairable(input.get()) || !isRepairTarget(*input, output.get()))
    {
        qWarning() << "Zero-pixel repair: missing or unsupported image";
        return false;
    }
    if (settings.zeroPixelWindow != 3 && settings.zeroPixelWindow != 5)
    {
        qWarning() << "Zero-pixel repair: unsupported window" << settings.zeroPixelWindow;
        return false;
    }
    int const threads = threadsForArea(input->area, 0, kMinimumParallelPixels);
    if (input->bytesPerSample == 2)
    {
        zeroPixels<uint16_t>(*input, *output, threads);
        // Copying back waits for the whole pass, otherwise later windows would read samples
        // already repaired.
        copyRgb<uint16_t>(*output, *input, input->area, threads);
    }
    else
    {
        zeroPixels<float>(*input, *output, threads);
        copyRgb<float>(*output, *input, input->area, threads);
    }
    return true;
}

float ZeroBlackPixelRepair::blackPixelGamma() const
{
    // The combined strength is capped at 1, where the factor is ratio * low; at 0 it is the full
    // ratio. With ratio 2, low 0.5 and s 0.5, f is 1.5 and the result 2.25, squared to match dip *
    // dip / variance.
    float const s = std::min(1.0f, settings.blackPixelRelativeStrength * settings.hotPixelStrength);
    float const low = settings.hotPixelStrengthLow;
    float const f = settings.blackPixelRatio * (low + (1.0f - low) * (1.0f - s));
    return f * f;
}

template <typename T>
void ZeroBlackPixelRepair::blackPixels(BFImageBuffer const& input, BFImageBuffer const& output, int threads) const
{
    IntRect const a = input.area;
    float const gamma = blackPixelGamma();
    float const threshold = settings.blackPixelThreshold;
    int64_t const last = settings.tableLength - 1;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
        {
            float mean[3];
            bool fires = false;
            for (int c = 0; c < 3; ++c)
            {
                float const centre = load<T>(input, x, y, c);
                float minimum = centre;
                float sum = 0.0f;
                for (int j = -1; j <= 1; ++j)
                {
                    int const yy = reflect(y + j, a.top, a.bottom - 1);
                    for (int i = -1; i <= 1; ++i)
                    {
                        float const v = load<T>(input, reflect(x + i, a.left, a.right - 1), yy, c);
                        minimum = std::min(minimum, v);
                        sum += v;
                    }
                }
                // The mean leaves out the centre, hence an eighth: eight neighbours of 100 around
                // a 20 sum to 820 and give 100, a dip of 80.
                mean[c] = (sum - centre) * 0.125f;
                // The table index from the mean: NaN and negatives read the
                // first entry, anything past the end the last.
                int64_t k = 0;
                if (mean[c] > 0.0f)
                    k = mean[c] >= float(last) ? last : int64_t(mean[c]);
                float const dip = mean[c] - minimum;
                float const variance = settings.varianceTables[c][k];
                // A NaN in the window makes these comparisons fail, so that channel cannot fire.
                // With a dip of 80 and a variance of 400 the ratio is 16, which passes a gamma of
                // 2.25.
                if (centre == minimum && dip * dip / variance > gamma && dip > threshold)
                    fires = true;
            }
            // One firing channel replaces all three, so this waits until each channel has been
            // tested.
            for (int c = 0; c < 3; ++c)
                store<T>(output, x, y, c, fires ? mean[c] : load<T>(input, x, y, c));
        }
}

bool ZeroBlackPixelRepair::fix_black_pixels(BFImageBufferPtr input, BFImageBufferPtr output)
{
    if (!isRepairable(input.get()) || !isRepairTarget(*input, output.get()))
    {
        qWarning() << "Black-pixel repair: missing or unsupported image";
        return false;
    }
    // An empty table would make the last index -1, and even entry 0 would lie outside it.
    if (settings.tableLength < 1 || !settings.varianceTables[0] || !settings.varianceTables[1] ||
        !settings.varianceTables[2])
    {
        qWarning() << "Black-pixel repair: the noise model has no variance tables";
        return false;
    }
    int const threads = threadsForArea(input->area, 0, kMinimumParallelPixels);
    if (input->bytesPerSample == 2)
        blackPixels<uint16_t>(*input, *output, threads);
    else
        blackPixels<float>(*input, *output, threads);
    return true;
}
