/*
 * Works out the pixel size and orientation of a media file from its opened Exiv2 image and its
 * path, and tells whether a sidecar is too old compared with its media file. The size starts as
 * the one Exiv2 reports, or as the primary directory's for a TIFF, and the orientation as the Exif
 * one. The file type then decides what replaces them: DNG tags, the raw display size and raw
 * orientation, or the video's XMP. A step that finds no usable value leaves the earlier one
 * standing.
 */
#include "PixelSizeAndOrientation.h"

#include "BFXmpPathInfo.h"
#include "CameraLensHelpers.h"
#include "CatalogFieldWriters.h"
#include "ExifEasyAccess.h"
#include "FileTypes.h"
#include "LogToConsole.h"
#include "MetadataLookup.h"
#include "RawDisplaySize.h"
#include "RawImageIO.h"

#include <QFileInfo>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <climits>
#include <cmath>
#include <exception>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Values of fileTypeForPath that get a size of their own; every other type keeps the size read
// first.
constexpr int kRawFile = 1;
constexpr int kOtherRawFile = 2;
constexpr int kDngFile = 7;
constexpr int kVideoFile = 8;
constexpr qint64 kFreshSidecarSeconds = 60;

// Saturates instead of wrapping: 3000000000 from a damaged file becomes 2147483647, not a negative
// size.
int clampedInt(long long value)
{
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
}

// Component i of the datum as an integer; 0 when it has fewer components.
long long component(const Exiv2::Exifdatum& datum, long i)
{
    return i < datum.count() ? datum.toLong(i) : 0;
}

// A missing component counts as 0, so a crop or scale with a single value gives a height of 0,
// which readDngSize rejects.
float floatComponent(const Exiv2::Exifdatum& datum, long i)
{
    return i < datum.count() ? datum.toFloat(i) : 0.0f;
}

// Takes the sides from tag 0xC791 when both are positive, otherwise the default crop times the
// default scale: a crop of 4000 x 3000 with scale 1.0 and 1.5 gives 4000 x 4500. Without a usable
// pair the result keeps the size it came with.
void readDngSize(const Exiv2::ExifData& exif, PixelSizeAndOrientation& result)
{
    if (const Exiv2::Exifdatum* final = presentExif(exif, "Exif.SubImage1.0xC791")) {
        const long long width = component(*final, 0);
        const long long height = component(*final, 1);
        if (width > 0 && height > 0) {
            result.width = clampedInt(width);
            result.height = clampedInt(height);
            return;
        }
    }
    const Exiv2::Exifdatum* crop = presentExif(exif, "Exif.SubImage1.DefaultCropSize");
    if (!crop)
        return;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    if (const Exiv2::Exifdatum* scale = presentExif(exif, "Exif.SubImage1.DefaultScale")) {
        scaleX = floatComponent(*scale, 0);
        scaleY = floatComponent(*scale, 1);
    }
    const float width = floatComponent(*crop, 0) * scaleX;
    const float height = floatComponent(*crop, 1) * scaleY;
    // Damaged files may hold anything here.
    if (!std::isfinite(width) || !std::isfinite(height) || width >= float(INT_MAX) || height >= float(INT_MAX))
        return;
    // float(INT_MAX) is 2147483648, so a positive side that passed the check above is at most
    // 2147483520 and fits an int. Rounding can still give 0, as for 0.4, hence the test for at
    // least 1.
    const long candidateWidth = std::lroundf(width);
    const long candidateHeight = std::lroundf(height);
    if (candidateWidth >= 1 && candidateHeight >= 1) {
        result.width = int(candidateWidth);
        result.height = int(candidateHeight);
    }
}

// TiffImage's own pixel size, Exiv2's rule with look-ups by tag: the primary
// image is the first of the main and sub-image directories whose subfile
// type is 0 and that holds no JPEG, else the last one of type 0, else the
// main directory. Exiv2 finds each key by spelling out every datum's key.
struct TiffDirectoryKeys
{
    std::string subfileType;
    std::string jpeg;
    std::string width;
    std::string height;
};

// Index 0 is the main directory and 1 to 9 are the sub-images. readTiffSize relies on this order,
// both for its search and for its fallback to index 0.
const std::vector<TiffDirectoryKeys>& tiffDirectoryKeys()
{
    static const std::vector<TiffDirectoryKeys> keys = [] {
        std::vector<TiffDirectoryKeys> made;
        for (int i = 0; i <= 9; ++i) {
            const std::string group = i == 0 ? std::string("Exif.Image.") : "Exif.SubImage" + std::to_string(i) + ".";
            made.push_back({group + "NewSubfileType", group + "JPEGInterchangeFormat", group + "ImageWidth",
                            group + "ImageLength"});
        }
        return made;
    }();
    return keys;
}

long long tiffSide(const Exiv2::ExifData& exif, const std::string& key)
{
    const Exiv2::Exifdatum* side = firstExif(exif, key.c_str());
    return side && side->count() > 0 ? (long long)side->toLong() : 0;
}

