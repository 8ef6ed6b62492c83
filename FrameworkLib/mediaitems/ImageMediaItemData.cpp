#include "ImageMediaItemData.h"

#include "CropRotateValue.h"
#include "DoubleVector2.h"
#include "DoubleVector3.h"
#include "EditParameterKeys.h"
#include "FileTypes.h"
#include "MediaItemPropertyID.h"
#include "MediaParams.h"

namespace {
using Record = ImageMediaItem::Data;

int intFrom(const QVariant& value)
{
    if (value.userType() == QMetaType::Int)
        return value.toInt();
    bool ok = false;
    int const v = value.toInt(&ok);
    return ok ? v : 0;
}

float floatFrom(const QVariant& value)
{
    if (value.userType() == QMetaType::Float)
        return value.toFloat();
    bool ok = false;
    float const v = value.toFloat(&ok);
    return ok ? v : 0.0f;
}

QVariant whitePoint(const StatefulDoubleVector2& v)
{
    return DoubleVector2{v.x, v.y}.toVariant();
}

QVariant neutral(const StatefulDoubleVector3& v)
{
    return DoubleVector3{v.x, v.y, v.z}.toVariant();
}

const int kImageProperties[] = {
    MPR_CaptureTime,    MPR_WhiteXY,      MPR_EditedCaptureTime, MPR_UncroppedSize,   MPR_Dimensions,
    MPR_Orientation,    MPR_CameraMake,   MPR_CameraModel,       MPR_LensName,        MPR_35mmFocalLength,
    MPR_FocalLength,    MPR_ExposureTime, MPR_ISO,               MPR_FStop,           MPR_CameraSerial,
    MPR_AuxiliaryText,  MPR_Flash,        MPR_FocusDistance,     MPR_Brightness,      MPR_CamNeutral,
};
}  // namespace

QSize croppedImageSize(const QSize& uncropped, const QString& cropText, bool cropEnabled)
{
    if (!cropEnabled || uncropped.width() <= 0 || uncropped.height() <= 0)
        return uncropped;
    CropRotateValue const crop(cropText, true);
    if (!crop.isSet)
        return uncropped;
    IntRect const rect = crop.parameters().getFinalRect(IntRect(0, 0, uncropped.width(), uncropped.height()));
    if (rect.IsEmpty())
        return uncropped;
    return QSize(rect.Width(), rect.Height());
}

MediaItem::PrivateData<ImageMediaItem::Data>::PrivateData(int itemType) : MediaItem::Data(itemType) {}

MediaItem::PrivateData<ImageMediaItem::Data>* MediaItem::PrivateData<ImageMediaItem::Data>::clone() const
{
    return new PrivateData(*this);
}

MediaItem::PrivateData<ImageMediaItem::Data>* MediaItem::PrivateData<ImageMediaItem::Data>::copyWithIdentity(
    const QUuid& identity, const QString& mediaFileName) const
{
    auto* copy = new PrivateData(MediaItem::ImageItem);
    copy->setIdentity(identity);
    copy->fileName = mediaFileName;
    copy->copyPropertiesFrom(*this);
    return copy;
}

void MediaItem::PrivateData<ImageMediaItem::Data>::copyPropertiesFrom(const MediaItem::Data& other)
{
    setHistory(other.history());
    if (auto const* image = dynamic_cast<const PrivateData*>(&other))
        record = image->record;
}

void MediaItem::PrivateData<ImageMediaItem::Data>::copyFrom(const MediaItem::Data& other)
{
    if (auto const* image = dynamic_cast<const PrivateData*>(&other))
        fileName = image->fileName;
    copyPropertiesFrom(other);
}

bool MediaItem::PrivateData<ImageMediaItem::Data>::hasValidSize() const
{
    return record.uncroppedSize.width() >= 0 && record.uncroppedSize.height() >= 0;
}

bool MediaItem::PrivateData<ImageMediaItem::Data>::supportsProperty(int id) const
{
    if (id != MPR_WhiteXY)
        return true;
    int const type = fileTypeForPath(fileName);
    return type == 1 || type == 2 || type == 7;
}

