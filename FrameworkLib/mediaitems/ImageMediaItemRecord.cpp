/*
 * Maps property ids to the record's fields through one switch for reading and one for writing,
 * converting between QVariant and the field types. The id table is what holds searches and
 * propertyValues walks, so a new property needs an entry there as well as a case in both switches.
 * A write hands back what the field held before, which lets a holder such as ImageMediaItemData
 * see whether the value really changed.
 */
#include "ImageMediaItemRecord.h"

#include "DoubleVector2.h"
#include "DoubleVector3.h"
#include "MediaItemPropertyID.h"

namespace {

// An int passes straight through; anything else goes through Qt's conversion, with 0 on failure:
// the text "16" gives 16, the text "auto" gives 0.
int intFrom(const QVariant& value)
{
    if (value.userType() == QMetaType::Int)
        return value.toInt();
    bool ok = false;
    int const v = value.toInt(&ok);
    return ok ? v : 0;
}

// Works as intFrom does, for float fields: a value that cannot be converted becomes 0.
float floatFrom(const QVariant& value)
{
    if (value.userType() == QMetaType::Float)
        return value.toFloat();
    bool ok = false;
    float const v = value.toFloat(&ok);
    return ok ? v : 0.0f;
}

// Only the coordinates go into the variant, not the state, so a reader cannot tell from the result
// whether the white point was set.
QVariant whitePoint(const StatefulDoubleVector2& v)
{
    return DoubleVector2{v.x, v.y}.toVariant();
}

QVariant neutral(const StatefulDoubleVector3& v)
{
    return DoubleVector3{v.x, v.y, v.z}.toVariant();
}

// Must list the same ids as the cases in property(): an id missing here is answered by property()
// but denied by holds() and left out of propertyValues().
const int kProperties[] = {
    MPR_CaptureTime,   MPR_WhiteXY,      MPR_EditedCaptureTime, MPR_UncroppedSize, MPR_Dimensions,
    MPR_Orientation,   MPR_CameraMake,   MPR_CameraModel,       MPR_LensName,      MPR_35mmFocalLength,
    MPR_FocalLength,   MPR_ExposureTime, MPR_ISO,               MPR_FStop,         MPR_CameraSerial,
    MPR_AuxiliaryText, MPR_Flash,        MPR_FocusDistance,     MPR_Brightness,    MPR_CamNeutral,
    MPR_CaptureOffset,
};

}  // namespace

bool ImageMediaItemRecord::holds(int id)
{
    for (int known : kProperties)
        if (known == id)
            return true;
    return false;
}

QVariant ImageMediaItemRecord::property(int id) const
{
    switch (id)
    {
    case MPR_CaptureTime: return captureTime;
    // An offset of 0 is a real answer, a clock on UTC, so an unknown offset reads as an invalid
    // QVariant instead of 0.
    case MPR_CaptureOffset: return hasCaptureOffset ? QVariant(captureOffset) : QVariant();
    case MPR_WhiteXY: return whitePoint(whiteXY);
    // Never null while the capture time is known. Writing this result back through setProperty
    // would turn the file's time into a stored edit.
    case MPR_EditedCaptureTime: return editedCaptureTime.isNull() ? captureTime : editedCaptureTime;
    case MPR_UncroppedSize: return uncroppedSize;
    // These dimensions are the size after the crop; the size before it has its own id above.
    case MPR_Dimensions: return croppedSize;
    case MPR_Orientation: return orientation;
    case MPR_CameraMake: return cameraMake;
    case MPR_CameraModel: return cameraModel;
    case MPR_LensName: return lensName;
    case MPR_35mmFocalLength: return focalLength35mm;
    case MPR_FocalLength: return focalLength;
    case MPR_ExposureTime: return exposureTime;
    case MPR_ISO: return iso;
    case MPR_FStop: return fStop;
    case MPR_CameraSerial: return cameraSerial;
    case MPR_AuxiliaryText: return auxiliaryText;
    case MPR_Flash: return flash;
    case MPR_FocusDistance: return focusDistance;
    case MPR_Brightness: return brightness;
    case MPR_CamNeutral: return neutral(camNeutral);
    default: return QVariant();
    }
}

