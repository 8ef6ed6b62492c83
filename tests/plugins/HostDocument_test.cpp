// The current layer's pixels and its transparency as the host's pixel
// requests give them, and a grey value in each colour model.

#include "GreyPixel.h"
#include "HostDocument.h"
#include "RenderAbortException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <vector>

using namespace hostplugin;

namespace {

// A 6 x 4 RGB layer with transparency (four 8-bit planes) at (10, 20); sample
// (x, y, plane) is 100 y + 10 x + plane. The host answers each input request
// with every rate-th pixel of the requested planes, its rows padded by 8
// bytes, or with its set result.
struct LayerHost
{
    LvFilterRecord record{};
    std::vector<uint8_t> answer;
    int16_t result = 0;
    int32_t padding = 8;
    LvRect32 askedRect{};
    int32_t askedLo = -1, askedHi = -1, askedRate = 0;

    LayerHost()
    {
        record.abiVersion = LV_HOST_ABI_VERSION;
        record.recordSize = sizeof record;
        // Rectangles at 32 bits, as the plug-in switches them on.
        record.bigDocument = record.using32BitCoordinates = 1;
        record.host = this;
        record.depth = 8;
        record.planes = 4;
        record.hasTransparency = 1;
        record.filterRect = LvRect32{10, 20, 16, 24};
        record.documentRect = LvRect32{0, 0, 6, 4};
        record.advanceState = [](void* h) -> int16_t { return static_cast<LayerHost*>(h)->advance(); };
        record.abortProc = [](void*) { return int32_t(0); };
    }

    int16_t advance()
    {
        askedRect = record.inRect;
        askedLo = record.inLoPlane;
        askedHi = record.inHiPlane;
        askedRate = record.inputRate;
        if (result != 0)
            return result;
        const int rate = record.inputRate / 65536;
        const LvRect32 r = record.inRect;
        const int planes = record.inHiPlane - record.inLoPlane + 1;
        const int width = (r.right - r.left + rate - 1) / rate, height = (r.bottom - r.top + rate - 1) / rate;
        record.inRowBytes = width * planes + padding;
        // Room for the last row's pixels also when the rows overlap.
        answer.assign(std::size_t(record.inRowBytes * (height - 1) + width * planes), 0xEE);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int p = 0; p < planes; ++p)
                    answer[std::size_t(y * record.inRowBytes + x * planes + p)] =
                        uint8_t(100 * (r.top + y * rate) + 10 * (r.left + x * rate) + record.inLoPlane + p);
        record.inData = answer.data();
        return 0;
    }
};

std::vector<uint8_t> expectedPixels(int left, int top, int width, int height, int rate)
{
    std::vector<uint8_t> v;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int p = 0; p < 4; ++p)
                v.push_back(uint8_t(100 * (top + y * rate) + 10 * (left + x * rate) + p));
    return v;
}

} // namespace

TEST(HostDocument, AScaleReadsEveryPixelBelowOneAndIsA16Point16Rate)
{
    const std::pair<double, int32_t> cases[] = {{0.5, 65536}, {1.0, 65536}, {1.5, 98304}, {2.0, 131072}, {NAN, 65536}};
    for (const auto& [scale, rate] : cases)
        EXPECT_EQ(HostDocument::rateFor(scale), rate) << scale;
}

