#include "CopyFloatToShortImage.h"

#include "BFImageBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

std::shared_ptr<BFImageBuffer> MakeFloat(IntRect const& area, int channels, bool alpha = false)
{
    PixelOrganization organization(ColorModelRGB, channels, alpha);
    auto image = std::make_shared<BFImageBuffer>(organization, area, 4);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < organization.totalChannels; ++c)
                *TypedSample<float>(*image, x, y, c) = 0.0f;
    return image;
}

float& At(BFImageBuffer const& image, int x, int y, int c)
{
    return *TypedSample<float>(image, x, y, c);
}

BFImageBuffer MakeShort(IntRect const& area, int channels, uint16_t fill)
{
    BFImageBuffer image(PixelOrganization(ColorModelRGB, channels, false), area, 2);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
                *TypedSample<uint16_t>(image, x, y, c) = fill;
    return image;
}

} // namespace

TEST(CopyFloatToShortImage, ConvertsToTheThirtyTwoKiloScaleTruncated)
{
    struct Case
    {
        float in;
        uint16_t out;
    };
    Case const cases[] = {{1.0f, 32768}, {0.5f, 16384}, {1.7f, 32768}, {-0.2f, 0}, {0.99999f, 32767},
                          {0.0f, 0},     {std::nanf(""), 0}};
    // Nine samples a row so that a packed path of eight and the rest both run.
    auto source = MakeFloat(IntRect(0, 0, 9, 1), 3);
    BFImageBuffer destination = MakeShort(IntRect(0, 0, 9, 1), 3, 7);
    int i = 0;
    for (Case const& k : cases)
    {
        At(*source, i / 3, 0, i % 3) = k.in;
        ++i;
    }
    CopyFloatToShortImage(*source, destination);
    i = 0;
    for (Case const& k : cases)
    {
        EXPECT_EQ(*TypedSample<uint16_t>(destination, i / 3, 0, i % 3), k.out) << "input " << k.in;
        ++i;
    }
}

TEST(CopyFloatToShortImage, WritesOnlyTheOverlap)
{
    auto source = MakeFloat(IntRect(2, 1, 6, 3), 3);
    for (int y = 1; y < 3; ++y)
        for (int x = 2; x < 6; ++x)
            for (int c = 0; c < 3; ++c)
                At(*source, x, y, c) = 0.25f;
    BFImageBuffer destination = MakeShort(IntRect(0, 0, 4, 4), 3, 99);
    CopyFloatToShortImage(*source, destination);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            bool const inside = x >= 2 && y >= 1 && y < 3;
            EXPECT_EQ(*TypedSample<uint16_t>(destination, x, y, 0), inside ? 8192 : 99) << x << "," << y;
        }

    BFImageBuffer apart = MakeShort(IntRect(10, 10, 12, 12), 3, 5);
    CopyFloatToShortImage(*source, apart);
    EXPECT_EQ(*TypedSample<uint16_t>(apart, 10, 10, 0), 5);
}

TEST(CopyFloatToShortImage, RgbaSourceIntoRgbDestinationStaysInsideThePixels)
{
    // An RGBA source addressed with four samples a pixel would write the
    // alpha into the next pixel's red and run past the row's end.
    auto source = MakeFloat(IntRect(0, 0, 3, 2), 3, true);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            At(*source, x, y, 0) = 0.5f;
            At(*source, x, y, 3) = 1.0f;
        }
    BFImageBuffer destination = MakeShort(IntRect(0, 0, 3, 2), 3, 1);
    CopyFloatToShortImage(*source, destination);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            EXPECT_EQ(*TypedSample<uint16_t>(destination, x, y, 0), 16384);
            EXPECT_EQ(*TypedSample<uint16_t>(destination, x, y, 1), 0);
        }
}
