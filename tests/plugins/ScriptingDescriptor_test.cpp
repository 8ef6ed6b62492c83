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

// The baseline session for the read tests. The 600.0 shows whether a value was overwritten, and
// the replay channel, which no descriptor here carries, shows whether the map was replaced as a
// whole or merged.
ParameterMap stored()
{
    ParameterMap p;
    p.set(fourCharCode("SSrw"), 600.0);
    p.set(keys::ReplayChannel, std::string("chan"));
    return p;
}

// Changes p in place and returns the flags. The host lives only for this call, so tests look at p
// and the returned flags afterwards, not at the host.
ScriptingDescriptor::Read readOf(const LvDescriptor& d, ParameterMap& p)
{
    FakeActionHost host;
    return ScriptingDescriptor::read(&FakeActionHost::procs(), &host, &d, p);
}

} // namespace

TEST(ScriptingDescriptor, TheActionsValuesTakeThePlaceOfTheStoredOnesExceptWhatANewLayerWrote)
{
    LvDescriptor d;
    // SSrw is in the stored map too and must change from 600 to 2400. The enum value and the two
    // texts NLav and NLfn must not reach the map at all.
    d.values = {{fcc("SSrw"), 2400.0},          {fcc("SSha"), int32_t(20)},
                {fcc("SScp"), true},            {fcc("SsPS"), std::string("<setting/>")},
                {fcc("Md  "), EnumValue{fcc("ClrS"), fcc("RGBC")}}, {fcc("NLav"), std::string("6")},
                {fcc("NLfn"), std::string("x")}};
    ParameterMap p = stored();
    const auto read = readOf(d, p);
    EXPECT_TRUE(read.present);
    EXPECT_TRUE(read.replaced);
    EXPECT_FALSE(read.suppressRender);
    // Built from nothing rather than from stored(), so a replay channel left over from the old
    // session would make the comparison fail.
    ParameterMap expected;
    expected.set(fourCharCode("SSrw"), 2400.0);
    expected.set(fourCharCode("SSha"), int32_t(20));
    expected.set(fourCharCode("SScp"), true);
    expected.set(fourCharCode("SsPS"), std::string("<setting/>"));
    EXPECT_EQ(p, expected);
}

TEST(ScriptingDescriptor, ControlKeysSteerTheCall)
{
    // A progress range counts only when both ends are given, are in order and lie within the bar.
    // Otherwise the range stays 0 to 1 with hasProgress false. Control keys alone still count as a
    // replacement of the stored values; the new-layer replay is the exception.
    struct Case
    {
        const char* what;
        std::map<uint32_t, DescriptorValue> values;
        bool hasProgress;
        double start, end;
        bool replay, suppress, replaced;
    };
    // A NaN makes every ordered comparison false, so a check that only rejects start > end would
    // let it through. This case requires it to be turned down like the other bad ranges.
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
        // A fresh map for each case, because the read changes it.
        ParameterMap p = stored();
        const auto read = readOf(d, p);
        EXPECT_EQ(read.hasProgress, c.hasProgress);
        EXPECT_EQ(read.progressStart, c.start);
        EXPECT_EQ(read.progressEnd, c.end);
        EXPECT_EQ(read.newLayerReplay, c.replay);
        EXPECT_EQ(read.suppressRender, c.suppress);
        EXPECT_EQ(read.replaced, c.replaced);
        // The replay descriptor also carries SSrw as 1.0, so equality with stored() proves that
        // this value was ignored and 600 survived.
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
    // One character over the limit drops that text alone; the number beside it is still taken.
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
    // The size stops exactly where descriptorProcs begins, so that field lies outside the record
    // although its pointer is set and valid. The size has to be checked before the pointers are
    // used.
    record.recordSize = uint32_t(offsetof(LvFilterRecord, descriptorProcs));
    p = stored();
    EXPECT_FALSE(ScriptingDescriptor::readRecord(&record, record.descriptorProcs, p).present);
    EXPECT_EQ(p, stored());
    // The same record with its full size is read, which shows that the size alone held the first
    // read back.
    record.recordSize = sizeof record;
    EXPECT_TRUE(ScriptingDescriptor::readRecord(&record, record.descriptorProcs, p).replaced);
    EXPECT_EQ(*p.get<double>(fourCharCode("SSrw")), 1.0);
}

namespace {

// The record keeps a plain pointer to the host, so the host must outlive it. Recording copies the
// descriptor into the host, where a test can examine it after the call; 0 is the answer for
// success.
LvFilterRecord recordingRecord(FakeActionHost& host)
{
    LvFilterRecord record{};
    record.abiVersion = LV_HOST_ABI_VERSION;
    record.recordSize = sizeof record;
    record.host = &host;
    record.descriptorProcs = &FakeActionHost::procs();
    record.recordDescriptor = [](void* h, const LvDescriptor* d) {
        static_cast<FakeActionHost*>(h)->recorded = *d;
        return int32_t(0);
    };
    return record;
}

} // namespace

