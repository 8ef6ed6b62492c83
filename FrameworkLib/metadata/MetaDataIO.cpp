#include "MetaDataIO.h"
#include "XmpDecodeLock.h"

#include "BlockFileIo.h"
#include "BFXmpPathInfo.h"
#include "CameraLensHelpers.h"
#include "CanUseBlockIO.h"
#include "EmbeddedXmp.h"
#include "ExifEasyAccess.h"
#include "FileTypes.h"
#include "FileUtils.h"
#include "IImageOrientation.h"
#include "ImageOrientation.h"
#include "JpegImageIO2.h"
#include "LogToConsole.h"
#include "MaskedImageIo.h"
#include "MetadataException.h"
#include "ScopedSignalHandler.h"
#include "SidecarBytes.h"
#include "TiffImageIO2.h"
#include "XMPLibInitContainer.h"
#include "XmpEncodeLock.h"
#include "XmpNamespaces.h"
#include "XmpPropertyCount.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

// Exiv2 0.27 hands images out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

constexpr double kAspectTolerance = 0.05;
// A preview is big enough when this many times its sides reach the request.
constexpr int kEnlargementAllowed = 4;
// Requests with both sides up to this many pixels are small.
constexpr int kSmallRequest = 512;
constexpr double kStartingBestScale = 5.0;

MetaDataIO::ImagePtr adopt(Exiv2::Image::AutoPtr image)
{
    return MetaDataIO::ImagePtr(image.release());
}

// Exiv2's open or read of a damaged file under a fault guard: a memory fault
// inside Exiv2 ends that work and throws MetadataException, so the file counts
// as unreadable and the process goes on. The jump out of the fault skips
// Exiv2's frames, so the image being read, if any, is let go of unfreed: its
// state is whatever the fault left, and freeing it could fault again.
void guardedExiv(MetaDataIO::ImagePtr& image, const QString& name, const std::function<void()>& work)
{
    ScopedSignalHandler guard(SIGSEGV);
    if (guard.run(work))
        return;
    (void)image.release();
    LogToConsole(QStringLiteral("[Warning] - reading the metadata of %1 ended by a memory fault inside Exiv2")
                     .arg(name.isEmpty() ? QStringLiteral("a file read from memory") : name));
    throw MetadataException();
}

MetaDataIO::ImagePtr guardedOpen(const QString& name, const std::function<Exiv2::Image::AutoPtr()>& open)
{
    MetaDataIO::ImagePtr image;
    guardedExiv(image, name, [&] { image = adopt(open()); });
    return image;
}

// Reads the metadata of an opened image; null when that throws, faults or
// leaves it not good.
MetaDataIO::ImagePtr readOpened(MetaDataIO::ImagePtr image, const QString& name)
{
    if (!image)
        return nullptr;
    try {
        const XmpDecodeLock decoding;
        guardedExiv(image, name, [&] { image->readMetadata(); });
        if (!image->good())
            return nullptr;
    } catch (...) {
        return nullptr;
    }
    return image;
}

// Files on network and removable volumes are read in blocks, unless the user
// switched that off; videos never are.
bool useBlockFile(const QString& path)
{
    if (!canUseBlockIO() || fileTypeForPath(path) == kVideoFileType)
        return false;
    // The files of one folder are on one volume: a folder's scan asks the
    // system (a statfs and a stat) once a second per reading thread rather
    // than for every file. A volume mounted meanwhile only changes how the
    // next second's files are read.
    struct Volume
    {
        QString folder;
        bool blocks = false;
        std::chrono::steady_clock::time_point asked;
    };
    thread_local Volume last;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QStringRef folder = path.leftRef(slash + 1);
    const auto now = std::chrono::steady_clock::now();
    if (slash < 0 || folder != last.folder || now - last.asked > std::chrono::seconds(1)) {
        last.folder = folder.toString();
        last.blocks = isNonLocalVolume(path) || isOnRemovableVolume(path);
        last.asked = now;
    }
    return last.blocks;
}

// Sidecars are small text files; anything bigger is not one of ours.
constexpr qint64 kLargestSidecar = 64 * 1024 * 1024;

