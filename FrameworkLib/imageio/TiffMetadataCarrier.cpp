/*
 * Takes metadata held in an Exiv2 image, marks it with what is true of the written pixels, and
 * writes it into an already encoded TIFF, in memory or on disk. The image comes from one of the
 * openForExport overloads, goes through stamp, and is then handed to copyIntoMemory or
 * copyIntoFile; a stamp made after the copy would not reach the output. Both copies share
 * copyMetadata, and no state is kept here between calls. Exiv2 exceptions end as a null, zero,
 * empty or false result, while a SIGSEGV during its read or write is caught apart and the image it
 * hit is leaked.
 */
#include "TiffMetadataCarrier.h"
#include "XmpDecodeLock.h"
#include "XmpEncodeLock.h"
#include "IImageMetadata.h"

#include "ExifTagsForFormat.h"
#include "WrittenImageXmp.h"
#include "FilePathString.h"
#include "ImageIO2.h"
#include "ImageSaveOptions.h"
#include "LogToConsole.h"
#include "ScopedSignalHandler.h"
#include "XmpNamespaceUris.h"

#include <QFile>

// Exiv2 0.27 hands images out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <limits>

#include <signal.h>

namespace
{
// Passing an auto_ptr by value empties the caller's, so afterwards the shared pointer is the sole
// owner. A null image stays null, and the caller has to test for it.
std::shared_ptr<Exiv2::Image> adopt(Exiv2::Image::AutoPtr image)
{
    return std::shared_ptr<Exiv2::Image>(image.release());
}

// Exif data may hold one key several times and findKey gives a single match, so the search is
// repeated until nothing is found. It starts anew each time because erase ends the life of the
// iterator it was given.
void eraseKey(Exiv2::ExifData& exif, const Exiv2::ExifKey& key)
{
    auto it = exif.findKey(key);
    while (it != exif.end()) {
        exif.erase(it);
        it = exif.findKey(key);
    }
}

void setXmpText(Exiv2::XmpData& xmp, const char* key, const std::string& value)
{
    // A namespace that is not registered makes Exiv2 throw; the other stamps go on.
    try {
        xmp[key] = value;
    } catch (const std::exception& e) {
        LogToConsole(QStringLiteral("TiffMetadataCarrier::stamp: %1: %2")
                         .arg(QString::fromUtf8(key), QString::fromUtf8(e.what())));
    }
}

// Exiv2 writes the profile it keeps apart from the Exif data; both must be
// the written pixels' profile, not the source's.
void setProfile(Exiv2::Image& image, const QByteArray& iccProfile)
{
    const Exiv2::ExifKey key("Exif.Image.InterColorProfile");
    // Without a profile both places are cleared; otherwise the source's profile would go on
    // describing pixels it does not belong to.
    if (iccProfile.isEmpty()) {
        image.clearIccProfile();
        eraseKey(image.exifData(), key);
        return;
    }
    Exiv2::DataBuf buffer(reinterpret_cast<const Exiv2::byte*>(iccProfile.constData()),
                          static_cast<long>(iccProfile.size()));
    // Passing false skips Exiv2's own validity check, which throws on a profile it does not accept
    // and would end the whole copy.
    image.setIccProfile(buffer, false);
    Exiv2::DataValue value(reinterpret_cast<const Exiv2::byte*>(iccProfile.constData()),
                           static_cast<long>(iccProfile.size()), Exiv2::invalidByteOrder, Exiv2::undefined);
    // ExifData::add does not look for duplicates, so the source's entry has to go first or the
    // file would carry two profiles.
    eraseKey(image.exifData(), key);
    image.exifData().add(key, &value);
}

// False when a memory fault inside Exiv2 ended the write: what it was
// writing to is then in whatever state the fault left.
bool copyMetadata(Exiv2::Image& target, Exiv2::Image& source, const QByteArray& iccProfile)
{
    // This replaces the target's metadata, the ICC profile included, with the source's. The
    // written profile must therefore be set after it, not before.
    target.setMetadata(source);
    setProfile(target, iccProfile);
    // Held until the function returns, so the namespace preparation and the write that relies on
    // it happen under one lock.
    const XmpEncodeLock encoding;
    XmpNamespaceUris::prepareForWriting(target);
    ScopedSignalHandler guard(SIGSEGV);
    return guard.run([&] { target.writeMetadata(); });
}

// The image a fault left is never freed: freeing it could fault again.
void abandon(const std::shared_ptr<Exiv2::Image>& image)
{
    // The heap copy is never deleted, so the reference count cannot reach zero and the image's
    // destructor does not run when the caller's pointer goes. The price is one leaked image for
    // each fault.
    new std::shared_ptr<Exiv2::Image>(image);
}
}  // namespace

