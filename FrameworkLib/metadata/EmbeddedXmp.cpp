/*
 * Runs a fresh EmbeddedXmpChecker over a device, a path or memory, and writes the masks it returns
 * over bytes the caller holds.
 */
#include "EmbeddedXmp.h"

#include "EmbeddedXmpChecker.h"

#include <QFile>

#include <cstring>

EmbeddedXmp::Check EmbeddedXmp::check(QIODevice& file)
{
    return EmbeddedXmpChecker(file).run();
}

EmbeddedXmp::Check EmbeddedXmp::check(const QString& path)
{
    // The checker keeps its own window of the file.
    QFile file(path);
    // A file that does not open gives a default Check, so refused() is false for it.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Check();
    return check(file);
}

EmbeddedXmp::Check EmbeddedXmp::check(const unsigned char* data, qint64 size)
{
    return EmbeddedXmpChecker(data, size).run();
}

void EmbeddedXmp::apply(const QVector<Mask>& masks, QByteArray& bytes)
{
    for (const Mask& mask : masks) {
        // Offsets count from the file's start, so bytes must begin there too. A mask that does not
        // fit is skipped whole: 2 bytes at offset 9 of 10 change nothing.
        if (mask.offset >= 0 && mask.offset + mask.bytes.size() <= bytes.size())
            std::memcpy(bytes.data() + mask.offset, mask.bytes.constData(), std::size_t(mask.bytes.size()));
    }
}