// No image file Exiv2 reads starts with '<'.
bool startsAsXml(const QByteArray& bytes)
{
    int at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < bytes.size() && at < 64 && std::isspace(static_cast<unsigned char>(bytes[at])))
        ++at;
    return at < bytes.size() && bytes[at] == '<';
}

// By its name, or by its text: the program's own sidecars have suffixes of
// their own. The text is looked at without following a link.
bool isSidecar(const QFileInfo& info)
{
    if (info.suffix().compare(QLatin1String("xmp"), Qt::CaseInsensitive) == 0 ||
        BFXmpPathInfo::isSidecarPath(FilePathString(info.absoluteFilePath())))
        return true;
    if (!info.isFile())
        return false;
    const int fd =
        ::open(QFile::encodeName(info.filePath()).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char start[68];
    const ssize_t got = ::read(fd, start, sizeof start);
    ::close(fd);
    return got > 0 && startsAsXml(QByteArray(start, int(got)));
}

// Only non-empty regular files are handed to the parser: a FIFO or device
// named like an image would block the reading thread.
bool isReadableFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= 0)
        return false;
    return !isSidecar(info) || info.size() <= kLargestSidecar;
}

int fileOrientation(const Exiv2::ExifData& exif)
{
    const auto it = ExifEasyAccess::orientation(exif);
    if (it == exif.end() || it->count() == 0 || it->toString().empty())
        return 0;
    return validOrientation(it->toLong());
}

// The file with its refused XMP packets hidden: Exiv2 parses a packet as it
// meets it, with no way to pass over one.
MetaDataIO::ImagePtr openMasked(Exiv2::BasicIo::AutoPtr io, const QString& name)
{
    if (!io.get())
        return nullptr;
    return guardedOpen(name, [&] { return Exiv2::ImageFactory::open(io); });
}

// A refused file cut shorter while Exiv2 read its mapping gave it zeros.
MetaDataIO::ImagePtr unlessCutShort(MetaDataIO::ImagePtr image)
{
    const auto* masked = image ? dynamic_cast<const MaskedImageIo*>(&image->io()) : nullptr;
    if (masked && masked->wasCutShort())
        return nullptr;
    return image;
}

QString leftOutAsTooLarge(const EmbeddedXmp::Check& check)
{
    return QStringLiteral("its XMP packet %1, more than any file carries, too large to read").arg(check.excess);
}

// Exiv2 keeps the text of a packet that does not parse, without a datum, and
// goes on with the rest. A packet that parses into no datum is told from it
// by parsing it again.
bool xmpUnparsed(const Exiv2::Image& image)
{
    if (!image.xmpData().empty())
        return false;
    const std::string& packet = image.xmpData().xmpPacket();
    if (packet.find('<') == std::string::npos)
        return false;
    Exiv2::XmpData parsed;
    const XmpDecodeLock decoding;
    return Exiv2::XmpParser::decode(parsed, packet) != 0;
}

// The opened image, with what of its XMP was left out noted, with the
// metadata library's reason, and named once for each version of the file.
MetaDataIO::ImagePtr noteLeftOut(MetaDataIO::ImagePtr image, QString leftOut, const QString& name,
                                 MetaDataIO::OpenNotes* notes)
{
    if (!image)
        return nullptr;
    XMPLibInitContainer::takeLastError();
    try {
        if (leftOut.isEmpty() && xmpUnparsed(*image))
            leftOut = QStringLiteral("its XMP packet does not parse");
    } catch (...) {
        leftOut = QStringLiteral("its XMP packet does not parse");
    }
    const QString reason = XMPLibInitContainer::takeLastError();
    if (!leftOut.isEmpty() && !reason.isEmpty())
        leftOut += QStringLiteral(" (%1)").arg(reason);
    if (leftOut.isEmpty())
        return image;
    if (notes)
        notes->xmpLeftOut = leftOut;
    if (name.isEmpty() || XmpPropertyCount::firstRefusal(name))
        LogToConsole(QStringLiteral("[Warning] - the XMP of %1 is left out: %2")
                         .arg(name.isEmpty() ? QStringLiteral("a file read from memory") : name, leftOut));
    return image;
}