QVariant ImageMediaItemRecord::setProperty(int id, const QVariant& value)
{
    // Stays invalid unless a case below fills it, which is how a caller recognises an id that was
    // not written.
    QVariant previous;
    switch (id)
    {
    case MPR_CaptureTime:
        previous = captureTime;
        captureTime = value.toDateTime();
        break;
    case MPR_CaptureOffset:
        previous = hasCaptureOffset ? QVariant(captureOffset) : QVariant();
        // Validity alone decides whether an offset is recorded: 7200 stores two hours, while an
        // invalid QVariant clears flag and number together. The previous value follows the same
        // convention, so passing it back restores the former state.
        hasCaptureOffset = value.isValid();
        captureOffset = hasCaptureOffset ? intFrom(value) : 0;
        break;
    case MPR_WhiteXY:
        previous = whitePoint(whiteXY);
        whiteXY = StatefulDoubleVector2::fromVariant(value);
        break;
    case MPR_EditedCaptureTime:
        // The stored edit itself: null while never edited, though a read falls back to the file's time.
        previous = editedCaptureTime;
        // An invalid QVariant yields a null time, which removes the edit; reads then give the
        // capture time again.
        editedCaptureTime = value.toDateTime();
        break;
    case MPR_UncroppedSize:
        previous = uncroppedSize;
        // The cropped size is now out of step until the holder recomputes it, as
        // ImageMediaItemData::setProperty does.
        uncroppedSize = value.toSize();
        break;
    case MPR_Orientation:
        previous = orientation;
        orientation = value.toInt();
        break;
    case MPR_CameraMake:
        previous = cameraMake;
        cameraMake = value.toString();
        break;
    case MPR_CameraModel:
        previous = cameraModel;
        cameraModel = value.toString();
        break;
    case MPR_LensName:
        previous = lensName;
        lensName = value.toString();
        break;
    case MPR_35mmFocalLength:
        previous = focalLength35mm;
        focalLength35mm = value.toFloat();
        break;
    case MPR_FocalLength:
        previous = focalLength;
        focalLength = value.toFloat();
        break;
    case MPR_ExposureTime:
        previous = exposureTime;
        exposureTime = value.toString();
        break;
    case MPR_ISO:
        previous = iso;
        iso = value.toInt();
        break;
    case MPR_FStop:
        previous = fStop;
        fStop = value.toFloat();
        break;
    case MPR_CameraSerial:
        previous = cameraSerial;
        cameraSerial = value.toString();
        break;
    case MPR_AuxiliaryText:
        previous = auxiliaryText;
        auxiliaryText = value.toString();
        break;
    case MPR_Flash:
        previous = flash;
        flash = intFrom(value);
        break;
    case MPR_FocusDistance:
        previous = focusDistance;
        focusDistance = floatFrom(value);
        break;
    case MPR_Brightness:
        previous = brightness;
        brightness = floatFrom(value);
        break;
    case MPR_CamNeutral:
        // A value that is no camera neutral leaves none (state 0) rather
        // than the old one.
        previous = neutral(camNeutral);
        camNeutral = StatefulDoubleVector3::fromVariant(value);
        break;
    default:
        // Unknown ids and the derived cropped size are not set here.
        break;
    }
    return previous;
}

QHash<int, QVariant> ImageMediaItemRecord::propertyValues() const
{
    QHash<int, QVariant> values;
    // Reading through property() applies its rules here too: the edited time falls back to the
    // capture time, and an unknown capture offset still gets a key, with an invalid value.
    for (int id : kProperties)
        values.insert(id, property(id));
    return values;
}
