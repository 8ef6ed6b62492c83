#pragma once

#include "HostABI.h"

#include <array>

namespace hostplugin {

// The host's procedure sets held for one selector call: acquired when made
// (each one the host refuses stays NULL), released in the same order when
// it goes. A record without acquireSuite holds none.
class HostSuites
{
public:
    explicit HostSuites(const LvFilterRecord* record);
    ~HostSuites();
    HostSuites(const HostSuites&) = delete;
    HostSuites& operator=(const HostSuites&) = delete;

    // The record can hand out suites at all (its size reaches them and it
    // has the procedures).
    static bool offered(const LvFilterRecord* record);
    // Whether the host has the channel-ports suite in version 2: acquired
    // and released at once. False without the four channel lists.
    static bool channelPortsSuiteAvailable(const LvFilterRecord* record);

    const LvChannelPortsSuite* channelPorts() const { return get<LvChannelPortsSuite>(ChannelPorts); }
    const LvDescriptorRegistrySuite* registry() const { return get<LvDescriptorRegistrySuite>(Registry); }
    const LvActionProcs* actionDescriptor() const { return get<LvActionProcs>(ActionDescriptor); }
    const LvHandleProcs2* handles() const { return get<LvHandleProcs2>(Handles); }
    const LvColorSpaceSuite* colorSpace() const { return get<LvColorSpaceSuite>(ColorSpace); }
    const LvZStringSuite* zstring() const { return get<LvZStringSuite>(ZString); }

    // The registry holds a descriptor under key: false when the registry or
    // the action descriptor suite is not held, the host fails or has none.
    bool registryHas(const char* key) const;
    // As the replay test asks it: a failing lookup counts as there.
    enum class Lookup
    {
        NotHeld,
        Failed,
        Absent,
        Present
    };
    Lookup registryLookup(const char* key) const;

private:
    enum Index
    {
        ChannelPorts,
        Registry,
        ActionDescriptor,
        Handles,
        ColorSpace,
        ZString,
        Count
    };
    template <class T>
    const T* get(Index i) const
    {
        return static_cast<const T*>(m_suites[i]);
    }

    const LvFilterRecord* m_record;
    std::array<const void*, Count> m_suites{};
};

} // namespace hostplugin
