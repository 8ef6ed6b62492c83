#pragma once

#include <cstdint>

// The geometry of one raw file as the raw reader records it.
struct RawImageInfo
{
    // Size of the developed picture, in sensor pixels.
    int32_t visibleWidth = 0;
    int32_t visibleHeight = 0;
    // The visible size, swapped when the picture is turned by a quarter.
    int32_t orientedWidth = 0;
    int32_t orientedHeight = 0;
    // Exif orientation, 1 to 8.
    int32_t orientation = 0;
    // Set once the visible height has been doubled (cameras with
    // half-height photosites).
    bool heightDoubled = false;
};
