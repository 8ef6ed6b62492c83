#pragma once

// Looks into the segment through which later starts hand images to the
// open window: its list's count at the start and its owner's process id in
// the last 8 bytes ("AHnd" and the id).

#include <QByteArray>
#include <QDataStream>
#include <QSharedMemory>

#include <cstring>

namespace amplon::test {

constexpr int kHandOverSize = 0x100000;

inline void WriteIntoSegment(QSharedMemory& segment, QByteArray const& bytes, int at = 0)
{
    segment.lock();
    std::memcpy(static_cast<char*>(segment.data()) + at, bytes.constData(), static_cast<size_t>(bytes.size()));
    segment.unlock();
}

// The number of paths waiting in the list.
inline quint32 SegmentCount(QSharedMemory& segment)
{
    segment.lock();
    QDataStream in(QByteArray(static_cast<char const*>(segment.constData()), 4));
    segment.unlock();
    quint32 count = 0;
    in >> count;
    return count;
}

// The process id that owns the segment, 0 for none.
inline quint32 SegmentOwner(QSharedMemory& segment)
{
    segment.lock();
    char const* tail = static_cast<char const*>(segment.constData()) + kHandOverSize - 8;
    quint32 pid = 0;
    if (std::memcmp(tail, "AHnd", 4) == 0)
        std::memcpy(&pid, tail + 4, 4);
    segment.unlock();
    return pid;
}

} // namespace amplon::test
