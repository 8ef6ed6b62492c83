#include "MemoryHeadroom.h"

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

constexpr uint64_t kNone = UINT64_MAX;

// The value of the first line of file that starts with key, in bytes
// (scale: the unit of the file's numbers); kNone when absent.
uint64_t keyedValue(const std::string& file, const std::string& key, uint64_t scale)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::istringstream rest(line.substr(key.size()));
        unsigned long long value = 0;
        if (rest >> value)
            return uint64_t(value) * scale;
        return kNone;
    }
    return kNone;
}

// A file holding one number; kNone when it is absent, "max" or unreadable.
uint64_t numberIn(const std::string& file)
{
    std::ifstream in(file);
    unsigned long long value = 0;
    if (in >> value)
        return uint64_t(value);
    return kNone;
}

// What one cgroup folder leaves below its limit: the limit less the
// usage, with the file pages it could drop first given back.
uint64_t leftIn(const std::string& folder, const char* limitName, const char* usageName, const char* inactiveKey)
{
    const uint64_t limit = numberIn(folder + "/" + limitName);
    // Version 1 writes "no limit" as a huge page-aligned number.
    if (limit == kNone || limit >= (uint64_t(1) << 60))
        return kNone;
    const uint64_t usage = numberIn(folder + "/" + usageName);
    if (usage == kNone)
        return kNone;
    uint64_t inactive = keyedValue(folder + "/memory.stat", inactiveKey, 1);
    if (inactive == kNone)
        inactive = 0;
    const uint64_t held = usage - std::min(usage, inactive);
    return limit - std::min(limit, held);
}

}  // namespace

uint64_t MemoryHeadroom::machineAvailable(const std::string& meminfo)
{
    return keyedValue(meminfo, "MemAvailable:", 1024);
}

uint64_t MemoryHeadroom::cgroupLeft(const std::string& selfCgroup, const std::string& cgroupMount)
{
    std::ifstream in(selfCgroup);
    std::string line;
    uint64_t left = kNone;
    while (std::getline(in, line)) {
        // "hierarchy-id:controllers:path"
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        std::string path = line.substr(second + 1);
        if (path.find("..") != std::string::npos)
            continue;
        if (controllers.empty() && line.compare(0, 2, "0:") == 0) {
            // Version 2: each level up to the root may hold its own limit.
            for (;;) {
                left = std::min(left, leftIn(cgroupMount + path, "memory.max", "memory.current", "inactive_file "));
                if (path.empty() || path == "/")
                    break;
                path = path.substr(0, path.find_last_of('/'));
            }
        } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            // Version 1: the limit and usage of the process's own group;
            // a lower limit above it shows in its hierarchical limit.
            const std::string folder = cgroupMount + "/memory" + (path == "/" ? std::string() : path);
            left = std::min(left, leftIn(folder, "memory.limit_in_bytes", "memory.usage_in_bytes",
                                         "total_inactive_file "));
            const uint64_t hierarchical = keyedValue(folder + "/memory.stat", "hierarchical_memory_limit ", 1);
            const uint64_t usage = numberIn(folder + "/memory.usage_in_bytes");
            if (hierarchical < (uint64_t(1) << 60) && usage != kNone)
                left = std::min(left, hierarchical - std::min(hierarchical, usage));
        }
    }
    return left;
}

uint64_t MemoryHeadroom::addressSpaceLeft(uint64_t limit, const std::string& selfStatus)
{
    if (limit == kNone)
        return kNone;
    const uint64_t used = keyedValue(selfStatus, "VmSize:", 1024);
    if (used == kNone)
        return kNone;
    return limit - std::min(limit, used);
}

uint64_t MemoryHeadroom::bytes(const Sources& sources)
{
    uint64_t limit = sources.addressSpaceLimit.value_or(kNone);
    if (!sources.addressSpaceLimit) {
        rlimit own{};
        if (::getrlimit(RLIMIT_AS, &own) == 0 && own.rlim_cur != RLIM_INFINITY)
            limit = uint64_t(own.rlim_cur);
    }
    return std::min({machineAvailable(sources.meminfo), cgroupLeft(sources.selfCgroup, sources.cgroupMount),
                     addressSpaceLeft(limit, sources.selfStatus)});
}

uint64_t MemoryHeadroom::bytes()
{
    return bytes(Sources());
}
