#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

// What the process holds resident beside the media cache's lanes: all of
// its resident memory, a file's pages too (code, libraries, fonts: a user
// sees them held), less the lanes' highest bytes of the last kHoldMs, read
// at most every kSampleMs, and the highest of the last kHoldMs. Work in flight (decodes, resizes, the heaps' free pages before a
// trim) comes and goes in bursts: the lanes keep room for the next one
// instead of filling it between two.
class ResidentBesideLanes
{
public:
    static constexpr int kSampleMs = 20;
    static constexpr int kHoldMs = 2000;

    // residentBytes: the process's resident memory now.
    explicit ResidentBesideLanes(std::function<uint64_t()> residentBytes);

    // From any thread; nowMs on a steady clock.
    uint64_t bytes(uint64_t lanesBytes, int64_t nowMs);

private:
    std::function<uint64_t()> m_residentBytes;
    std::mutex m_mutex;
    int64_t m_sampledMs = -1000000;
    uint64_t m_held = 0;
    int64_t m_peakMs = -1000000;
    uint64_t m_lanesHigh = 0;
    int64_t m_lanesHighMs = -1000000;
};
