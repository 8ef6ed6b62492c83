#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include "BFImageBuffer.h"
#include "DecodedImage.h"

namespace amplon {

// JPEG files through libjpeg-turbo, whose fatal errors come back here as
// ImageIOException instead of ending the process.
class JpegFile
{
public:
    // RGB only: grey and CMYK files are refused, naming what they are.
    static DecodedImage Read(QString const& path);
    // The refusal Read would give a file of other colours than RGB, from
    // its head alone; nothing when its head does not read (Read says why).
    static void CheckColours(QString const& path);
    // An 8- or 16-bit RGB buffer at quality 1 .. 100 (16-bit samples are
    // brought to 8 bits row by row; the buffer is not changed), with the
    // profile and a resolution in pixels per inch (0: none).
    static void Write(QString const& path, BFImageBuffer const& image, int quality, QByteArray const& iccProfile,
                      double pixelsPerInch);
    // The most the scan of such a file of width x height pixels can take:
    // what full-contrast noise, the content it codes longest, takes at that
    // quality, and a tenth more.
    static qint64 LargestScanBytes(int width, int height, int quality);

    // Write a band of rows at a time, top to bottom, for rows that are not
    // all at hand at once. Failures throw ImageIOException; the file is
    // left for the caller to remove.
    class RowWriter
    {
    public:
        // rewriteHead, when given, makes the file's head (its markers up to
        // and including the start of scan) what goes into the file: what
        // the head should carry goes in before any row is written. Empty
        // from it: the head as it is.
        RowWriter(QString const& path, int width, int height, int quality, QByteArray const& iccProfile,
                  double pixelsPerInch, std::function<QByteArray(QByteArray const&)> rewriteHead = nullptr);
        ~RowWriter();
        RowWriter(RowWriter const&) = delete;
        RowWriter& operator=(RowWriter const&) = delete;

        // The next rows, 8- or 16-bit RGB of the width given.
        void Rows(BFImageBuffer const& rows);
        // Ends the file; throws unless all rows have come.
        void Finish();

    private:
        struct State;
        std::unique_ptr<State> state;
    };
};

} // namespace amplon
