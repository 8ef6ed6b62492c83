#include "StreamedImageFile.h"

#include <QFileInfo>

#include <cerrno>

#include "DestinationCheck.h"

namespace amplon {

StreamedImageFile::StreamedImageFile(QString outputPath, Vector2<int> imageSize, Form imageForm)
    : target(std::move(outputPath)), size(imageSize), form(std::move(imageForm)), file(target)
{
    if (!file.Create())
    {
        QString const cause = DestinationCheck::problem(target);
        if (!cause.isEmpty())
            throw ImageIOException(cause);
        throw ImageIOException(ImageIOException::WriteError, QFileInfo(target).absolutePath());
    }
}

void StreamedImageFile::Rows(BFImageBuffer const& rows)
{
    if (!failed.isEmpty())
        throw ImageIOException(failed);
    try
    {
        if (form.jpeg)
        {
            if (!jpeg)
                jpeg = std::make_unique<JpegFile::RowWriter>(file.path(), size.x, size.y, form.jpegQuality,
                                                             form.iccProfile, form.pixelsPerInch);
            jpeg->Rows(rows);
            return;
        }
        if (!tiffStarted)
        {
            // As ImageIO::write: the metadata goes in while the file holds
            // one row.
            TiffFile::WriteFirstRow(file.path(), rows, form.iccProfile, form.pixelsPerInch);
            form.addMetadata(file.path(), size);
            if (!tiff.Begin(file.path(), size.x, size.y, rows.bytesPerSample))
                throw ImageIOException(ImageIOException::WriteError, target);
            tiffStarted = true;
        }
        tiff.Rows(rows);
    }
    catch (ImageIOException const& e)
    {
        ImageIOException const explained = Explained(e, target);
        failed = explained.message;
        throw explained;
    }
}

void StreamedImageFile::Commit()
{
    if (!failed.isEmpty())
        throw ImageIOException(failed);
    try
    {
        if (form.jpeg)
        {
            if (!jpeg)
                throw ImageIOException(ImageIOException::WriteError, target);
            jpeg->Finish();
            jpeg.reset();
            form.addMetadata(file.path(), size);
        }
        else
        {
            if (!tiffStarted)
                throw ImageIOException(ImageIOException::WriteError, target);
            tiff.Finish();
        }
    }
    catch (ImageIOException const& e)
    {
        throw Explained(e, target);
    }
    if (!file.Commit())
        throw ImageIOException(ImageIOException::WriteError, target);
}

ImageIOException StreamedImageFile::Explained(ImageIOException const& e, QString const& outputPath)
{
    // The partial file still holds its room while this is asked.
    QString const folder = QFileInfo(outputPath).absolutePath();
    if (DestinationCheck::diskFull(folder))
        return ImageIOException(DestinationCheck::causeOf(ENOSPC, folder));
    return e;
}

} // namespace amplon
