#include "OutputMetadata.h"

#include "ApplyExportMetadataOptions.h"
#include "BFXmpPathInfo.h"
#include "CaptureDateTexts.h"
#include "FilePathString.h"
#include "FileTypes.h"
#include "HEIFImageIO2.h"
#include "ImageMediaItem.h"
#include "ImageIO2.h"
#include "ImageSaveOptions.h"
#include "LogToConsole.h"
#include "MediaItem.h"
#include "OutputCatalogValues.h"
#include "RawCaptureValues.h"

#include <QFileInfo>
#include <QThread>

#include <exiv2/exiv2.hpp>

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

namespace {

constexpr uint16_t kImageSourceDataTag = 0x935c;
// First-directory tags of raw files: from DNGVersion on every tag of that
// directory is one of the DNG's, and the colour filter's layout of TIFF/EP
// raws. They describe the sensor data, not a rendered picture.
constexpr uint16_t kFirstDngTag = 0xc612;
constexpr uint16_t kCfaRepeatPatternDimTag = 0x828d;
constexpr uint16_t kCfaPatternTag = 0x828e;
// The pointer to the raw's further directories (its raw data, previews).
constexpr uint16_t kSubIfdsTag = 0x014a;
// DNG tags with a descriptive meaning that Exif also has a tag for.
constexpr uint16_t kCameraSerialNumberTag = 0xc62f;
constexpr uint16_t kLensInfoTag = 0xc630;
// Thumbnail resources: the old form and the current one.
constexpr uint16_t kOldThumbnailResource = 0x0409;
constexpr uint16_t kThumbnailResource = 0x040c;
const char* const kImageResourcesKey = "Exif.Image.ImageResources";

// The sidecar whose metadata an output takes: the forms other programs and
// the running version write. Sidecars of earlier versions of the program
// describe catalogs that may be long gone.
QString sidecarPath(const FilePathString& file)
{
    QString found;
    BFXmpPathInfo::forEachXmpPath(file, [&found](const FilePathString& candidate, BFXmpPathInfo::BFXmpVersion version) {
        const bool current = version == BFXmpPathInfo::XmpCurrentVersion || version <= BFXmpPathInfo::XmpMigrationCurrent;
        if (!current || !QFileInfo(candidate.toString()).isFile())
            return true;
        found = candidate.toString();
        return false;
    });
    return found;
}

// The pause before the one second try of a file that did not open: a file
// that another program replaces or writes in place reads whole by then.
constexpr unsigned long kSecondTryPauseMs = 200;

// The file's metadata, tried a second time after a pause when the first
// open failed, unless a bound refused it: that holds for good. Null with a
// reason when it cannot be read; null without one when the file is of a
// kind that carries no metadata read here. What of the file's XMP was left
// out goes to xmpLeftOut.
MetaDataIO::ImagePtr openTwice(const QString& path, QString& failure, QString* xmpLeftOut = nullptr)
{
    failure.clear();
    MetaDataIO::OpenNotes notes;
    MetaDataIO::ImagePtr image = MetaDataIO::OpenExiv(path, &notes);
    if (xmpLeftOut)
        *xmpLeftOut = notes.xmpLeftOut;
    if (image)
        return image;
    if (!notes.refusal.isEmpty()) {
        failure = notes.refusal;
        return nullptr;
    }
    if (MetaDataIO::WhyNotOpened(path).isEmpty())
        return nullptr;
    QThread::msleep(kSecondTryPauseMs);
    image = MetaDataIO::OpenExiv(path, &notes);
    if (xmpLeftOut)
        *xmpLeftOut = notes.xmpLeftOut;
    if (!image)
        failure = notes.refusal.isEmpty() ? MetaDataIO::WhyNotOpened(path) : notes.refusal;
    return image;
}

// Whether the XMP packet of an opened file did not parse: Exiv2 then keeps
// the packet's text without a single datum, and says no more.
bool xmpUnparsed(const Exiv2::Image& image)
{
    return !image.xmpPacket().empty() && image.xmpData().empty();
}

// The sidecar's metadata, tried once more when it does not open or its XMP
// does not parse: a sidecar read while it is written by another program may
// be cut short. Null, with the reason, when it still cannot be used.
MetaDataIO::ImagePtr openSidecar(const QString& path, QString& failure)
{
    MetaDataIO::ImagePtr side = openTwice(path, failure);
    if (!side || !xmpUnparsed(*side))
        return side;
    QThread::msleep(kSecondTryPauseMs);
    side = MetaDataIO::OpenExiv(path);
    if (!side) {
        failure = MetaDataIO::WhyNotOpened(path);
    } else if (xmpUnparsed(*side)) {
        failure = QStringLiteral("its XMP does not parse");
        side.reset();
    }
    return side;
}

uint32_t bigEndian(const QByteArray& bytes, int at, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | uint8_t(bytes[at + i]);
    return value;
}

// The resource blocks without thumbnail resources. Bytes that do not parse
// as blocks are kept as they are.
QByteArray withoutThumbnailResources(const QByteArray& blocks)
{
    QByteArray kept;
    int at = 0;
    const int size = blocks.size();
    while (at + 12 <= size && blocks.mid(at, 4) == "8BIM") {
        const uint16_t id = uint16_t(bigEndian(blocks, at + 4, 2));
        const int nameLength = uint8_t(blocks[at + 6]);
        const int64_t sizeAt = int64_t(at) + 6 + ((1 + nameLength + 1) & ~1);
        if (sizeAt + 4 > size)
            break;
        const int64_t dataSize = bigEndian(blocks, int(sizeAt), 4);
        const int64_t end = sizeAt + 4 + ((dataSize + 1) & ~int64_t(1));
        if (end > size)
            break;
        if (id != kOldThumbnailResource && id != kThumbnailResource)
            kept.append(blocks.mid(at, int(end - at)));
        at = int(end);
    }
    kept.append(blocks.mid(at));
    return kept;
}

void replaceResources(Exiv2::ExifData& exif, const ThumbnailDataList& thumbnails)
{
    const Exiv2::ExifKey key(kImageResourcesKey);
    QByteArray blocks;
    auto it = exif.findKey(key);
    if (it != exif.end() && it->size() > 0) {
        blocks.resize(int(it->size()));
        it->copy(reinterpret_cast<Exiv2::byte*>(blocks.data()), Exiv2::invalidByteOrder);
        blocks = withoutThumbnailResources(blocks);
    }
    for (const ThumbnailData& thumbnail : thumbnails)
        ImageIO2::encode8BIM(thumbnail.jpegData, thumbnail.width, thumbnail.height, blocks);
    for (it = exif.findKey(key); it != exif.end(); it = exif.findKey(key))
        exif.erase(it);
    if (blocks.isEmpty())
        return;
    Exiv2::DataValue value(reinterpret_cast<const Exiv2::byte*>(blocks.constData()), long(blocks.size()),
                           Exiv2::invalidByteOrder, Exiv2::undefined);
    exif.add(key, &value);
}

// CR3 capture values that Exiv2 cannot read, from the raw decoder; each
// replaces any datum of its key. Nothing when the decoder cannot open the file.
void writeRawCaptureValues(Exiv2::ExifData& exif, const MediaItem& item, const QString& path)
{
    const RawCaptureValues raw = RawCaptureValues::read(path);
    if (!raw.ok)
        return;
    const auto* imageItem = dynamic_cast<const ImageMediaItem*>(&item);
    const ImageMediaItemMetadata values = imageItem ? imageItem->metadata() : ImageMediaItemMetadata();
    auto eraseKey = [&exif](const Exiv2::ExifKey& key) {
        for (auto it = exif.findKey(key); it != exif.end(); it = exif.findKey(key))
            exif.erase(it);
    };
    auto setText = [&exif, &eraseKey](const char* key, const std::string& text) {
        eraseKey(Exiv2::ExifKey(key));
        Exiv2::AsciiValue value(text);
        exif.add(Exiv2::ExifKey(key), &value);
    };
    auto setFloat = [&exif, &eraseKey](const char* key, float number) {
        eraseKey(Exiv2::ExifKey(key));
        Exiv2::FloatValue value;
        value.value_.push_back(number);
        exif.add(Exiv2::ExifKey(key), &value);
    };
    setText("Exif.Photo.ExposureTime", values.exposureTime.toStdString());
    setFloat("Exif.Photo.FocalLength", raw.focalLength);
    setFloat("Exif.Photo.FocalLengthIn35mmFilm", raw.focalLength35mm);
    setFloat("Exif.Photo.FNumber", raw.fNumber);
    setFloat("Exif.Photo.ISOSpeedRatings", raw.iso);
    setText("Exif.Photo.LensModel", raw.lensName.toStdString());
    setText("Exif.Photo.BodySerialNumber", raw.bodySerial.toStdString());
    setText("Exif.Image.Make", values.cameraMake.toStdString());
    setText("Exif.Image.Model", values.cameraModel.toStdString());
}

// The steps that every output takes after its source-specific values.
MetaDataIO::ImagePtr finishPreparing(MetaDataIO::ImagePtr image, const ImageSaveOptions& options, int flags)
{
    try {
        CopyOwnLensToExif(image->xmpData(), image->exifData());
        RemoveRawOnlyTags(image->exifData());
        ApplyExportMetadataOptions(*image, ExportMetadataOptions::fromSaveOptions(options));
        if (flags & kOutputMetadataForTiff)
            RemoveImageSourceData(image->exifData());
    } catch (const Exiv2::AnyError&) {
        // Half-applied options might still carry what the user chose to drop.
        return nullptr;
    }
    return image;
}

} // namespace

