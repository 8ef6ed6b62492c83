#include "SourceSampleDepth.h"

#include "FileTypes.h"
#include "TiffHandle.h"

#include <QFile>

namespace {

// Big-endian 16-bit value at offset of bytes, or 0 when it lies outside.
int bigEndian16(const QByteArray& bytes, int offset)
{
    if (bytes.size() < offset + 2)
        return 0;
    return (uchar(bytes.at(offset)) << 8) | uchar(bytes.at(offset + 1));
}

QByteArray headerOf(const QString& path, int length)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(length) : QByteArray();
}

int tiffBits(const QString& path)
{
    TiffHandle handle;
    if (!handle.openFile(path, "r"))
        return 8;
    uint16_t bits = 8;
    TIFFGetFieldDefaulted(handle.tiff(), TIFFTAG_BITSPERSAMPLE, &bits);
    return bits;
}

// The IHDR chunk follows the 8-byte signature; its bit depth is byte 24.
int pngBits(const QString& path)
{
    const QByteArray header = headerOf(path, 25);
    if (header.size() < 25 || !header.startsWith("\x89PNG\r\n\x1a\n") || header.mid(12, 4) != "IHDR")
        return 8;
    return uchar(header.at(24));
}

// "8BPS", version, six reserved bytes, channels, height, width, then depth.
int psdBits(const QString& path)
{
    const QByteArray header = headerOf(path, 26);
    if (!header.startsWith("8BPS"))
        return 8;
    const int bits = bigEndian16(header, 22);
    return bits > 0 ? bits : 8;
}

}  // namespace

int SourceSampleDepth::bitsOf(const QString& path)
{
    switch (fileTypeForPath(path)) {
    case 1:
    case 7:
        return 16;
    case 4:
        return tiffBits(path);
    case 5:
        return pngBits(path);
    case 9:
        return psdBits(path);
    default:
        return 8;
    }
}
