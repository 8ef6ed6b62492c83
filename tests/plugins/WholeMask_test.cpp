#include "WholeMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace hostplugin;

namespace {

// A record over a 10 x 8 layer at (100, 50) whose host answers the mask
// request with the given samples (one plane at the document's depth, as the
// hosts of the record before 8-bit masks give it).
struct MaskHost
{
    LvFilterRecord record{};
    std::vector<uint8_t> samples;
    int requests = 0;
    int32_t askedPlane = -1;
    // What the host answers the requests.
    int16_t answer = 0;
    int32_t rowBytes = 0;

    MaskHost(int bytes, const std::vector<double>& values)
    {
        record.abiVersion = LV_HOST_ABI_VERSION;
        record.recordSize = uint32_t(offsetof(LvFilterRecord, handleProcs));
        record.host = this;
        record.depth = bytes * 8;
        record.planes = 3;
        record.haveMask = 1;
        record.filterRect = record.documentRect = LvRect32{100, 50, 110, 58};
        rowBytes = 10 * bytes;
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
            m.record.maskRowBytes = m.rowBytes;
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
        // The document, when the filter covers only part of it.
        LvRect32 document;
    };
    const LvRect32 filterOnly{100, 50, 110, 58};
    const LvRect32 larger{0, 0, 400, 300};
    const Case cases[] = {
        {"everything selected, 8 bits", 1, std::vector<double>(80, 255), true, true, {100, 50, 110, 58}, filterOnly},
        {"everything selected, 16 bits", 2, std::vector<double>(80, 32768), true, true, {100, 50, 110, 58}, filterOnly},
        {"everything selected, float", 4, std::vector<double>(80, 1.0), true, true, {100, 50, 110, 58}, filterOnly},
        // Only the full value itself counts as fully selected.
        {"above the full value, 16 bits", 2, std::vector<double>(80, 40000), true, false, {100, 50, 110, 58}, filterOnly},
        {"just below the full value, float", 4, std::vector<double>(80, 0.99999994), true, false, {100, 50, 110, 58},
         filterOnly},
        // The filter over the whole document: trimmed to the box, which is
        // wholly selected. Over part of it: the filter rectangle, its
        // unselected border included.
        {"a box fully selected, whole document", 2, box(32768, 0), true, true, {103, 52, 107, 55}, filterOnly},
        {"a box fully selected, part of the document", 2, box(32768, 0), true, false, {100, 50, 110, 58}, larger},
        {"a box half selected", 2, box(16384, 0), true, false, {103, 52, 107, 55}, filterOnly},
        // Nothing selected changes nothing: the zero mask over the layer.
        {"nothing selected", 1, std::vector<double>(80, 0), true, false, {100, 50, 110, 58}, filterOnly},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MaskHost host(c.bytes, c.samples);
        host.record.documentRect = c.document;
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

// Without a selection everything is selected. The Lumivane X7 plug-in makes
// a mask filled with the full value where the filter covers only part of the
// document, and none over the whole document; the enlargement pair never
// makes one.
TEST(WholeMask, NoSelectionOverPartOfTheDocumentIsAFilledMaskForLumivaneOnly)
{
    struct Case
    {
        const char* what;
        int bytes;
        WholeMask::Rules rules;
        LvRect32 document;
        bool present;
        double full;
    };
    const LvRect32 filterOnly{100, 50, 110, 58};
    const LvRect32 larger{0, 0, 400, 300};
    const Case cases[] = {
        {"8 bits, part", 1, WholeMask::Rules::Lumivane, larger, true, 255},
        {"16 bits, part", 2, WholeMask::Rules::Lumivane, larger, true, 32768},
        {"float, part", 4, WholeMask::Rules::Lumivane, larger, true, 1.0},
        {"8 bits, whole document", 1, WholeMask::Rules::Lumivane, filterOnly, false, 0},
        {"enlargement pair, part", 2, WholeMask::Rules::Enlargement, larger, false, 0},
        {"enlargement pair, whole document", 2, WholeMask::Rules::Enlargement, filterOnly, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MaskHost host(c.bytes, box(255, 0));
        host.record.haveMask = 0;
        host.record.documentRect = c.document;
        HostDocument document(&host.record);
        WholeMask mask;
        ASSERT_EQ(mask.capture(document, false, c.rules), 0);
        EXPECT_EQ(host.requests, 0);
        EXPECT_TRUE(mask.isFull());
        EXPECT_FALSE(mask.fromTransparency());
        ASSERT_EQ(mask.present(), c.present);
        if (!c.present)
            continue;
        const WireRect a = mask.area();
        EXPECT_EQ((std::vector<int32_t>{a.left, a.top, a.right, a.bottom}), (std::vector<int32_t>{100, 50, 110, 58}));
        const WireRect b = mask.bounds();
        EXPECT_EQ((std::vector<int32_t>{b.left, b.top, b.right, b.bottom}), (std::vector<int32_t>{100, 50, 110, 58}));
        for (int y : {0, 7})
            for (int x : {0, 9})
            {
                double v = 0;
                if (c.bytes == 1)
                    v = *mask.at(x, y);
                else if (c.bytes == 2)
                {
                    uint16_t s = 0;
                    std::memcpy(&s, mask.at(x, y), 2);
                    v = s;
                }
                else
                {
                    float f = 0;
                    std::memcpy(&f, mask.at(x, y), 4);
                    v = f;
                }
                EXPECT_EQ(v, c.full) << x << ", " << y;
            }
    }
}

// A mask too large for the memory is no mask and the plug-in's out of memory.
TEST(WholeMask, RunningOutOfMemoryForTheMaskGivesNoMask)
{
    MaskHost host(1, box(255, 0));
    host.record.haveMask = 0;
    host.record.filterRect = LvRect32{0, 0, 2000000000, 2000000000};
    host.record.documentRect = LvRect32{0, 0, 2100000000, 2100000000};
    HostDocument document(&host.record);
    WholeMask mask;
    EXPECT_EQ(mask.capture(document), -108);
    EXPECT_FALSE(mask.present());
}

// A wholly transparent layer is as if nothing were selected, except that the
// enlargement pair fills the filter rectangle even over the whole document.
TEST(WholeMask, AWhollyTransparentLayerFollowsTheRulesWithoutSelection)
{
    struct Case
    {
        const char* what;
        WholeMask::Rules rules;
        LvRect32 document;
        bool present;
    };
    const LvRect32 filterOnly{100, 50, 110, 58};
    const LvRect32 larger{0, 0, 400, 300};
    const Case cases[] = {
        {"Lumivane, whole document", WholeMask::Rules::Lumivane, filterOnly, false},
        {"Lumivane, part", WholeMask::Rules::Lumivane, larger, true},
        {"enlargement pair, whole document", WholeMask::Rules::Enlargement, filterOnly, true},
        {"enlargement pair, part", WholeMask::Rules::Enlargement, larger, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MaskHost host(1, std::vector<double>(80, 0));
        host.record.haveMask = 0;
        host.record.planes = 4;
        host.record.hasTransparency = 1;
        host.record.documentRect = c.document;
        HostDocument document(&host.record);
        WholeMask mask;
        ASSERT_EQ(mask.capture(document, true, c.rules), 0);
        EXPECT_TRUE(mask.isFull());
        EXPECT_FALSE(mask.fromTransparency());
        ASSERT_EQ(mask.present(), c.present);
        if (!c.present)
            continue;
        const WireRect a = mask.area();
        EXPECT_EQ((std::vector<int32_t>{a.left, a.top, a.right, a.bottom}), (std::vector<int32_t>{100, 50, 110, 58}));
        EXPECT_EQ(*mask.at(0, 0), 255);
        EXPECT_EQ(*mask.at(9, 7), 255);
    }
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

// A host of the newer record gives the selection at 8 bits; the mask keeps
// it at the document's depth: v at 16 bits is (v x 32768 + 128) / 255, as
// float v / 255.
TEST(WholeMask, AnEightBitSelectionIsBroughtToTheDocumentsDepth)
{
    const double host8[] = {0, 1, 128, 254, 255};
    const double deep16[] = {0, 129, 16448, 32640, 32768};
    for (const int depth : {8, 16, 32})
    {
        SCOPED_TRACE(depth);
        std::vector<double> values(80, 0.0);
        std::copy(std::begin(host8), std::end(host8), values.begin());
        MaskHost host(1, values);
        host.record.recordSize = sizeof host.record;
        host.record.bigDocument = host.record.using32BitCoordinates = 1;
        host.record.depth = depth;
        // Part of a larger document: the mask keeps the filter rectangle.
        host.record.documentRect = LvRect32{0, 0, 400, 300};
        HostDocument document(&host.record);
        WholeMask mask;
        ASSERT_EQ(mask.capture(document), 0);
        ASSERT_EQ(mask.area().width(), 10);
        for (int x = 0; x < 5; ++x)
        {
            const uint8_t* s = mask.at(x, 0);
            if (depth == 8)
                EXPECT_EQ(*s, uint8_t(host8[x]));
            else if (depth == 16)
            {
                uint16_t v = 0;
                std::memcpy(&v, s, 2);
                EXPECT_EQ(v, uint16_t(deep16[x])) << x;
            }
            else
            {
                float f = 0;
                std::memcpy(&f, s, 4);
                EXPECT_FLOAT_EQ(f, float(host8[x] / 255.0)) << x;
            }
        }
    }
}
