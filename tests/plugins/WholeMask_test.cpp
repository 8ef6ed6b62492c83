#include "WholeMask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace hostplugin;

namespace {

// A record over a 10 x 8 layer at (100, 50) whose host answers the mask
// request with the given samples (one plane at the document's depth).
struct MaskHost
{
    LvFilterRecord record{};
    std::vector<uint8_t> samples;
    int requests = 0;
    int32_t askedPlane = -1;
    // What the host answers the requests.
    int16_t answer = 0;

    MaskHost(int bytes, const std::vector<double>& values)
    {
        record.abiVersion = LV_HOST_ABI_VERSION;
        record.recordSize = sizeof record;
        record.host = this;
        record.depth = bytes * 8;
        record.planes = 3;
        record.haveMask = 1;
        record.filterRect = record.documentRect = LvRect32{100, 50, 110, 58};
        samples.resize(values.size() * std::size_t(bytes));
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            if (bytes == 1)
                samples[i] = uint8_t(values[i]);
            else if (bytes == 2)
            {
                const uint16_t v = uint16_t(values[i]);
                std::memcpy(&samples[2 * i], &v, 2);
            }
            else
            {
                const float v = float(values[i]);
                std::memcpy(&samples[4 * i], &v, 4);
            }
        }
        record.advanceState = [](void* h) -> int16_t {
            auto& m = *static_cast<MaskHost*>(h);
            ++m.requests;
            m.record.maskData = m.samples.data();
            m.record.maskRowBytes = 10 * (m.record.depth / 8);
            // The same samples stand for the layer's transparency plane.
            m.record.inData = m.samples.data();
            m.record.inRowBytes = m.record.maskRowBytes;
            m.askedPlane = m.record.inLoPlane;
            return m.answer;
        };
        record.abortProc = [](void*) { return int32_t(0); };
    }
};

std::vector<double> box(double inside, double outside)
{
    // Selected: columns 3 .. 6, rows 2 .. 4.
    std::vector<double> v(80, outside);
    for (int y = 2; y <= 4; ++y)
        for (int x = 3; x <= 6; ++x)
            v[std::size_t(y * 10 + x)] = inside;
    return v;
}

} // namespace

// The mask is trimmed to its selected part, whose samples it keeps.
TEST(WholeMask, ASelectionIsKeptWithTheBoxOfItsSelectedSamples)
{
    struct Case
    {
        int bytes;
        double inside;
        double outside;
    };
    // Any value above zero counts as selected; a NaN does not.
    for (const Case& c : {Case{1, 1, 0}, Case{2, 16384, 0}, Case{4, 0.25, std::nan("")}})
    {
        SCOPED_TRACE(c.bytes);
        MaskHost host(c.bytes, box(c.inside, c.outside));
        HostDocument document(&host.record);
        WholeMask mask;
        ASSERT_EQ(mask.capture(document), 0);
        EXPECT_TRUE(mask.present());
        EXPECT_FALSE(mask.isFull());
        EXPECT_EQ(mask.bytesPerSample(), c.bytes);
        const WireRect b = mask.bounds();
        EXPECT_EQ((std::vector<int32_t>{b.left, b.top, b.right, b.bottom}), (std::vector<int32_t>{103, 52, 107, 55}));
        const WireRect a = mask.area();
        EXPECT_EQ((std::vector<int32_t>{a.left, a.top, a.right, a.bottom}), (std::vector<int32_t>{103, 52, 107, 55}));
        EXPECT_EQ(std::memcmp(mask.at(0, 0), host.samples.data() + (2 * 10 + 3) * c.bytes, std::size_t(c.bytes)), 0);
        EXPECT_EQ(std::memcmp(mask.at(3, 2), host.samples.data() + (4 * 10 + 6) * c.bytes, std::size_t(c.bytes)), 0);
    }
}