// If the main directory has type 0 and a JPEG, SubImage1 has type 1 and SubImage2 has type 0
// without a JPEG, primary goes from 0 to 2 and the search ends there. A side the chosen directory
// lacks becomes 0.
void readTiffSize(const Exiv2::ExifData& exif, PixelSizeAndOrientation& result)
{
    const std::vector<TiffDirectoryKeys>& keys = tiffDirectoryKeys();
    size_t primary = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        const Exiv2::Exifdatum* type = firstExif(exif, keys[i].subfileType.c_str());
        if (type && type->count() > 0 && type->toLong() == 0) {
            primary = i;
            if (!firstExif(exif, keys[i].jpeg.c_str()))
                break;
        }
    }
    // As Exiv2 has it, the sides are its int.
    result.width = int(tiffSide(exif, keys[primary].width));
    result.height = int(tiffSide(exif, keys[primary].height));
}

// Both sides are needed; with only one present the size read before stays, so the two never come
// from different sources.
void readVideoSize(const Exiv2::XmpData& xmp, PixelSizeAndOrientation& result)
{
    const Exiv2::Xmpdatum* width = presentXmp(xmp, "Xmp.video.Width");
    const Exiv2::Xmpdatum* height = presentXmp(xmp, "Xmp.video.Height");
    if (!width || !height)
        return;
    result.width = clampedInt(datumLong(*width));
    result.height = clampedInt(datumLong(*height));
}

} // namespace

PixelSizeAndOrientation ReadPixelSizeAndOrientation(const Exiv2::Image& image, const QString& mediaPath,
                                                    const CameraProfile* profile)
{
    PixelSizeAndOrientation result;
    try {
        const Exiv2::ExifData& exif = image.exifData();
        // Compares the exact dynamic type: an image of a class derived from TiffImage would take
        // the other branch.
        if (typeid(image) == typeid(Exiv2::TiffImage)) {
            readTiffSize(exif, result);
        } else {
            result.width = image.pixelWidth();
            result.height = image.pixelHeight();
        }
        if (!exif.empty()) {
            const auto it = ExifEasyAccess::orientation(exif);
            if (it != exif.end() && it->count() > 0)
                result.orientation = NormaliseOrientation(clampedInt(it->toLong(0)));
        }
        const int kind = fileTypeForPath(mediaPath);
        const bool raw = kind == kRawFile || kind == kOtherRawFile;
        // For these two raw types the file's own orientation replaces the Exif one; a DNG keeps
        // what Exif says.
        if (raw)
            result.orientation = RawImageIO::Orientation(mediaPath);
        if (kind == kDngFile) {
            readDngSize(exif, result);
        } else if (raw) {
            // Only the raw display size depends on the camera.
            const QPair<QString, QString> camera = readCameraMakeAndModel(image.xmpData(), exif, mediaPath);
            // The size and orientation found so far are inputs here, so both must be set before
            // this call.
            const QSize size = RawDisplaySize().compute(mediaPath, QSize(result.width, result.height), exif,
                                                        camera.first, camera.second, result.orientation, profile);
            result.width = size.width();
            result.height = size.height();
        } else if (kind == kVideoFile) {
            readVideoSize(image.xmpData(), result);
        }
    } catch (const Exiv2::AnyError& error) {
        // The error is only logged, and the caller gets whatever was set before it: if the raw
        // size computation throws, the first size and the raw orientation remain.
        LogToConsole(QStringLiteral("ReadPixelSizeAndOrientation: %1: %2").arg(mediaPath, QString::fromUtf8(error.what())));
    } catch (const std::exception& error) {
        LogToConsole(QStringLiteral("ReadPixelSizeAndOrientation: %1: %2").arg(mediaPath, QString::fromUtf8(error.what())));
    }
    return result;
}

// A sidecar is stale unless it was modified at least 60 seconds after the media file: 45 seconds
// later is stale, 60 is not. When either time cannot be read the difference counts as 0, which is
// stale too. An empty path means there is no sidecar, so nothing can be stale.
bool IsSidecarStale(const QString& sidecarPath, const QString& mediaPath)
{
    if (sidecarPath.isEmpty())
        return false;
    const QDateTime sidecarTime = QFileInfo(sidecarPath).lastModified();
    const QDateTime mediaTime = QFileInfo(mediaPath).lastModified();
    const qint64 seconds =
        sidecarTime.isValid() && mediaTime.isValid() ? sidecarTime.toSecsSinceEpoch() - mediaTime.toSecsSinceEpoch() : 0;
    return seconds < kFreshSidecarSeconds;
}

bool IsSidecarStale(const BFXmpPathInfo& info)
{
    if (info.version() == BFXmpPathInfo::XmpNone)
        return false;
    return IsSidecarStale(info.xmpPath().toString(), info.mediaPath().toString());
}
