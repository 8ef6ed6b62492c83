#include "OrderedUuid.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <pthread.h>

#include <algorithm>
#include <array>
#include <random>

namespace {
const int kCountBits = 12;

// Bumped in a forked child, so that a generator copied into it from its
// parent seeds itself again instead of repeating the parent's numbers.
std::atomic<unsigned> g_forks { 0 };

void onForkChild()
{
    g_forks.fetch_add(1, std::memory_order_relaxed);
}

// The random part of a thread's identifiers. The system source costs a
// system call a number, about half of what making an item costs, so each
// thread seeds a generator of its own from it once. The bits only keep ids
// made elsewhere (another process, another machine) apart; the order and
// uniqueness within the process come from the time and count.
class ThreadRandom
{
public:
    quint64 next()
    {
        static const bool watchingForks = pthread_atfork(nullptr, nullptr, &onForkChild) == 0;
        const unsigned forks = g_forks.load(std::memory_order_relaxed);
        if (!m_seeded || forks != m_seededAtFork || !watchingForks) {
            std::array<quint32, 8> words {};
            QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
            std::seed_seq seed(words.begin(), words.end());
            m_engine.seed(seed);
            m_seeded = true;
            m_seededAtFork = forks;
        }
        return m_engine();
    }

private:
    std::mt19937_64 m_engine;
    bool m_seeded = false;
    unsigned m_seededAtFork = 0;
};

quint64 threadRandom()
{
    thread_local ThreadRandom random;
    return random.next();
}

} // namespace

QUuid OrderedUuid::create()
{
    static OrderedUuid sequence;
    return sequence.next(QDateTime::currentMSecsSinceEpoch());
}

QUuid OrderedUuid::next(qint64 msecsSinceEpoch)
{
    // The later of the time given (count 0) and one past the last.
    const quint64 now = quint64(std::max<qint64>(0, msecsSinceEpoch)) << kCountBits;
    quint64 last = m_last.load();
    quint64 stamp = 0;
    do {
        stamp = std::max(now, last + 1);
    } while (!m_last.compare_exchange_weak(last, stamp));
    const quint64 ms = stamp >> kCountBits;
    const uint count = uint(stamp & ((1u << kCountBits) - 1));
    const quint64 random = threadRandom();
    uchar tail[8];
    for (int i = 0; i < 8; ++i)
        tail[i] = uchar(random >> (8 * i));
    // The variant bits 10 of every RFC 4122 identifier.
    tail[0] = uchar((tail[0] & 0x3f) | 0x80);
    return QUuid(uint(ms >> 16), ushort(ms & 0xffff), ushort(0x7000 | count), tail[0], tail[1], tail[2], tail[3],
                 tail[4], tail[5], tail[6], tail[7]);
}
