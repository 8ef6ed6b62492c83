/*
 * Derives a content id for an image from its length and, for larger files, five short samples, so
 * big files need not be read whole. The path and memory overloads feed SHA-1 the same bytes in the
 * same order, so both give one id for the same content. The id can be compared with the one a
 * sidecar recorded, which is read from its XMP.
 */
#include "MetaDataIO.h"

#include "MetadataLookup.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <array>
#include <cmath>

namespace {

constexpr qint64 kSampleSize = 128;
// Files this small are hashed whole.
constexpr qint64 kSmallestSampled = 641;

// Where the five samples start. The fraction of the fourth is the product
// 3 x 0.2 in double precision, as sidecars written earlier used it.
std::array<qint64, 5> sampleOffsets(qint64 size)
{
    // For 1000 bytes the samples start at 0, 72, 272, 472 and 872; at 641 bytes the first two both
    // start at 0.
    const double fractions[] = {0.0, 0.2, 0.4, 3 * 0.2};
    std::array<qint64, 5> offsets{};
    for (size_t i = 0; i < 4; ++i)
        offsets[i] = std::max<qint64>(0, qint64(std::round(fractions[i] * double(size))) - kSampleSize);
    offsets[4] = size - kSampleSize;
    return offsets;
}

} // namespace

QUuid MetaDataIO::ComputeImageHash(const QString& path)
{
    QUuid hash;
    QFile file(path);
    if (!path.isEmpty() && file.exists() && file.open(QIODevice::ReadOnly)) {
        const qint64 size = file.size();
        QByteArray bytes = "1" + QByteArray::number(size);
        if (size >= kSmallestSampled) {
            for (qint64 offset : sampleOffsets(size)) {
                if (!file.seek(offset))
                    break;
                bytes += file.read(kSampleSize);
            }
        } else {
            bytes += file.readAll();
        }
        hash = QUuid::createUuidV5(QUuid(), bytes);
    } else {
        // A file that does not open gets an id from its path, which says nothing about its
        // content.
        hash = QUuid::createUuidV5(QUuid(), QFile::encodeName(path));
    }
    return hash.isNull() ? QUuid::createUuid() : hash;
}

QUuid MetaDataIO::ComputeImageHash(const unsigned char* data, qint64 size)
{
    // A null buffer hashes like an empty file, as "1" followed by "0".
    if (!data || size < 0)
        size = 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    // QUuid::createUuidV5(QUuid(), "1" + size + samples), with the samples
    // hashed where they lie rather than copied together first.
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    sha1.addData(QUuid().toRfc4122());
    sha1.addData("1", 1);
    sha1.addData(QByteArray::number(size));
    if (size >= kSmallestSampled) {
        for (qint64 offset : sampleOffsets(size))
            sha1.addData(bytes + offset, int(kSampleSize));
    } else if (size > 0) {
        sha1.addData(bytes, int(size));
    }
    QUuid hash = QUuid::fromRfc4122(sha1.result().left(16));
    // Version and variant bits are set as createUuidV5 sets them, or the overloads would disagree:
    // 0xABCD becomes 0x5BCD.
    hash.data3 = ushort((hash.data3 & 0x0FFF) | (5 << 12));
    hash.data4[0] = uchar((hash.data4[0] & 0x3F) | 0x80);
    return hash.isNull() ? QUuid::createUuid() : hash;
}

QUuid MetaDataIO::ReadImageHash(const Exiv2::Image* image)
{
    if (!image)
        return QUuid();
    const Exiv2::Xmpdatum* datum = presentXmp(image->xmpData(), "Xmp.brackenfoldlumivane.image_hash");
    // Null when absent or malformed, which never equals a computed id.
    return datum ? QUuid(datumText(*datum).trimmed()) : QUuid();
}
