/*
 * Works out, in words, why an input file could not be rendered, by running checks from cheap to
 * costly and returning the first that applies. The path is checked as a directory entry, then
 * opened, then judged by type and size, and only then read in full by its image reader. The
 * reader's result is turned into words by a second step, which callers holding a result can use
 * directly. Where that result is too coarse, the file is opened again to look for CMYK data or a
 * missing JPEG end marker. No state is kept between calls.
 */
#include "BatchInputProblem.h"

#include "FileEntryProblem.h"
#include "FileTypes.h"
#include "ImageIO2.h"
#include "PsdDocument.h"
#include "PsdReader.h"
#include "RasterFileMemory.h"
#include "TiffHandle.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <tiffio.h>

namespace {

// The fileTypeForPath values that need their own wording; they must stay equal to the numbers it
// returns.
constexpr int kVideo = 8;
constexpr int kJpeg = 3;
constexpr int kTiff = 4;
constexpr int kPsd = 9;

QString cmykRefusal()
{
    return QStringLiteral("CMYK images are not supported");
}

bool isCmykDocument(const QString& path)
{
    // Only the colour mode is wanted, so the composite image is left out of the read.
    PsdReader::Options options;
    options.readComposite = false;
    PsdDocument document;
    PsdReader::readFile(QFile::encodeName(path).toStdString(), document, options);
    return document.colorMode == PsdDocument::CMYK;
}

} // namespace

QString BatchInputProblem::of(const QString& path)
{
    const QFileInfo info(path);
    const QString entry = FileEntryProblem::of(path);
    // Matches on the start of the entry check's text, so a change of that wording would bypass
    // this message.
    if (entry.startsWith(QLatin1String("missing")))
        return QStringLiteral("missing (removed or renamed while the batch ran)");
    if (!entry.isEmpty())
        return entry;
    // A real open tests the access this process has. O_NONBLOCK keeps the open from hanging should
    // the path have become a pipe without a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Saved at once, since later calls may overwrite errno.
        const int error = errno;
        if (error == EACCES || error == EPERM)
            return QStringLiteral("permission denied");
        return QStringLiteral("unreadable: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
    ::close(fd);
    const int type = fileTypeForPath(path);
    // Comes before the size check, so an empty file of an unknown type is reported as unsupported,
    // not as empty.
    if (type == 0)
        return unsupportedFormat(path);
    if (info.size() == 0)
        return QStringLiteral("unreadable: the file is empty");
    if (type == kVideo)
        return QStringLiteral("a video; batch mode renders still images only");
    const std::shared_ptr<ImageIO2> reader = ImageIO2::create(path);
    if (!reader)
        return unsupportedFormat(path);
    // The decoded image is dropped on return; only the reader's result counts.
    BFImageBufferPtr image;
    return forReadResult(reader->read(image, ReadImageOptions()), path);
}

QString BatchInputProblem::unsupportedFormat(const QString& path)
{
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
    // The database's default type says nothing about the content, so the suffix is used instead:
    // an unrecognised "a.b.xyz" gives ".xyz files".
    QString name = mime.isValid() && !mime.isDefault() ? mime.comment() : QString();
    if (name.isEmpty())
        name = QFileInfo(path).suffix().isEmpty() ? QStringLiteral("no extension")
                                                  : QStringLiteral(".%1 files").arg(QFileInfo(path).suffix());
    return QStringLiteral("unsupported format (%1)").arg(name);
}

QString BatchInputProblem::forReadResult(const ReadImageResult& result, const QString& path)
{
    if (result.Succeeded())
        return QString();
    const int type = fileTypeForPath(path);
    switch (result.failReason) {
    case ReadImageFailReason::Unsupported:
        if (result.failInfo == ReadImageFailInfo::UnsupportedColorLayout) {
            // The JPEG reader refuses only CMYK and YCCK (CMYK stored as YCC)
            // among the colour layouts; the TIFF reader also palettes.
            if (type == kJpeg || (type == kTiff && isCmykTiff(path)))
                return cmykRefusal();
            return QStringLiteral("unsupported colour layout");
        }
        // Asked before the bit depth, so a CMYK document of an unsupported depth is reported as
        // CMYK.
        if (type == kPsd && isCmykDocument(path))
            return cmykRefusal();
        if (result.failInfo == ReadImageFailInfo::UnsupportedBitDepth)
            return QStringLiteral("unsupported bit depth");
        if (result.failInfo == ReadImageFailInfo::TooManyPixels)
            return QStringLiteral("too many pixels");
        return QStringLiteral("unsupported kind of %1 file").arg(QFileInfo(path).suffix());
    case ReadImageFailReason::CorruptData:
        if (result.failInfo == ReadImageFailInfo::HeaderUnreadable)
            return QStringLiteral("unreadable: not a valid %1 file").arg(QFileInfo(path).suffix());
        // Its header read: a JPEG stream without its end marker was cut short.
        if (type == kJpeg && lacksEndMarker(path))
            return QStringLiteral("truncated");
        return QStringLiteral("truncated or damaged");
    case ReadImageFailReason::SizeLimit:
        return QStringLiteral("too large or empty image");
    case ReadImageFailReason::Unavailable:
        if (result.failInfo == ReadImageFailInfo::OutOfMemory)
            return QStringLiteral("not enough memory to read it");
        if (result.failInfo == ReadImageFailInfo::NoRoomForImageFile)
            return QStringLiteral("no room for its temporary image file in %1: the disk is full")
                .arg(QString::fromStdString(RasterFileMemory::folder()));
        if (result.failInfo == ReadImageFailInfo::FileNotFound)
            return QStringLiteral("missing (removed or renamed while the batch ran)");
        if (type == kPsd && isCmykDocument(path))
            return cmykRefusal();
        return QStringLiteral("unreadable: not a valid %1 file").arg(QFileInfo(path).suffix());
    default:
        return QStringLiteral("unreadable");
    }
}

bool BatchInputProblem::lacksEndMarker(const QString& jpegPath)
{
    QFile file(jpegPath);
    // A file that cannot be opened or is shorter than two bytes gives false, which leaves the
    // caller with "truncated or damaged".
    if (!file.open(QIODevice::ReadOnly) || file.size() < 2 || !file.seek(file.size() - 2))
        return false;
    return file.read(2) != QByteArray("\xFF\xD9", 2);
}

bool BatchInputProblem::isCmykTiff(const QString& path)
{
    TiffHandle handle;
    if (!handle.openFile(path, "r"))
        return false;
    // A file without the photometric tag counts as not CMYK, and its refusal stays "unsupported
    // colour layout".
    uint16_t photometric = 0;
    return TIFFGetField(handle.tiff(), TIFFTAG_PHOTOMETRIC, &photometric) == 1 && photometric == PHOTOMETRIC_SEPARATED;
}
