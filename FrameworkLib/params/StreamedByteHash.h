#pragma once

#include <QIODevice>

// A write-only device that hashes the bytes written to it as they come, to
// the value qHash(QByteArray, 0) gives for all of them at once: a stream of
// any length hashes without a buffer of its whole.
class StreamedByteHash : public QIODevice
{
public:
    StreamedByteHash();

    // Counts bytes written outside a QDataStream.
    void add(const char* data, qint64 size);
    unsigned value() const { return m_hash; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    unsigned m_hash = 0;
};
