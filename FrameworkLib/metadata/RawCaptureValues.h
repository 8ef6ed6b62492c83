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
    QSize rawSize;
    float shutter = 0.0f;          // seconds
    float focalLength = 0.0f;      // mm
    float focalLength35mm = 0.0f;  // mm
    float fNumber = 0.0f;
    float iso = 0.0f;
    QDateTime captureTime;
    QByteArray lensName;      // local 8-bit text, at most 127 bytes
    QByteArray bodySerial;    // at most 63 bytes

    // Opens the file with LibRaw (no unpacking). Never throws.
    static RawCaptureValues read(const QString& path);
};
