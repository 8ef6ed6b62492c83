#include "FakeActionHost.h"
#include "HostDocument.h"
#include "HostSuites.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace hostplugin;

namespace {

// A host that hands out every suite but those in refused, keeps descriptors
// under the keys in registry (a lookup of failing fails), and notes each
// acquire and release as "+NAME VERSION" and "-NAME VERSION".
struct SuiteHost
{
    LvFilterRecord record{};
    std::vector<std::string> calls;
    std::set<std::string> refused;
    std::set<std::string> registry;
    std::string failing;
    int descriptorsLeft = 0;
    LvChannelDesc channel{8, LvRect32{0, 0, 4, 4}, 1, "Red", nullptr};
    LvDescriptorRegistrySuite registrySuite{[](void* h, const char* key, LvDescriptor** d) -> int32_t {
        auto& host = *static_cast<SuiteHost*>(h);
        *d = nullptr;
        if (key == host.failing)
            return -1;
        if (host.registry.count(key))
        {
            ++host.descriptorsLeft;
            *d = new LvDescriptor();
        }
        return 0;
    }};
    LvActionProcs actions{};
    LvChannelPortsSuite ports{[](void*, intptr_t, const LvRect32*, int32_t, void*, int32_t, LvRect32*) {
        return int16_t(0);
    }};
    int other = 0;

    SuiteHost()
    {
        record.abiVersion = LV_HOST_ABI_VERSION;
        record.recordSize = sizeof record;
        record.host = this;
        actions.freeDescriptor = [](void* h, LvDescriptor* d) {
            --static_cast<SuiteHost*>(h)->descriptorsLeft;
            delete d;
        };
        record.acquireSuite = [](void* h, const char* name, int32_t version, const void** suite) -> int32_t {
            auto& host = *static_cast<SuiteHost*>(h);
            *suite = nullptr;
            const std::string n = name;
            if (host.refused.count(n))
                return -1;
            host.calls.push_back("+" + n + " " + std::to_string(version));
            if (n == LV_SUITE_DESCRIPTOR_REGISTRY)
                *suite = &host.registrySuite;
            else if (n == LV_SUITE_ACTION_DESCRIPTOR)
                *suite = &host.actions;
            else if (n == LV_SUITE_CHANNEL_PORTS)
                *suite = &host.ports;
            else
                *suite = &host.other;
            return 0;
        };
        record.releaseSuite = [](void* h, const char* name, int32_t version) -> int32_t {
            static_cast<SuiteHost*>(h)->calls.push_back("-" + std::string(name) + " " + std::to_string(version));
            return 0;
        };
    }
};

const std::vector<std::string> EveryAcquire = {
    "+Vudivoder ChannelPorts Suite for Plug-ins 3", "+61e608b0-40fd-11d1-8da3-00c04fd5f7ee 1",
    "+df135115-c769-11d0-8079-00c04fd7ec47 2",      "+Vudivoder Handle Suite for Plug-ins 2",
    "+Vudivoder ColorSpace Suite for Plug-ins 1",   "+AS ZString Suite 1"};

} // namespace