TEST(HostDocument, TheCurrentLayerIsCopiedWithoutTheHostsRowPaddingAndTheRateIsPutBack)
{
    LayerHost host;
    HostDocument document(&host.record);
    host.record.inputRate = 12345;
    std::vector<uint8_t> pixels;
    ASSERT_EQ(document.readCurrentLayer(WireRect::fromLTRB(1, 1, 4, 3), 1.0, pixels), 0);
    EXPECT_EQ(host.askedLo, 0);
    EXPECT_EQ(host.askedHi, 3);
    EXPECT_EQ(host.askedRate, 65536);
    EXPECT_EQ(host.record.inputRate, 12345);
    EXPECT_EQ(pixels, expectedPixels(1, 1, 3, 2, 1));

    // Half size: 3 x 2 of the 6 x 4 document, every other pixel.
    WireRect area;
    ASSERT_EQ(document.readEntireCurrentLayer(2.0, area, pixels), 0);
    EXPECT_EQ(area.width(), 3);
    EXPECT_EQ(area.height(), 2);
    EXPECT_EQ(host.askedRate, 131072);
    EXPECT_EQ(pixels, expectedPixels(0, 0, 3, 2, 2));

    // The whole size shrunk by the scale's whole part: at 4, 6 x 4 gives
    // 1 x 1, asked as the host's (0, 0)-(4, 4); at 1.5 the whole document
    // at the rate 1.5 (98304), 4 x 3 of the host's pixels.
    struct Case
    {
        double scale;
        LvRect32 asked;
        int32_t rate, width, height;
    };
    for (const Case& c : {Case{4.0, {0, 0, 4, 4}, 262144, 1, 1}, Case{1.5, {0, 0, 6, 4}, 98304, 4, 3}})
    {
        SCOPED_TRACE(c.scale);
        ASSERT_EQ(document.readEntireCurrentLayer(c.scale, area, pixels), 0);
        EXPECT_EQ((std::vector<int32_t>{host.askedRect.left, host.askedRect.top, host.askedRect.right,
                                        host.askedRect.bottom}),
                  (std::vector<int32_t>{c.asked.left, c.asked.top, c.asked.right, c.asked.bottom}));
        EXPECT_EQ(host.askedRate, c.rate);
        EXPECT_EQ(area.width(), c.width);
        EXPECT_EQ(area.height(), c.height);
    }
}

// The layer request hands out the host's own rows, padding and all, at the
// scale's rate; a refusal or rows too short for the pixels give the host's
// own code.
TEST(HostDocument, TheLayerIsReadWhereTheHostHoldsItOrGivesTheHostsCode)
{
    {
        LayerHost host;
        HostDocument document(&host.record);
        HostPixels pixels;
        ASSERT_EQ(document.requestLayer(WireRect::fromLTRB(0, 0, 6, 4), 2.0, 3, pixels), 0);
        EXPECT_EQ(host.askedLo, 0);
        EXPECT_EQ(host.askedHi, 2);
        EXPECT_EQ(host.askedRate, 131072);
        EXPECT_EQ(pixels.data, host.answer.data());
        EXPECT_EQ(pixels.rowBytes, 3 * 3 + 8);
        EXPECT_EQ(pixels.area.width(), 3);
        EXPECT_EQ(pixels.area.height(), 2);
        EXPECT_EQ(pixels.planes, 3);
        EXPECT_EQ(pixels.bytesPerChannel, 1);
        // Row 1, pixel 2, plane 1: the host's (4, 2).
        EXPECT_EQ(pixels.data[1 * pixels.rowBytes + 2 * 3 + 1], 100 * 2 + 10 * 4 + 1);
    }
    struct Case
    {
        int16_t hostResult;
        int32_t padding;
        int16_t hostCode;
    };
    const Case cases[] = {{-128, 8, -128}, {-12100, 8, -12100}, {-50, 8, -50}, {0, -1, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hostResult);
        LayerHost host;
        host.result = c.hostResult;
        host.padding = c.padding;
        HostDocument document(&host.record);
        HostPixels pixels;
        pixels.rowBytes = 77;
        EXPECT_EQ(document.requestLayer(WireRect::fromLTRB(0, 0, 6, 4), 1.0, 4, pixels), c.hostCode);
        EXPECT_EQ(pixels.rowBytes, 77);
    }
}

