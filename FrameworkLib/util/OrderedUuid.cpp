#include "OrderedUuid.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>

namespace {
const int kCountBits = 12;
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
    const quint64 random = QRandomGenerator::system()->generate64();
    uchar tail[8];
    for (int i = 0; i < 8; ++i)
        tail[i] = uchar(random >> (8 * i));
    // The variant bits 10 of every RFC 4122 identifier.
    tail[0] = uchar((tail[0] & 0x3f) | 0x80);
    return QUuid(uint(ms >> 16), ushort(ms & 0xffff), ushort(0x7000 | count), tail[0], tail[1], tail[2], tail[3],
                 tail[4], tail[5], tail[6], tail[7]);
}