namespace {

// The prepared metadata with the source's thumbnails replaced by these.
std::shared_ptr<Exiv2::Image> withThumbnails(std::shared_ptr<Exiv2::Image> image, const ThumbnailDataList& thumbnails)
{
    if (!image)
        return nullptr;
    Exiv2::ExifData& exif = image->exifData();
    Exiv2::ExifThumb(exif).erase();

    const Exiv2::ExifKey resources("Exif.Image.ImageResources");
    // The whole tag goes, with whatever other resource blocks the source kept in it, even when no
    // new thumbnails follow.
    eraseKey(exif, resources);
    QByteArray blocks;
    for (const ThumbnailData& thumbnail : thumbnails)
        ImageIO2::encode8BIM(thumbnail.jpegData, thumbnail.width, thumbnail.height, blocks);
    // With no blocks the tag stays absent instead of being written with an empty value.
    if (!blocks.isEmpty()) {
        Exiv2::DataValue value(reinterpret_cast<const Exiv2::byte*>(blocks.constData()),
                               static_cast<long>(blocks.size()), Exiv2::invalidByteOrder, Exiv2::undefined);
        exif.add(resources, &value);
    }
    return image;
}

} // namespace

std::shared_ptr<Exiv2::Image> TiffMetadataCarrier::openForExport(const QString& sourcePath,
                                                                 const ImageSaveOptions& options,
                                                                 const ThumbnailDataList& thumbnails)
{
    // An empty path or a missing file is an ordinary case and gives null without a log line; the
    // log is kept for exceptions.
    if (sourcePath.isEmpty() || !QFile::exists(sourcePath))
        return nullptr;
    try {
        // The try block also covers withThumbnails, so an exception while the thumbnails are
        // replaced gives null too, not half-prepared metadata.
        return withThumbnails(std::shared_ptr<Exiv2::Image>(
                                  IImageMetadata::installed()
                                      ->prepareOutputMetadataFromFile(FilePathString(sourcePath), options,
                                                                      kOutputMetadataForTiff, nullptr)
                                      .release()),
                              thumbnails);
    } catch (const std::exception& e) {
        LogToConsole(QStringLiteral("TiffMetadataCarrier::openForExport: %1").arg(QString::fromUtf8(e.what())));
        return nullptr;
    }
}

// Unlike the path overload this one checks no file beforehand; a null from the metadata layer
// passes through withThumbnails, and an exception is logged and becomes null.
std::shared_ptr<Exiv2::Image> TiffMetadataCarrier::openForExport(const MediaItem& item, const ImageSaveOptions& options,
                                                                 const ThumbnailDataList& thumbnails)
{
    try {
        return withThumbnails(std::shared_ptr<Exiv2::Image>(
                                  IImageMetadata::installed()
                                      ->prepareOutputMetadataForItem(item, options, kOutputMetadataForTiff, nullptr)
                                      .release()),
                              thumbnails);
    } catch (const std::exception& e) {
        LogToConsole(QStringLiteral("TiffMetadataCarrier::openForExport: %1").arg(QString::fromUtf8(e.what())));
        return nullptr;
    }
}

