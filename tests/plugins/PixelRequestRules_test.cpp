/*
 * Checks which pixel requests are served, given what the layer offers and how large the buffer is.
 * Both tests start from one request that fits exactly and alter it; check answers with an empty
 * string to accept and with some other text to refuse.
 */
#include "PixelRequestRules.h"

#include <gtest/gtest.h>

using namespace hostplugin;

namespace {

// A 16-bit RGB layer with transparency at (100, 50) .. (1300, 750).
PixelOffer layerOffer()
{
    PixelOffer offer;
    offer.area = WireRect::fromLTRB(100, 50, 1300, 750);
    offer.bytesPerChannel = 2;
    offer.channels = 4;
    offer.colourChannels = 3;
    return offer;
}

// 1200 x 100 pixels of four 2-byte channels: 9600 bytes a row.
PixelRequest goodRequest()
{
    // The braces fill the fields by position: tile, rowBytes, bytesPerChannel, channels,
    // bufferName. The 2 and the 4 would swap without an error from the compiler.
    return PixelRequest{WireRect::fromLTRB(100, 50, 1300, 150), 9600, 2, 4, "In12340"};
}

} // namespace

TEST(PixelRequestRules, ARequestTheLayerAndTheBufferHoldIsServed)
{
    // The buffer is exactly 960000 bytes; one byte less is refused in the test below.
    EXPECT_EQ(PixelRequestRules::check(goodRequest(), layerOffer(), 9600 * 100), "");
    // The colour channels alone, in rows of 7200 bytes.
    PixelRequest colour = goodRequest();
    colour.channels = 3;
    colour.rowBytes = 7200;
    EXPECT_EQ(PixelRequestRules::check(colour, layerOffer(), 7200 * 100), "");
    // 8 bits from a 16-bit host when the request converts.
    PixelOffer converting = layerOffer();
    converting.mayConvertTo8Bit = true;
    PixelRequest bytes = goodRequest();
    bytes.bytesPerChannel = 1;
    bytes.rowBytes = 4800;
    EXPECT_EQ(PixelRequestRules::check(bytes, converting, 4800 * 100), "");
    // A tile past the area where only the overlap is served (the mask).
    PixelOffer overlap = layerOffer();
    // The tile meets the area only in (100, 50) .. (1200, 100), yet the buffer is still sized for
    // all 1200 x 100 pixels.
    overlap.overlapServed = true;
    PixelRequest past = goodRequest();
    past.tile = WireRect::fromLTRB(0, 0, 1200, 100);
    EXPECT_EQ(PixelRequestRules::check(past, overlap, 9600 * 100), "");
    // The same tile without overlapServed is refused, so it is the flag that admits it.
    EXPECT_NE(PixelRequestRules::check(past, layerOffer(), 9600 * 100), "");
}

TEST(PixelRequestRules, EveryFaultOfARequestRefusesIt)
{
    struct Case
    {
        const char* what;
        void (*spoil)(PixelRequest&);
        int64_t buffer;
    };
    // Where a case changes the sample size or the channels, its stride and buffer grow or shrink
    // to match: five channels take 1200 x 5 x 2 = 12000 bytes a row, 1200000 in all. In the last
    // case 100 rows need 214748364700 bytes and the buffer holds 99 strides; a 32-bit product
    // would wrap to -100 and seem to fit.
    const Case cases[] = {
        {"a name with a separator", [](PixelRequest& r) { r.bufferName = "../In"; }, 960000},
        {"an empty name", [](PixelRequest& r) { r.bufferName.clear(); }, 960000},
        {"a name of 32 characters", [](PixelRequest& r) { r.bufferName = std::string(32, 'a'); }, 960000},
        {"an inverted tile", [](PixelRequest& r) { r.tile = WireRect::fromLTRB(500, 50, 400, 150); }, 960000},
        {"a tile left of the layer", [](PixelRequest& r) { r.tile.left = 99; }, 960000},
        {"a tile below the layer", [](PixelRequest& r) { r.tile.bottom = 751; r.tile.top = 740; }, 960000},
        {"4 bytes a channel", [](PixelRequest& r) { r.bytesPerChannel = 4; r.rowBytes = 19200; }, 1920000},
        {"8 bits without converting", [](PixelRequest& r) { r.bytesPerChannel = 1; r.rowBytes = 4800; }, 480000},
        {"five channels", [](PixelRequest& r) { r.channels = 5; r.rowBytes = 12000; }, 1200000},
        {"rows one byte short", [](PixelRequest& r) { r.rowBytes = 9599; }, 960000},
        {"a negative stride", [](PixelRequest& r) { r.rowBytes = -9600; }, 960000},
        {"rows past the buffer", [](PixelRequest&) {}, 9600 * 100 - 1},
        {"a stride whose product overflows 32 bits",
         [](PixelRequest& r) { r.rowBytes = 0x7FFFFFFF; }, int64_t(0x7FFFFFFF) * 99},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so one spoiled field does not carry over into the next.
        PixelRequest request = goodRequest();
        c.spoil(request);
        EXPECT_NE(PixelRequestRules::check(request, layerOffer(), c.buffer), "");
    }
}
