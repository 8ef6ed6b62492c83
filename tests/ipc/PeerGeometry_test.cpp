/*
 * Checks the limits placed on image descriptions and tile requests that come from the peer. Image
 * cases start from a valid description and spoil one property, and the refusal must name that
 * property. Tile cases compare the stated row bytes and buffer size with what the tile needs.
 */
#include "PeerGeometry.h"
#include "PluginMessages.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{

msgSendOneImage goodImage()
{
    msgSendOneImage image;
    image.bytesPerChannel = 2;
    image.colorChannels = 3;
    image.hasAlpha = 1;
    image.layerArea = WireRect::fromLTRB(0, 0, 6000, 4000);
    image.documentArea = image.layerArea;
    image.selectionBounds = WireRect::fromLTRB(100, 100, 200, 200);
    return image;
}

struct ImageCase
{
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*spoil)(msgSendOneImage&);
};

TEST(PeerGeometryTest, ImageDescriptions)
{
    std::string why;
    EXPECT_TRUE(PeerGeometry::validImage(goodImage(), why)) << why;

    // The label is also the exact text expected in why. In the 300000 x 300000 case the sides are
    // one below the refused 300001, but together they make 1.44e12 bytes at four channels of 4
    // bytes.
    const ImageCase cases[] = {
        {"bytes per channel", [](msgSendOneImage& m) { m.bytesPerChannel = 3; }},
        {"bytes per channel", [](msgSendOneImage& m) { m.bytesPerChannel = 0; }},
        {"channel count", [](msgSendOneImage& m) { m.colorChannels = 0; }},
        {"channel count", [](msgSendOneImage& m) { m.colorChannels = 5; }},
        {"flag", [](msgSendOneImage& m) { m.hasMask = 7; }},
        {"layer area", [](msgSendOneImage& m) { m.layerArea = WireRect::fromLTRB(10, 0, 0, 10); }},
        {"layer area", [](msgSendOneImage& m) { m.layerArea = WireRect::fromLTRB(0, 0, 300001, 10); }},
        {"layer area", [](msgSendOneImage& m) { m.layerArea = WireRect::fromLTRB(INT_MIN, 0, INT_MAX, 10); }},
        {"layer area", [](msgSendOneImage& m) {
             m.bytesPerChannel = 4;
             m.layerArea = WireRect::fromLTRB(0, 0, 300000, 300000);
         }},
        {"document area", [](msgSendOneImage& m) { m.documentArea = WireRect::fromLTRB(0, 5, 0, 0); }},
        {"selection bounds", [](msgSendOneImage& m) { m.selectionBounds.right = INT_MAX; }},
    };
    for (const auto& c : cases)
    {
        msgSendOneImage image = goodImage();
        c.spoil(image);
        // Neighbouring rows share their text, so a leftover from the row before could pass for the
        // right answer.
        why.clear();
        EXPECT_FALSE(PeerGeometry::validImage(image, why)) << c.what;
        EXPECT_EQ(why, c.what);
    }
}

struct TileCase
{
    const char* what;
    WireRect tile;
    int32_t rowBytes;
    int32_t channels;
    int32_t bytesPerChannel;
    int64_t bufferSize;
    bool valid;
};

TEST(PeerGeometryTest, TileRequests)
{
    const WireRect tile = WireRect::fromLTRB(0, 0, 500, 500);
    // A row of 500 pixels with 4 channels of 2 bytes takes 4000 bytes, and 500 rows take 2000000.
    // In the last row the buffer is one row short; in 32 bits INT_MAX * 300000 would wrap to
    // -300000 and seem to fit.
    const TileCase cases[] = {
        {"fits exactly", tile, 4000, 4, 2, 4000LL * 500, true},
        {"wider rows", tile, 5000, 4, 2, 5000LL * 500, true},
        {"rows too short", tile, 3999, 4, 2, 4000LL * 500, false},
        {"buffer too small", tile, 4000, 4, 2, 4000LL * 500 - 1, false},
        {"negative row bytes", tile, -4000, 4, 2, 4000LL * 500, false},
        {"empty tile", WireRect::fromLTRB(5, 5, 5, 9), 4000, 4, 2, 1 << 20, false},
        {"channels", tile, 4000, 6, 2, 1 << 30, false},
        {"bytes per channel", tile, 4000, 4, 8, 1 << 30, false},
        {"row bytes times height beyond 32 bits", WireRect::fromLTRB(0, 0, 1, 300000), INT_MAX, 1, 1,
         int64_t(INT_MAX) * 299999, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PeerGeometry::validTile(c.tile, c.rowBytes, c.channels, c.bytesPerChannel, c.bufferSize), c.valid)
            << c.what;
}

} // namespace