// The plug-in's own layer read takes every input plane, and a failure
// raises the imaging core's kind of it: a cancel aborts the render, lack of
// memory is std::bad_alloc, anything else a render failure.
TEST(HostDocument, TheLayerReadTakesEveryPlaneAndRaisesTheFailuresKind)
{
    {
        LayerHost host;
        HostDocument document(&host.record);
        const HostPixels pixels = document.readLayer(WireRect::fromLTRB(0, 0, 6, 4), 1.0);
        EXPECT_EQ(host.askedLo, 0);
        EXPECT_EQ(host.askedHi, 3);
        EXPECT_EQ(pixels.planes, 4);
        // The request stays in the record.
        EXPECT_EQ(host.record.inRect.right, 6);
    }
    enum class Kind
    {
        Abort,
        Memory,
        Failure
    };
    struct Case
    {
        int16_t hostResult;
        int32_t padding;
        Kind kind;
    };
    const Case cases[] = {{-128, 8, Kind::Abort},    {1, 8, Kind::Abort},      {-108, 8, Kind::Memory},
                          {-12100, 8, Kind::Memory}, {-50, 8, Kind::Failure}, {0, -1, Kind::Failure}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hostResult);
        LayerHost host;
        host.result = c.hostResult;
        host.padding = c.padding;
        HostDocument document(&host.record);
        Kind raised = Kind::Failure;
        bool any = false;
        try
        {
            document.readLayer(WireRect::fromLTRB(0, 0, 6, 4), 1.0);
        }
        catch (const RenderAbortException&)
        {
            raised = Kind::Abort;
            any = true;
        }
        catch (const RenderException&)
        {
            raised = Kind::Failure;
            any = true;
        }
        catch (const std::bad_alloc&)
        {
            raised = Kind::Memory;
            any = true;
        }
        EXPECT_TRUE(any) << "no failure raised";
        EXPECT_EQ(raised, c.kind);
    }
}

TEST(HostDocument, AFailedOrShortReadLeavesThePixelsAsTheyWere)
{
    struct Case
    {
        int16_t hostResult;
        int32_t padding;
        int16_t expected;
    };
    // A cancel is 1, both kinds of lack of memory -108, anything else -1; a
    // host row shorter than the pixels is refused before a byte is copied.
    const Case cases[] = {{-128, 8, 1}, {-12100, 8, -108}, {-108, 8, -108}, {-50, 8, -1}, {0, -1, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hostResult);
        LayerHost host;
        host.result = c.hostResult;
        host.padding = c.padding;
        HostDocument document(&host.record);
        std::vector<uint8_t> pixels{1, 2, 3};
        EXPECT_EQ(document.readCurrentLayer(WireRect::fromLTRB(0, 0, 6, 4), 1.0, pixels), c.expected);
        EXPECT_EQ(pixels, (std::vector<uint8_t>{1, 2, 3}));
    }
    LayerHost host;
    HostDocument document(&host.record);
    // The whole document at a scale below 1 would have no size to shrink by.
    std::vector<uint8_t> pixels;
    WireRect area;
    EXPECT_EQ(document.readEntireCurrentLayer(0.5, area, pixels), -1);
    EXPECT_TRUE(pixels.empty());
}

TEST(HostDocument, TheTransparencyIsTheLastPlaneAndNoRequestIsLeft)
{
    for (const int16_t hostResult : {int16_t(0), int16_t(-128)})
    {
        SCOPED_TRACE(hostResult);
        LayerHost host;
        host.result = hostResult;
        host.record.filterRect = LvRect32{3, 2, 7, 6};
        host.record.maskRate = 3 * 65536;
        HostDocument document(&host.record);
        const uint8_t* data = nullptr;
        int32_t rowBytes = 0;
        EXPECT_EQ(document.requestOpacity(WireRect::fromLTRB(2, 1, 5, 3), data, rowBytes), hostResult ? 1 : 0);
        EXPECT_EQ(host.askedLo, 3);
        EXPECT_EQ(host.askedHi, 3);
        // Cleared: empty rectangles at rate 1, the mask's at the filter's corner.
        EXPECT_EQ(host.record.inRect.right - host.record.inRect.left, 0);
        EXPECT_EQ(host.record.inputRate, 65536);
        EXPECT_EQ(host.record.maskRate, 65536);
        EXPECT_EQ(host.record.maskRect.left, 3);
        EXPECT_EQ(host.record.maskRect.right, 3);
        EXPECT_EQ(host.record.maskRect.top, 2);
        EXPECT_EQ(host.record.maskRect.bottom, 2);
        if (hostResult == 0)
        {
            ASSERT_NE(data, nullptr);
            // (2, 1) and (4, 2) of the transparency plane.
            EXPECT_EQ(data[0], 100 + 20 + 3);
            EXPECT_EQ(data[rowBytes + 2], 200 + 40 + 3);
        }
        else
            EXPECT_EQ(data, nullptr);
    }
}

