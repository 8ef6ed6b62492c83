#include "ImageDimensions.h"

#include "BFXmpPathInfo.h"
#include "CameraLensHelpers.h"
#include "ImageIO2.h"
#include "MetaDataIO.h"
#include "MetadataLookup.h"

#include <QFileInfo>
#include <QSize>
#include <QString>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <limits>

namespace {

// The sidecar format whose stored size is trusted.
constexpr long long kCurrentSidecarFormat = 20210901;
constexpr qint64 kFreshSidecarSeconds = 60;

int exifOrientation(const Exiv2::Image& image)
{
    const Exiv2::ExifData& exif = image.exifData();
    if (exif.empty())
        return 0;
    try {
        const auto it = Exiv2::orientation(exif);
        if (it == exif.end() || it->size() == 0)
            return 0;
        return validOrientation(datumLong(*it));
    } catch (...) {
        return 0;
    }
}

// A stored side: a positive number that fits 32 bits, else -1.
int storedSide(const Exiv2::Xmpdatum* datum)
{
    if (!datum)
        return -1;
    const long long value = datumLong(*datum);
    return value > 0 && value <= std::numeric_limits<int>::max() ? int(value) : -1;
}

bool isFresh(const QString& sidecarPath, const QString& imagePath)
{
    const QDateTime sidecar = QFileInfo(sidecarPath).lastModified();
    const QDateTime image = QFileInfo(imagePath).lastModified();
    return sidecar.isValid() && image.isValid() && image.secsTo(sidecar) >= kFreshSidecarSeconds;
}

// The size the image's reader finds, else the one Exiv2 found while reading
// the metadata.
ImageDimensions fromImageFile(const Exiv2::Image& image, const QString& imagePath, const QSize& headerSize)
{
    ImageDimensions result;
    result.orientation = exifOrientation(image);
    if (headerSize.width() > 0 && headerSize.height() > 0) {
        result.width = headerSize.width();
        result.height = headerSize.height();
        return result;
    }
    QSize size;
    if (std::shared_ptr<ImageIO2> reader = ImageIO2::create(imagePath)) {
        if (reader->readImageSize(size, false).Succeeded() && size.width() > 0 && size.height() > 0) {
            result.width = size.width();
            result.height = size.height();
            return result;
        }
    }
    if (image.pixelWidth() > 0 && image.pixelHeight() > 0) {
        result.width = image.pixelWidth();
        result.height = image.pixelHeight();
    }
    return result;
}

} // namespace

ImageDimensions ImageDimensions::read(const Exiv2::Image& metadata, int version, const QString& sidecarPath,
                                      const QString& imagePath, const ImageFile& imageFile)
{
    ImageDimensions result;
    try {
        result.orientation = exifOrientation(metadata);
        if (version == BFXmpPathInfo::XmpNone)
            return fromImageFile(metadata, imagePath, imageFile.headerSize);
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
        MetaDataIO::ImagePtr image = imageFile.open ? imageFile.open() : MetaDataIO::OpenExiv(imagePath);
        if (!image)
            return result;
        return fromImageFile(*image, imagePath, imageFile.headerSize);
    } catch (...) {
        result.width = -1;
        result.height = -1;
        return result;
    }
}
