#pragma once

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

// Reads of a few bytes each from anywhere in a device, served from one
// window of the device read ahead: walking a file's many small headers then
// costs a read for each window, not for each header. Bytes already in memory
// (of any size) are served from there.
class WindowedReader
{
public:
    explicit WindowedReader(QIODevice& device);
    WindowedReader(const unsigned char* data, qint64 size);

    qint64 size() const { return m_size; }

    // Exactly count bytes at offset, else empty.
    QByteArray bytes(qint64 offset, qint64 count);

    bool bigEndian(qint64 offset, int count, quint32& value) { return number(offset, count, false, value); }
    bool number(qint64 offset, int count, bool little, quint32& value);

    // Where needle first begins in [from, until), else -1; the bytes are
    // looked through a window at a time.
    qint64 indexOf(const QByteArray& needle, qint64 from, qint64 until);

    static quint32 numberIn(const QByteArray& bytes, int at, int count, bool little);

private:
    static constexpr qint64 kWindow = 64 * 1024;

    QIODevice* m_device = nullptr;
    const unsigned char* m_data = nullptr;
    qint64 m_size;
    qint64 m_windowAt = 0;
    QByteArray m_window;
};
