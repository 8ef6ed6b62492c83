#pragma once

#include "BFImageBuffer.h"
#include "DummyAbortTester.h"
#include "EditParameterTable.h"
#include "MediaParams.h"
#include "RenderParameters.h"

#include <memory>

// Small float images and a render-parameter record for the tests of the
// creative image functions.
namespace creativetest {

inline BFImageBufferPtr makeImage(IntRect const& area, int channels = 3, bool alpha = false)
{
    PixelOrganization org(ColorModelRGB, channels, alpha);
    auto image = std::make_shared<BFImageBuffer>(org, area, 4);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < org.totalChannels; ++c)
                *TypedSample<float>(*image, x, y, c) = 0.0f;
    return image;
}

inline float& at(BFImageBuffer const& image, int x, int y, int c)
{
    return *TypedSample<float>(image, x, y, c);
}

inline void setPixel(BFImageBuffer const& image, int x, int y, float r, float g, float b)
{
    at(image, x, y, 0) = r;
    at(image, x, y, 1) = g;
    at(image, x, y, 2) = b;
}

// The first differing sample, or -1 when all channels over a's area agree.
inline long firstDifference(BFImageBuffer const& a, BFImageBuffer const& b, int channels)
{
    long index = 0;
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            for (int c = 0; c < channels; ++c, ++index)
                if (at(a, x, y, c) != at(b, x, y, c))
                    return index;
    return -1;
}

// An edit with the registered table and the record a tile task would see.
struct RenderSetup
{
    RenderSetup()
    {
        registerEditParameters();
        parameters.params = &edit;
        parameters.abortTester = &abortTester;
        parameters.inverseScale = 1.0;
        parameters.taskCount = 1;
    }
    void setArea(IntRect const& area)
    {
        parameters.fullSourceArea = area;
        parameters.requestedSourceArea = area;
        parameters.sourceArea = area;
    }

    MediaParams edit;
    DummyAbortTester abortTester;
    RenderParameters parameters;
};

}  // namespace creativetest
