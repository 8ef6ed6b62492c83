#include "StreamedByteHash.h"

StreamedByteHash::StreamedByteHash()
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void StreamedByteHash::add(const char* data, qint64 size)
{
    // Qt's hash of a byte array with seed 0: h = 31 h + byte.
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    unsigned hash = m_hash;
    for (qint64 i = 0; i < size; ++i)
        hash = 31 * hash + bytes[i];
    m_hash = hash;
}

qint64 StreamedByteHash::readData(char*, qint64)
{
    return -1;
}

qint64 StreamedByteHash::writeData(const char* data, qint64 size)
{
    add(data, size);
    return size;
}
