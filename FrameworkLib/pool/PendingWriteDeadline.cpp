/*
 * Turns each change into the wait still left, the quiet interval cut short by the cap.
 */
#include "PendingWriteDeadline.h"

#include <algorithm>

PendingWriteDeadline::PendingWriteDeadline(int quietMs, int capMs)
    : m_quietMs(quietMs)
    , m_capMs(capMs)
{
}

int PendingWriteDeadline::delayAfterChange(qint64 nowMs)
{
    if (m_firstChangeMs < 0)
        m_firstChangeMs = nowMs;
    // Quiet 1500, cap 3000: a change 2000 ms after the first waits 1000; past the cap, 0.
    const qint64 untilCap = m_firstChangeMs + m_capMs - nowMs;
    return int(std::max<qint64>(0, std::min<qint64>(m_quietMs, untilCap)));
}
