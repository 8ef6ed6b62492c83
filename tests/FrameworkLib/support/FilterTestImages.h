#pragma once

// Images for the neighbourhood-filter tests: random buffers of each sample
// type, reading samples as floats, and copies to and from OpenCV matrices
// (the tests' independent reference, whose BORDER_REFLECT_101 mirrors as
// the filters do).
#include "BFImageBuffer.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace filtertest
{

inline int cvDepth(int bytes)
{
    return bytes == 1 ? CV_8U : (bytes == 2 ? CV_16U : CV_32F);
}

inline BFImageBufferPtr makeImage(IntRect const& area, int channels, int bytes, bool alpha = false)
{
    return std::make_shared<BFImageBuffer>(
        PixelOrganization(channels == 1 ? ColorModelGray : ColorModelRGB, channels, alpha), area, bytes);
}

inline float sampleAt(BFImageBuffer const& b, int x, int y, int c)
{
    switch (b.bytesPerSample)
    {
    case 1:
        return float(*TypedSample<uint8_t>(b, x, y, c));
    case 2:
        return float(*TypedSample<uint16_t>(b, x, y, c));
    default:
        return *TypedSample<float>(b, x, y, c);
    }
}

inline void setSample(BFImageBuffer& b, int x, int y, int c, float v)
{
    switch (b.bytesPerSample)
    {
    case 1:
        *TypedSample<uint8_t>(b, x, y, c) = uint8_t(v);
        break;
    case 2:
        *TypedSample<uint16_t>(b, x, y, c) = uint16_t(v);
        break;
    default:
        *TypedSample<float>(b, x, y, c) = v;
    }
}

// Uniform samples in [0, maxValue] (whole numbers for integer types).
inline BFImageBufferPtr randomImage(IntRect const& area, int channels, int bytes, unsigned seed, bool alpha = false)
{
    auto b = makeImage(area, channels, bytes, alpha);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int const total = b->organization.totalChannels;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < total; ++c)
            {
                float const v = unit(random) * float(b->maxValue);
                setSample(*b, x, y, c, bytes == 4 ? v : float(int(v)));
            }
    return b;
}

inline BFImageBufferPtr constantImage(IntRect const& area, int channels, int bytes, float v)
{
    auto b = makeImage(area, channels, bytes);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
                setSample(*b, x, y, c, v);
    return b;
}

// All samples of the buffer (alpha included), as one matrix.
inline cv::Mat toMat(BFImageBuffer const& b)
{
    int const total = b.organization.totalChannels;
    cv::Mat m(b.Height(), b.Width(), CV_MAKETYPE(cvDepth(b.bytesPerSample), total));
    size_t const row = size_t(b.Width()) * size_t(total) * size_t(b.bytesPerSample);
    for (int y = 0; y < b.Height(); ++y)
        std::memcpy(m.ptr(y), static_cast<char const*>(b.data) + int64_t(y) * b.rowStride, row);
    return m;
}

// The largest difference between the colour samples of a and m (m as made
// by toMat over a's area, or any matrix of that shape) over area.
inline double largestDifference(BFImageBuffer const& a, cv::Mat const& m, IntRect const& area)
{
    cv::Mat f;
    m.convertTo(f, CV_32F);
    int const channels = a.organization.colorChannels;
    double worst = 0.0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
            {
                float const expected = f.ptr<float>(y - a.area.top)[(x - a.area.left) * f.channels() + c];
                worst = std::max(worst, double(std::abs(sampleAt(a, x, y, c) - expected)));
            }
    return worst;
}

// True when the colour samples of a and b agree exactly over area.
inline bool sameSamples(BFImageBuffer const& a, BFImageBuffer const& b, IntRect const& area)
{
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < a.organization.colorChannels; ++c)
                if (sampleAt(a, x, y, c) != sampleAt(b, x, y, c))
                    return false;
    return true;
}

// The mask rules of the neighbourhood filters: an all-zero mask passes the
// input, a full one gives the unmasked result (within one step), and a full one
// inverted passes the input again. The filter's kernel is set; invertMask ends false.
template <class Filter>
void expectMaskRules(Filter& filter, BFImageBuffer const& in, BFImageBuffer const& zero, BFImageBuffer const& full,
                     IntRect const& area, int channels, int bytes)
{
    auto plain = makeImage(area, channels, bytes);
    ASSERT_TRUE(filter.apply(in, *plain, IntRect()));
    auto out = makeImage(area, channels, bytes);
    ASSERT_TRUE(filter.apply(in, zero, *out, IntRect()));
    EXPECT_TRUE(sameSamples(*out, in, area));
    ASSERT_TRUE(filter.apply(in, full, *out, IntRect()));
    EXPECT_LE(largestDifference(*out, toMat(*plain), area), 1.0);
    filter.invertMask = true;
    ASSERT_TRUE(filter.apply(in, full, *out, IntRect()));
    EXPECT_TRUE(sameSamples(*out, in, area));
    filter.invertMask = false;
}

// The row-buffer filters' border rule: index i mirrored into [low, high]
// about the outermost index, then clamped for ranges too short to hold
// the mirror image.
inline int mirroredIndex(int i, int low, int high)
{
    if (i < low)
        i = 2 * low - i;
    if (i > high)
        i = 2 * high - i;
    return std::min(std::max(i, low), high);
}

// Sample (x, y, c) of b on the scale 0..1, coordinates mirrored into b.
inline float mirroredSample(BFImageBuffer const& b, int x, int y, int c)
{
    return sampleAt(b, mirroredIndex(x, b.area.left, b.area.right - 1), mirroredIndex(y, b.area.top, b.area.bottom - 1),
                    c) /
           float(b.maxValue);
}

// The samples of the rows x cols window centred on (x, y), row-major, of the
// positions whose kernel value passes keep.
template <class Keep>
std::vector<float> windowValues(BFImageBuffer const& b, int x, int y, int c, std::vector<float> const& kernel,
                                int rows, int cols, Keep keep)
{
    std::vector<float> values;
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < cols; ++k)
            if (keep(kernel[size_t(r * cols + k)]))
                values.push_back(mirroredSample(b, x + k - cols / 2, y + r - rows / 2, c));
    return values;
}

}  // namespace filtertest
