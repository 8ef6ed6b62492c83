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

    // A large file in two steps, so that the metadata can be added while the
    // file is small: WriteFirstRow writes the file with only the image's
    // first row (as Write, one row a strip); AppendRows then adds all rows
    // at the end as one strip and makes the file's first directory name the
    // whole height. False from AppendRows when the file is not laid out as
    // the first step leaves it (the caller writes it whole instead).
    static void WriteFirstRow(QString const& path, BFImageBuffer const& image, QByteArray const& iccProfile,
                              double pixelsPerInch);
    static bool AppendRows(QString const& path, BFImageBuffer const& image);
};

} // namespace amplon
