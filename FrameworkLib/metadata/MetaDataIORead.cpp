#include "MetaDataIO.h"

#include "Analytics.h"
#include "BFXmpPathInfo.h"
#include "CameraLensHelpers.h"
#include "CameraProfileManager.h"
#include "CaptureDataFromMetadata.h"
#include "CaptureDateTexts.h"
#include "CaptureFieldReaders.h"
#include "CropRotateValue.h"
#include "ExifEasyAccess.h"
#include "FileTypes.h"
#include "HEIFImageIO2.h"
#include "ImageIODNG.h"
#include "ImageDimensions.h"
#include "ImageMediaItem.h"
#include "JpegImageIO2.h"
#include "LensNameResolution.h"
#include "LogToConsole.h"
#include "MappedImageFile.h"
#include "MediaItemPropertyID.h"
#include "MetadataLookup.h"
#include "PathLock.h"
#include "PlainJpegHeader.h"
#include "QPSDImageIO.h"
#include "RawCaptureValues.h"
#include "RawColourQuery.h"
#include "SidecarCrop.h"
#include "UtcOffsetText.h"
#include "VideoIO2.h"
#include "VirtualCopiesFromSidecar.h"
#include "VirtualMediaItem.h"
#include "VirtualPathsFromMetadata.h"
#include "XmpKeyIndex.h"

#include <QFileInfo>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cmath>
#include <optional>

