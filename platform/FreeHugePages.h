#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// How much memory the kernel has free in blocks of a huge page or larger,
// ready to be mapped as huge pages without first moving other pages aside.
//
// A huge page the kernel has free costs a fraction of the small pages it
// replaces; one it must compact out of scattered free memory costs several
// times more, and while a run's threads compact at once they also queue for
// the same locks. Memory is best asked for in huge pages only as far as
// they are free.
class FreeHugePages
{
public:
    static constexpr uint64_t kHugePageBytes = uint64_t(2) << 20;

    // Past this a file is not a buddyinfo: a line per zone and node, some
    // hundred bytes each, even on the largest machines.
    static constexpr size_t kMaxFileBytes = size_t(1) << 20;

    // From /proc/buddyinfo; nothing when it cannot be read.
    static std::optional<uint64_t> bytes();
    // From a file laid out like /proc/buddyinfo, with this machine's pages;
    // nothing when it cannot be read or is empty. Of a file longer than
    // kMaxFileBytes only the whole lines within that count.
    static std::optional<uint64_t> bytesInFile(const char* path);

    // The free bytes in blocks of at least hugePageBytes that a text laid
    // out like /proc/buddyinfo lists, with pages of pageBytes: one line per
    // zone, "Node N, zone NAME" and then the free block counts of order 0,
    // 1, 2, .... The DMA zone, kept for devices, does not count. Lines that
    // do not read so count nothing.
    static uint64_t bytesIn(const char* text, size_t length, uint64_t pageBytes, uint64_t hugePageBytes);
};