// After its start the plug-in leaves one pixel asked for, at rate 1, of the
// first plane, and nothing to write.
TEST(HostDocument, StillWorkingLeavesAOnePixelRequest)
{
    LayerHost host;
    host.record.inputRate = 3 * 65536;
    host.record.outRect = LvRect32{1, 1, 4, 4};
    host.record.inLoPlane = 1;
    host.record.inHiPlane = 3;
    HostDocument document(&host.record);
    document.stillWorking();
    const LvRect32 in = host.record.inRect, out = host.record.outRect;
    EXPECT_EQ((std::vector<int32_t>{in.left, in.top, in.right, in.bottom}), (std::vector<int32_t>{0, 0, 1, 1}));
    EXPECT_EQ(host.record.inLoPlane, 0);
    EXPECT_EQ(host.record.inHiPlane, 0);
    EXPECT_EQ(host.record.inputRate, 65536);
    EXPECT_EQ(out.right - out.left, 0);
}

TEST(HostDocument, TheResolutionIsThe16Point16FieldInPixelsPerInchOr72WithoutOne)
{
    struct Case
    {
        int32_t imageHRes;
        double perInch;
    } const cases[] = {
        {0, 72.0},                 // the host gives none
        {300 << 16, 300.0},
        {(240 << 16) + 32768, 240.5},
        {655, 72.0},               // just below 0.01 per inch
        {656, 656 / 65536.0},      // just above
        {-(300 << 16), 72.0},      // no document has it
    };
    for (const Case& c : cases)
    {
        LayerHost host;
        host.record.imageHRes = c.imageHRes;
        EXPECT_DOUBLE_EQ(HostDocument(&host.record).inputImageResolutionDPI(), c.perInch) << c.imageHRes;
    }
}