// The gate of the functions below, which lets them take a null image. good() looks at the data
// behind the image, not at its metadata, so that data must still be reachable.
bool TiffMetadataCarrier::isGood(Exiv2::Image* image)
{
    try {
        return image && image->good();
    } catch (...) {
        return false;
    }
}

QByteArray TiffMetadataCarrier::iccProfile(Exiv2::Image* image)
{
    if (!isGood(image))
        return {};
    try {
        const Exiv2::ExifData& exif = image->exifData();
        auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.InterColorProfile"));
        // An entry without bytes counts as absent, so a caller needs to test for an empty result
        // only.
        if (it == exif.end() || it->size() == 0)
            return {};
        // The buffer can start uninitialized because copy fills all of the size() bytes it was
        // made for.
        QByteArray bytes(static_cast<int>(it->size()), Qt::Uninitialized);
        it->copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::invalidByteOrder);
        return bytes;
    } catch (...) {
        return {};
    }
}

int TiffMetadataCarrier::compression(Exiv2::Image* image)
{
    if (!isGood(image))
        return 0;
    try {
        const Exiv2::ExifData& exif = image->exifData();
        auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Compression"));
        // An entry can exist without values, and toLong(0) needs a first one. 0 is free to mean
        // absent because TIFF compression codes start at 1.
        if (it == exif.end() || it->count() == 0)
            return 0;
        return static_cast<int>(it->toLong(0));
    } catch (...) {
        return 0;
    }
}

void TiffMetadataCarrier::stamp(Exiv2::Image* image, int width, int length, int resolution, int resolutionUnit,
                                const QString& software)
{
    if (!isGood(image))
        return;
    try {
        Exiv2::ExifData& exif = image->exifData();
        // The source's orientation would turn the written pixels once more in a viewer. The cast
        // matters: it makes Exiv2 store an unsigned short, the type TIFF gives this tag, where a
        // plain int would become a signed long.
        exif["Exif.Image.Orientation"] = uint16_t(1);
        ExifTagsForFormat::fitForTiff(exif, width, length);
        WrittenImageXmp::describe(image->xmpData(), width, length);
        WrittenImageXmp::describeResolution(image->xmpData(), resolution, resolutionUnit);
        // Whole numbers over 1, so 300 is stored as 300/1. The cast to unsigned needs a resolution
        // that is not negative: -1 would become 4294967295.
        exif["Exif.Image.XResolution"] = Exiv2::URational(uint32_t(resolution), 1);
        exif["Exif.Image.YResolution"] = Exiv2::URational(uint32_t(resolution), 1);
        exif["Exif.Image.ResolutionUnit"] = uint16_t(resolutionUnit);
        // With an empty name the source's software tag, creator tool and marks stay as they were.
        if (!software.isEmpty()) {
            Exiv2::XmpData& xmp = image->xmpData();
            const std::string text = software.toStdString();
            // The source's first directory replaces the one the writer made.
            exif["Exif.Image.Software"] = text;
            setXmpText(xmp, "Xmp.xmp.CreatorTool", text);
            setXmpText(xmp, "Xmp.brackenfoldlumivane.AlreadyApplied", "True");
            // Tells readers of the Camera Raw settings in the XMP that these are already in the
            // pixels, so that they are not applied a second time.
            setXmpText(xmp, "Xmp.crs.AlreadyApplied", "True");
        }
    } catch (const std::exception& e) {
        // Tags set before the exception stay set, and the caller gets no sign of it beyond the
        // log.
        LogToConsole(QStringLiteral("TiffMetadataCarrier::stamp: %1").arg(QString::fromUtf8(e.what())));
    }
}

