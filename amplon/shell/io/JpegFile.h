#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

#include "BFImageBuffer.h"
#include "DecodedImage.h"

namespace amplon {

// JPEG files through libjpeg-turbo, whose fatal errors come back here as
// ImageIOException instead of ending the process.
class JpegFile
{
public:
    // RGB only: grey and CMYK files are refused.
    static DecodedImage Read(QString const& path);
    // An 8- or 16-bit RGB buffer at quality 1 .. 100 (16-bit samples are
    // brought to 8 bits row by row; the buffer is not changed), with the
    // profile and a resolution in pixels per inch (0: none).
    static void Write(QString const& path, BFImageBuffer const& image, int quality, QByteArray const& iccProfile,
                      double pixelsPerInch);

    // Write a band of rows at a time, top to bottom, for rows that are not
    // all at hand at once. Failures throw ImageIOException; the file is
    // left for the caller to remove.
    class RowWriter
    {
    public:
        RowWriter(QString const& path, int width, int height, int quality, QByteArray const& iccProfile,
                  double pixelsPerInch);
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
