#include "ResidentBesideLanes.h"

#include <utility>

ResidentBesideLanes::ResidentBesideLanes(std::function<uint64_t()> residentBytes)
    : m_residentBytes(std::move(residentBytes))
{
}

uint64_t ResidentBesideLanes::bytes(uint64_t lanesBytes, int64_t nowMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (nowMs - m_sampledMs < kSampleMs)
        return m_held;
    m_sampledMs = nowMs;
    const uint64_t resident = m_residentBytes();
    const uint64_t beside = resident > lanesBytes ? resident - lanesBytes : 0;
    if (beside >= m_held || nowMs - m_peakMs >= kHoldMs) {
        m_held = beside;
        m_peakMs = nowMs;
    }
    return m_held;
}
