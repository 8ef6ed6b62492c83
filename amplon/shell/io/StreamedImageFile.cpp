/*
 * Takes finished rows into a temporary sibling of the target, through a JPEG row writer or a TIFF
 * appender. The constructor creates the file and works out its size, Rows starts the writer on its
 * first call and feeds it, and Commit ends the file, syncs it and renames it into place. The first
 * failure in Rows is kept, and later calls to Rows or Commit throw it again.
 */
#include "StreamedImageFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "DestinationCheck.h"

namespace amplon {

namespace {

// Room for a JPEG's own markers and tables beside its profile and metadata.
constexpr qint64 kJpegMarkerBytes = qint64(64) << 10;

} // namespace

// file is built from target, as outputPath has been moved from by then; this needs target declared
// before file in the class.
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
    if (form.jpeg)
    {
        // The metadata are counted twice: Exiv2 lays them out its own way.
        needed = JpegFile::LargestScanBytes(size.x, size.y, form.jpegQuality) + form.iccProfile.size() +
                 2 * form.metadataBytes + kJpegMarkerBytes;
        return;
    }
    // A TIFF's size is known once its head is: the head is written now, as
    // the first row will write it again, and the rows come after it.
    BFImageBuffer firstRow(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, size.x, 1), form.bytesPerSample);
    // The samples do not matter here: rows are stored uncompressed, so the length is the same for
    // the real first row.
    std::memset(firstRow.data, 0, size_t(firstRow.rowStride));
    try
    {
        WriteTiffHead(firstRow);
    }
    catch (ImageIOException const& e)
    {
        throw Explained(e, target);
    }
    // Rounded up to even as RowAppender::Begin does, so a head of 1,001 bytes puts the rows at
    // 1,002. The row inside the head stays counted, since the appender puts all rows after it.
    qint64 const head = (QFileInfo(file.path()).size() + 1) & ~qint64(1);
    needed = head + qint64(size.x) * 3 * form.bytesPerSample * size.y;
}

void StreamedImageFile::WriteTiffHead(BFImageBuffer const& firstRow)
{
    TiffFile::WriteFirstRow(file.path(), firstRow, form.iccProfile, form.pixelsPerInch);
    form.addMetadata(file.path(), size);
}

qint64 StreamedImageFile::BytesToCome() const
{
    struct stat held;
    QByteArray const path = QFile::encodeName(file.path());
    // If stat fails nothing counts as written, and the whole of needed is still to come.
    qint64 const written = ::stat(path.constData(), &held) == 0 ? qint64(held.st_size) : 0;
    return std::max<qint64>(0, needed - written);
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
            {
                // The writer is made with the first band. Without headWithMetadata the lambda
                // returns an empty array, which RowWriter takes as leaving the head as it is.
                auto head = form.headWithMetadata;
                Vector2<int> const written = size;
                jpeg = std::make_unique<JpegFile::RowWriter>(
                    file.path(), size.x, size.y, form.jpegQuality, form.iccProfile, form.pixelsPerInch,
                    [head, written](QByteArray const& bytes) { return head ? head(bytes, written) : QByteArray(); });
            }
            jpeg->Rows(rows);
            return;
        }
        if (!tiffStarted)
        {
            // As ImageIO::write: the metadata goes in while the file holds
            // one row.
            WriteTiffHead(rows);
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

bool StreamedImageFile::Commit(std::function<bool()> const& stop)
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
    // The slow sync comes before stop is asked, so a cancel that arrives during it still counts.
    // On false the target has not been touched, and the temporary goes with this object.
    if (!file.Sync())
        throw Explained(ImageIOException(ImageIOException::WriteError, target), target);
    if (stop && stop())
        return false;
    if (!file.Commit())
        throw ImageIOException(ImageIOException::WriteError, target);
    return true;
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
