#pragma once

#include <cstdint>

// The sensor data of one camera, as the noise model needs them: pixel counts,
// sensor size, the dynamic range at the base and at a high ISO, and the
// insensitive part of a pixel's pitch. A plain value, copied whole. Empty make
// and model mean that no camera is named.
struct CameraNoiseData
{
    // Copies at most 255 bytes of text and zero-fills the rest of the field,
    // so that both fields always end in a zero byte. A null text empties it.
    static void copyName(char (&field)[256], char const* text);

    char make[256] = {};
    char model[256] = {};
    int32_t xPixels = 0;
    int32_t yPixels = 0;
    float sensorWidth = 36.0f;  // millimetres
    float sensorHeight = 24.0f; // millimetres
    float baseISO = 100.0f;
    float baseDR = 10.0f; // stops, at baseISO
    float highISO = 3200.0f;
    float highDR = 9.0f;       // stops, at highISO
    float pixelDeadDim = 0.0f; // micrometres; 0 or less: the model's default
};
