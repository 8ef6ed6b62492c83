#include "ImageMediaItem.h"

#include "CroppedSize.h"
#include "DoubleVector2.h"
#include "DoubleVector3.h"
#include "EditParameterKeys.h"
#include "MediaItemPropertyID.h"
#include "StatefulDoubleVector2.h"
#include "StatefulDoubleVector3.h"
#include "Stroke.h"
#include "StrokeList.h"

namespace {

// The edit history of an item never edited. New items share it until their
// first change, which detaches their own copy: a catalog of many thousand
// items would otherwise hold as many empty edits.
const MediaParamsHistory &emptyHistory()
{
    static const MediaParamsHistory history;
    return history;
}

} // namespace

ImageMediaItem::ImageMediaItem(const QUuid &id, int fileType, int orientation, const QSize &imageSize)
    : MediaItem(id, ImageItem)
    , m_fileType(fileType)
    , m_orientation(orientation)
    , m_imageSize(imageSize)
    , m_params(emptyHistory().params())
    , m_history(emptyHistory())
{
}

MediaItemPtr ImageMediaItem::clone() const
{
    return std::make_shared<ImageMediaItem>(*this);
}

void ImageMediaItem::resetEdits()
{
    MediaItem::resetEdits();
    setHistory(MediaParamsHistory());
    for (QString* text : { &m_metadata.name, &m_metadata.title, &m_metadata.description, &m_metadata.copyright,
                           &m_metadata.contactName, &m_metadata.contactAddress, &m_metadata.contactEmail })
        text->clear();
}

void ImageMediaItem::copyFileAndEditData(const MediaItem& other)
{
    MediaItem::copyFileAndEditData(other);
    m_folder = mediaFile().path().folder();
    m_fileName = mediaFile().path().fileName();
    const auto* image = dynamic_cast<const ImageMediaItem*>(&other);
    if (!image)
        return;
    m_fileType = image->m_fileType;
    m_orientation = image->m_orientation;
    m_imageSize = image->m_imageSize;
    m_croppedSize = image->m_croppedSize;
    m_params = image->m_params;
    m_history = image->m_history;
    m_metadata = image->m_metadata;
    m_cachedWhitePointValid = false;
    m_loaded = image->m_loaded;
}

QString ImageMediaItem::filePath() const
{
    if (m_folder.isEmpty() || m_folder.endsWith(QLatin1Char('/')))
        return m_folder + m_fileName;
    return m_folder + QLatin1Char('/') + m_fileName;
}

QVariant ImageMediaItem::property(int id) const
{
    const ImageMediaItemMetadata& m = m_metadata;
    switch (id) {
    case MPR_FileType:
        return m_fileType;
    case MPR_OverallValidity:
        return overallValidity();
    case MPR_FileValidity:
        return mediaFileValidity();
    case MPR_SidecarValidity:
        return sidecarValidity();
    case MPR_CaptureTime:
        return m.captureTime;
    case MPR_WhitePoint: {
        DoubleVector2 white;
        white.x = m.whiteX;
        white.y = m.whiteY;
        return white.toVariant();
    }
    case MPR_EditedCaptureTime:
        return m.effectiveCaptureTime();
    case MPR_UncroppedSize:
        return m_imageSize;
    case MPR_Dimensions:
        return croppedSize();
    case MPR_EditHistory:
        return QVariant::fromValue(m_history);
    case MPR_Name:
        return m.name;
    case MPR_Title:
        return m.title;
    case MPR_Description:
        return m.description;
    case MPR_OriginalOrientation:
        return m_orientation;
    case MPR_CopyrightString:
        return m.copyright;
    case MPR_ContactName:
        return m.contactName;
    case MPR_ContactAddress:
        return m.contactAddress;
    case MPR_ContactEMail:
        return m.contactEmail;
    case MPR_CameraMake:
        return m.cameraMake;
    case MPR_CameraModel:
        return m.cameraModel;
    case MPR_LensName:
        return m.lensName;
    case MPR_35mmFocalLength:
        return m.focalLength35mm;
    case MPR_FocalLength:
        return m.focalLength;
    case MPR_ExposureTime:
        return m.exposureTime;
    case MPR_ISO:
        return m.iso;
    case MPR_FStop:
        return m.fNumber;
    case MPR_CameraSerial:
        return m.cameraSerial;
    case MPR_CameraProfileVersion:
        return m.cameraProfileVersion;
    case MPR_Flash:
        return m.flash;
    case MPR_FocusDistance:
        return m.focusDistance;
    case MPR_Brightness:
        return m.brightness;
    case MPR_CamNeutral: {
        DoubleVector3 neutral;
        neutral.x = m.camNeutral[0];
        neutral.y = m.camNeutral[1];
        neutral.z = m.camNeutral[2];
        return neutral.toVariant();
    }
    default:
        return MediaItem::property(id);
    }
}