QVariant MediaItem::PrivateData<ImageMediaItem::Data>::property(int id) const
{
    Record const& r = record;
    switch (id)
    {
    case MPR_CaptureTime: return r.captureTime;
    case MPR_WhiteXY: return whitePoint(r.whiteXY);
    case MPR_EditedCaptureTime: return r.editedCaptureTime.isNull() ? r.captureTime : r.editedCaptureTime;
    case MPR_UncroppedSize: return r.uncroppedSize;
    case MPR_Dimensions: return r.croppedSize;
    case MPR_Orientation: return r.orientation;
    case MPR_CameraMake: return r.cameraMake;
    case MPR_CameraModel: return r.cameraModel;
    case MPR_LensName: return r.lensName;
    case MPR_35mmFocalLength: return r.focalLength35mm;
    case MPR_FocalLength: return r.focalLength;
    case MPR_ExposureTime: return r.exposureTime;
    case MPR_ISO: return r.iso;
    case MPR_FStop: return r.fStop;
    case MPR_CameraSerial: return r.cameraSerial;
    case MPR_AuxiliaryText: return r.auxiliaryText;
    case MPR_Flash: return r.flash;
    case MPR_FocusDistance: return r.focusDistance;
    case MPR_Brightness: return r.brightness;
    case MPR_CamNeutral: return neutral(r.camNeutral);
    default: return QVariant();
    }
}

QVariant MediaItem::PrivateData<ImageMediaItem::Data>::setProperty(int id, const QVariant& value)
{
    Record& r = record;
    QVariant previous;
    switch (id)
    {
    case MPR_CaptureTime:
        previous = r.captureTime;
        r.captureTime = value.toDateTime();
        break;
    case MPR_WhiteXY:
        previous = whitePoint(r.whiteXY);
        r.whiteXY = StatefulDoubleVector2::fromVariant(value);
        break;
    case MPR_EditedCaptureTime:
        previous = r.editedCaptureTime;
        r.editedCaptureTime = value.toDateTime();
        break;
    case MPR_UncroppedSize:
    {
        QSize const before = r.uncroppedSize;
        previous = before;
        QSize const size = value.toSize();
        r.uncroppedSize = size;
        if (r.uncroppedSize == before)
            break;
        if (!hasValidSize())
        {
            r.croppedSize = QSize(-1, -1);
            break;
        }
        MediaParams const& edit = history().params();
        QVariant const crop = edit.value(EditKey::CropAndRotation);
        QVariant const enabled = edit.value(EditKey::CropEnable);
        r.croppedSize = croppedImageSize(r.uncroppedSize, crop.canConvert<QString>() ? crop.toString() : QString(),
                                         enabled.canConvert<bool>() && enabled.toBool());
        break;
    }
    case MPR_Orientation:
        previous = r.orientation;
        r.orientation = value.toInt();
        break;
    case MPR_CameraMake:
        previous = r.cameraMake;
        r.cameraMake = value.toString();
        break;
    case MPR_CameraModel:
        previous = r.cameraModel;
        r.cameraModel = value.toString();
        break;
    case MPR_LensName:
        previous = r.lensName;
        r.lensName = value.toString();
        break;
    case MPR_35mmFocalLength:
        previous = r.focalLength35mm;
        r.focalLength35mm = value.toFloat();
        break;
    case MPR_FocalLength:
        previous = r.focalLength;
        r.focalLength = value.toFloat();
        break;
    case MPR_ExposureTime:
        previous = r.exposureTime;
        r.exposureTime = value.toString();
        break;
    case MPR_ISO:
        previous = r.iso;
        r.iso = value.toInt();
        break;
    case MPR_FStop:
        previous = r.fStop;
        r.fStop = value.toFloat();
        break;
    case MPR_CameraSerial:
        previous = r.cameraSerial;
        r.cameraSerial = value.toString();
        break;
    case MPR_AuxiliaryText:
        previous = r.auxiliaryText;
        r.auxiliaryText = value.toString();
        break;
    case MPR_Flash:
        previous = r.flash;
        r.flash = intFrom(value);
        break;
    case MPR_FocusDistance:
        previous = r.focusDistance;
        r.focusDistance = floatFrom(value);
        break;
    case MPR_Brightness:
        previous = r.brightness;
        r.brightness = floatFrom(value);
        break;
    case MPR_CamNeutral:
        previous = neutral(r.camNeutral);
        r.camNeutral = StatefulDoubleVector3::fromVariant(value);
        break;
    default:
        // Unknown ids and the derived cropped size are not set here.
        break;
    }
    return previous;
}

QHash<int, QVariant> MediaItem::PrivateData<ImageMediaItem::Data>::propertyValues() const
{
    QHash<int, QVariant> values;
    for (int id : kImageProperties)
        values.insert(id, property(id));
    return values;
}
