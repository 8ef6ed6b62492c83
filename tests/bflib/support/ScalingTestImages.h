#pragma once

// Test images for the resampling tests: random and smooth content in any of the
// three sample types, and pixel-wise comparison.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>

#include "Image.h"
#include "IntRect.h"
#include "PixelOrganization.h"

namespace scaling_test
{

inline PixelOrganization OrganizationWith(int channels)
{
    switch (channels)
    {
    case 1:
        return PixelOrganization(ColorModelGray, 1, false);
    case 2:
        return PixelOrganization(ColorModelGray, 1, true);
    case 4:
        return PixelOrganization(ColorModelRGB, 3, true);
    default:
        return PixelOrganization(ColorModelRGB, 3, false);
    }
}

template <typename T>
double FullScale()
{
    if (std::is_same<T, unsigned char>::value)
        return 255.0;
    if (std::is_same<T, unsigned short>::value)
        return 32768.0;
    return 1.0;
}

template <typename T>
T FromUnit(double v)
{
    if (std::is_floating_point<T>::value)
        return static_cast<T>(v);
    return static_cast<T>(std::floor(v * FullScale<T>() + 0.5));
}

// Uniform noise over the full scale.
template <typename T>
Image<T> NoiseImage(IntRect const& area, int channels, uint32_t seed)
{
    Image<T> image(OrganizationWith(channels), area);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
                image.PixelAt(x, y)[c] = FromUnit<T>(unit(random));
    return image;
}

// Slowly varying content, like a photograph at a distance.
template <typename T>
Image<T> SmoothImage(IntRect const& area, int channels)
{
    Image<T> image(OrganizationWith(channels), area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
                image.PixelAt(x, y)[c] =
                    FromUnit<T>(0.5 + 0.4 * std::sin(0.05 * x + 0.3 * c) * std::cos(0.037 * y - 0.2 * c));
    return image;
}

template <typename T>
Image<T> ConstantImage(IntRect const& area, int channels, T value)
{
    Image<T> image(OrganizationWith(channels), area);
    image.Fill(value, area);
    return image;
}

// A view of area of image (sharing its pixels).
template <typename T>
Image<T> View(Image<T> const& image, IntRect const& area)
{
    return Image<T>(BFImageBuffer(image, area));
}

// Largest absolute difference over the overlap, in sample units; the first
// pixel reaching it is reported in where.
template <typename T>
double MaxDifference(Image<T> const& a, Image<T> const& b, std::string* where = nullptr)
{
    IntRect const r = a.area.Intersection(b.area);
    int const channels = a.organization.totalChannels;
    double worst = 0.0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            for (int c = 0; c < channels; ++c)
            {
                double const d = std::fabs(double(a.PixelAt(x, y)[c]) - double(b.PixelAt(x, y)[c]));
                if (d > worst || std::isnan(d))
                {
                    worst = std::isnan(d) ? INFINITY : d;
                    if (where)
                    {
                        std::ostringstream s;
                        s << "(" << x << ", " << y << ") channel " << c << ": " << double(a.PixelAt(x, y)[c])
                          << " vs " << double(b.PixelAt(x, y)[c]);
                        *where = s.str();
                    }
                }
            }
    return worst;
}

// Exact equality over the overlap, naming the first differing sample.
template <typename T>
::testing::AssertionResult SamePixels(Image<T> const& a, Image<T> const& b)
{
    std::string where;
    double const d = MaxDifference(a, b, &where);
    if (d == 0.0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "largest difference " << d << " at " << where;
}

}  // namespace scaling_test
