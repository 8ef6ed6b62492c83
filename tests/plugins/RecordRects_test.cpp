#include "RecordRects.h"

#include <gtest/gtest.h>

#include <cstddef>

using namespace hostplugin;

namespace {

LvRect32 rect(int32_t l, int32_t t, int32_t r, int32_t b)
{
    return LvRect32{l, t, r, b};
}

bool same(const LvRect32& a, const LvRect32& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

// The 32-bit areas are in force for a record without the 16-bit copies, and
// once switched on where the host has them; else the 16-bit ones, written as
// their low 16 bits (70000 is 4464) and read sign-extended.
TEST(RecordRects, TheAreasInForceFollowTheHostAndTheSwitch)
{
    struct Case
    {
        const char* what;
        bool older, big, enable;
        bool wide;
    };
    const Case cases[] = {
        {"a record without 16-bit copies", true, false, false, true},
        {"a host with 32-bit areas, switched on", false, true, true, true},
        {"a host with 32-bit areas, not switched on", false, true, false, false},
        {"a host without 32-bit areas", false, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LvFilterRecord record{};
        record.recordSize = c.older ? uint32_t(offsetof(LvFilterRecord, handleProcs)) : uint32_t(sizeof record);
        record.bigDocument = c.big ? 1 : 0;
        record.filterRect = rect(0, 0, 70000, 30000);
        record.filterRect16 = LvRect16{0, 0, RecordRects::to16(70000), 30000};
        if (c.enable)
            RecordRects::enable32BitCoordinates(&record);
        EXPECT_EQ(record.using32BitCoordinates, c.big && c.enable && !c.older ? 1 : 0);
        EXPECT_EQ(RecordRects::using32Bit(&record), c.wide);
        const LvRect32 filter = RecordRects::get(&record, RecordRects::Which::Filter);
        EXPECT_EQ(filter.right, c.wide ? 70000 : 4464);

        RecordRects::set(&record, RecordRects::Which::In, rect(-3, 1, 70000, 40000));
        if (c.wide)
            EXPECT_TRUE(same(record.inRect, rect(-3, 1, 70000, 40000)));
        else
        {
            EXPECT_EQ(record.inRect16.left, -3);
            EXPECT_EQ(record.inRect16.right, 4464);
            // 40000 does not fit 16 signed bits: read back as 40000 - 65536.
            EXPECT_EQ(RecordRects::get(&record, RecordRects::Which::In).bottom, 40000 - 65536);
        }
    }
}
