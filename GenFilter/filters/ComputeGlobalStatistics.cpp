/*
 * Measures an image into a GlobalStatistics record in two parts. The first visits every step-th
 * pixel and gathers histograms, sums and counts; the second, analyseBlock, turns the top-left
 * block into luma and chroma planes for the wavelet, gradient and noise measures, which need
 * neighbouring pixels. computeGlobalStatistics resets the record and does both, or only the first
 * at zero levels. computeBlockStatistics adds the second part from a separate image and must run
 * afterwards, because the other call would wipe its results.
 */
#include "ComputeGlobalStatistics.h"

#include "BFImageBuffer.h"
#include "GlobalStatistics.h"
#include "WaveletTransform2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace
{

// The last bin of each gradient and noise table holds the number of differences entered, not a
// range of values.
constexpr int kCountBin = GlobalStatistics::kGradientBins - 1;

float sampleAt(BFImageBuffer const& image, int x, int y, int c)
{
    switch (image.bytesPerSample)
    {
    case 1:
        return float(*TypedSample<uint8_t>(image, x, y, c));
    case 2:
        return float(*TypedSample<uint16_t>(image, x, y, c));
    default:
    {
        float const v = *TypedSample<float>(image, x, y, c);
        // A NaN would spoil every sum it entered, so it reads as 0; infinities pass through.
        return v == v ? v : 0.0f;
    }
    }
}

int floatBin(float v)
{
    float const scaled = std::floor(v * 32768.0f);
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 65535.0f ? 65535 : int(scaled);
}

// Bins are 0.0001 wide: 0.01234 gives 123, and differences from about 0.0998 up share bin 998.
int gradientBin(float d)
{
    float const scaled = std::floor(d * 10000.0f);
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 998.0f ? 998 : int(scaled);
}

// Tests the complements of the scaled channels. With Q = 1, the colour (0.9, 0.6, 0.5) gives r =
// 0.1, g = 0.4, b = 0.5: r lies between 0.08 and 0.2, and b is at least g, below 0.7 and within
// 0.2 of g, so it passes. A grey pixel fails, as r equals g and exceeds g / 2.
bool isFleshTone(float R, float G, float B, float Q)
{
    float const r = 1.0f - R / Q;
    float const g = 1.0f - G / Q;
    float const b = 1.0f - B / Q;
    return g > 0.0f && g / 5.0f <= r && r <= g / 2.0f && g <= b && double(b) < 0.7 && double(b) - double(g) <= 0.2;
}

// The block's luma y and colour differences u and v, row after row, addressed from the block's own
// corner. The accessors do not check bounds.
struct Planes
{
    int w = 0;
    int h = 0;
    std::vector<float> y;
    std::vector<float> u;
    std::vector<float> v;
    float Y(int x, int r) const { return y[size_t(r) * size_t(w) + size_t(x)]; }
    float U(int x, int r) const { return u[size_t(r) * size_t(w) + size_t(x)]; }
    float V(int x, int r) const { return v[size_t(r) * size_t(w) + size_t(x)]; }
};

void gradientHistograms(Planes const& p, float* table)
{
    float* luma = table;
    float* chroma = table + GlobalStatistics::kGradientBins;
    // The last row and column lack a neighbour below or to the right and are left out, so a 64 x
    // 64 block enters 2 * 63 * 63 = 7938 differences in each table.
    for (int r = 0; r + 1 < p.h; ++r)
        for (int x = 0; x + 1 < p.w; ++x)
        {
            luma[gradientBin(std::fabs(p.Y(x + 1, r) - p.Y(x, r)))] += 1.0f;
            luma[gradientBin(std::fabs(p.Y(x, r + 1) - p.Y(x, r)))] += 1.0f;
            chroma[gradientBin(std::fabs(p.U(x + 1, r) - p.U(x, r)) + std::fabs(p.V(x + 1, r) - p.V(x, r)))] += 1.0f;
            chroma[gradientBin(std::fabs(p.U(x, r + 1) - p.U(x, r)) + std::fabs(p.V(x, r + 1) - p.V(x, r)))] += 1.0f;
        }
    float const counted = float(2 * (p.w - 1) * (p.h - 1));
    luma[kCountBin] = counted;
    chroma[kCountBin] = counted;
}

// |mean of the 13-pixel cross (7 down the column, 7 along the row) - centre|,
// with running column sums over 7 rows and a running row sum over 7 columns.
void noiseHistograms(Planes const& p, float* table)
{
    float* luma = table + 2 * GlobalStatistics::kGradientBins;
    float* chroma = table + 3 * GlobalStatistics::kGradientBins;
    std::vector<float> const* planes[3] = {&p.y, &p.u, &p.v};
    std::vector<float> columns[3];
    for (int c = 0; c < 3; ++c)
        columns[c].assign(size_t(p.w), 0.0f);
    // The cross reaches 3 pixels each way, so a border of 3 is left out: 64 x 64 gives 58 * 58 =
    // 3364 centres.
    for (int r = 3; r <= p.h - 4; ++r)
    {
        for (int c = 0; c < 3; ++c)
            for (int x = 0; x < p.w; ++x)
            {
                float s = 0.0f;
                for (int k = r - 3; k <= r + 3; ++k)
                    s += (*planes[c])[size_t(k) * size_t(p.w) + size_t(x)];
                columns[c][size_t(x)] = s;
            }
        // Primed with columns 0 to 5. The loop below adds column x + 3 before use and drops x - 3
        // after, so at x = 3 the sum spans columns 0 to 6.
        float rows[3] = {0.0f, 0.0f, 0.0f};
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 6; ++k)
                rows[c] += (*planes[c])[size_t(r) * size_t(p.w) + size_t(k)];
        for (int x = 3; x <= p.w - 4; ++x)
        {
            float mean[3];
            for (int c = 0; c < 3; ++c)
            {
                float const* row = planes[c]->data() + size_t(r) * size_t(p.w);
                rows[c] += row[x + 3];
                // The centre lies in both the column and the row: count it once.
                mean[c] = (columns[c][size_t(x)] + rows[c] - row[x]) / 13.0f;
            }
            luma[gradientBin(std::fabs(mean[0] - p.Y(x, r)))] += 1.0f;
            chroma[gradientBin(std::fabs(mean[1] - p.U(x, r)) + std::fabs(mean[2] - p.V(x, r)))] += 1.0f;
            for (int c = 0; c < 3; ++c)
                rows[c] -= (*planes[c])[size_t(r) * size_t(p.w) + size_t(x - 3)];
        }
    }
    float const counted = float((p.w - 6) * (p.h - 6));
    luma[kCountBin] = counted;
    chroma[kCountBin] = counted;
}