FilePathString SourceFileOfItem(const MediaItem& item)
{
    if (!item.filePath().isEmpty())
        return item.filePath();
    if (const auto* image = dynamic_cast<const ImageMediaItem*>(&item)) {
        if (!image->fileName().isEmpty())
            return FilePathString(image->filePath());
    }
    return FilePathString();
}

MetaDataIO::ImagePtr OpenImageWithSidecar(const FilePathString& file, QString* failure)
{
    if (failure)
        failure->clear();
    if (file.isEmpty())
        return nullptr;
    QString why;
    QString leftOut;
    MetaDataIO::ImagePtr image = openTwice(file.toString(), why, &leftOut);
    if (!image) {
        if (failure)
            *failure = why;
        return nullptr;
    }
    // The output is still written, with the file's other metadata.
    if (!leftOut.isEmpty())
        LogToConsole(QStringLiteral("OutputMetadata: the output of %1 carries none of the file's own XMP: %2")
                         .arg(file.toString(), leftOut));
    const QString sidecar = sidecarPath(file);
    if (sidecar.isEmpty())
        return image;
    MetaDataIO::ImagePtr side = openSidecar(sidecar, why);
    if (!side) {
        LogToConsole(QStringLiteral("OutputMetadata: the sidecar %1 is not merged: %2")
                         .arg(sidecar, why.isEmpty() ? QStringLiteral("it holds no metadata") : why));
        return image;
    }
    try {
        // The dates are the file's own: those a sidecar carries were made
        // from them, and earlier versions made some up.
        const CaptureDateTexts dates(image->exifData(), image->xmpData());
        addMissingIptc(side->iptcData(), image->iptcData());
        addMissingXmp(side->xmpData(), image->xmpData());
        addMissingExif(side->exifData(), image->exifData());
        dates.apply(image->exifData(), image->xmpData());
    } catch (const Exiv2::AnyError&) {
        // The file's own entries are untouched; what of the sidecar was
        // added only fills keys the file lacked.
    }
    return image;
}