// A file whose XMP binds namespaces to other prefixes than the program's
// was read while no other XMP parse ran; its packet is read again in the
// program's form (XmpNamespaces), which gives the keys the program reads and
// every namespace its prefix back for the parses after it. What Exiv2 read
// stays when the packet does not read so.
void readAgainInProgramForm(Exiv2::Image& image)
{
    QByteArray packet = QByteArray::fromStdString(image.xmpPacket());
    if (packet.isEmpty() || !XmpNamespaces::canonicalize(packet))
        return;
    const std::string text = packet.toStdString();
    Exiv2::XmpData data;
    if (Exiv2::XmpParser::decode(data, text) != 0)
        return;
    data.setPacket(text);
    image.setXmpData(data);
    image.xmpPacket() = text;
}

// Reads an opened image; with alone held (a packet of it binds a namespace
// to another prefix, EmbeddedXmp), its XMP is read again in the program's
// form before others may parse.
MetaDataIO::ImagePtr readChecked(MetaDataIO::ImagePtr image, const QString& name, std::unique_ptr<XmpEncodeLock>& alone)
{
    MetaDataIO::ImagePtr read = unlessCutShort(readOpened(std::move(image), name));
    if (read && alone) {
        try {
            readAgainInProgramForm(*read);
        } catch (...) {
            // What Exiv2 read first stays.
        }
    }
    alone.reset();
    return read;
}

// A sidecar's metadata: its text read from a regular file only
// (SidecarBytes), counted, put in the program's form (XmpNamespaces), then
// parsed; text that does not read as XML is parsed alone, as it is.
MetaDataIO::ImagePtr openSidecar(const QString& path, MetaDataIO::OpenNotes* notes)
{
    QByteArray bytes;
    QString why;
    if (!SidecarBytes::read(path, kLargestSidecar, bytes, &why)) {
        if (notes)
            notes->refusal = why;
        return nullptr;
    }
    if (!XmpPropertyCount::bytesWithinBound(bytes, path, notes != nullptr)) {
        if (notes)
            notes->refusal =
                QStringLiteral("the sidecar ") + XmpPropertyCount::excess(bytes.constData(), size_t(bytes.size()));
        return nullptr;
    }
    std::unique_ptr<XmpEncodeLock> alone;
    if (!XmpNamespaces::canonicalize(bytes))
        alone = std::make_unique<XmpEncodeLock>();
    MetaDataIO::ImagePtr image;
    try {
        image = guardedOpen(path, [&] {
            // A copy of its own: the image outlives these bytes.
            Exiv2::BasicIo::AutoPtr io(new Exiv2::MemIo);
            io->write(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
            return Exiv2::ImageFactory::open(io);
        });
    } catch (...) {
        return nullptr;
    }
    MetaDataIO::ImagePtr read = unlessCutShort(readOpened(std::move(image), path));
    alone.reset();
    return noteLeftOut(std::move(read), QString(), path, notes);
}

template <typename Container, typename Key>
void addMissing(const Container& from, Container& to)
{
    for (const auto& datum : from) {
        const Key key(datum.key());
        if (to.findKey(key) == to.end())
            to.add(datum);
    }
}

} // namespace

MetaDataIO::ImagePtr MetaDataIO::OpenExiv(const QString& path)
{
    return OpenExiv(path, nullptr);
}

MetaDataIO::ImagePtr MetaDataIO::OpenExiv(const QString& path, OpenNotes* notes)
{
    if (notes)
        *notes = OpenNotes();
    if (path.isEmpty())
        return nullptr;
    const QFileInfo info(path);
    if (isSidecar(info))
        return openSidecar(path, notes);
    if (!info.isFile() || info.size() <= 0)
        return nullptr;
    ImagePtr image;
    QString leftOut;
    EmbeddedXmp::Check embedded;
    std::unique_ptr<XmpEncodeLock> alone;
    try {
        embedded = EmbeddedXmp::check(path);
        if (embedded.otherPrefixes)
            alone = std::make_unique<XmpEncodeLock>();
        if (embedded.refused()) {
            image = openMasked(MaskedImageIo::forFile(path, embedded.masks), path);
            leftOut = leftOutAsTooLarge(embedded);
        } else if (useBlockFile(path)) {
            Exiv2::BasicIo::AutoPtr io(new BlockFileIo(BlockFileIo::urlForPath(path), BlockFileIo::kBlockSize));
            image = guardedOpen(path, [&] { return Exiv2::ImageFactory::open(io); });
        } else {
            const std::string name = QFile::encodeName(path).toStdString();
            image = guardedOpen(path, [&] { return Exiv2::ImageFactory::open(name); });
        }
    } catch (...) {
        // Exiv2 errors, MetadataException and allocation failures alike.
        return nullptr;
    }
    return noteLeftOut(readChecked(std::move(image), path, alone), leftOut, path, notes);
}

