#pragma once

#include <QDateTime>
#include <QString>

// What an image item knows of its file beyond pixels: the texts that
// watermarks and the cache's source reads use. Empty or 0 when unknown.
struct ImageMediaItemMetadata
{
    QString copyright;
    QString contactName;
    QString contactEmail;
    QString contactAddress;
    QString title;
    QString description;
    QString name;                 // the item's own name
    QDateTime captureTime;
    // The capture clock's offset from UTC in seconds, where the file records
    // one (Exif's OffsetTimeOriginal).
    bool hasCaptureOffset = false;
    int captureOffset = 0;
    QDateTime editedCaptureTime;  // invalid unless the user changed it
    QString exposureTime;         // as read from the file, e.g. "1/250 s"
    float fNumber = 0.0f;
    int iso = 0;
    float focalLength = 0.0f;     // mm
    QString cameraMake;
    QString cameraModel;
    QString cameraSerial;
    QString lensName;
    float focalLength35mm = 0.0f; // mm
    int flash = 0;
    QString cameraProfileVersion;
    float focusDistance = 0.0f;
    float brightness = 0.0f;      // the camera's brightness value (APEX Bv)
    bool hasBrightness = false;   // brightness was recorded
    // The white point (x, y) and the camera neutral (r, g, b), when known.
    bool hasWhitePoint = false;
    double whiteX = 0.0;
    double whiteY = 0.0;
    bool hasCamNeutral = false;
    float camNeutral[3] = { 0.0f, 0.0f, 0.0f };

    // The edited capture time when set, else the capture time.
    QDateTime effectiveCaptureTime() const
    {
        return editedCaptureTime.isValid() ? editedCaptureTime : captureTime;
    }
};