TEST(GreyPixel, AGreyValueInEachColourModel)
{
    using Layout = GreyPixel::Layout;
    const Layout lab{3, 3, false, true}, cmyk{2, 4, false, true}, rgbAlphaFirst{0, 3, true, false}, grey{4, 1, true, true};
    struct Case
    {
        const char* what;
        Layout layout;
        uint8_t value;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"Lab", lab, 200, {200, 127, 127, 9}},
        {"CMYK white", cmyk, 255, {255, 255, 255, 255}},
        {"CMYK black", cmyk, 0, {102, 127, 127, 0}},
        // The alpha stays where it is, before the colour or after it.
        {"RGB, alpha first", rgbAlphaFirst, 60, {9, 60, 60, 60}},
        {"grey, alpha last", grey, 60, {60, 9, 9, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> pixel(4, 9);
        GreyPixel::fill<uint8_t>(c.layout, pixel.data(), c.value, nullptr);
        EXPECT_EQ(pixel, c.expected);
    }

    uint16_t deep[3] = {};
    GreyPixel::fill<uint16_t>(lab, deep, uint16_t(20000), nullptr);
    EXPECT_EQ(deep[1], 16384);
    EXPECT_EQ(deep[2], 16384);
    float light[4] = {};
    GreyPixel::fill<float>(cmyk, light, 0.5f, nullptr);
    EXPECT_FLOAT_EQ(light[0], 0.7f);
    EXPECT_FLOAT_EQ(light[1], 0.75f);
    EXPECT_FLOAT_EQ(light[3], 0.5f);
}

TEST(GreyPixel, CmykTakesTheHostsConversionOfTheGreyWhereItHasOne)
{
    // The host's ink for grey g: (g / 2, g / 3, g / 4, 255 - g).
    LvFilterRecord record{};
    record.recordSize = sizeof record;
    // Rectangles at 32 bits, as the plug-in switches them on.
    record.bigDocument = record.using32BitCoordinates = 1;
    record.colorServices = [](void*, LvColorServicesInfo* info) -> int16_t {
        if (info->selector != lvColorConvert || info->sourceSpace != lvSpaceGray || info->resultSpace != lvSpaceCMYK)
            return -1;
        const int16_t g = info->colorComponents[0];
        info->colorComponents[0] = int16_t(g / 2);
        info->colorComponents[1] = int16_t(g / 3);
        info->colorComponents[2] = int16_t(g / 4);
        info->colorComponents[3] = int16_t(255 - g);
        return 0;
    };
    const GreyPixel::Layout cmyk{2, 4, false, true};
    uint8_t pixel[4] = {};
    GreyPixel::fill<uint8_t>(cmyk, pixel, uint8_t(120), &record);
    EXPECT_EQ((std::vector<uint8_t>(pixel, pixel + 4)), (std::vector<uint8_t>{60, 40, 30, 135}));
    // 16 bits: 32768 is 255, so the ink 127 of grey 255 is (127 x 32768 + 128) / 255.
    uint16_t deep[4] = {};
    GreyPixel::fill<uint16_t>(cmyk, deep, uint16_t(32768), &record);
    EXPECT_EQ(deep[0], (127 * 32768 + 128) / 255);
    EXPECT_EQ(deep[3], 0);
}

namespace {

// Two 8-bit channels of a 6 x 4 document through the host's channel ports:
// sample (x, y) of port p is 50 p + 10 y + x. The host writes what it is
// asked, or claims the rectangle set in claim.
struct PortHost
{
    LvFilterRecord record{};
    LvChannelDesc red{8, LvRect32{0, 0, 6, 4}, 1, "Red", nullptr};
    LvChannelDesc green{8, LvRect32{0, 0, 6, 4}, 2, "Green", nullptr};
    bool claimTooMuch = false;
    int16_t result = 0;

    PortHost()
    {
        red.next = &green;
        record.abiVersion = LV_HOST_ABI_VERSION;
        record.recordSize = sizeof record;
        // Rectangles at 32 bits, as the plug-in switches them on.
        record.bigDocument = record.using32BitCoordinates = 1;
        record.host = this;
        record.targetCompositeChannels = &red;
        record.readChannelPort = [](void* h, intptr_t port, const LvRect32* rect, int32_t rate, void* destination,
                                    int32_t rowBytes, LvRect32* written) -> int16_t {
            auto& self = *static_cast<PortHost*>(h);
            if (self.result)
                return self.result;
            const int step = rate / 65536;
            const int width = (rect->right - rect->left + step - 1) / step;
            const int height = (rect->bottom - rect->top + step - 1) / step;
            auto* out = static_cast<uint8_t*>(destination);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    out[y * rowBytes + x] =
                        uint8_t(50 * port + 10 * (rect->top + y * step) + (rect->left + x * step));
            *written = self.claimTooMuch ? LvRect32{0, 0, width + 1, height} : LvRect32{0, 0, width, height};
            return 0;
        };
    }
};

} // namespace

TEST(HostDocument, AChannelIsReadThroughItsPortAndOnlyInsideWhatWasAsked)
{
    PortHost host;
    HostDocument document(&host.record);
    ASSERT_TRUE(document.channelPortsAvailable());
    EXPECT_EQ(HostDocument::countChannels(host.record.targetCompositeChannels), 2);
    EXPECT_EQ(HostDocument::countChannels(nullptr), 0);

    std::vector<uint8_t> pixels;
    WireRect written;
    ASSERT_EQ(document.readChannel(host.green, WireRect::fromLTRB(2, 1, 6, 4), 65536 * 2, pixels, written), 0);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{112, 114, 132, 134}));
    EXPECT_EQ(written.width(), 2);
    EXPECT_EQ(written.height(), 2);

    // Outside the channel, a host that claims more than its buffer, a host
    // failure: refused, the pixels kept.
    struct Case
    {
        const char* what;
        WireRect rect;
        bool claimTooMuch;
        int16_t hostResult;
        int16_t expected;
    };
    const Case cases[] = {
        {"past the channel", WireRect::fromLTRB(4, 0, 7, 2), false, 0, -1},
        {"claims too much", WireRect::fromLTRB(0, 0, 2, 2), true, 0, -1},
        {"cancelled", WireRect::fromLTRB(0, 0, 2, 2), false, -128, 1},
        {"out of memory", WireRect::fromLTRB(0, 0, 2, 2), false, -12100, -108},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        host.claimTooMuch = c.claimTooMuch;
        host.result = c.hostResult;
        std::vector<uint8_t> kept{7};
        EXPECT_EQ(document.readChannel(host.red, c.rect, 65536, kept, written), c.expected);
        EXPECT_EQ(kept, std::vector<uint8_t>{7});
    }

    // A list that runs in a circle counts as the most channels a document has.
    host.green.next = &host.red;
    EXPECT_EQ(HostDocument::countChannels(&host.red), HostDocument::MaxChannels);
    // A host of an earlier record has no ports.
    host.record.recordSize = uint32_t(offsetof(LvFilterRecord, targetCompositeChannels));
    EXPECT_FALSE(document.channelPortsAvailable());
}