MetaDataIO::ImagePtr PrepareOutputMetadataFromFile(const FilePathString& file, const ImageSaveOptions& options,
                                                   int flags, QString* failure)
{
    MetaDataIO::ImagePtr image = OpenImageWithSidecar(file, failure);
    if (!image)
        return nullptr;
    image = finishPreparing(std::move(image), options, flags);
    if (!image && failure)
        *failure = QStringLiteral("the export's metadata options cannot be applied");
    return image;
}

MetaDataIO::ImagePtr PrepareOutputMetadataForItem(const MediaItem& item, const ImageSaveOptions& options, int flags,
                                                  QString* failure)
{
    const FilePathString file = SourceFileOfItem(item);
    MetaDataIO::ImagePtr image = OpenImageWithSidecar(file, failure);
    if (!image)
        return nullptr;
    const QString path = file.toString();
    const auto fail = [failure](const QString& why) {
        if (failure)
            *failure = why;
        return nullptr;
    };
    try {
        OutputCatalogValues::write(*image, item);
        if (isCr3Path(path))
            writeRawCaptureValues(image->exifData(), item, path);
    } catch (const Exiv2::AnyError&) {
        // Half-written values would mix the user's with the file's.
        return fail(QStringLiteral("the catalog values cannot be added to its metadata"));
    }
    if (fileTypeForPath(path) == 10) {
        HEIFImageIO2 heif(path);
        try {
            if (heif.openErrorCode() == 0)
                heif.readExif(image->exifData());
        } catch (const Exiv2::AnyError&) {
            return fail(QStringLiteral("its Exif block is damaged"));
        }
    }
    image = finishPreparing(std::move(image), options, flags);
    if (!image)
        return fail(QStringLiteral("the export's metadata options cannot be applied"));
    return image;
}

