#pragma once

#include "BFImageBuffer.h"

#include <cstdint>

// A sample of the blur stage's buffers as a fraction of full scale: 8-bit
// samples / 255, 16-bit / 32768, float as stored.
inline float blurSampleAt(const void* s, int bytesPerSample)
{
    switch (bytesPerSample) {
    case 1:
        return float(*static_cast<const uint8_t*>(s)) / 255.0f;
    case 2:
        return float(*static_cast<const uint16_t*>(s)) / 32768.0f;
    default:
        return *static_cast<const float*>(s);
    }
}

inline float blurSample(BFImageBuffer const& buffer, Vector2<int> const& p, int channel)
{
    return blurSampleAt(buffer(p, channel), buffer.bytesPerSample);
}