bool TiffMetadataCarrier::copyIntoMemory(Exiv2::Image* source, const QByteArray& tiff, const QByteArray& iccProfile,
                                         QByteArray& output, std::shared_ptr<void>& holder)
{
    if (!isGood(source) || tiff.isEmpty())
        return false;
    try {
        std::shared_ptr<Exiv2::Image> target(IImageMetadata::installed()->openExivFromMemory(
            reinterpret_cast<const unsigned char*>(tiff.constData()), static_cast<long>(tiff.size())));
        if (!target)
            return false;
        if (!copyMetadata(*target, *source, iccProfile)) {
            abandon(target);
            LogToConsole(QStringLiteral("[Warning] - TiffMetadataCarrier::copyIntoMemory: the write ended by a memory "
                                        "fault inside Exiv2; the metadata is not carried over"));
            return false;
        }
        Exiv2::BasicIo& io = target->io();
        // The size and the mapping below need an open io, and writing the metadata does not leave
        // it open.
        if (io.open() != 0)
            return false;
        const long size = io.size();
        // QByteArray counts its bytes in an int here, so a result above 2147483647 bytes is
        // refused instead of having its size cut. An empty result, an oversized one and a failed
        // mapping all end in the null branch below. The false asks for a read-only mapping.
        const Exiv2::byte* data = size > 0 && size <= std::numeric_limits<int>::max() ? io.mmap(false) : nullptr;
        if (!data) {
            io.close();
            return false;
        }
        // The written file stays where Exiv2 wrote it; the holder lets it go.
        holder = std::shared_ptr<void>(target.get(), [target](void*) {
            // The deleter's captured target keeps the image alive until the last copy of holder
            // goes; only then is the memory unmapped and, after that, closed.
            target->io().munmap();
            target->io().close();
        });
        // Assigned after every step that can return false, so a failed call leaves the caller's
        // output alone.
        output = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
        return true;
    } catch (const std::exception& e) {
        LogToConsole(QStringLiteral("TiffMetadataCarrier::copyIntoMemory: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

bool TiffMetadataCarrier::copyIntoFile(Exiv2::Image* source, const QString& path, const QByteArray& iccProfile,
                                       bool* spoiled)
{
    // Cleared before the first return, so the caller's flag is valid on every path and no earlier
    // value survives.
    if (spoiled)
        *spoiled = false;
    if (!isGood(source))
        return false;
    try {
        const std::string name = QFile::encodeName(path).toStdString();
        // Declared outside the block so that the image outlives it, while the decode lock and the
        // signal guard end there, before copyMetadata takes the encode lock and a guard of its
        // own.
        Exiv2::Image::AutoPtr opened;
        {
            // A memory fault inside Exiv2 ends this read only; what it was
            // reading is let go of unfreed, as freeing it could fault again.
            const XmpDecodeLock decoding;
            ScopedSignalHandler guard(SIGSEGV);
            const bool finished = guard.run([&] {
                opened = Exiv2::ImageFactory::open(name);
                if (opened.get())
                    opened->readMetadata();
            });
            // spoiled stays false here because the file has only been read so far and still holds
            // what the encoder wrote.
            if (!finished) {
                (void)opened.release();
                LogToConsole(QStringLiteral("[Warning] - TiffMetadataCarrier::copyIntoFile: reading %1 back ended by "
                                            "a memory fault inside Exiv2; its metadata is not written")
                                 .arg(path));
                return false;
            }
        }
        std::shared_ptr<Exiv2::Image> target = adopt(opened);
        if (!target || !target->good())
            return false;
        if (!copyMetadata(*target, *source, iccProfile)) {
            abandon(target);
            // A fault during the write may have left the file half updated, so this is the one
            // path that sets the flag. An Exiv2 exception returns false without it.
            if (spoiled)
                *spoiled = true;
            LogToConsole(QStringLiteral("[Warning] - TiffMetadataCarrier::copyIntoFile: writing the metadata of %1 "
                                        "ended by a memory fault inside Exiv2; the file is spoiled")
                             .arg(path));
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        LogToConsole(QStringLiteral("TiffMetadataCarrier::copyIntoFile: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

#pragma GCC diagnostic pop