// The six suites are taken by name and version in their order and given
// back in the same order; one the host refuses stays NULL and is not given
// back.
TEST(HostSuites, EverySuiteIsTakenInOrderAndGivenBackOnce)
{
    SuiteHost host;
    {
        const HostSuites suites(&host.record);
        EXPECT_EQ(host.calls, EveryAcquire);
        EXPECT_NE(suites.registry(), nullptr);
        EXPECT_NE(suites.handles(), nullptr);
        EXPECT_NE(suites.zstring(), nullptr);
    }
    ASSERT_EQ(host.calls.size(), 12u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(host.calls[6 + i], "-" + EveryAcquire[i].substr(1));

    SuiteHost refusing;
    refusing.refused = {LV_SUITE_HANDLE};
    {
        const HostSuites suites(&refusing.record);
        EXPECT_EQ(suites.handles(), nullptr);
        EXPECT_NE(suites.colorSpace(), nullptr);
    }
    EXPECT_EQ(refusing.calls.size(), 10u);

    // A record older than the suites holds none.
    SuiteHost older;
    older.record.recordSize = uint32_t(offsetof(LvFilterRecord, handleProcs));
    const HostSuites none(&older.record);
    EXPECT_TRUE(older.calls.empty());
    EXPECT_EQ(none.registry(), nullptr);
}

// A registry lookup: there with a descriptor (freed at once), absent with
// none, failed when the host fails, and not held without the registry or
// the action descriptor suite.
TEST(HostSuites, TheRegistryAnswersWhetherAKeyIsThere)
{
    SuiteHost host;
    host.registry = {"here"};
    host.failing = "broken";
    {
        const HostSuites suites(&host.record);
        EXPECT_EQ(suites.registryLookup("here"), HostSuites::Lookup::Present);
        EXPECT_EQ(suites.registryLookup("elsewhere"), HostSuites::Lookup::Absent);
        EXPECT_EQ(suites.registryLookup("broken"), HostSuites::Lookup::Failed);
        EXPECT_TRUE(suites.registryHas("here"));
        EXPECT_FALSE(suites.registryHas("broken"));
        EXPECT_EQ(host.descriptorsLeft, 0);
    }
    for (const char* refused : {LV_SUITE_DESCRIPTOR_REGISTRY, LV_SUITE_ACTION_DESCRIPTOR})
    {
        SuiteHost without;
        without.registry = {"here"};
        without.refused = {refused};
        const HostSuites suites(&without.record);
        EXPECT_EQ(suites.registryLookup("here"), HostSuites::Lookup::NotHeld) << refused;
    }
}

// The channel-ports probe takes version 2 and gives it back at once; it
// needs the four channel lists.
TEST(HostSuites, TheChannelPortsProbeAsksForVersionTwo)
{
    SuiteHost host;
    EXPECT_FALSE(HostSuites::channelPortsSuiteAvailable(&host.record));
    EXPECT_TRUE(host.calls.empty());
    host.record.targetCompositeChannels = host.record.mergedCompositeChannels = &host.channel;
    host.record.targetTransparency = host.record.mergedTransparency = &host.channel;
    EXPECT_TRUE(HostSuites::channelPortsSuiteAvailable(&host.record));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"+Vudivoder ChannelPorts Suite for Plug-ins 2",
                                                    "-Vudivoder ChannelPorts Suite for Plug-ins 2"}));
    host.refused = {LV_SUITE_CHANNEL_PORTS};
    EXPECT_FALSE(HostSuites::channelPortsSuiteAvailable(&host.record));

    // The channel ports are there only while the suite is held.
    SuiteHost reading;
    reading.record.targetCompositeChannels = &reading.channel;
    HostDocument document(&reading.record);
    EXPECT_FALSE(document.channelPortsAvailable());
    {
        const HostSuites suites(&reading.record);
        document.setSuites(&suites);
        EXPECT_TRUE(document.channelPortsAvailable());
        document.setSuites(nullptr);
    }
}

// Whether the result may go to a new layer, for a host with a registry:
// the auto-layer plug-in's key must be there; the Lumivane X7 plug-in also
// refuses on a smart layer and, in the Elements edition, at 16 bits; an
// action's step never. Each case is a host of its own (asked once each).
TEST(HostSuites, ANewLayerNeedsTheAutoLayerPlugInInTheRegistry)
{
    struct Case
    {
        const char* what;
        const char* property;
        bool elements;
        int depth;
        bool autoLayer;
        bool lumivane, amplon;
    };
    const Case cases[] = {
        {"'plip'", "plip", false, 8, true, false, false},
        {"'liss'", "liss", false, 8, true, false, true},
        {"Elements at 16", "", true, 16, true, false, true},
        {"Elements at 8", "", true, 8, true, true, true},
        {"no auto-layer plug-in", "", false, 8, false, false, false},
    };
    std::vector<std::unique_ptr<SuiteHost>> hosts;
    for (const Case& c : cases)
        for (const bool lumivane : {true, false})
        {
            SCOPED_TRACE(std::string(c.what) + (lumivane ? " Lumivane X7" : " Amplon 3"));
            hosts.push_back(std::make_unique<SuiteHost>());
            SuiteHost& host = *hosts.back();
            host.record.depth = c.depth;
            static std::string asked;
            asked = c.property;
            host.record.getSimpleProperty = [](void*, uint32_t, uint32_t key, int32_t, intptr_t* value) {
                const std::string k{char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
                *value = k == asked;
                return int16_t(0);
            };
            if (c.autoLayer)
                host.registry.insert(lumivane ? "13EA872F-9089-Lumivane X7-4cda-B2A0-C3E62A4EF52B"
                                              : "13EA872F-9089-4cda-B2A0-C3E62A4EF52B");
            if (c.elements)
                host.registry.insert("1111a5ef-2c42-4cd0-80fa-c15fbb04551b");
            const HostSuites suites(&host.record);
            HostDocument document(&host.record);
            document.setSuites(&suites);
            EXPECT_EQ(document.outputOnNewLayerAvailable(lumivane), lumivane ? c.lumivane : c.amplon);
        }
}
