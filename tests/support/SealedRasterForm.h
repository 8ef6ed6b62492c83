#pragma once

#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

// Gives bytes shaped like a compressed raster form the length and checksum
// the form records, so that a reader looks past them at the fields inside:
// the length field at byte 12 becomes the byte count and the last four bytes
// the CRC-32 of the rest. Bytes too short to hold both come back unchanged.
inline QByteArray sealRasterForm(QByteArray form)
{
    constexpr int kSizeOffset = 12;
    if (form.size() < kSizeOffset + 8 + 4)
        return form;
    qToBigEndian(quint64(form.size()), form.data() + kSizeOffset);
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(form.constData()), uInt(form.size() - 4)));
    qToBigEndian(crc, form.data() + form.size() - 4);
    return form;
}