// The wavelet, gradient and noise measures of the top-left block; its pixel
// count, or 0 when it was not analysed.
int analyseBlock(BFImageBuffer const& image, GlobalStatistics& record, int levels, float Q)
{
    IntRect const a = image.area;
    Planes p;
    p.w = std::min(a.Width(), kStatisticsBlockSide);
    p.h = std::min(a.Height(), kStatisticsBlockSide);
    if (p.w < kStatisticsMinimumBlockSide || p.h < kStatisticsMinimumBlockSide)
        return 0;
    try
    {
        size_t const n = size_t(p.w) * size_t(p.h);
        p.y.assign(n, 0.0f);
        p.u.assign(n, 0.0f);
        p.v.assign(n, 0.0f);
    }
    catch (std::bad_alloc const&)
    {
        // Without memory for the planes only the block measures are lost; they stay at the zeros
        // the caller set.
        return 0;
    }
    int const bytes = image.bytesPerSample;
    if (bytes == 1 || bytes == 2 || bytes == 4)
        for (int r = 0; r < p.h; ++r)
            for (int x = 0; x < p.w; ++x)
            {
                float const R = sampleAt(image, a.left + x, a.top + r, 0);
                float const G = sampleAt(image, a.left + x, a.top + r, 1);
                float const B = sampleAt(image, a.left + x, a.top + r, 2);
                size_t const i = size_t(r) * size_t(p.w) + size_t(x);
                // Dividing by Q puts the sample types on a common scale. The weights of u and of v
                // each add up to 0, so a grey pixel gives 0 for both, apart from rounding.
                p.y[i] = (0.299f * R + 0.587f * G + 0.114f * B) / Q;
                p.u[i] = (-0.147f * R - 0.289f * G + 0.436f * B) / Q;
                p.v[i] = (0.615f * R - 0.515f * G - 0.1f * B) / Q;
            }

    // The transform gets the same buffer as source and destination, so it works on a copy: the
    // histograms below need the untouched luma.
    std::vector<float> luma(p.y);
    WaveletTransform2D wavelet;
    wavelet.setup(luma.data(), luma.data(), p.w, p.h, levels, 0, 4);
    // If the setup did not reach state 1, the values from 30 on stay zero and the histograms are
    // still made.
    if (wavelet.state == 1)
    {
        wavelet.forward(1);
        std::vector<float> measures;
        int count = 0;
        wavelet.coefficientStatistics(measures, count);
        for (int k = 0; k < count && 30 + k < record.valueCount; ++k)
            record.values[30 + k] = measures[size_t(k)];
    }
    gradientHistograms(p, record.table.data());
    noiseHistograms(p, record.table.data());
    return p.w * p.h;
}

// The levels the record has room for: 0 when none.
int usableLevels(GlobalStatistics const& record, int levels)
{
    int const used = std::min(std::max(record.valueCount, 0), int(GlobalStatistics::kValueCapacity));
    // All or nothing: two levels need 3 * 2 + 34 = 40 values, and a record with 39 gets no levels
    // at all.
    return levels < 1 || used < 3 * levels + 34 ? 0 : levels;
}

float fullScale(BFImageBuffer const& image)
{
    int const bytes = image.bytesPerSample;
    return bytes == 1 ? 255.0f : bytes == 2 ? 65535.0f : 1.0f;
}

}  // namespace