// Planes counted by kind: the layer's colour planes, its transparency and
// those outside a layer make the input; a layer mask is told apart and not
// counted. Without counts, planes and hasTransparency say.
TEST(HostDocument, PlanesCountedByKindMakeTheInputWithoutTheLayerMasks)
{
    LvFilterRecord record{};
    record.recordSize = sizeof record;
    record.planes = 5;
    record.hasTransparency = 0;
    record.outPlanes = 5;
    HostDocument document(&record);
    EXPECT_EQ(document.planes(), 5);
    EXPECT_FALSE(document.hasTransparency());
    EXPECT_FALSE(document.hasLayerMask());
    record.inLayerPlanes = 3;
    record.inTransparencyMask = 1;
    record.inLayerMasks = 1;
    record.outLayerPlanes = 3;
    EXPECT_EQ(document.planes(), 4);
    EXPECT_EQ(document.colourPlanes(), 3);
    EXPECT_TRUE(document.hasTransparency());
    EXPECT_TRUE(document.hasLayerMask());
    EXPECT_EQ(document.outPlanes(), 3);
    // A record older than the counts has none.
    record.recordSize = uint32_t(offsetof(LvFilterRecord, handleProcs));
    EXPECT_EQ(document.planes(), 5);
    EXPECT_FALSE(document.hasLayerMask());
}

// The selection mask's request goes on every way out, a granted one too:
// the mask stays in maskData, 8 bits a sample.
TEST(HostDocument, TheMaskRequestIsClearedOnEveryWayOut)
{
    const std::pair<int16_t, int16_t> cases[] = {{0, 0}, {-128, 1}, {-12100, -108}, {-50, -1}};
    for (const auto& [hostResult, expected] : cases)
    {
        SCOPED_TRACE(hostResult);
        LayerHost host;
        host.result = hostResult;
        host.record.filterRect = LvRect32{3, 2, 7, 6};
        LvRect32 asked{};
        host.record.advanceState = [](void* h) -> int16_t {
            auto& self = *static_cast<LayerHost*>(h);
            self.askedRect = self.record.maskRect;
            self.askedRate = self.record.maskRate;
            return self.result;
        };
        HostDocument document(&host.record);
        EXPECT_EQ(document.requestMask(WireRect::fromLTRB(3, 2, 6, 5)), expected);
        asked = host.askedRect;
        EXPECT_EQ((std::vector<int32_t>{asked.left, asked.top, asked.right, asked.bottom}),
                  (std::vector<int32_t>{3, 2, 6, 5}));
        EXPECT_EQ(host.askedRate, 65536);
        const LvRect32 left = host.record.maskRect;
        EXPECT_EQ((std::vector<int32_t>{left.left, left.top, left.right, left.bottom}),
                  (std::vector<int32_t>{3, 2, 3, 2}));
    }
    EXPECT_EQ(HostDocument::MaskBytesPerChannel, 1);
}

