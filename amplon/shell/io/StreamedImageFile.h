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
// ImageIO::write gives for the same pixels.
class StreamedImageFile : public OutputRowSink
{
public:
    struct Form
    {
        bool jpeg = true;
        // libjpeg's 1 .. 100.
        int jpegQuality = 90;
        QByteArray iccProfile;
        double pixelsPerInch = 0.0;
        // Adds the carried metadata to the file at a path, of this size.
        std::function<void(QString const& path, Vector2<int> size)> addMetadata;
    };

    // Throws ImageIOException with the cause when the folder takes no file.
    StreamedImageFile(QString outputPath, Vector2<int> size, Form form);

    // The next rows; a failure is kept (failure()) and thrown.
    void Rows(BFImageBuffer const& rows) override;
    // After the last row: the file ends, gets its metadata (a JPEG's) and
    // takes the target's name. Throws ImageIOException.
    void Commit();
    // The first write failure's message; empty while none.
    QString failure() const { return failed; }

    // A write failure as the user hears it: a full disk says so.
    static ImageIOException Explained(ImageIOException const& e, QString const& outputPath);

private:
    QString target;
    Vector2<int> size;
    Form form;
    SiblingTemporaryFile file;
    std::unique_ptr<JpegFile::RowWriter> jpeg;
    TiffFile::RowAppender tiff;
    bool tiffStarted = false;
    QString failed;
};

} // namespace amplon
