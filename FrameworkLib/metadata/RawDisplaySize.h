#pragma once

#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

class CameraProfile;
class QIODevice;

namespace Exiv2 {
class ExifData;
}

// The size a camera raw file shows at, from the size Exiv2 reports for it:
// larger sizes some makers keep elsewhere (the RAF header, Exif pixel
// dimensions, a sub-image), sensors mounted turned, and the camera
// profile's default crop. Stateless; the camera tables are constants.
class RawDisplaySize
{
public:
    // Maker -> model texts.
    using CameraTable = QMap<QString, QStringList>;

    RawDisplaySize() = default;

    // The displayed size of the raw file at path. size is Exiv2's pixel
    // size, make and model as the metadata layer names them, orientation the
    // Exif code (0 to 8), profile the camera's profile or null. Exiv2 errors
    // reach the caller.
    QSize compute(const QString& path, const QSize& size, const Exiv2::ExifData& exif, const QString& make,
                  const QString& model, int orientation, const CameraProfile* profile) const;

    // The size kept in the header directory of a FUJIFILM RAF file; a side
    // of 0 or less when the file has none or is not a RAF file. The file is
    // outside input: only its header and directory (at most 64 KiB) are read,
    // and every entry is checked against the bytes there.
    static QSize rafHeaderSize(const QString& path, const QString& model);
    static QSize rafHeaderSize(QIODevice& file, const QString& model);

    static bool usesPixelDimensionTags(const QString& make, const QString& model);
    static bool usesSubImageSizeTags(const QString& make, const QString& model);
    static bool usesProfileCropSizes(const QString& make, const QString& model);
    // Whether width and height are exchanged in the result.
    static bool needsSwap(const QString& make, const QString& model, const QSize& size, int orientation);

    // The maker matches without regard to case and the model contains one of
    // its texts, also without regard to case.
    static bool matchesCamera(const CameraTable& table, const QString& make, const QString& model);
    static bool modelContainsAny(const QStringList& models, const QString& model);
    static bool isHalfWidthFujiModel(const QString& model);

    static const CameraTable& pixelDimensionCameras();
    static const CameraTable& subImageCameras();
    static const CameraTable& rotatedSensorCameras();
    static const CameraTable& portraitSizeCameras();
    static const CameraTable& profileCropSizeCameras();
};