namespace {

// A host that converts grey to CMYK as (g, g, g, 255 - g) and counts its
// conversions; it refuses the grey values in refused.
struct CountingConversionHost
{
    LvFilterRecord record{};
    int calls = 0;
    std::vector<int16_t> refused;

    CountingConversionHost()
    {
        record.recordSize = sizeof record;
        record.host = this;
        record.colorServices = [](void* h, LvColorServicesInfo* info) -> int16_t {
            auto& self = *static_cast<CountingConversionHost*>(h);
            ++self.calls;
            const int16_t g = info->colorComponents[0];
            for (const int16_t r : self.refused)
                if (r == g)
                    return -1;
            info->colorComponents[3] = int16_t(255 - g);
            return 0;
        };
    }
};

} // namespace

// The host is asked once for each sample type whether it converts grey 0
// to CMYK; a host that says no, or refuses a later grey, gets the fixed ink
// mix for it.
TEST(GreyPixel, TheHostsCmykIsTestedOnceWithZerosAndAFailedConversionGetsTheFixedMix)
{
    const GreyPixel::Layout cmyk{2, 4, false, true};
    // Both hosts at once: each is known by its own pointer.
    CountingConversionHost converting, refusing;
    {
        CountingConversionHost& host = converting;
        host.refused = {255};
        uint8_t pixel[4] = {};
        GreyPixel::fill<uint8_t>(cmyk, pixel, uint8_t(100), &host.record);
        EXPECT_EQ(host.calls, 2); // the test with zeros, then grey 100
        EXPECT_EQ((std::vector<uint8_t>(pixel, pixel + 4)), (std::vector<uint8_t>{100, 100, 100, 155}));
        GreyPixel::fill<uint8_t>(cmyk, pixel, uint8_t(255), &host.record);
        EXPECT_EQ(host.calls, 3);
        EXPECT_EQ((std::vector<uint8_t>(pixel, pixel + 4)), (std::vector<uint8_t>{255, 255, 255, 255}));
        // Another sample type is tested anew.
        uint16_t deep[4] = {};
        GreyPixel::fill<uint16_t>(cmyk, deep, uint16_t(0), &host.record);
        EXPECT_EQ(host.calls, 5);
        EXPECT_EQ(deep[3], 32768);
    }
    {
        CountingConversionHost& host = refusing;
        host.refused = {0};
        uint8_t pixel[4] = {};
        GreyPixel::fill<uint8_t>(cmyk, pixel, uint8_t(0), &host.record);
        GreyPixel::fill<uint8_t>(cmyk, pixel, uint8_t(0), &host.record);
        EXPECT_EQ(host.calls, 1);
        EXPECT_EQ((std::vector<uint8_t>(pixel, pixel + 4)), (std::vector<uint8_t>{102, 127, 127, 0}));
    }
}

// The two port reads are separate: the record's procedure, and the held
// suite's, which a host without suites does not have.
TEST(HostDocument, ThePortReadsGoThroughTheRecordOrTheSuite)
{
    PortHost host;
    HostDocument document(&host.record);
    std::vector<uint8_t> pixels(4, 0);
    LvRect32 written{};
    HostDocument::ReadPixelsParameters p;
    p.port = 2;
    p.rect = LvRect32{1, 1, 3, 3};
    p.destination = pixels.data();
    p.rowBytes = 2;
    p.written = &written;
    EXPECT_EQ(document.safeReadPixels(p), 0);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{111, 112, 121, 122}));
    EXPECT_EQ(written.right, 2);
    EXPECT_EQ(document.safeReadPixels2(p), -1);
    EXPECT_FALSE(document.channelPortsSuiteAvailable());
    host.record.readChannelPort = nullptr;
    EXPECT_EQ(document.safeReadPixels(p), -1);
}
