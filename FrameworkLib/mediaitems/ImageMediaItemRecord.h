#pragma once

#include "StatefulDoubleVector2.h"
#include "StatefulDoubleVector3.h"

#include <QDateTime>
#include <QHash>
#include <QSize>
#include <QString>
#include <QVariant>

// What only images hold beside the common item data: the capture metadata
// the browser shows, the white point and camera neutral, the pixel size
// before and after the crop, the orientation and the two capture times. It
// answers these values by property id; every holder of an image's values
// (ImageMediaItem, ImageMediaItemData) reads and writes them through it.
struct ImageMediaItemRecord
{
    QDateTime captureTime;           // read from the file
    // The camera clock's offset from UTC, in seconds, where the file records it.
    bool hasCaptureOffset = false;
    int captureOffset = 0;
    QString cameraMake;
    QString cameraModel;
    QString lensName;
    float focalLength35mm = 0.0f;
    float focalLength = 0.0f;
    QString exposureTime;            // such as "1/180 s"
    int iso = 0;
    float fStop = 0.0f;
    QString cameraSerial;
    QString auxiliaryText;           // the camera profiles' version the item was read with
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

    // Whether the id names one of these values.
    static bool holds(int id);
    // The value; an invalid QVariant for an id the record does not hold.
    QVariant property(int id) const;
    // Stores the value converted to the field's type and returns the value
    // before the call; invalid, nothing changed, for ids the record does not
    // hold and for the read-only cropped size. A new uncropped size leaves
    // the cropped size to the holder, which knows the edit.
    QVariant setProperty(int id, const QVariant& value);
    // Every value by id.
    QHash<int, QVariant> propertyValues() const;
};
