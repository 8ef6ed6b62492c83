/*
 * Holds the host's suites for the lifetime of one object: the constructor acquires what the host
 * grants, and the destructor releases exactly that. Names and m_suites share one index, so a
 * slot's suite is released under the name and version that acquired it. Registry lookups work
 * through the held suites, while the channel-ports check makes its own brief acquisition.
 */
#include "HostSuites.h"

#include <cstddef>

namespace hostplugin {

namespace {

struct SuiteName
{
    const char* name;
    int32_t version;
};

// In the order they are acquired and released.
constexpr SuiteName Names[] = {
    {LV_SUITE_CHANNEL_PORTS, LV_SUITE_CHANNEL_PORTS_VERSION},
    {LV_SUITE_DESCRIPTOR_REGISTRY, LV_SUITE_DESCRIPTOR_REGISTRY_VERSION},
    {LV_SUITE_ACTION_DESCRIPTOR, LV_SUITE_ACTION_DESCRIPTOR_VERSION},
    {LV_SUITE_HANDLE, LV_SUITE_HANDLE_VERSION},
    {LV_SUITE_COLOR_SPACE, LV_SUITE_COLOR_SPACE_VERSION},
    {LV_SUITE_ZSTRING, LV_SUITE_ZSTRING_VERSION},
};

} // namespace

bool HostSuites::offered(const LvFilterRecord* record)
{
    // The size test guards the two reads after it, as a shorter record may end before these
    // fields.
    return record && record->recordSize >= offsetof(LvFilterRecord, releaseSuite) + sizeof(void*) &&
           record->acquireSuite && record->releaseSuite;
}

HostSuites::HostSuites(const LvFilterRecord* record) : m_record(record)
{
    static_assert(sizeof Names / sizeof Names[0] == Count, "one name a suite");
    if (!offered(record))
        return;
    for (int i = 0; i < Count; ++i)
    {
        const void* suite = nullptr;
        // A refused suite is no error: its slot is not set, and the others are still tried.
        if (record->acquireSuite(record->host, Names[i].name, Names[i].version, &suite) == 0)
            m_suites[std::size_t(i)] = suite;
    }
}

HostSuites::~HostSuites()
{
    if (!offered(m_record))
        return;
    for (int i = 0; i < Count; ++i)
        if (m_suites[std::size_t(i)])
        {
            m_record->releaseSuite(m_record->host, Names[i].name, Names[i].version);
            m_suites[std::size_t(i)] = nullptr;
        }
}

bool HostSuites::channelPortsSuiteAvailable(const LvFilterRecord* record)
{
    if (!offered(record) || !record->targetCompositeChannels || !record->mergedCompositeChannels ||
        !record->targetTransparency || !record->mergedTransparency)
        return false;
    // Acquired only to see whether the host grants it, then released at once so that the check
    // holds nothing.
    const void* suite = nullptr;
    if (record->acquireSuite(record->host, LV_SUITE_CHANNEL_PORTS, 2, &suite) != 0)
        return false;
    record->releaseSuite(record->host, LV_SUITE_CHANNEL_PORTS, 2);
    return true;
}

HostSuites::Lookup HostSuites::registryLookup(const char* key) const
{
    const LvDescriptorRegistrySuite* registry = this->registry();
    const LvActionProcs* descriptors = actionDescriptor();
    // Both suites are needed before asking: one to look the key up, the other to free the
    // descriptor it returns.
    if (!registry || !registry->get || !descriptors || !descriptors->freeDescriptor)
        return Lookup::NotHeld;
    LvDescriptor* found = nullptr;
    const int32_t result = registry->get(m_record->host, key, &found);
    // The descriptor itself is not used: being there is the answer.
    if (found)
        descriptors->freeDescriptor(m_record->host, found);
    // Tested after the freeing above, so that a descriptor returned along with an error is freed
    // too.
    if (result != 0)
        return Lookup::Failed;
    return found ? Lookup::Present : Lookup::Absent;
}

bool HostSuites::registryHas(const char* key) const
{
    // Failed and NotHeld also give false here; registryLookup tells them from Absent.
    return registryLookup(key) == Lookup::Present;
}

} // namespace hostplugin