QString MetaDataIO::WhyNotOpened(const QString& path)
{
    // A path without a file (the host's pseudo paths among them) holds no
    // metadata; whatever reads its pixels says when it is missing.
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    if (!info.isFile())
        return QStringLiteral("it is not a regular file");
    if (!info.isReadable())
        return QStringLiteral("the file cannot be read (permission denied)");
    if (info.size() <= 0)
        return QStringLiteral("the file is empty");
    if (!isReadableFile(path))
        return QStringLiteral("the sidecar is too large");
    if (isSidecar(info)) {
        const QString excess = XmpPropertyCount::fileExcess(path);
        if (!excess.isEmpty())
            return QStringLiteral("the sidecar ") + excess;
    }
    try {
        const std::string name = QFile::encodeName(path).toStdString();
        if (Exiv2::ImageFactory::getType(name) == Exiv2::ImageType::none)
            return QString();
        ImagePtr image = guardedOpen(path, [&] { return Exiv2::ImageFactory::open(name); });
        if (!image)
            return QString();
        const XmpDecodeLock decoding;
        guardedExiv(image, path, [&] { image->readMetadata(); });
        if (!image->good())
            return QStringLiteral("its metadata cannot be read");
    } catch (const MetadataException&) {
        return QStringLiteral("its metadata is damaged (reading it made the metadata library fault)");
    } catch (const Exiv2::AnyError& error) {
        return QStringLiteral("its metadata is damaged (%1)").arg(QString::fromStdString(error.what()));
    } catch (...) {
        return QStringLiteral("its metadata is damaged");
    }
    // It reads now: whatever failed before has passed.
    return QStringLiteral("its metadata could not be read at the time");
}

QString MetaDataIO::WhyXmpUnread(const Exiv2::Image& image)
{
    XMPLibInitContainer::takeLastError();
    try {
        if (!xmpUnparsed(image))
            return QString();
    } catch (...) {
    }
    const QString reason = XMPLibInitContainer::takeLastError();
    return QStringLiteral("its XMP packet does not parse") +
           (reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
}

bool MetaDataIO::ReadsInBlocks(const QString& path)
{
    return useBlockFile(path);
}

MetaDataIO::ImagePtr OpenExivFromMemory(const unsigned char* data, long size, const QString& name)
{
    if (!data || size <= 0)
        return nullptr;
    MetaDataIO::ImagePtr image;
    QString leftOut;
    EmbeddedXmp::Check embedded;
    std::unique_ptr<XmpEncodeLock> alone;
    try {
        const QByteArray start = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(qMin(size, 68L)));
        if (startsAsXml(start)) {
            if (size > kLargestSidecar ||
                !XmpPropertyCount::excess(reinterpret_cast<const char*>(data), std::size_t(size)).isEmpty())
                return nullptr;
            if (!XmpNamespaces::isCanonical(reinterpret_cast<const char*>(data), std::size_t(size)))
                alone = std::make_unique<XmpEncodeLock>();
        }
        embedded = EmbeddedXmp::check(data, qint64(size));
        if (embedded.otherPrefixes && !alone)
            alone = std::make_unique<XmpEncodeLock>();
        if (embedded.refused()) {
            Exiv2::BasicIo::AutoPtr io;
            if (!name.isEmpty())
                io = MaskedImageIo::forFileRead(name, size_t(size), embedded.masks);
            if (!io.get())
                io = MaskedImageIo::forBytes(data, size_t(size), embedded.masks);
            image = openMasked(io, name);
            leftOut = leftOutAsTooLarge(embedded);
        } else {
            image = guardedOpen(name, [&] { return Exiv2::ImageFactory::open(data, size); });
        }
    } catch (...) {
        return nullptr;
    }
    return noteLeftOut(readChecked(std::move(image), name, alone), leftOut, name, nullptr);
}