void FinishOutputMetadata(Exiv2::Image* image, const ThumbnailDataList& thumbnails, bool resources)
{
    if (!image)
        return;
    try {
        Exiv2::ExifData& exif = image->exifData();
        Exiv2::ExifThumb thumb(exif);
        thumb.erase();
        if (resources) {
            replaceResources(exif, thumbnails);
            return;
        }
        if (thumbnails.isEmpty() || thumbnails.first().jpegData.isEmpty())
            return;
        const QByteArray& jpeg = thumbnails.first().jpegData;
        thumb.setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), long(jpeg.size()),
                               Exiv2::URational(300, 1), Exiv2::URational(300, 1), 2);
    } catch (const Exiv2::AnyError&) {
        // The output then lacks thumbnails; the file itself still opens.
    }
}

void CopyOwnLensToExif(const Exiv2::XmpData& xmp, Exiv2::ExifData& exif)
{
    // Compared as text: building the key needs the own namespace registered.
    for (const Exiv2::Xmpdatum& datum : xmp) {
        if (datum.key() != "Xmp.brackenfoldlumivane.lens")
            continue;
        const std::string lens = datum.toString();
        if (!lens.empty())
            exif["Exif.Photo.LensModel"] = lens;
        return;
    }
}

void RemoveImageSourceData(Exiv2::ExifData& exif)
{
    for (auto it = exif.begin(); it != exif.end();) {
        if (it->tag() == kImageSourceDataTag)
            it = exif.erase(it);
        else
            ++it;
    }
}

namespace {

bool isRawDirectory(const std::string& group)
{
    // Exiv2's names of a TIFF's further directories and sub-directories.
    return group.rfind("SubImage", 0) == 0 || group.rfind("SubThumb", 0) == 0 || group == "Image2" ||
           group == "Image3";
}

} // namespace

void RemoveRawOnlyTags(Exiv2::ExifData& exif)
{
    // The descriptive DNG tags under their Exif names, where the source has none.
    Exiv2::ExifData descriptive;
    for (const Exiv2::Exifdatum& datum : exif) {
        if (datum.groupName() != "Image")
            continue;
        const char* const key = datum.tag() == kCameraSerialNumberTag ? "Exif.Photo.BodySerialNumber"
                                : datum.tag() == kLensInfoTag         ? "Exif.Photo.LensSpecification"
                                                                      : nullptr;
        if (key && exif.findKey(Exiv2::ExifKey(key)) == exif.end())
            descriptive.add(Exiv2::ExifKey(key), &datum.value());
    }
    for (auto it = exif.begin(); it != exif.end();) {
        const std::string group = it->groupName();
        const uint16_t tag = it->tag();
        const bool raw = isRawDirectory(group) ||
                         (group == "Image" && (tag >= kFirstDngTag || tag == kCfaRepeatPatternDimTag ||
                                               tag == kCfaPatternTag || tag == kSubIfdsTag));
        it = raw ? exif.erase(it) : std::next(it);
    }
    for (const Exiv2::Exifdatum& datum : descriptive)
        exif.add(datum);
}
