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
    // What the lanes freed stays in the heaps until a trim: the lanes count
    // at their highest of the hold, or a pass that frees rasters would grow
    // what is beside them by as much and call for the next pass.
    if (lanesBytes >= m_lanesHigh || nowMs - m_lanesHighMs >= kHoldMs) {
        m_lanesHigh = lanesBytes;
        m_lanesHighMs = nowMs;
    }
    const uint64_t resident = m_residentBytes();
    const uint64_t beside = resident > m_lanesHigh ? resident - m_lanesHigh : 0;
    if (beside >= m_held || nowMs - m_peakMs >= kHoldMs) {
        m_held = beside;
        m_peakMs = nowMs;
    }
    return m_held;
}