// Whether every sample of the kept area is fully selected.
TEST(WholeMask, AMaskWhollySelectedIsKeptAndFull)
{
    struct Case
    {
        const char* what;
        int bytes;
        std::vector<double> samples;
        bool present, full;
        std::vector<int32_t> area;
    };
    const Case cases[] = {
        {"everything selected, 8 bits", 1, std::vector<double>(80, 255), true, true, {100, 50, 110, 58}},
        {"everything selected, 16 bits", 2, std::vector<double>(80, 32768), true, true, {100, 50, 110, 58}},
        {"everything selected, float", 4, std::vector<double>(80, 1.0), true, true, {100, 50, 110, 58}},
        {"a box fully selected", 2, box(32768, 0), true, true, {103, 52, 107, 55}},
        {"a box half selected", 2, box(16384, 0), true, false, {103, 52, 107, 55}},
        // Nothing selected changes nothing: the zero mask over the layer.
        {"nothing selected", 1, std::vector<double>(80, 0), true, false, {100, 50, 110, 58}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MaskHost host(c.bytes, c.samples);
        HostDocument document(&host.record);
        WholeMask mask;
        ASSERT_EQ(mask.capture(document), 0);
        EXPECT_EQ(mask.present(), c.present);
        EXPECT_EQ(mask.isFull(), c.full);
        const WireRect a = mask.area();
        EXPECT_EQ((std::vector<int32_t>{a.left, a.top, a.right, a.bottom}), c.area);
    }
}

TEST(WholeMask, NoSelectionIsNoMaskAndEverythingSelected)
{
    MaskHost none(1, box(255, 0));
    none.record.haveMask = 0;
    HostDocument document(&none.record);
    WholeMask mask;
    EXPECT_EQ(mask.capture(document), 0);
    EXPECT_FALSE(mask.present());
    EXPECT_TRUE(mask.isFull());
    EXPECT_EQ(none.requests, 0);
}

TEST(WholeMask, ALayerWithoutSelectionMayGiveItsTransparencyAsTheMask)
{
    struct Case
    {
        const char* what;
        std::vector<double> transparency;
        bool present, full, fromTransparency;
    };
    const Case cases[] = {
        {"partly transparent", box(200, 0), true, false, true},
        // Nothing shows: the whole layer, as if there were no mask.
        {"wholly transparent", std::vector<double>(80, 0), false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MaskHost host(1, c.transparency);
        host.record.haveMask = 0;
        host.record.planes = 4;
        host.record.hasTransparency = 1;
        HostDocument document(&host.record);
        WholeMask mask;
        ASSERT_EQ(mask.capture(document, true), 0);
        EXPECT_EQ(host.askedPlane, 3);
        EXPECT_EQ(mask.present(), c.present);
        EXPECT_EQ(mask.isFull(), c.full);
        EXPECT_EQ(mask.fromTransparency(), c.fromTransparency);
        if (c.present)
        {
            const WireRect b = mask.bounds();
            EXPECT_EQ((std::vector<int32_t>{b.left, b.top, b.right, b.bottom}), (std::vector<int32_t>{103, 52, 107, 55}));
        }
        // As the filter calls it: the selection only.
        WholeMask selectionOnly;
        EXPECT_EQ(selectionOnly.capture(document), 0);
        EXPECT_FALSE(selectionOnly.present());
    }
}

// A mask request the host refuses gives the plug-in's code for it (a cancel
// is an abort, the host's own out of memory is out of memory) and leaves no
// request behind.
TEST(WholeMask, ARefusedMaskRequestIsMappedAndLeavesNoRequest)
{
    struct Case
    {
        int16_t host, mapped;
    } const cases[] = {{-128, 1}, {-12100, -108}, {-108, -108}, {-30, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.host);
        MaskHost host(1, box(255, 0));
        host.answer = c.host;
        HostDocument document(&host.record);
        WholeMask mask;
        EXPECT_EQ(mask.capture(document), c.mapped);
        EXPECT_EQ(host.requests, 1);
        const LvRect32 m = host.record.maskRect;
        EXPECT_EQ((std::vector<int32_t>{m.left, m.top, m.right, m.bottom}), (std::vector<int32_t>{100, 50, 100, 50}));
        const LvRect32 in = host.record.inRect;
        EXPECT_EQ(in.right - in.left, 0);
    }
}
