#pragma once

#include <QString>

#include <optional>

class ImageMediaItem;

// The capture data of a photograph that the automatic analysis uses, with
// the APEX values computed from it.
struct CaptureInfo
{
    static constexpr float kUnknownBrightness = 1000.0f;

    QString cameraMake;
    QString cameraModel;
    QString lensName;
    float focalLength = 0.0f;
    float subjectDistance = 0.0f;
    float cameraBrightnessValue = kUnknownBrightness;  // APEX Bv as recorded
    float fNumber = -1.0f;                             // 0 or below: unknown
    float iso = -1.0f;
    float exposureTime = -1.0f;                        // seconds
    int flash = 0;                                     // bit 0: the flash fired
    float Bv = 0.0f;
    float Sv = 0.0f;
    float Tv = 0.0f;
    float Av = 0.0f;

    void readFromMediaItem(ImageMediaItem const& item);
    // False, values unchanged, unless exposure time, f-number and ISO are known.
    bool computeApex();
    bool flashFired() const { return (flash & 1) != 0; }
    std::optional<float> brightnessValue() const;
    std::optional<float> isoValue() const;
    bool hasExposure() const { return exposureTime > 0.0f && fNumber > 0.0f && iso > 0.0f; }
    // Seconds from texts like "1/180 s", "2 s" or "0.5"; empty when the text
    // holds no usable time.
    static std::optional<float> parseExposureTime(QString const& text);
};
