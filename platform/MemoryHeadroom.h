#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The memory this process may still take now: what the machine has
// available (reclaimable caches counted in), held to what its memory
// cgroup leaves below the limit (version 2 or 1, every level up to the
// root) and to what its address-space limit (RLIMIT_AS) leaves.
class MemoryHeadroom
{
public:
    // Where the figures are read; tests point them at files of their own.
    struct Sources
    {
        std::string meminfo = "/proc/meminfo";
        std::string selfCgroup = "/proc/self/cgroup";
        std::string cgroupMount = "/sys/fs/cgroup";
        std::string selfStatus = "/proc/self/status";
        // None: the process's own RLIMIT_AS; UINT64_MAX: no limit.
        std::optional<uint64_t> addressSpaceLimit;
    };

    // Bytes; UINT64_MAX when no source says anything.
    static uint64_t bytes();
    static uint64_t bytes(const Sources& sources);

    // The parts, each UINT64_MAX when its source is absent or sets no bound.
    static uint64_t machineAvailable(const std::string& meminfo);
    static uint64_t cgroupLeft(const std::string& selfCgroup, const std::string& cgroupMount);
    static uint64_t addressSpaceLeft(uint64_t limit, const std::string& selfStatus);
};