int computeBlockStatistics(const BFImageBuffer& image, GlobalStatistics& record, int levels)
{
    levels = usableLevels(record, levels);
    record.groupCount = levels;
    record.table.assign(GlobalStatistics::kTableSize, 0.0f);
    int const used = std::min(std::max(record.valueCount, 0), int(GlobalStatistics::kValueCapacity));
    // Only the block part is reset: the values below 30 and the histogram keep what
    // computeGlobalStatistics wrote.
    if (used > 30)
        std::fill(record.values + 30, record.values + used, 0.0f);
    if (image.area.IsEmpty() || levels == 0 || image.organization.totalChannels < 3)
        return 0;
    return analyseBlock(image, record, levels, fullScale(image));
}

int computeGlobalStatistics(const BFImageBuffer& image, GlobalStatistics& record, int step, int levels)
{
    IntRect const a = image.area;
    // An empty area returns before the reset, so the record stays as it was.
    if (a.IsEmpty())
        return 0;
    int const used = std::min(std::max(record.valueCount, 0), int(GlobalStatistics::kValueCapacity));
    levels = usableLevels(record, levels);
    record.groupCount = levels;
    record.histogram.assign(GlobalStatistics::kHistogramSize, 0);
    record.table.assign(GlobalStatistics::kTableSize, 0.0f);
    std::fill(record.values, record.values + used, 0.0f);
    record.maxOfMinChannel = 0.0f;
    // The full area in pixels, whatever the step; the number of pixels sampled goes to values[17].
    if (used > 22)
        record.values[22] = float(double(a.Width()) * double(a.Height()));

    int const bytes = image.bytesPerSample;
    bool const isFloat = bytes != 1 && bytes != 2;
    float const Q = fullScale(image);
    if (image.organization.totalChannels < 3 || (bytes != 1 && bytes != 2 && bytes != 4))
        return 0;
    step = std::max(step, 1);

    int* const histogram = record.histogram.data();
    double sum[3] = {}, squares[3] = {}, bright[3] = {}, dark[3] = {}, flesh[3] = {};
    double n = 0.0, brightCount = 0.0, darkCount = 0.0, fleshCount = 0.0, highlights = 0.0, shadows = 0.0;
    float maxOfMin = 0.0f;
    for (int y = a.top; y < a.bottom; y += step)
        for (int x = a.left; x < a.right; x += step)
        {
            float const rgb[3] = {sampleAt(image, x, y, 0), sampleAt(image, x, y, 1), sampleAt(image, x, y, 2)};
            float L;
            int bins[4];
            if (isFloat)
            {
                L = 0.3f * rgb[0] + 0.6f * rgb[1] + 0.1f * rgb[2];
                for (int c = 0; c < 3; ++c)
                    bins[c] = floatBin(rgb[c]);
                bins[3] = floatBin(L);
            }
            else
            {
                // Integer weights 3, 6 and 1 over 10: (200, 100, 50) gives (600 + 600 + 50) / 10 =
                // 125, which serves directly as the bin.
                int const integer = (3 * int(rgb[0]) + 6 * int(rgb[1]) + int(rgb[2])) / 10;
                L = float(integer);
                for (int c = 0; c < 3; ++c)
                    bins[c] = int(rgb[c]);
                bins[3] = integer;
            }
            for (int h = 0; h < 4; ++h)
                ++histogram[size_t(h) * GlobalStatistics::kHistogramBins + size_t(bins[h])];
            // A pixel is either bright or dark, so values 9 and 13 together make up value 17.
            bool const isBright = L >= 0.5f * Q;
            bool const isFlesh = isFleshTone(rgb[0], rgb[1], rgb[2], Q);
            for (int c = 0; c < 3; ++c)
            {
                double const v = rgb[c];
                sum[c] += v;
                squares[c] += v * v;
                (isBright ? bright[c] : dark[c]) += v;
                if (isFlesh)
                    flesh[c] += v;
            }
            (isBright ? brightCount : darkCount) += 1.0;
            if (isFlesh)
                fleshCount += 1.0;
            if (L >= 0.8f * Q)
                highlights += 1.0;
            if (L <= 0.2f * Q)
                shadows += 1.0;
            n += 1.0;
            maxOfMin = std::max(maxOfMin, std::min({rgb[0], rgb[1], rgb[2]}));
        }
    record.maxOfMinChannel = maxOfMin / Q;
    if (n > 0.0 && used > 21)
    {
        float* const v = record.values;
        for (int c = 0; c < 3; ++c)
        {
            // Sums, not means: dividing by values[17] gives the mean. The squares are divided by Q
            // twice to match.
            v[c] = float(sum[c] / Q);
            v[3 + c] = float(squares[c] / (double(Q) * Q));
            v[6 + c] = float(bright[c] / Q);
            v[10 + c] = float(dark[c] / Q);
            v[18 + c] = float(flesh[c] / Q);
        }
        v[9] = float(brightCount);
        v[13] = float(darkCount);
        v[15] = float(highlights / n);
        v[16] = float(shadows / n);
        v[17] = float(n);
        v[21] = float(fleshCount);
    }
    int examined = int(n);
    // The block's pixels are added to the result on top of the samples, even where both read the
    // same ones.
    if (levels > 0)
        examined += analyseBlock(image, record, levels, Q);
    return examined;
}
