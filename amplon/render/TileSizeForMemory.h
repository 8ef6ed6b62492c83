#pragma once

#include <cstdint>
#include <string>

namespace amplon {

// The side of the square blocks a render is cut into, from the memory a
// reference block needs: with share = smallest + (largest - smallest) x
// factor, side = sqrt(referenceSide^2 / referenceMB MiB x share x memory) in
// single precision, truncated and rounded up to a multiple of 16; 512 when
// that is 512 or less, and never above kLargestTileSide (a block of the
// largest machines would otherwise take several GiB of working data).
constexpr int kLargestTileSide = 16384;

int tileSizeForMemory(int referenceSide, int referenceMB, double factor, float smallestShare, float largestShare,
                      uint64_t memoryBytes);

// The memory this process may use: the least of the machine's physical
// memory (sysconf), the cgroup limit (memory.max, or the older
// memory.limit_in_bytes) where there is one, and the address-space limit
// (RLIMIT_AS) where one is set.
uint64_t PhysicalMemoryBytes();

// The memory a render can still take now: the least of what the system
// has available (MemAvailable), the room this process's cgroups leave
// beyond what they hold (memory.max less memory.current, or the older
// limit_in_bytes less usage_in_bytes), and the room the address-space limit
// (RLIMIT_AS) leaves beyond what the process maps (VmSize).
uint64_t AvailableMemoryBytes();

// The least of available, cgroupRoom and addressSpaceLimit less
// mappedBytes, those that are not 0 (0: no limit); a limit already reached
// leaves a byte.
uint64_t RoomLeft(uint64_t available, uint64_t cgroupRoom, uint64_t addressSpaceLimit, uint64_t mappedBytes);

// The bytes of a "Field:  N kB" line of a /proc/meminfo or
// /proc/self/status text (0 without one).
uint64_t StatusBytes(std::string const& text, std::string const& field);

// The least of physical memory, the limit in the cgroup memory file at
// cgroupFile (none when it is empty, unreadable or "max") and the
// address-space limit (0: none).
uint64_t LeastMemoryBytes(uint64_t physical, std::string const& cgroupFile, uint64_t addressSpaceLimit);

// The limit in bytes a cgroup memory file holds ("max" and unreadable
// texts: 0, no limit).
uint64_t CgroupMemoryLimit(std::string const& text);

} // namespace amplon