bool MetaDataIO::readEmbeddedPreview(const QString& path, BFImageBufferPtr& image, const ReadImageOptions& request)
{
    try {
        ImagePtr file = OpenExiv(path);
        if (!file)
            return false;
        // Everything at once rather than block by block for each preview.
        if (auto* blocks = dynamic_cast<BlockFileIo*>(&file->io()))
            blocks->fetchAll();
        Exiv2::PreviewManager manager(*file);
        const Exiv2::PreviewPropertiesList previews = manager.getPreviewProperties();

        const int orientation =
            request.orientation != 0 ? request.orientation : fileOrientation(file->exifData());
        const bool swapAxes = isQuarterTurnOrientation(orientation);
        const int pixelWidth = file->pixelWidth();
        const int pixelHeight = file->pixelHeight();
        if (previews.empty() || pixelWidth <= 0 || pixelHeight <= 0)
            return false;
        double imageAspect = double(pixelWidth) / double(pixelHeight);
        if (swapAxes)
            imageAspect = 1.0 / imageAspect;

        // The request turned into the stored orientation.
        const int targetWidth = swapAxes ? request.requestedHeight : request.requestedWidth;
        const int targetHeight = swapAxes ? request.requestedWidth : request.requestedHeight;
        const bool smallRequest = request.requestedWidth <= kSmallRequest && request.requestedHeight <= kSmallRequest;

        const Exiv2::PreviewProperties* best = nullptr;
        double bestScale = kStartingBestScale;
        for (const Exiv2::PreviewProperties& preview : previews) {
            if (preview.width_ == 0 || preview.height_ == 0)
                continue;
            const double width = double(preview.width_);
            const double height = double(preview.height_);
            const double previewAspect = swapAxes ? height / width : width / height;
            if (std::abs(previewAspect - imageAspect) >= kAspectTolerance)
                continue;
            const bool bigEnough =
                kEnlargementAllowed * width >= targetWidth && kEnlargementAllowed * height >= targetHeight;
            const double scale = std::max(targetWidth / width, targetHeight / height);
            const bool candidate = bigEnough ? scale < bestScale
                                             : previews.size() == 1 && smallRequest && scale < bestScale;
            if (!candidate)
                continue;
            if (preview.mimeType_ == "image/tiff" && !request.allowTiffPreview)
                continue;
            best = &preview;
            bestScale = scale;
            if (width >= targetWidth && height >= targetHeight)
                break;
        }
        if (!best)
            return false;

        const Exiv2::PreviewImage preview = manager.getPreviewImage(*best);
        const QByteArray bytes(reinterpret_cast<const char*>(preview.pData()), int(preview.size()));
        ReadImageOptions previewRequest = request;
        previewRequest.orientation = orientation;
        BFImageBufferPtr decoded;
        ReadImageResult result;
        if (preview.mimeType() == "image/jpeg")
            result = JpegImageIO2::decodeJpegBytes(bytes, decoded, previewRequest, false);
        else if (preview.mimeType() == "image/tiff" && request.allowTiffPreview)
            result = TiffImageIO2::readTiffFromMemory(bytes, decoded, previewRequest);
        if (!result.Succeeded() || !decoded)
            return false;

        setImageOrientationCode(decoded->organization, orientation);
        decoded->userFlag = true;
        if (!keepStoredOrientation_) {
            decoded = IImageOrientation::installed()->orient(decoded, request.progress);
            if (!decoded)
                return false;
        }
        image = decoded;
        return true;
    } catch (...) {
        return false;
    }
}

void addMissingIptc(const Exiv2::IptcData& from, Exiv2::IptcData& to)
{
    addMissing<Exiv2::IptcData, Exiv2::IptcKey>(from, to);
}

void addMissingXmp(const Exiv2::XmpData& from, Exiv2::XmpData& to)
{
    addMissing<Exiv2::XmpData, Exiv2::XmpKey>(from, to);
}

void addMissingExif(const Exiv2::ExifData& from, Exiv2::ExifData& to)
{
    addMissing<Exiv2::ExifData, Exiv2::ExifKey>(from, to);
}

#pragma GCC diagnostic pop
