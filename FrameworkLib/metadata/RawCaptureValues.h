#pragma once

#include <QDateTime>
#include <QSize>
#include <QString>

// Capture values of a raw file as the raw decoder reads them, for files whose
// Exif Exiv2 cannot read (CR3). Zero or empty where the file holds nothing.
struct RawCaptureValues
{
    // False when the decoder could not open the file; the other fields are
    // then meaningless.
    bool ok = false;
    QSize rawSize{-1, -1};
    float shutter = -10000.0f;     // seconds; the default says "not read"
    float focalLength = 0.0f;      // mm
    float focalLength35mm = 0.0f;  // mm
    // Snapped to the standard stop it lies within 0.01 of (5.5999 gives 5.6).
    float fNumber = 0.0f;
    float iso = 0.0f;
    qint64 timestamp = -1;         // seconds since 1970, UTC
    QDateTime captureTime;         // the timestamp when it is above 0
    QByteArray lensName;           // local 8-bit text, at most 128 bytes
    QByteArray bodySerial;         // at most 64 bytes
    QByteArray internalBodySerial; // at most 64 bytes

    // Opens the file with LibRaw (no unpacking). Never throws.
    static RawCaptureValues read(const QString& path);
};
