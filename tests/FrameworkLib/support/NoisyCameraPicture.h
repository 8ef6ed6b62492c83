#pragma once

// A camera raster for the noise-reduction device tests: ImageMagick's
// built-in picture (BuiltInTestPicture) as linear camera code values, a
// window of it, with signal-dependent noise drawn from a linear noise law
// (variance = slope x value + offset) by a seeded generator.

#include "BFImageBuffer.h"
#include "BuiltInTestPicture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

// The noise law's variance table, 65536 entries.
inline std::vector<float> linearNoiseTable(float slope, float offset)
{
    std::vector<float> table(65536);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = float(i) * slope + offset;
    return table;
}

// Empty when the picture cannot be made. area: in the picture's pixels.
inline BFImageBufferPtr noisyCameraPicture(BuiltInTestPicture const& picture, IntRect const& area, int bytes,
                                           float slope = 0.5f, float offset = 20.0f, unsigned seed = 7)
{
    if (picture.width < area.right || picture.height < area.bottom || area.IsEmpty())
        return nullptr;
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), area, bytes, false);
    image->maxValue = 65535;
    std::mt19937 random(seed);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                // Darkened to a quarter so the shadows are noisy as a raw file's.
                double const clean = 0.25 * picture.at(x, y, c) + 40.0;
                std::normal_distribution<double> noise(0.0, std::sqrt(slope * clean + offset));
                double const v = std::clamp(std::round(clean + noise(random)), 0.0, 65535.0);
                if (bytes == 2)
                    *TypedSample<uint16_t>(*image, x, y, c) = uint16_t(v);
                else
                    *TypedSample<float>(*image, x, y, c) = float(v);
            }
    return image;
}

// A three-channel float image over area with every sample -1, so samples
// nothing wrote stand out.
inline BFImageBufferPtr markedFloatImage(IntRect const& area)
{
    auto b = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), area, 4, false);
    b->maxValue = 65535;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*b, x, y, c) = -1.0f;
    return b;
}

// The largest absolute difference between two float images over area.
inline double largestDifference(BFImageBuffer const& a, BFImageBuffer const& b, IntRect const& area)
{
    double worst = 0.0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                double const d = std::fabs(double(*TypedSample<float>(a, x, y, c)) - *TypedSample<float>(b, x, y, c));
                worst = std::isnan(d) ? 1e30 : std::max(worst, d);
            }
    return worst;
}
