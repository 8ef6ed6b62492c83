#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include "ImageIOException.h"
#include "JpegFile.h"
#include "OutputRowSink.h"
#include "SiblingTemporaryFile.h"
#include "TiffFile.h"
#include "Vector2.h"

namespace amplon {

// A result written to its file while the render finishes its rows: JPEG
// or TIFF, into a new file beside the target that replaces it only on
// Commit. Destroyed uncommitted (a failed or cancelled render) it leaves
// neither the target changed nor the temporary file. The bytes are those
// ImageIO::write gives for the same pixels; nothing of the file is held or
// read back whole, its metadata included.
class StreamedImageFile : public OutputRowSink
{
public:
    struct Form
    {
        bool jpeg = true;
        // libjpeg's 1 .. 100.
        int jpegQuality = 90;
        // Of the rows to come (a TIFF's samples): 1 or 2.
        int bytesPerSample = 1;
        QByteArray iccProfile;
        double pixelsPerInch = 0.0;
        // Adds the carried metadata to the file at a path, of this size (a
        // TIFF's, while it holds its first row).
        std::function<void(QString const& path, Vector2<int> size)> addMetadata;
        // A JPEG's head (its markers up to the start of scan) with the
        // carried metadata in it, for a file of this size; empty: as it is.
        std::function<QByteArray(QByteArray const& head, Vector2<int> size)> headWithMetadata;
        // About what the carried metadata take.
        qint64 metadataBytes = 0;
    };

    // Throws ImageIOException with the cause when the folder takes no file
    // (a TIFF's head is written at once, so a full disk shows here).
    StreamedImageFile(QString outputPath, Vector2<int> size, Form form);

    // The next rows; a failure is kept (failure()) and thrown.
    void Rows(BFImageBuffer const& rows) override;
    // After the last row: the file ends and, once on the disk, takes the
    // target's name, unless stop() then says otherwise (false: the file
    // goes). Throws ImageIOException.
    bool Commit(std::function<bool()> const& stop = nullptr);
    // The first write failure's message; empty while none.
    QString failure() const { return failed; }
    // What the whole file takes on the disk: a TIFF's exact size, the most
    // a JPEG of the size and quality can take; and whether it is exact.
    qint64 BytesNeeded() const { return needed; }
    bool SizeIsExact() const { return !form.jpeg; }
    // The part of BytesNeeded not yet on the disk.
    qint64 BytesToCome() const;

    // A write failure as the user hears it: a full disk says so.
    static ImageIOException Explained(ImageIOException const& e, QString const& outputPath);

private:
    // The file with its first row (as the rows to come make it) and its
    // metadata: a TIFF's head, the size it will keep.
    void WriteTiffHead(BFImageBuffer const& firstRow);

    QString target;
    Vector2<int> size;
    Form form;
    SiblingTemporaryFile file;
    std::unique_ptr<JpegFile::RowWriter> jpeg;
    TiffFile::RowAppender tiff;
    bool tiffStarted = false;
    qint64 needed = 0;
    QString failed;
};

} // namespace amplon
