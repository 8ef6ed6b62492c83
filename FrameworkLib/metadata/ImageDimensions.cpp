/*
 * Finds an image's pixel size and orientation, from the sidecar's stored values where they can be
 * believed and otherwise from the image file. The orientation is taken first from the metadata
 * passed in; then the sidecar's size is tried, and the image is opened only when that gives no
 * answer. Once the image file is read, its answer replaces the whole result, orientation included.
 */
#include "ImageDimensions.h"

#include "BFXmpPathInfo.h"
#include "CameraLensHelpers.h"
#include "CameraProfileManager.h"
#include "ExifEasyAccess.h"
#include "MetaDataIO.h"
#include "MetadataLookup.h"
#include "PixelSizeAndOrientation.h"

#include <QFileInfo>
#include <QString>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop


namespace {

// The sidecar format whose stored size is trusted.
constexpr long long kCurrentSidecarFormat = 20210901;
constexpr qint64 kFreshSidecarSeconds = 60;

int exifOrientation(const Exiv2::Image& image)
{
    const Exiv2::ExifData& exif = image.exifData();
    if (exif.empty())
        return 0;
    // An error in the lookup ends here as 0, so read() still goes on to find the size.
    try {
        const auto it = ExifEasyAccess::orientation(exif);
        if (it == exif.end() || it->size() == 0)
            return 0;
        return validOrientation(datumLong(*it));
    } catch (...) {
        return 0;
    }
}

// No camera or scan makes a side longer than this; a sidecar that says so
// is not believed and the image is read instead.
constexpr long long kLongestStoredSide = 1000000;

// A stored side: 1..kLongestStoredSide, else -1.
int storedSide(const Exiv2::Xmpdatum* datum)
{
    if (!datum)
        return -1;
    // The range is checked before narrowing to int: 1000000 passes, while 0 and 1000001 give -1.
    const long long value = datumLong(*datum);
    return value > 0 && value <= kLongestStoredSide ? int(value) : -1;
}

// A missing file has no valid time and so counts as not fresh. For an image of 12:00:00 a sidecar
// of 12:01:00 is fresh, one of 12:00:59 is not.
bool isFresh(const QString& sidecarPath, const QString& imagePath)
{
    const QDateTime sidecar = QFileInfo(sidecarPath).lastModified();
    const QDateTime image = QFileInfo(imagePath).lastModified();
    return sidecar.isValid() && image.isValid() && image.secsTo(sidecar) >= kFreshSidecarSeconds;
}

// The size and orientation the image file gives.
ImageDimensions fromImageFile(const Exiv2::Image& image, const QString& imagePath, const CameraProfile* profile)
{
    const PixelSizeAndOrientation read = ReadPixelSizeAndOrientation(image, imagePath, profile);
    ImageDimensions result;
    result.width = read.width > 0 ? read.width : -1;
    result.height = read.height > 0 ? read.height : -1;
    result.orientation = read.orientation;
    return result;
}

} // namespace

ImageDimensions ImageDimensions::read(const Exiv2::Image& metadata, int version, const QString& sidecarPath,
                                      const QString& imagePath, const CameraProfile* profile,
                                      const OpenImageFile& openImageFile)
{
    ImageDimensions result;
    try {
        result.orientation = exifOrientation(metadata);
        // The metadata is already the image file's own, so nothing needs opening.
        if (version == BFXmpPathInfo::XmpNone)
            return fromImageFile(metadata, imagePath, profile);
        // With these three kinds the stored size is not consulted at all, and the image is opened.
        if (version != BFXmpPathInfo::XmpBaseName && version != BFXmpPathInfo::XmpMigrationFormer
            && version != BFXmpPathInfo::XmpMigrationCurrent) {
            const Exiv2::XmpData& xmp = metadata.xmpData();
            const Exiv2::Xmpdatum* format = presentXmp(xmp, "Xmp.brackenfoldlumivane.bf_version");
            if (QFileInfo(sidecarPath).isFile() && format && datumLong(*format) == kCurrentSidecarFormat) {
                result.width = storedSide(presentXmp(xmp, "Xmp.brackenfoldlumivane.dimension_x"));
                result.height = storedSide(presentXmp(xmp, "Xmp.brackenfoldlumivane.dimension_y"));
                if (result.width > 0 && result.height > 0 && isFresh(sidecarPath, imagePath))
                    return result;
            }
        }
        MetaDataIO::ImagePtr image = openImageFile ? openImageFile() : MetaDataIO::OpenExiv(imagePath);
        if (!image)
            return result;
        // A sidecar copied from another camera's picture: the raw crop is
        // the image file's own camera's.
        CameraProfilePtr imageProfile;
        const QPair<QString, QString> described = readCameraMakeAndModel(metadata.xmpData(), metadata.exifData(), imagePath);
        const QPair<QString, QString> own = readCameraMakeAndModel(image->xmpData(), image->exifData(), imagePath);
        if (described != own) {
            imageProfile = CameraProfileManager::applicationProfileFor(own.first, own.second);
            // imageProfile is declared outside this block so that it still holds the profile when
            // fromImageFile uses the plain pointer.
            profile = imageProfile.get();
        }
        return fromImageFile(*image, imagePath, profile);
    } catch (...) {
        // Sides already taken from the sidecar are dropped, but the orientation stays.
        result.width = -1;
        result.height = -1;
        return result;
    }
}
