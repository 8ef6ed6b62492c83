/*
 * Serves exact byte ranges from memory or from a device through one read-ahead window, and builds
 * number reads and needle searches on that. Both go through bytes(), which alone touches the
 * device and checks the range. The device or data is borrowed and must outlive the reader.
 */
#include "WindowedReader.h"

#include <QIODevice>

#include <limits>

WindowedReader::WindowedReader(QIODevice& device)
    : m_device(&device)
    , m_size(device.size())
{
}

WindowedReader::WindowedReader(const unsigned char* data, qint64 size)
    : m_data(data)
    , m_size(data ? size : 0)
{
}

QByteArray WindowedReader::bytes(qint64 offset, qint64 count)
{
    // Comparing count with m_size - offset, not offset + count with m_size, cannot overflow on
    // offsets taken from a damaged file.
    if (offset < 0 || count <= 0 || offset > m_size || count > m_size - offset ||
        count > std::numeric_limits<int>::max())
        return QByteArray();
    if (m_data)
        return QByteArray(reinterpret_cast<const char*>(m_data + offset), int(count));
    if (offset >= m_windowAt && offset + count <= m_windowAt + m_window.size())
        return m_window.mid(int(offset - m_windowAt), int(count));
    if (count > kWindow) {
        // A packet read whole: no window to keep.
        if (!m_device->seek(offset))
            return QByteArray();
        const QByteArray read = m_device->read(count);
        return read.size() == count ? read : QByteArray();
    }
    // Emptied before the seek, so a failed one leaves no old bytes to be served later.
    m_window.clear();
    if (!m_device->seek(offset))
        return QByteArray();
    m_window = m_device->read(qMin(kWindow, m_size - offset));
    m_windowAt = offset;
    if (m_window.size() < count)
        return QByteArray();
    return m_window.left(int(count));
}

bool WindowedReader::number(qint64 offset, int count, bool little, quint32& value)
{
    const QByteArray read = bytes(offset, count);
    if (read.isEmpty())
        return false;
    value = numberIn(read, 0, count, little);
    return true;
}

qint64 WindowedReader::indexOf(const QByteArray& needle, qint64 from, qint64 until)
{
    until = qMin(until, m_size);
    // A 4-byte needle gives an overlap of 3: after a full window of 65536 bytes the search moves
    // on 65533.
    const qint64 overlap = needle.size() - 1;
    for (qint64 at = qMax<qint64>(from, 0); needle.size() > 0 && at + needle.size() <= until;) {
        const QByteArray part = bytes(at, qMin(kWindow, until - at));
        if (part.isEmpty())
            return -1;
        const int found = part.indexOf(needle);
        if (found >= 0)
            return at + found;
        // A needle across the window's end is found in the next one.
        at += qMax<qint64>(part.size() - overlap, 1);
    }
    return -1;
}

quint32 WindowedReader::numberIn(const QByteArray& bytes, int at, int count, bool little)
{
    // Bytes 12 34 (hex) give 0x1234, or 0x3412 when little. The caller keeps at + count within
    // bytes.
    quint32 value = 0;
    for (int i = 0; i < count; ++i) {
        const quint32 byte = quint8(bytes[at + (little ? count - 1 - i : i)]);
        value = (value << 8) | byte;
    }
    return value;
}
