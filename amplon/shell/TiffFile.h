#pragma once

#include <QByteArray>
#include <QString>

#include "BFImageBuffer.h"
#include "DecodedImage.h"

namespace amplon {

// TIFF files through libtiff, with its messages kept per file instead of
// printed, and its allocations bounded.
class TiffFile
{
public:
    // 8- or 16-bit RGB, interleaved, without alpha.
    static DecodedImage Read(QString const& path);
    // Uncompressed 8- or 16-bit RGB (16-bit samples brought to 0 .. 65535
    // row by row; the buffer is not changed), with the profile and a
    // resolution in pixels per inch (0: none).
    static void Write(QString const& path, BFImageBuffer const& image, QByteArray const& iccProfile,
                      double pixelsPerInch);
};

} // namespace amplon
