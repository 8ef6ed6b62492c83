/*
 * Condenses histograms into a few tone and noise figures and prints diagnostic text to standard
 * output. The two summary functions write fallback values first and replace them as bins are
 * found, so a record that is too short still leaves defined results. The 28 percentile values are
 * laid out as four groups of seven, and the statistics printer reads them by that layout. The
 * pixel and plane printers work on the data directly and print nothing when it does not qualify.
 */
#include "HistogramSummaries.h"

#include "GlobalStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

void luminanceKeyRange(std::vector<int> const& histograms, int total, float keyRange[5], float& lowest,
                       float& highest)
{
    float const defaults[5] = {0.0f, 1.0f, 0.5f, 0.3f, 0.7f};
    float const points[5] = {0.005f, 0.995f, 0.5f, 0.3f, 0.7f};
    for (int i = 0; i < 5; ++i)
        keyRange[i] = defaults[i];
    lowest = 0.0f;
    highest = 1.0f;
    int const bins = GlobalStatistics::kHistogramBins;
    if (histograms.size() < size_t(GlobalStatistics::kHistogramSize))
        return;
    int const* h = histograms.data() + GlobalStatistics::kLuminanceHistogram;
    // Bin 32768 stands for 1, so the top bin, 65535, comes out just under 2.
    float const scale = 1.0f / 32768.0f;
    for (int k = 0; k < bins; ++k)
        if (h[k] != 0)
        {
            lowest = float(k) * scale;
            break;
        }
    for (int k = bins - 1; k >= 0; --k)
        if (h[k] != 0)
        {
            highest = float(k) * scale;
            break;
        }
    // The lowest and highest bins need no total, so they are already set when a zero total leaves
    // the five points at their defaults.
    if (total <= 0)
        return;
    bool found[5] = {};
    int64_t cumulative = 0;
    for (int k = 0; k < bins; ++k)
    {
        cumulative += h[k];
        float const share = float(cumulative) / float(total);
        // found keeps the first bin that reaches a share: with total 1000, the 0.5 point is set
        // where cumulative first reaches 500 and later bins leave it. A total above the sum of the
        // bins can leave the 0.995 point at its default.
        for (int i = 0; i < 5; ++i)
            if (!found[i] && share >= points[i])
            {
                found[i] = true;
                keyRange[i] = float(k) * scale;
            }
    }
}

void histogramPercentiles(std::vector<float> const& gradientNoise, std::vector<float>& result)
{
    int const bins = GlobalStatistics::kGradientBins;
    if (result.size() < 28)
        result.resize(28);
    // Cleared before the size test, so a short record yields zeros rather than values of an
    // earlier call.
    std::fill(result.begin(), result.end(), 0.0f);
    if (gradientNoise.size() < size_t(GlobalStatistics::kTableSize))
        return;
    float const points[5] = {0.05f, 0.3f, 0.5f, 0.7f, 0.95f};
    for (int which = 0; which < 4; ++which)
    {
        float const* h = gradientNoise.data() + which * bins;
        float* out = result.data() + 7 * which;
        // The last bin holds the count, not a part of the distribution, so the sums and searches
        // stop one short of it.
        std::vector<float> cumulative(size_t(bins - 1));
        float running = 0.0f;
        for (int k = 0; k < bins - 1; ++k)
        {
            running += h[k];
            cumulative[size_t(k)] = running;
        }
        out[0] = 0.0f;
        for (int k = 0; k < bins - 1; ++k)
            if (cumulative[size_t(k)] > 0.0f)
            {
                out[0] = float(k) / 10000.0f;
                break;
            }
        out[6] = 1.0f;
        for (int k = bins - 2; k >= 0; --k)
            if (h[k] != 0.0f)
            {
                out[6] = float(k) / 10000.0f;
                break;
            }
        float const count = h[bins - 1];
        // The test also catches a NaN count; the five points then stay 0 while out[0] and out[6]
        // are already set.
        if (!(count > 0.0f))
            continue;
        for (int i = 0; i < 5; ++i)
            for (int k = 0; k < bins - 1; ++k)
                if (cumulative[size_t(k)] / count >= points[i])
                {
                    // Slot 1 + i pairs with points[i]: the 0.5 point is out[3], and bin 250 is
                    // stored as 0.025.
                    out[1 + i] = float(k) / 10000.0f;
                    break;
                }
    }
}

