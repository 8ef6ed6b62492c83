#pragma once

#include <cstdint>
#include <string>

namespace amplon {

// The side of the square blocks a render is cut into, from the memory a
// reference block needs: with share = smallest + (largest - smallest) x
// factor, side = sqrt(referenceSide^2 / referenceMB MiB x share x memory) in
// single precision, truncated and rounded up to a multiple of 16; 512 when
// that is 512 or less.
int tileSizeForMemory(int referenceSide, int referenceMB, double factor, float smallestShare, float largestShare,
                      uint64_t memoryBytes);

// The memory this process may use: the machine's physical memory
// (sysconf), capped by the cgroup limit (memory.max, or the older
// memory.limit_in_bytes) where there is one.
uint64_t PhysicalMemoryBytes();

// The limit in bytes a cgroup memory file holds ("max" and unreadable
// texts: 0, no limit).
uint64_t CgroupMemoryLimit(std::string const& text);

} // namespace amplon