QVariant ImageMediaItem::setProperty(int id, const QVariant& value)
{
    const QVariant previous = property(id);
    ImageMediaItemMetadata& m = m_metadata;
    switch (id) {
    case MPR_FileName:
    case MPR_FilePath:
    case MPR_Path:
        MediaItem::setProperty(id, value);
        m_folder = mediaFile().path().folder();
        m_fileName = mediaFile().path().fileName();
        return previous;
    case MPR_FileValidity:
        setMediaFileValidity(value.toInt());
        return previous;
    case MPR_SidecarValidity:
        setSidecarValidity(value.toInt());
        return previous;
    case MPR_CaptureTime:
        m.captureTime = value.toDateTime();
        return previous;
    case MPR_WhitePoint: {
        const StatefulDoubleVector2 white = StatefulDoubleVector2::fromVariant(value);
        m.whiteX = white.x;
        m.whiteY = white.y;
        m.hasWhitePoint = white.isSet();
        return previous;
    }
    case MPR_EditedCaptureTime: {
        // The previous edited time, null when it was never changed: the
        // getter's fallback to the file's time is no value of this field.
        const QVariant edited(m.editedCaptureTime);
        m.editedCaptureTime = value.toDateTime();
        return edited;
    }
    case MPR_UncroppedSize: {
        const QSize size = value.toSize();
        if (size != m_imageSize) {
            m_imageSize = size;
            updateCropCache(0);
        }
        return previous;
    }
    case MPR_EditHistory:
        setHistory(value.value<MediaParamsHistory>());
        // A new edit may crop differently: the grid and the preview size
        // the item by its cropped size.
        updateCropCache(0);
        return previous;
    case MPR_Name:
        m.name = value.toString();
        return previous;
    case MPR_Title:
        m.title = value.toString();
        return previous;
    case MPR_Description:
        m.description = value.toString();
        return previous;
    case MPR_OriginalOrientation:
        m_orientation = value.toInt();
        return previous;
    case MPR_CopyrightString:
        m.copyright = value.toString();
        return previous;
    case MPR_ContactName:
        m.contactName = value.toString();
        return previous;
    case MPR_ContactAddress:
        m.contactAddress = value.toString();
        return previous;
    case MPR_ContactEMail:
        m.contactEmail = value.toString();
        return previous;
    case MPR_CameraMake:
        m.cameraMake = value.toString();
        return previous;
    case MPR_CameraModel:
        m.cameraModel = value.toString();
        return previous;
    case MPR_LensName:
        m.lensName = value.toString();
        return previous;
    case MPR_35mmFocalLength:
        m.focalLength35mm = value.toFloat();
        return previous;
    case MPR_FocalLength:
        m.focalLength = value.toFloat();
        return previous;
    case MPR_ExposureTime:
        m.exposureTime = value.toString();
        return previous;
    case MPR_ISO:
        m.iso = value.toInt();
        return previous;
    case MPR_FStop:
        m.fNumber = value.toFloat();
        return previous;
    case MPR_CameraSerial:
        m.cameraSerial = value.toString();
        return previous;
    case MPR_CameraProfileVersion:
        m.cameraProfileVersion = value.toString();
        return previous;
    case MPR_Flash:
        m.flash = value.toInt();
        return previous;
    case MPR_FocusDistance:
        m.focusDistance = value.toFloat();
        return previous;
    case MPR_Brightness:
        m.brightness = value.toFloat();
        m.hasBrightness = value.isValid();
        return previous;
    case MPR_CamNeutral: {
        // A value that is no camera neutral leaves the item without one
        // rather than with the old one.
        StatefulDoubleVector3 neutral;
        if (value.userType() == StatefulDoubleVector3::metaType()) {
            neutral = value.value<StatefulDoubleVector3>();
        } else if (value.canConvert<DoubleVector3>()) {
            const DoubleVector3 plain = value.value<DoubleVector3>();
            neutral = StatefulDoubleVector3{plain.x, plain.y, plain.z, 1};
        }
        m.camNeutral[0] = float(neutral.x);
        m.camNeutral[1] = float(neutral.y);
        m.camNeutral[2] = float(neutral.z);
        m.hasCamNeutral = neutral.isSet();
        return previous;
    }
    case MPR_Dimensions:
        return QVariant();
    default:
        return MediaItem::setProperty(id, value);
    }
}

