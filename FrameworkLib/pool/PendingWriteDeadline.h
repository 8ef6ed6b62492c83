#pragma once

#include <QtGlobal>

// When the collected edits are due to be written. Every change puts the
// write off by the quiet interval, so a burst of edits goes out as one, but
// never past a cap counted from the first change still waiting: steady
// editing must not keep edits out of the catalog indefinitely. The cap is
// twice the quiet interval: a crash in steady editing loses no more than
// 3 s of work.
class PendingWriteDeadline
{
public:
    static constexpr int kDefaultCapMs = 3000;

    explicit PendingWriteDeadline(int quietMs, int capMs = kDefaultCapMs);

    void setQuietMs(int ms) { m_quietMs = ms; }
    void setCapMs(int ms) { m_capMs = ms; }

    // A change at nowMs (any monotonic clock): how many ms from now the
    // write is due.
    int delayAfterChange(qint64 nowMs);
    // The edits were written; the next change starts a new wait.
    void written() { m_firstChangeMs = -1; }
    bool isWaiting() const { return m_firstChangeMs >= 0; }

private:
    int m_quietMs;
    int m_capMs;
    qint64 m_firstChangeMs = -1;
};