void printGlobalStatistics(float const matrix[9], float const white[3], float const keyRange[5],
                           std::vector<float> const& p, float highlightsScale, float softClipScale, float temperature,
                           float tint)
{
    std::printf("Stats of the image: \n");
    std::printf("color matrix:   \n %.4f %.4f %.4f \n %.4f %.4f %.4f \n %.4f %.4f %.4f \n", matrix[0], matrix[1],
                matrix[2], matrix[3], matrix[4], matrix[5], matrix[6], matrix[7], matrix[8]);
    std::printf("white:\t\t%.4f %.4f %.4f \n", white[0], white[1], white[2]);
    std::printf("Temp and Tint:\t%.2f, %.2f \n", temperature, tint);
    std::printf("key range:\t%.4f %.4f %.4f %.4f %.4f \n", keyRange[0], keyRange[1], keyRange[2], keyRange[3],
                keyRange[4]);
    std::printf("Highlights Scale:\t%.4f \n", highlightsScale);
    std::printf("Soft Clip Scale:\t%.4f \n", softClipScale);
    auto point = [&](int which, int index) { return p.size() >= 28 ? p[size_t(7 * which + index)] : 0.0f; };
    char const* const formats[4] = {"Grad Lum:\tlow = %.5f, high = %.5f, ave = %.5f \n",
                                    "Grad Color:\tlow = %.5f, high = %.5f, ave = %.5f \n",
                                    "Noise Lum:\tlow = %.5f, high = %.5f, ave = %.5f \n",
                                    "Noise Color:\tlow = %.5f, high = %.5f, ave = %.5f \n\n"};
    // Indices 2, 4 and 3 are the 30, 70 and 50 % points, so low and high are not the extremes and
    // ave is a median. For the second group low is p[9].
    for (int which = 0; which < 4; ++which)
        std::printf(formats[which], point(which, 2), point(which, 4), point(which, 3));
}

void printTriplets(float const* a, float const* b, float const* c, int first, int end)
{
    for (int i = first; i < end; ++i)
        std::printf(" (%.4f, %.4f, %.4f) ", a[i], b[i], c[i]);
}

void printPixelsAtColumn(BFImageBuffer const& areaBuffer, BFImageBuffer const& image)
{
    IntRect const a = areaBuffer.area.Intersection(image.area);
    if (a.IsEmpty() || image.bytesPerSample != 2 || image.organization.totalChannels < 3)
        return;
    // An image coordinate, not a distance from the left edge of the area.
    int const x = 1000;
    if (x < a.left || x >= a.right)
        return;
    for (int y = a.top; y < a.bottom; ++y)
    {
        uint16_t const* p = TypedSample<uint16_t>(image, x, y, 0);
        std::printf(" (%.4f, %.4f, %.4f) ", p[0] / 65535.0, p[1] / 65535.0, p[2] / 65535.0);
    }
}

void printAverageAndDiff(std::vector<float> const& plane, int width, int height, bool before)
{
    long long const n = (long long)width * height;
    if (n < 1000000 || plane.size() < size_t(n))
        return;
    double mean = 0.0;
    for (long long i = 0; i < n; ++i)
        mean += plane[size_t(i)];
    mean /= double(n);
    double diff = 0.0;
    if (width >= 3 && height > 0)
    {
        for (int y = 0; y < height; ++y)
        {
            float const* v = plane.data() + size_t(y) * size_t(width);
            // Each sample is compared with the mean of its two row neighbours: 10, 20, 60 adds |20
            // - 35| = 15, while an even ramp adds 0. The end columns lack a neighbour, hence the
            // divisor width - 2.
            for (int x = 1; x <= width - 2; ++x)
                diff += std::fabs(v[x] - (v[x - 1] + v[x + 1]) / 2.0f);
        }
        diff /= double(height) * double(width - 2);
    }
    // The first figure is the sample count over 100000: 2000000 samples print as 20.00.
    std::printf(before ? "\tAve pixel value and diff Before = %.2f, %.6f, %.6f \n"
                       : "\tAve pixel value and diff After = %.2f, %.6f, %.6f \n",
                double(n) / 100000.0, mean, diff);
}

void printAverageGradient(std::vector<std::pair<float, float>> const& field, int width, int height)
{
    long long const n = (long long)width * height;
    if (n < 1000000 || field.size() < size_t(n))
        return;
    double first = 0.0;
    double second = 0.0;
    for (long long i = 0; i < n; ++i)
    {
        first += field[size_t(i)].first;
        second += field[size_t(i)].second;
    }
    std::printf("\tAve Grad is %.6f, %.6f \n", first / double(n), second / double(n));
}