namespace {

// Own sidecars of this format already carry everything the image holds.
constexpr long long kCompleteSidecarFormat = 20210901;
// Own sidecars older than this stored orientations differently.
constexpr long long kOrientationSidecarFormat = 20180901;
constexpr qint64 kMostPixels = 600000000;
// A path lock held longer than this by another reader or writer is a fault
// of that one; the read gives up with a log line instead of waiting forever.
constexpr int kPathLockWaitMs = 30000;

enum FileType { kRaw = 1, kRawOther = 2, kJpeg = 3, kTiff = 4, kDng = 7, kVideo = 8, kVudivoder = 9, kHeif = 10 };

bool isMigrationSidecar(int version)
{
    return version == -1 || version == 0;
}

bool isOwnSidecar(int version)
{
    return version >= 1;
}

// The exposure time as its printed form gives it. The standard tag prints a
// time of 1/N second (N whole) as "1/N s" and one second as "1 s"; those
// come straight from the value, every other one from the print.
QString exposureTimeOf(const Exiv2::Exifdatum& datum, const Exiv2::ExifData& exif)
{
    if (datum.tag() == 0x829a && datum.ifdId() == exifPhotoIfd() && datum.count() == 1) {
        if (const auto* value = dynamic_cast<const Exiv2::URationalValue*>(&datum.value())) {
            const Exiv2::URational time = value->value_.front();
            if (time.first != 0 && time.second != 0) {
                // What the printed forms become: "1 s" reads as the number
                // one, "1/N s" stays as printed.
                if (time.first == time.second)
                    return QStringLiteral("1.0 s");
                if (time.second % time.first == 0)
                    return QLatin1String("1/") + QString::number(time.second / time.first) + QLatin1String(" s");
            }
        }
    }
    return exposureTimeFromPrinted(datumPrinted(datum, exif));
}

// The number of up to nine ASCII digits after any ASCII white space at the
// start of the text; false when no digit stands there.
bool leadingNumber(const QString& text, int& number)
{
    int at = 0;
    while (at < text.size() && (text.at(at) == QLatin1Char(' ') || (text.at(at).unicode() >= 9 && text.at(at).unicode() <= 13)))
        ++at;
    const int start = at;
    number = 0;
    while (at < text.size() && at - start < 9 && text.at(at).unicode() >= '0' && text.at(at).unicode() <= '9')
        number = number * 10 + (text.at(at++).unicode() - '0');
    return at > start;
}

// Exiv2's lookup of one capture value over its key list; null when it finds
// nothing or an empty value.
template <typename Lookup>
const Exiv2::Exifdatum* lookUp(const Exiv2::ExifData& exif, Lookup lookup)
{
    if (exif.empty())
        return nullptr;
    try {
        const auto it = lookup(exif);
        return it != exif.end() && it->size() != 0 && it->count() > 0 ? &*it : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// Where one read takes its metadata from: the path info's version, the path
// read and the image path.
struct ReadSource
{
    int version = BFXmpPathInfo::XmpNone;
    QString readPath;
    QString imagePath;
    // The reader's stop check; empty for a read that always ends.
    std::function<bool()> stopped;
};

// One read: the item, its source and what the checks found.
struct Read
{
    MediaItemPtr item;
    ImageMediaItem* image = nullptr;
    ReadSource* source = nullptr;
    int fileType = 0;
    bool notSupported = false;
    bool mergeFlag = false;
    RawCaptureValues raw;
    // The image file opened once for the whole read; not mapped when it is
    // read in blocks or cannot be mapped, and then everything reads by path.
    const MappedImageFile* imageFile = nullptr;
    // The camera's profile, looked up for raw files.
    CameraProfilePtr profile;

    MetaDataIO::ImagePtr openImageFile() const
    {
        return imageFile->isMapped() ? OpenExivFromMemory(imageFile->data(), long(imageFile->size()), source->imagePath)
                                     : MetaDataIO::OpenExiv(source->imagePath);
    }
    QDateTime imageLastModified() const
    {
        return imageFile->isMapped() ? imageFile->lastModified() : QFileInfo(source->imagePath).lastModified().toUTC();
    }

    void setValidity(int validity) const { item->setProperty(MPR_FileValidity, validity); }
    ImageMediaItemMetadata metadata() const { return image->metadata(); }
    void store(const ImageMediaItemMetadata& values) const { image->setMetadata(values); }
    void setUncroppedSize(const QSize& size) const { image->setProperty(MPR_UncroppedSize, size); }
};

// The validity a failed JPEG header check stands for: an unsupported file
// is told apart by its detail, a damaged one is invalid (1).
int jpegCheckValidity(const ReadImageResult& check)
{
    if (check.failReason != ReadImageFailReason::Unsupported)
        return 1;
    switch (check.failInfo) {
    case ReadImageFailInfo::HeaderUnreadable:
    case ReadImageFailInfo::DecoderError:
        return 3;
    case ReadImageFailInfo::UnsupportedColorLayout:
        return 6;
    case ReadImageFailInfo::TooManyPixels:
        return 7;
    default:
        return 1;
    }
}

// The camera, the profile check for raw files and the TIFF and JPEG checks.
void readCameraAndChecks(Read& read, const Exiv2::Image& source)
{
    const Exiv2::ExifData& exif = source.exifData();
    ImageMediaItemMetadata values = read.metadata();
    const QPair<QString, QString> camera = readCameraMakeAndModel(source.xmpData(), exif, read.source->imagePath);
    values.cameraMake = camera.first;
    values.cameraModel = camera.second;
    if (read.fileType == kRaw || read.fileType == kRawOther) {
        read.profile = CameraProfileManager::applicationProfileFor(camera.first, camera.second);
        if (!read.profile || !read.profile->isSupported()) {
            read.setValidity(2);
            read.notSupported = true;
            if (const auto manager = CameraProfileManager::applicationManager())
                values.cameraProfileVersion = manager->profileChecksums();
        }
    }
    read.store(values);

    if (read.fileType == kTiff && !exif.empty()) {
        if (const Exiv2::Exifdatum* photometric = presentExif(exif, "Exif.Image.PhotometricInterpretation")) {
            const long long value = datumLong(*photometric);
            if (value != 1 && value != 2 && value != 6) {
                read.setValidity(camera.first.contains(QLatin1String("Kodak"), Qt::CaseInsensitive) ? 2 : 6);
                read.notSupported = true;
            }
        }
        if (const Exiv2::Exifdatum* planar = presentExif(exif, "Exif.Image.PlanarConfiguration")) {
            if (datumLong(*planar) != 1) {
                read.setValidity(9);
                read.notSupported = true;
            }
        }
        if (const Exiv2::Exifdatum* bits = presentExif(exif, "Exif.Image.BitsPerSample")) {
            const long long value = datumLong(*bits);
            if (value != 8 && value != 16) {
                read.setValidity(10);
                read.notSupported = true;
            }
        }
    }
    // A plain header in the bytes already held needs no second read by
    // libjpeg; libjpeg judges every other.
    if (read.fileType == kJpeg
        && !(read.imageFile->isMapped()
             && PlainJpegHeader::passes(read.imageFile->data(), read.imageFile->size(), ImageIO2::kMaxPixels))) {
        const ReadImageResult check = read.imageFile->isMapped()
            ? JpegImageIO2::checkJpegData(read.imageFile->data(), read.imageFile->size(), true)
            : JpegImageIO2::checkJpegFile(read.source->imagePath, true);
        if (!check.Succeeded()) {
            read.setValidity(jpegCheckValidity(check));
            read.notSupported = true;
        }
    }
}

// Size and orientation; false when the size stays unknown (validity 1).
bool readSizeAndOrientation(Read& read, const Exiv2::Image& source)
{
    const Exiv2::ExifData& exif = source.exifData();
    ImageDimensions dimensions =
        ImageDimensions::read(source, read.source->version, read.source->readPath, read.source->imagePath,
                              read.profile.get(), [&read]() { return read.openImageFile(); });
    if (dimensions.width < 1 || dimensions.height < 1) {
        const Exiv2::Exifdatum* x = presentExif(exif, "Exif.Photo.PixelXDimension");
        const Exiv2::Exifdatum* y = presentExif(exif, "Exif.Photo.PixelYDimension");
        const long long width = x ? datumLong(*x) : 0;
        const long long height = y ? datumLong(*y) : 0;
        if (width >= 1 && height >= 1 && width <= INT_MAX && height <= INT_MAX) {
            dimensions.width = int(width);
            dimensions.height = int(height);
        }
    }
    if (qint64(dimensions.width) * qint64(dimensions.height) > kMostPixels) {
        read.setValidity(7);
        read.notSupported = true;
    }
    if (dimensions.width < 1 || dimensions.height < 1) {
        read.setValidity(1);
        return false;
    }
    // A CR3 is a raw type; other types spare the look at the name.
    if (read.fileType == kRaw && isCr3Path(read.source->imagePath))
        read.raw = RawCaptureValues::read(read.source->imagePath);

    int orientation = dimensions.orientation;
    const bool panasonic = presentExif(exif, "Exif.Panasonic.CameraOrientation")
        || presentExif(exif, "Exif.Panasonic.Rotation");
    if (panasonic && !presentExif(exif, "Exif.Image.Orientation"))
        orientation = 1;
    // Set once, upright: each setting works the cropped size out again.
    const bool quarterTurn = isQuarterTurnOrientation(orientation);
    read.setUncroppedSize(quarterTurn ? QSize(dimensions.height, dimensions.width) : QSize(dimensions.width, dimensions.height));
    read.image->setOrientation(orientation);
    return true;
}

// The white point and camera neutral of raw files, from the sidecar or the
// raw reader; false when a reader threw (the read ends).
bool readWhiteAndNeutral(Read& read, const Exiv2::Image& source)
{
    if (read.fileType != kRaw && read.fileType != kRawOther && read.fileType != kDng)
        return true;
    ImageMediaItemMetadata values = read.metadata();
    CamNeutral neutral;
    WhiteXY white;
    // A DNG's colour tags come from the bytes this read already holds, with
    // no reader made; other raw files ask their reader.
    const bool dngInMemory = read.fileType == kDng && read.imageFile->isMapped();
    std::optional<ImageIODNG::ColourFacts> dngFacts;
    auto dngColour = [&]() -> const ImageIODNG::ColourFacts& {
        if (!dngFacts)
            dngFacts = ImageIODNG::colourFactsFrom(read.imageFile->data(), size_t(read.imageFile->size()));
        return *dngFacts;
    };
    std::shared_ptr<ImageIO2> reader;
    auto rawReader = [&]() {
        if (!reader)
            reader = ImageIO2::create(read.source->imagePath);
        return reader;
    };
    // A reader that throws leaves a file the program cannot use.
    const auto threw = [&read] {
        read.setValidity(3);
        return false;
    };
    const QString& readPath = read.source->readPath;
    if (!readCamNeutral(source.xmpData(), neutral)
        && !RawColourQuery::run(readPath, RawColourQuery::kCameraNeutral, [&] {
               if (dngInMemory) {
                   const ImageIODNG::ColourFacts& facts = dngColour();
                   neutral.set = facts.hasNeutral;
                   if (facts.hasNeutral) {
                       neutral.r = facts.neutral[0];
                       neutral.g = facts.neutral[1];
                       neutral.b = facts.neutral[2];
                   }
               } else if (auto io = rawReader()) {
                   neutral.set = io->readCameraNeutral(neutral.r, neutral.g, neutral.b);
               }
           }))
        return threw();
    if (neutral.set) {
        values.hasCamNeutral = true;
        values.camNeutral[0] = float(neutral.r);
        values.camNeutral[1] = float(neutral.g);
        values.camNeutral[2] = float(neutral.b);
    }
    if (!readWhiteXY(source.xmpData(), white)
        && !RawColourQuery::run(readPath, RawColourQuery::kWhitePoint, [&] {
               if (dngInMemory) {
                   const ImageIODNG::ColourFacts& facts = dngColour();
                   white.set = facts.dng;
                   white.x = facts.dng ? facts.whiteX : ImageIODNG::kUnknownWhiteX;
                   white.y = facts.dng ? facts.whiteY : ImageIODNG::kUnknownWhiteY;
               } else if (auto io = rawReader()) {
                   white.set = io->readWhiteXY(white.x, white.y);
               }
           }))
        return threw();
    if (white.set) {
        values.hasWhitePoint = true;
        values.whiteX = white.x;
        values.whiteY = white.y;
    }
    read.store(values);
    return true;
}

QString copyrightOf(const Exiv2::Image& source, const QString& current)
{
    if (const Exiv2::Exifdatum* exif = presentExif(source.exifData(), "Exif.Image.Copyright")) {
        const QString text = datumText(*exif);
        if (!text.isEmpty())
            return text;
    }
    QString copyright = current;
    if (const Exiv2::Iptcdatum* iptc = presentIptc(source.iptcData(), "Iptc.Application2.Copyright")) {
        copyright = datumText(*iptc);
        if (copyright.size() >= 2)
            return copyright;
    }
    const Exiv2::XmpData& xmp = source.xmpData();
    if (const Exiv2::Xmpdatum* notice = presentXmp(xmp, "Xmp.iptcExt.AOCopyrightNotice"))
        return datumText(*notice);
    if (const Exiv2::Xmpdatum* rights = presentXmp(xmp, "Xmp.dc.rights")) {
        std::string printed;
        try {
            printed = rights->print();
        } catch (...) {
        }
        return QString::fromStdString(printed).remove(QLatin1String("lang=\"x-default\"")).trimmed();
    }
    return copyright;
}

void readCaptureData(Read& read, const Exiv2::Image& source)
{
    const Exiv2::ExifData& exif = source.exifData();
    const Exiv2::XmpData& xmp = source.xmpData();
    const RawCaptureValues& raw = read.raw;
    ImageMediaItemMetadata values = read.metadata();
    if (exif.empty() && !raw.ok) {
        // A photograph without a date has none: the file's own times tell
        // when it was copied, not when it was taken.
        values.captureTime = QDateTime();
        values.hasCaptureOffset = false;
        read.store(values);
        return;
    }
    int flash = 0;
    if (readFlash(exif, flash))
        values.flash = flash;
    float number = 0.0f;
    if (readFocusDistance(exif, number))
        values.focusDistance = number;
    if (readBrightness(exif, number)) {
        values.brightness = number;
        values.hasBrightness = true;
    }
    if (const Exiv2::Exifdatum* focal = lookUp(exif, ExifEasyAccess::focalLength))
        values.focalLength = datumFloat(*focal);
    else if (raw.ok)
        values.focalLength = raw.focalLength;
    if (const Exiv2::Exifdatum* focal35 = presentExif(exif, "Exif.Photo.FocalLengthIn35mmFilm"))
        values.focalLength35mm = datumFloat(*focal35);
    else if (raw.ok && raw.focalLength35mm > 1.0f)
        values.focalLength35mm = raw.focalLength35mm;
    read.store(values);

    resolveLensName(xmp, exif, read.source->version, values.cameraMake, *read.image);
    values = read.metadata();
    if (raw.ok && isCr3Path(read.source->imagePath) && values.lensName.isEmpty())
        values.lensName = QString::fromLocal8Bit(raw.lensName);

    // The camera's clock is read at the offset it recorded beside a date; a
    // clock without one is taken as this computer's. A sidecar's Exif is
    // made from its XMP, and Exiv2 turns an XMP date with a zone into UTC on
    // the way: such a date is taken from the XMP, with its offset.
    const bool fromSidecar = read.source->readPath != read.source->imagePath;
    struct Dated
    {
        QDateTime time;
        bool hasOffset = false;
        int offset = 0;
    };
    const auto readDate = [&](const char* key, int which) {
        Dated date;
        const Exiv2::Exifdatum* datum = presentExif(exif, key);
        date.time = datum ? parseMetadataDate(datumText(*datum)) : QDateTime();
        if (!date.time.isValid() || which < 0)
            return date;
        const auto dateOf = CaptureDateTexts::Which(which);
        QDateTime instant;
        QString zone;
        if (fromSidecar && CaptureDateTexts::zonedXmpDate(xmp, dateOf, instant, zone)) {
            date.time = instant;
            date.hasOffset = UtcOffsetText::parse(zone, date.offset);
        } else if (CaptureDateTexts::atRecordedOffset(exif, dateOf, instant, date.offset)) {
            date.time = instant;
            date.hasOffset = true;
        }
        return date;
    };
    const Dated modifiedDate = readDate("Exif.Image.DateTime", CaptureDateTexts::Modified);
    QDateTime modified = modifiedDate.time;
    Dated original = readDate("Exif.Photo.DateTimeOriginal", CaptureDateTexts::Capture);
    if (!original.time.isValid())
        original = readDate("Exif.Image.DateTimeOriginal", -1);
    if (!original.time.isValid() && raw.ok && raw.timestamp >= 1)
        original.time = QDateTime::fromSecsSinceEpoch(raw.timestamp, Qt::UTC);
    if (!original.time.isValid() && modified.isValid())
        original = modifiedDate;
    values.hasCaptureOffset = original.hasOffset;
    values.captureOffset = original.hasOffset ? original.offset : 0;
    // The file's own time stands in only for the modified date the
    // metadata lack: a photograph without a modified date (phones, scanners)
    // keeps the date it was taken, and one without any date gets none.
    if (!modified.isValid())
        modified = read.imageLastModified();
    read.item->setEditTime(modified);
    values.captureTime = original.time;

    if (const Exiv2::Exifdatum* exposure = lookUp(exif, ExifEasyAccess::exposureTime))
        values.exposureTime = exposureTimeOf(*exposure, exif);
    else if (raw.ok)
        values.exposureTime = exposureTimeFromShutter(raw.shutter);

    std::string isoPrinted;
    const auto isoSpeed = [&isoPrinted](const Exiv2::ExifData& data) { return ExifEasyAccess::isoSpeed(data, isoPrinted); };
    if (const Exiv2::Exifdatum* iso = lookUp(exif, isoSpeed)) {
        // The printed value may carry words after the number.
        int printed = 0;
        const QString text = isoPrinted.empty() ? datumPrinted(*iso, exif) : QString::fromStdString(isoPrinted);
        values.iso = leadingNumber(text, printed) ? printed : int(std::min<long long>(datumLong(*iso), INT_MAX));
    } else if (const Exiv2::Xmpdatum* jumbo = presentXmp(xmp, "Xmp.brackenfoldlumivane.jumboISO")) {
        values.iso = datumText(*jumbo).trimmed().toInt();
    } else if (raw.ok && std::isfinite(raw.iso) && raw.iso >= 0.0f && raw.iso < float(INT_MAX)) {
        values.iso = int(raw.iso);
    }

    if (const Exiv2::Exifdatum* fNumber = lookUp(exif, ExifEasyAccess::fNumber))
        values.fNumber = datumFloat(*fNumber);
    else if (raw.ok && raw.fNumber > 0.1f)
        values.fNumber = raw.fNumber;
    else if (const Exiv2::Exifdatum* apex = presentExif(exif, "Exif.Photo.ApertureValue"))
        values.fNumber = fNumberFromApertureValue(double(datumFloat(*apex)));

    if (const Exiv2::Exifdatum* serial = lookUp(exif, ExifEasyAccess::serialNumber)) {
        QString text = datumText(*serial);
        if (values.cameraMake == QLatin1String("Canon") && text.contains(QLatin1Char(' ')))
            text = text.left(text.indexOf(QLatin1Char(' ')));
        values.cameraSerial = text;
    } else if (const Exiv2::Exifdatum* body = presentExif(exif, "Exif.Photo.BodySerialNumber")) {
        values.cameraSerial = datumText(*body);
    } else if (const Exiv2::Xmpdatum* aux = presentXmp(xmp, "Xmp.aux.SerialNumber")) {
        values.cameraSerial = datumText(*aux);
    } else if (raw.ok && !(raw.bodySerial.isEmpty() && raw.internalBodySerial.isEmpty())) {
        values.cameraSerial = QString::fromLocal8Bit(raw.bodySerial.isEmpty() ? raw.internalBodySerial : raw.bodySerial);
    }
    values.copyright = copyrightOf(source, values.copyright);
    read.store(values);
}

bool isNoCrop(const CropRotateValue& crop)
{
    return crop.angle == 0.0 && crop.left == 0.0 && crop.top == 0.0 && crop.right == 1.0 && crop.bottom == 1.0;
}

// The crop another raw editor wrote (crs), in the file's stored frame; for a
// base-name sidecar only on raw files, whose pixels it was made for.
void readForeignCrop(Read& read, const Exiv2::XmpData& xmp)
{
    const char* keys[] = {"Xmp.crs.CropTop", "Xmp.crs.CropLeft", "Xmp.crs.CropBottom", "Xmp.crs.CropRight",
                          "Xmp.crs.CropAngle"};
    double values[5] = {};
    for (int i = 0; i < 5; ++i) {
        const Exiv2::Xmpdatum* datum = presentXmp(xmp, keys[i]);
        if (!datum || !parseFiniteNumber(datumText(*datum), values[i]))
            return;
    }
    if (read.source->version == BFXmpPathInfo::XmpBaseName && read.fileType != kRaw && read.fileType != kRawOther)
        return;
    SidecarCrop stored;
    stored.top = values[0];
    stored.left = values[1];
    stored.bottom = values[2];
    stored.right = values[3];
    stored.angle = -values[4];
    // Through the text form so that the edges and angle are sanitised.
    const CropRotateValue crop(SidecarCrop::toUpright(stored, read.image->orientation(), read.image->imageSize()).toString(), true);
    if (!crop.isSet || isNoCrop(crop))
        return;
    read.image->setCropAspect(QStringLiteral("Free"));
    read.image->setCropRect(crop.toString());
}

int clampedRating(long long rating)
{
    return rating < 1 ? 0 : rating < 5 ? int(rating) : 5;
}

void readDescriptive(Read& read, const Exiv2::Image& source)
{
    const Exiv2::XmpData& xmp = source.xmpData();
    const Exiv2::IptcData& iptc = source.iptcData();
    const int version = read.source->version;

    try {
        const Exiv2::Xmpdatum* tiffOrientation = firstXmp(xmp, "Xmp.tiff.Orientation");
        const Exiv2::Xmpdatum* format = presentXmp(xmp, "Xmp.brackenfoldlumivane.bf_version");
        const bool olderOwnFormat =
            version == BFXmpPathInfo::XmpNone && format && datumLong(*format) < kOrientationSidecarFormat;
        if (tiffOrientation && !olderOwnFormat) {
            const int o = validOrientation(tiffOrientation->size() != 0 ? datumLong(*tiffOrientation) : 0);
            const int old = read.image->orientation();
            if (o != old) {
                if (isQuarterTurnOrientation(o) != isQuarterTurnOrientation(old))
                    read.setUncroppedSize(read.image->imageSize().transposed());
                read.image->setOrientation(o);
            }
        }
    } catch (...) {
    }

    if (const Exiv2::Xmpdatum* rating = presentXmp(xmp, "Xmp.xmp.Rating"))
        read.item->setStarRating(clampedRating(datumLong(*rating)));
    else if (const Exiv2::Xmpdatum* percent = presentXmp(xmp, "Xmp.MicrosoftPhoto.Rating"))
        read.item->setStarRating(clampedRating((long long)(datumFloat(*percent) / 20.0f + 0.5f)));

    ImageMediaItemMetadata values = read.metadata();
    if (!read.mergeFlag) {
        float number = 0.0f;
        if (readXmpFocusDistance(xmp, number))
            values.focusDistance = number;
        if (readXmpBrightness(xmp, number)) {
            values.brightness = number;
            values.hasBrightness = true;
        }
        if (const Exiv2::Xmpdatum* lens = presentXmp(xmp, "Xmp.brackenfoldlumivane.lens"))
            values.lensName = datumText(*lens);
        if (const Exiv2::Xmpdatum* serial = presentXmp(xmp, "Xmp.brackenfoldlumivane.camera_serial"))
            values.cameraSerial = datumText(*serial);
        if (const Exiv2::Xmpdatum* capture = presentXmp(xmp, "Xmp.brackenfoldlumivane.capture_time")) {
            // Written with the camera clock's offset where it recorded one.
            // One that holds no time (an earlier version wrote only the
            // offset of a clock in this computer's gap) leaves the time
            // read from the file's dates.
            const QString text = datumText(*capture).trimmed();
            const QDateTime time = parseMetadataDate(text);
            int offset = 0;
            if (time.isValid()) {
                values.captureTime = time;
                values.hasCaptureOffset = UtcOffsetText::parse(text.right(6), offset);
                values.captureOffset = values.hasCaptureOffset ? offset : 0;
            }
        }
    }
    if (const Exiv2::Xmpdatum* edited = presentXmp(xmp, "Xmp.brackenfoldlumivane.edited_capture_time"))
        values.editedCaptureTime = parseMetadataDate(datumText(*edited));

    QString text;
    if (readXmpName(xmp, text))
        values.name = text;
    if (readMetadataField(xmp, source.exifData(), iptc, SA_Title, text))
        values.title = text;
    if (readMetadataField(xmp, source.exifData(), iptc, SA_Description, text))
        values.description = text;

    if (const Exiv2::Xmpdatum* label = presentXmp(xmp, "Xmp.xmp.Label"))
        read.item->setColorLabel(normalizedColorLabel(datumText(*label)));
    if (const Exiv2::Xmpdatum* pick = presentXmp(xmp, "Xmp.brackenfoldlumivane.pickflag")) {
        const long long flag = datumLong(*pick);
        read.item->setPickFlag(flag >= 0 && flag <= 2 ? int(flag) : 0);
    }
    if (const Exiv2::Xmpdatum* metadataDate = presentXmp(xmp, "Xmp.xmp.MetadataDate"))
        read.item->setEditTime(parseMetadataDate(datumText(*metadataDate)));

    if (read.fileType == kVideo) {
        if (const Exiv2::Xmpdatum* created = presentXmp(xmp, "Xmp.video.MediaCreateDate")) {
            // Seconds since 1904 in UTC; beyond 32 bits for today's dates.
            const qint64 seconds = datumText(*created).trimmed().toLongLong();
            values.captureTime = QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC).addSecs(seconds);
        }
        if (const Exiv2::Xmpdatum* original = presentXmp(xmp, "Xmp.video.DateTimeOriginal"))
            values.captureTime = parseMetadataDate(datumText(*original));
    }

    if (const Exiv2::Xmpdatum* email = presentXmp(xmp, "Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiEmailWork"))
        values.contactEmail = datumText(*email);
    if (const Exiv2::Xmpdatum* address = presentXmp(xmp, "Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiAdrExtadr"))
        values.contactAddress = datumText(*address);
    QString contact;
    if (const Exiv2::Xmpdatum* creator = presentXmp(xmp, "Xmp.dc.creator")) {
        contact = datumText(*creator);
    } else {
        for (const char* key : {"Iptc.Application2.Contact", "Iptc.Application2.Byline", "Iptc.Application2.Source",
                                "Iptc.Application2.Credit"}) {
            if (const Exiv2::Iptcdatum* datum = presentIptc(iptc, key)) {
                contact = datumText(*datum);
                break;
            }
        }
    }
    values.contactName = contact;
    read.store(values);

    read.item->setVirtualPaths(readVirtualPaths(xmp, iptc, KeywordRegistration::Register, read.source->stopped));

    // The edit, unless another raw editor says its edit is already in the pixels.
    auto applied = [&xmp](const char* key) {
        const Exiv2::Xmpdatum* datum = presentXmp(xmp, key);
        return datum && datumText(*datum).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    };
    if (!applied("Xmp.crs.AlreadyApplied") && !applied("Xmp.brackenfoldlumivane.AlreadyApplied")) {
        const Exiv2::Xmpdatum* params = presentXmp(xmp, "Xmp.brackenfoldlumivane.renderparams");
        const Exiv2::Xmpdatum* history = presentXmp(xmp, "Xmp.brackenfoldlumivane.renderparamshistory");
        if (params || history) {
            MediaParamsHistory loaded;
            const MediaParamsHistoryRecord record(history ? QVariant(datumText(*history).toUtf8()) : QVariant(QByteArray()),
                                                  params ? QVariant(datumText(*params)) : QVariant(QString()), false);
            if (loaded.deserialize(record))
                read.image->setHistory(loaded);
        }
        readForeignCrop(read, xmp);
    }
}

int pushMetaData(VirtualMediaItem& virtualItem, ReadSource& source);

// What QFileInfo's suffix gives, the text after the file name's last '.',
// without the file information object.
QString fileNameSuffix(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > path.lastIndexOf(QLatin1Char('/')) ? path.mid(dot + 1) : QString();
}

} // namespace

int MetaDataIO::PushMetaData(const MediaItemPtr& item)
{
    if (!item)
        return 0;
    BFXmpPathInfo info(item->filePath());
    return PushMetaData(item, info);
}

int MetaDataIO::PushMetaData(const MediaItemPtr& item, BFXmpPathInfo& info)
{
    VirtualMediaItem wrapped(MediaList{item});
    return PushMetaData(wrapped, info);
}

int MetaDataIO::PushMetaData(VirtualMediaItem& item)
{
    if (!item.item())
        return 0;
    BFXmpPathInfo info(item.item()->filePath());
    return PushMetaData(item, info);
}

int MetaDataIO::PushMetaData(VirtualMediaItem& item, BFXmpPathInfo& info)
{
    ReadSource source;
    source.version = info.version();
    source.readPath = info.metadataReadPath();
    source.imagePath = info.mediaPath().toString();
    source.stopped = stopped_;
    const int result = pushMetaData(item, source);
    if (source.version == BFXmpPathInfo::XmpNone && info.version() != BFXmpPathInfo::XmpNone)
        info.setXmpPath(source.imagePath, BFXmpPathInfo::XmpNone);
    return result;
}

namespace {

int readHeldSource(VirtualMediaItem& virtualItem, Read& read, ReadSource& source);

int pushMetaData(VirtualMediaItem& virtualItem, ReadSource& source)
{
    Read read;
    read.item = virtualItem.item();
    read.source = &source;
    if (!read.item || read.item->isNull())
        return 0;
    if (LogsDebugMessages())
        LogToConsoleIfDebug(QStringLiteral("PushMetaData with metadata file %1").arg(source.readPath));

    // Sidecar first, then the image; every open below happens under both.
    PathLock readLock(source.readPath);
    PathLock imageLock(source.imagePath);
    const bool sidecar = source.version != BFXmpPathInfo::XmpNone && source.readPath != source.imagePath;
    if ((sidecar && !readLock.tryLock(kPathLockWaitMs)) || !imageLock.tryLock(kPathLockWaitMs)) {
        LogToConsole(QStringLiteral("PushMetaData: %1 stayed locked").arg(sidecar ? source.readPath : source.imagePath));
        return 0;
    }

    const MappedImageFile imageFile(MetaDataIO::ReadsInBlocks(source.imagePath) ? QString() : source.imagePath);
    read.imageFile = &imageFile;
    const int result = readHeldSource(virtualItem, read, source);
    if (imageFile.wasCutShort()) {
        // Another program cut the file shorter while it was read; without a
        // content hash the scan drops what was read, and the next scan of the
        // changed file reads it again.
        LogToConsole(QStringLiteral("PushMetaData: %1 got shorter while it was read").arg(source.imagePath));
        read.item->mediaFile().setHash(QUuid());
        return 0;
    }
    return result;
}

// The read itself, once the files are locked and the image is in memory.
int readHeldSource(VirtualMediaItem& virtualItem, Read& read, ReadSource& source)
{
    const MappedImageFile& imageFile = *read.imageFile;
    try {
        MediaFile& file = read.item->mediaFile();
        const QUuid contentHash = imageFile.isMapped() ? MetaDataIO::ComputeImageHash(imageFile.data(), imageFile.size())
                                                       : MetaDataIO::ComputeImageHash(source.imagePath);
        file.setHash(contentHash);
        read.fileType = fileTypeForPath(source.imagePath);
        const bool videoWithoutSidecar = read.fileType == kVideo && source.version == BFXmpPathInfo::XmpNone;
        if (read.fileType == kVideo)
            file.setMediaKind(MediaFile::kVideo);
        else if (read.fileType == kVudivoder)
            file.setMediaKind(MediaFile::kVudivoderDocument);
        // Running as a host's external editor, the program cannot open its
        // own documents; they are still read, but marked.
        if (read.fileType == kVudivoder && QPSDImageIO::inHostLaunchMode()) {
            read.setValidity(2);
            read.notSupported = true;
        }

        MetaDataIO::ImagePtr metadata;
        // Why a sidecar that opened is no use: its XMP was left out.
        QString sidecarLeftOut;
        if (!videoWithoutSidecar) {
            if (source.readPath == source.imagePath) {
                metadata = read.openImageFile();
            } else {
                metadata = MetaDataIO::OpenExiv(source.readPath);
                // A sidecar is its XMP: one without is not read as empty,
                // which would drop the rating, label and edit it holds.
                if (metadata)
                    sidecarLeftOut = MetaDataIO::WhyXmpUnread(*metadata);
                if (!sidecarLeftOut.isEmpty())
                    metadata.reset();
            }
        }
        if (!metadata) {
            if (read.fileType == kVideo) {
                QSize size;
                if (VideoIO2(source.imagePath).readImageSize(size, false).Succeeded() && size.isValid()) {
                    if (auto* image = dynamic_cast<ImageMediaItem*>(read.item.get()))
                        image->setProperty(MPR_UncroppedSize, size);
                    return 1;
                }
            } else if (metadataSuffixExceptions().contains(QLatin1Char('.') + QFileInfo(source.imagePath).suffix().toLower())) {
                read.setValidity(2);
                return 0;
            }
            // A sidecar that does not read gives way to the image file.
            if (source.version == BFXmpPathInfo::XmpNone || read.fileType == kVideo || !(metadata = read.openImageFile())) {
                if (!read.notSupported)
                    read.setValidity(1);
                return 0;
            }
            if (source.version == BFXmpPathInfo::XmpFileName || isOwnSidecar(source.version))
                read.item->setProperty(MPR_SidecarValidity, MediaFile::kSidecarRefused);
            QString why = sidecarLeftOut.isEmpty() ? MetaDataIO::WhyNotOpened(source.readPath) : sidecarLeftOut;
            if (why.isEmpty())
                why = QStringLiteral("it does not read as XMP");
            LogToConsole(QStringLiteral("PushMetaData: sidecar %1 unreadable (%2), reading %3")
                             .arg(source.readPath, why, source.imagePath));
            source.readPath = source.imagePath;
            source.version = BFXmpPathInfo::XmpNone;
        } else if (source.version == BFXmpPathInfo::XmpBaseName || isMigrationSidecar(source.version)) {
            if (MetaDataIO::ImagePtr image = read.openImageFile()) {
                addMissingIptc(image->iptcData(), metadata->iptcData());
                addMissingXmp(image->xmpData(), metadata->xmpData());
                addMissingExif(image->exifData(), metadata->exifData());
            }
        }

        read.image = dynamic_cast<ImageMediaItem*>(read.item.get());
        if (!read.image) {
            if (!read.notSupported)
                file.setMediaKind(MediaFile::kStillImage);
            return 0;
        }

        file.setSidecarLastModified(QDateTime());
        file.setSidecarState(MediaFile::kNoSidecar);
        file.setSidecarKind(MediaFile::kSidecarNone);
        if (source.version != BFXmpPathInfo::XmpNone) {
            file.setSidecarState(MediaFile::kSidecarRead);
            file.setSidecarLastModified(QFileInfo(source.readPath).lastModified().toUTC());
            if (source.version == BFXmpPathInfo::XmpFileName)
                file.setSidecarKind(MediaFile::kFullNameSidecar);
            else if (source.version == BFXmpPathInfo::XmpBaseName || isMigrationSidecar(source.version))
                file.setSidecarKind(MediaFile::kForeignSidecar);
            else
                file.setSidecarKind(MediaFile::kOwnSidecar);
            if (isOwnSidecar(source.version)) {
                const QUuid recorded = MetaDataIO::ReadImageHash(metadata.get());
                file.setSidecarImageHash(recorded);
                if (recorded != contentHash)
                    file.setSidecarState(MediaFile::kSidecarOfOtherContent);
            }
        }

        if (source.version == BFXmpPathInfo::XmpFileName || isOwnSidecar(source.version)) {
            const Exiv2::Xmpdatum* format = presentXmp(metadata->xmpData(), "Xmp.brackenfoldlumivane.bf_version");
            read.mergeFlag = !(format && datumLong(*format) == kCompleteSidecarFormat);
            if (read.mergeFlag) {
                if (MetaDataIO::ImagePtr image = read.openImageFile())
                    addMissingExif(image->exifData(), metadata->exifData());
            }
        }

        if (read.fileType == kHeif) {
            HEIFImageIO2 heif(source.imagePath);
            QSize size;
            const bool sized = heif.readImageSize(size, false).Succeeded();
            const int status = heif.openErrorCode();
            if (status != 0 || !sized) {
                read.setValidity(status == 1 ? 4 : status == 2 ? 3 : status == 3 || status == 4 ? 2 : 1);
                return 0;
            }
            Exiv2::ExifData exif;
            if (heif.readExif(exif) && !exif.empty()) {
                metadata->exifData() = exif;
                metadata->exifData()["Exif.Image.Orientation"] = uint16_t(0);
            }
            metadata->exifData()["Exif.Photo.PixelXDimension"] = uint32_t(size.width());
            metadata->exifData()["Exif.Photo.PixelYDimension"] = uint32_t(size.height());
        }

        // The XMP is final here; every key below is looked up in one index.
        const XmpKeyIndex xmpKeys(metadata->xmpData());
        readCameraAndChecks(read, *metadata);
        if (!readSizeAndOrientation(read, *metadata))
            return 0;
        if (!readWhiteAndNeutral(read, *metadata))
            return 0;
        readCaptureData(read, *metadata);
        if (!metadata->xmpData().empty() || !metadata->iptcData().empty()) {
            readDescriptive(read, *metadata);
            MediaList items{read.item};
            items.append(readVirtualCopies(metadata->xmpData(), read.item));
            virtualItem = VirtualMediaItem(items);
        }
        if (read.notSupported)
            return 0;
        const ImageMediaItemMetadata values = read.metadata();
        Analytics::postMetadataParsed(fileNameSuffix(source.imagePath).toLower(), values.cameraMake,
                                      values.cameraModel, values.lensName);
        return 1;
    } catch (const std::exception& error) {
        LogToConsole(QStringLiteral("PushMetaData: %1 gave %2").arg(source.readPath, QString::fromLocal8Bit(error.what())));
    } catch (...) {
        LogToConsole(QStringLiteral("PushMetaData: %1 could not be read").arg(source.readPath));
    }
    return 0;
}

} // namespace
