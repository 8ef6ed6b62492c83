// The parameters an action plays a filter with, read from the host's
// descriptor (the fake action host's descriptors stand for the host's).

#include "FakeActionHost.h"
#include "FourCharCode.h"
#include "ScriptingDescriptor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

using namespace hostplugin;

namespace {

ParameterMap stored()
{
    ParameterMap p;
    p.set(fourCharCode("SSrw"), 600.0);
    p.set(keys::ReplayChannel, std::string("chan"));
    return p;
}

ScriptingDescriptor::Read readOf(const LvDescriptor& d, ParameterMap& p)
{
    FakeActionHost host;
    return ScriptingDescriptor::read(&FakeActionHost::procs(), &host, &d, p);
}

} // namespace

TEST(ScriptingDescriptor, TheActionsValuesTakeThePlaceOfTheStoredOnesExceptWhatANewLayerWrote)
{
    LvDescriptor d;
    d.values = {{fcc("SSrw"), 2400.0},          {fcc("SSha"), int32_t(20)},
                {fcc("SScp"), true},            {fcc("SsPS"), std::string("<setting/>")},
                {fcc("Md  "), EnumValue{fcc("ClrS"), fcc("RGBC")}}, {fcc("NLav"), std::string("6")},
                {fcc("NLfn"), std::string("x")}};
    ParameterMap p = stored();
    const auto read = readOf(d, p);
    EXPECT_TRUE(read.present);
    EXPECT_TRUE(read.replaced);
    EXPECT_FALSE(read.suppressRender);
    ParameterMap expected;
    expected.set(fourCharCode("SSrw"), 2400.0);
    expected.set(fourCharCode("SSha"), int32_t(20));
    expected.set(fourCharCode("SScp"), true);
    expected.set(fourCharCode("SsPS"), std::string("<setting/>"));
    EXPECT_EQ(p, expected);
}

TEST(ScriptingDescriptor, ControlKeysSteerTheCall)
{
    struct Case
    {
        const char* what;
        std::map<uint32_t, DescriptorValue> values;
        bool hasProgress;
        double start, end;
        bool replay, suppress, replaced;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"a share of the bar", {{fcc("Ssps"), 0.2}, {fcc("Sspe"), 0.4}}, true, 0.2, 0.4, false, false, true},
        {"a start alone", {{fcc("Ssps"), 0.2}}, false, 0, 1, false, false, true},
        {"start after end", {{fcc("Ssps"), 0.6}, {fcc("Sspe"), 0.4}}, false, 0, 1, false, false, true},
        {"past the bar", {{fcc("Ssps"), 0.5}, {fcc("Sspe"), 7.0}}, false, 0, 1, false, false, true},
        {"no number", {{fcc("Ssps"), nan}, {fcc("Sspe"), 0.4}}, false, 0, 1, false, false, true},
        {"new-layer replay", {{fcc("NLap"), true}, {fcc("SSrw"), 1.0}}, false, 0, 1, true, false, false},
        {"no render", {{fcc("BFsf"), true}}, false, 0, 1, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LvDescriptor d;
        d.values = c.values;
        ParameterMap p = stored();
        const auto read = readOf(d, p);
        EXPECT_EQ(read.hasProgress, c.hasProgress);
        EXPECT_EQ(read.progressStart, c.start);
        EXPECT_EQ(read.progressEnd, c.end);
        EXPECT_EQ(read.newLayerReplay, c.replay);
        EXPECT_EQ(read.suppressRender, c.suppress);
        EXPECT_EQ(read.replaced, c.replaced);
        if (!c.replaced)
        {
            EXPECT_EQ(p, stored()) << "a replay keeps the stored session";
        }
    }
}

TEST(ScriptingDescriptor, AnEmptyDescriptorAnOlderRecordOrAnOverlongTextChangeNothingOfThem)
{
    LvDescriptor empty;
    ParameterMap p = stored();
    EXPECT_FALSE(readOf(empty, p).present);
    EXPECT_EQ(p, stored());

    LvDescriptor big;
    big.values = {{fcc("SsPS"), std::string(ScriptingDescriptor::MaxText + 1, 'a')}, {fcc("SSha"), int32_t(5)}};
    p = stored();
    readOf(big, p);
    EXPECT_FALSE(p.contains(fourCharCode("SsPS")));
    EXPECT_EQ(*p.get<int32_t>(fourCharCode("SSha")), 5);

    // A host whose record ends before the descriptor fields.
    FakeActionHost host;
    LvDescriptor d;
    d.values = {{fcc("SSrw"), 1.0}};
    LvFilterRecord record{};
    record.host = &host;
    record.descriptorProcs = &FakeActionHost::procs();
    record.descriptorParameters = &d;
    record.recordSize = uint32_t(offsetof(LvFilterRecord, descriptorProcs));
    p = stored();
    EXPECT_FALSE(ScriptingDescriptor::readRecord(&record, p).present);
    EXPECT_EQ(p, stored());
    record.recordSize = sizeof record;
    EXPECT_TRUE(ScriptingDescriptor::readRecord(&record, p).replaced);
    EXPECT_EQ(*p.get<double>(fourCharCode("SSrw")), 1.0);
}