TEST(ScriptingDescriptor, TheFinishedParametersBecomeTheRecordedStepAndReadBackAsTheyWere)
{
    ParameterMap p;
    p.set(keys::SettingsText, std::string("{\"CFex\": 1.5, \"name\": \"caf\xC3\xA9\"}"));
    // A zero number is a value and is recorded, unlike an empty text.
    p.set(keys::NewLayer, int32_t(0));
    p.set(fourCharCode("SSrw"), 2400.0);
    p.set(fourCharCode("SScp"), true);
    p.set(fourCharCode("Emty"), std::string());
    p.set(fourCharCode("Bad1"), std::string("\xC0\xAF"));        // an overlong '/'
    p.set(fourCharCode("Bad2"), std::string("\xED\xA0\x80"));    // a lone surrogate
    p.set(fourCharCode("Bad3"), std::string("ab\xE2\x82"));      // cut inside a character
    // The explicit length keeps the zero and the b behind it in the string. Without it the
    // constructor would stop at the zero and this would be a plain "a".
    p.set(fourCharCode("Cut0"), std::string("a\0b", 3));         // a zero the text ends at

    FakeActionHost host;
    const LvFilterRecord record = recordingRecord(host);
    ASSERT_TRUE(ScriptingDescriptor::writeRecord(&record, record.descriptorProcs, p));
    std::vector<std::string> keysRecorded;
    for (const auto& entry : host.recorded.values)
        keysRecorded.push_back(fccText(entry.first));
    // The map is ordered by numeric code, which here is ASCII order: capitals come before small
    // letters, so SSrw precedes SsPS. Of the nine parameters set, four are dropped and five
    // remain.
    EXPECT_EQ(keysRecorded, (std::vector<std::string>{"Cut0", "NLnl", "SScp", "SSrw", "SsPS"}))
        << "empty texts and texts that are no UTF-8 are left out";
    const auto& v = host.recorded.values;
    // Stops here on a wrong count, since at() below throws for a missing key. std::get throws for
    // another type, so these lines also check that a bool or an integer was not recorded as a
    // double.
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(std::get<std::string>(v.at(fcc("Cut0"))), "a");
    EXPECT_EQ(std::get<std::string>(v.at(fcc("SsPS"))), "{\"CFex\": 1.5, \"name\": \"caf\xC3\xA9\"}");
    EXPECT_EQ(std::get<int32_t>(v.at(fcc("NLnl"))), 0);
    EXPECT_EQ(std::get<double>(v.at(fcc("SSrw"))), 2400.0);
    EXPECT_EQ(std::get<bool>(v.at(fcc("SScp"))), true);

    // Played back, the step gives the application what it finished with.
    ParameterMap back;
    EXPECT_TRUE(ScriptingDescriptor::read(&FakeActionHost::procs(), &host, &host.recorded, back).replaced);
    // What should come back is the original map less the four texts left out, with Cut0 shortened
    // to the part before its zero.
    ParameterMap kept = p;
    for (int32_t gone : {fourCharCode("Emty"), fourCharCode("Bad1"), fourCharCode("Bad2"), fourCharCode("Bad3")})
        kept.remove(gone);
    kept.set(fourCharCode("Cut0"), std::string("a"));
    EXPECT_EQ(back, kept);
}

TEST(ScriptingDescriptor, NothingIsRecordedForAHostThatRecordsNoStepOrRefusesIt)
{
    ParameterMap p;
    p.set(fourCharCode("SSrw"), 2400.0);
    FakeActionHost host;

    // The record is built anew before each variation, so every refusal has a single cause.
    LvFilterRecord record = recordingRecord(host);
    record.recordSize = uint32_t(offsetof(LvFilterRecord, recordDescriptor));
    EXPECT_FALSE(ScriptingDescriptor::writeRecord(&record, record.descriptorProcs, p)) << "a record that ends before the step";

    record = recordingRecord(host);
    record.recordDescriptor = nullptr;
    EXPECT_FALSE(ScriptingDescriptor::writeRecord(&record, record.descriptorProcs, p));

    record = recordingRecord(host);
    record.descriptorProcs = nullptr;
    EXPECT_FALSE(ScriptingDescriptor::writeRecord(&record, record.descriptorProcs, p));

    record = recordingRecord(host);
    // Any pointer that answers nonzero would do here: the host was asked, but the write must still
    // report failure.
    record.recordDescriptor = [](void*, const LvDescriptor*) { return int32_t(-108); };
    EXPECT_FALSE(ScriptingDescriptor::writeRecord(&record, record.descriptorProcs, p));
    // The refusing callback stores nothing itself, so this shows that none of the earlier three
    // attempts reached the recording one.
    EXPECT_TRUE(host.recorded.values.empty());

    // An empty map is an empty step, still recorded.
    record = recordingRecord(host);
    // Filled beforehand so that the empty result proves the host received an empty step. Had
    // nothing been recorded, this value would still be there.
    host.recorded.values[fcc("SSrw")] = 1.0;
    EXPECT_TRUE(ScriptingDescriptor::writeRecord(&record, record.descriptorProcs, ParameterMap{}));
    EXPECT_TRUE(host.recorded.values.empty());
}
