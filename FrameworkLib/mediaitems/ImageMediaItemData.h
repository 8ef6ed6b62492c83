#pragma once

#include "ImageMediaItem.h"
#include "MediaItemPrivateData.h"
#include "StatefulDoubleVector2.h"
#include "StatefulDoubleVector3.h"

#include <QDateTime>
#include <QHash>
#include <QSize>
#include <QString>
#include <QVariant>

// What only images hold beside the common item data: the capture metadata
// the browser shows, the white point and camera neutral, the pixel size
// before and after the crop, the orientation and the two capture times.
struct ImageMediaItem::Data
{
    QDateTime captureTime;           // read from the file
    QString cameraMake;
    QString cameraModel;
    QString lensName;
    float focalLength35mm = 0.0f;
    float focalLength = 0.0f;
    QString exposureTime;            // such as "1/180 s"
    int iso = 0;
    float fStop = 0.0f;
    QString cameraSerial;
    QString auxiliaryText;           // a further capture text, kept as given
    float focusDistance = 0.0f;
    int flash = 0;
    float brightness = 0.0f;
    StatefulDoubleVector2 whiteXY;
    StatefulDoubleVector2 derivedWhiteXY;  // from camNeutral, kept by the item's own code
    StatefulDoubleVector3 camNeutral;
    // Pixel size before the crop; -1 x -1 until known.
    QSize uncroppedSize{-1, -1};
    // Pixel size after the crop of the current edit; -1 x -1 until known.
    QSize croppedSize{-1, -1};
    // EXIF orientation 1 to 8; 0 when never set.
    int orientation = 0;
    QDateTime editedCaptureTime;     // null unless the user changed it
};

// The item data of an image: the common part and the image record, which
// answers the id-based property interface.
template <>
class MediaItem::PrivateData<ImageMediaItem::Data> : public MediaItem::Data
{
public:
    explicit PrivateData(int itemType = MediaItem::ImageItem);

    // A copy of the whole item data; the caller owns it.
    PrivateData* clone() const;
    // New item data for another identity and media file that carries this
    // item's edit and image fields; the caller owns it.
    PrivateData* copyWithIdentity(const QUuid& identity, const QString& mediaFileName) const;
    // Takes over the other's edit history and, when it is image data, every
    // field of its record.
    void copyPropertiesFrom(const MediaItem::Data& other);
    void copyFrom(const MediaItem::Data& other);

    // True when both sides of the uncropped size are known (0 or more).
    bool hasValidSize() const;
    // The property's value; an invalid QVariant for an id that is not an
    // image property.
    QVariant property(int id) const;
    // Stores the value converted to the field's type and returns the value
    // before the call; invalid, nothing changed, for unknown ids and for the
    // read-only cropped size. A new uncropped size recomputes the cropped
    // size from the current edit's crop.
    QVariant setProperty(int id, const QVariant& value);
    // Every id but the white point, which only raw and DNG files have.
    bool supportsProperty(int id) const;
    // Every image property with its value.
    QHash<int, QVariant> propertyValues() const;

    // The media file's name, which decides what the item supports.
    QString fileName;
    ImageMediaItem::Data record;
};

using ImageMediaItemData = MediaItem::PrivateData<ImageMediaItem::Data>;
using ImageMediaItemDataPtr = std::shared_ptr<ImageMediaItemData>;

// The size of an image of the given pixel size after the crop text ("CrRt")
// when cropping is enabled; the size itself otherwise or when the text gives
// no crop.
QSize croppedImageSize(const QSize& uncropped, const QString& cropText, bool cropEnabled);
