#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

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

    // AppendRows a band of rows at a time, top to bottom, for rows that are
    // not all at hand at once.
    class RowAppender
    {
    public:
        // Makes the file at path, as WriteFirstRow left it, ready for height
        // rows of width RGB pixels of bytesPerSample; false, the file
        // untouched, when it is not laid out so.
        bool Begin(QString const& path, int width, int height, int bytesPerSample);
        // Whether Begin can take the rows of such an image after headBytes
        // of header, directory and metadata: a little-endian host, and the
        // one strip within a classic TIFF's 4 GiB.
        static bool Fits(int width, int height, int bytesPerSample, qint64 headBytes);
        // The next rows (8- or 16-bit RGB, of the width given).
        void Rows(BFImageBuffer const& rows);
        // The directory names the rows; throws unless all have come.
        void Finish();

    private:
        // Throws the cause of the write that just failed.
        [[noreturn]] void WriteFailed();

        QFile file;
        qint64 directory = 0;
        QByteArray entries;
        qint64 rowBytes = 0;
        int width = 0;
        int height = 0;
        int written = 0;
        std::vector<unsigned char> block;
    };
};

} // namespace amplon
