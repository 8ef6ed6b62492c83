/*
 * Works out how much memory a render may use and how large the square blocks cut for it may be.
 * The figures come from sysconf, /proc, the cgroup files and RLIMIT_AS; they are read again on
 * each call and kept nowhere. A figure of 0 means that a source sets no limit, and Least folds the
 * figures into the smallest one that is set. A limit already used up is therefore passed on as 1
 * byte, so that it is not mistaken for none.
 */
#include "TileSizeForMemory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include <cmath>
#include <fstream>
#include <sstream>

namespace amplon {

int tileSizeForMemory(int referenceSide, int referenceMB, double factor, float smallestShare, float largestShare,
                      uint64_t memoryBytes)
{
    if (referenceMB <= 0 || referenceSide <= 0)
        return 512;
    float const share = float(smallestShare + (largestShare - smallestShare) * factor);
    // Pixels per byte of memory. With a side of 1024 for 1024 MB this is 1/1024; at a share of 0.5
    // and 8 GiB the side becomes the root of 4194304, which is 2048.
    float const perByte = float(referenceSide) * float(referenceSide) / (float(referenceMB) * 1048576.0f);
    float const side = std::sqrt(perByte * share * float(memoryBytes));
    // Written as a negated test so that NaN also ends at 512.
    if (!(side > 512.0f))
        return 512;
    // Must come before the conversion to int, which is undefined for a float beyond the range of
    // int.
    if (!(side < float(kLargestTileSide)))
        return kLargestTileSide;
    // A side of 1000.7 is cut to 1000 and rounded up to 1008; 2048 stays 2048.
    int const rounded = (int(side) + 15) / 16 * 16;
    return rounded <= 512 ? 512 : std::min(rounded, kLargestTileSide);
}

uint64_t CgroupMemoryLimit(std::string const& text)
{
    std::istringstream in(text);
    std::string word;
    // The digits test comes first because stoull would take "-1" and wrap it to a huge number;
    // "max" ends here too.
    if (!(in >> word) || word.empty() || word.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    try
    {
        // Throws when the digits exceed 64 bits; such a number then counts as no limit.
        return std::stoull(word);
    }
    catch (...)
    {
        return 0;
    }
}

namespace {

std::string ReadText(std::string const& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tightest limit of this process's cgroups; with usage, the least room
// any of them leaves beyond what it holds (its limit when usage is null).
uint64_t CgroupLimit(bool room = false)
{
    uint64_t limit = 0;
    auto take = [&limit](uint64_t v) {
        if (v > 0 && (limit == 0 || v < limit))
            limit = v;
    };
    auto roomOf = [room](std::string const& limitFile, std::string const& usageFile) -> uint64_t {
        uint64_t const most = CgroupMemoryLimit(ReadText(limitFile));
        if (!room || most == 0)
            return most;
        // With a limit of 1000 and 400 used, 600 is left. A usage file that cannot be read counts
        // as 0, so the whole limit is left.
        uint64_t const used = CgroupMemoryLimit(ReadText(usageFile));
        // Full: a byte, so that it still counts as a limit.
        return used < most ? most - used : 1;
    };
    std::istringstream lines(ReadText("/proc/self/cgroup"));
    std::string line;
    while (std::getline(lines, line))
    {
        // hierarchy-id:controllers:path
        size_t const first = line.find(':');
        size_t const second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        // The line "0::/user.slice" has no controllers and the path "/user.slice", so its limit is
        // read from /sys/fs/cgroup/user.slice/memory.max.
        std::string const controllers = line.substr(first + 1, second - first - 1);
        std::string const path = line.substr(second + 1);
        if (controllers.empty())
            take(roomOf("/sys/fs/cgroup" + path + "/memory.max", "/sys/fs/cgroup" + path + "/memory.current"));
        else if (controllers.find("memory") != std::string::npos)
            take(roomOf("/sys/fs/cgroup/memory" + path + "/memory.limit_in_bytes",
                        "/sys/fs/cgroup/memory" + path + "/memory.usage_in_bytes"));
    }
    return limit;
}

} // namespace

namespace {

uint64_t Least(uint64_t memory, uint64_t limit)
{
    // A 0 on either side gives way to the other: Least(0, 5) is 5, Least(8, 0) is 8 and Least(8,
    // 5) is 5.
    return limit > 0 && (memory == 0 || limit < memory) ? limit : memory;
}

uint64_t AddressSpaceLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return uint64_t(limit.rlim_cur);
}

} // namespace

uint64_t LeastMemoryBytes(uint64_t physical, std::string const& cgroupFile, uint64_t addressSpaceLimit)
{
    uint64_t const cgroup = cgroupFile.empty() ? 0 : CgroupMemoryLimit(ReadText(cgroupFile));
    return Least(Least(physical, cgroup), addressSpaceLimit);
}

uint64_t StatusBytes(std::string const& text, std::string const& field)
{
    std::istringstream lines(text);
    std::string line;
    // The field has to stand at the start of a line, and the first such line decides:
    // "MemAvailable: 2048 kB" gives 2097152, and one without a number gives 0.
    while (std::getline(lines, line))
        if (line.rfind(field, 0) == 0)
        {
            std::istringstream value(line.substr(field.size()));
            uint64_t kilobytes = 0;
            if (value >> kilobytes)
                return kilobytes * 1024;
            return 0;
        }
    return 0;
}

uint64_t RoomLeft(uint64_t available, uint64_t cgroupRoom, uint64_t addressSpaceLimit, uint64_t mappedBytes)
{
    uint64_t const addressRoom =
        addressSpaceLimit == 0 ? 0 : (mappedBytes < addressSpaceLimit ? addressSpaceLimit - mappedBytes : 1);
    return Least(Least(available, cgroupRoom), addressRoom);
}

uint64_t AvailableMemoryBytes()
{
    uint64_t const available = StatusBytes(ReadText("/proc/meminfo"), "MemAvailable:");
    uint64_t const mapped = StatusBytes(ReadText("/proc/self/status"), "VmSize:");
    uint64_t const room = RoomLeft(available, CgroupLimit(true), AddressSpaceLimit(), mapped);
    // Without a word from the system: its physical memory.
    return room > 0 ? room : PhysicalMemoryBytes();
}

uint64_t PhysicalMemoryBytes()
{
    long const pages = sysconf(_SC_PHYS_PAGES);
    long const pageSize = sysconf(_SC_PAGESIZE);
    // sysconf answers -1 on failure, which would turn into a huge unsigned number, so both values
    // are tested before the casts.
    uint64_t const memory = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
    return Least(Least(memory, CgroupLimit()), AddressSpaceLimit());
}

} // namespace amplon