QHash<int, QVariant> ImageMediaItem::searchableProperties() const
{
    QHash<int, QVariant> values = MediaItem::searchableProperties();
    for (int id : { MPR_Name, MPR_Title, MPR_Description, MPR_CopyrightString, MPR_ContactName, MPR_ContactAddress,
                    MPR_ContactEMail, MPR_CameraMake, MPR_CameraModel, MPR_LensName, MPR_35mmFocalLength,
                    MPR_FocalLength, MPR_ExposureTime, MPR_ISO, MPR_FStop, MPR_CameraSerial, MPR_CameraProfileVersion,
                    MPR_CaptureTime, MPR_EditedCaptureTime })
        values.insert(id, property(id));
    values.insert(MPR_HasEdits, m_params.hasEdits());
    return values;
}

QSize ImageMediaItem::croppedSizeOfEdit() const
{
    return croppedSizeForParams(*this, m_params);
}

void ImageMediaItem::updateCropCache(int key)
{
    // Key 0 always recomputes; only a single key needs the (costly) look at
    // which crop handling the edit uses.
    if (key != 0) {
        const bool legacy = m_params.needsLegacyCropHandling();
        const bool concernsCrop
            = legacy ? (key == EditKey::CropEnable || key == EditKey::CropAndRotation) : key == EditKey::Transform;
        if (!concernsCrop)
            return;
    }
    const bool showable = overallValidity() == 0 && pixelWidth() >= 0 && pixelHeight() >= 0;
    m_croppedSize = showable ? croppedSizeOfEdit() : QSize(-1, -1);
}

bool ImageMediaItem::setCropEnabled(bool enabled)
{
    const bool previous = m_params.value(EditKey::CropEnable).toBool();
    writeCurrentEdit(EditKey::CropEnable, enabled);
    m_croppedSize = croppedSizeOfEdit();
    return previous;
}

QString ImageMediaItem::setCropRect(const QString &rect)
{
    const QString previous = m_params.value(EditKey::CropAndRotation).toString();
    writeCurrentEdit(EditKey::CropAndRotation, rect);
    m_croppedSize = croppedSizeOfEdit();
    return previous;
}

QString ImageMediaItem::setCropAspect(const QString &aspect)
{
    const QString previous = m_params.value(EditKey::AspectRatio).toString();
    writeCurrentEdit(EditKey::AspectRatio, aspect);
    return previous;
}

void ImageMediaItem::writeCurrentEdit(int key, const QVariant &value)
{
    // The history is what the catalog and the sidecar store: a crop written
    // into params() alone would be lost with the next save.
    m_params.setValue(key, value);
    m_history.setValue(key, value);
}

bool ImageMediaItem::hasSegmentationRegions() const
{
    for (int i = 0; i < m_params.layerCount(); ++i) {
        const QVariant strokes = m_params.layer(i).values.value(EditKey::BrushStrokes);
        if (!strokes.isValid())
            continue;
        if (StrokeList::fromVariant(strokes).indexOfFirst(Stroke::SegmentationKind) >= 0)
            return true;
    }
    return false;
}
