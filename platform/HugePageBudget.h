#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

// The huge pages the kernel has free, shared out among the threads that ask
// for memory at once. The kernel's count falls only as the memory asked for
// is first written, so threads that read it together would each be told of
// the same free pages and together ask for more than there are. What one
// takes is counted off the last count read until the count is read again.
class HugePageBudget
{
public:
    // Time enough for the memory just asked for to be written, and so be
    // counted by the kernel, before its count is read again.
    static constexpr std::chrono::milliseconds kReadEvery { 100 };

    // Reads its counts from a file laid out like /proc/buddyinfo
    // (FreeHugePages), at most once in every readEvery.
    HugePageBudget(std::string buddyInfoPath, std::chrono::steady_clock::duration readEvery);

    // The machine's: over /proc/buddyinfo, read every kReadEvery.
    static HugePageBudget& machine();

    // Of wanted bytes, those to ask for in huge pages: whole huge pages, no
    // more than are free and not taken since the last read. When the
    // kernel does not say, all of wanted in whole huge pages.
    uint64_t take(uint64_t wanted);

private:
    std::mutex m_mutex;
    std::string const m_path;
    std::chrono::steady_clock::duration const m_readEvery;
    std::optional<std::chrono::steady_clock::time_point> m_readAt;
    // Free at the last read, less what was taken since; nothing when the
    // file could not be read.
    std::optional<uint64_t> m_left;
};
