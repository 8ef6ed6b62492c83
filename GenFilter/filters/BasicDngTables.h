#pragma once

#include "Dng1dTable.h"
#include "DngHueSatMap.h"
#include "DngMatrix.h"

#include <memory>

// The basic panel's DNG tone block, sampled once per render and only read
// while the pixel tasks run.
struct BasicDngTables
{
    BasicDngTables() : colorMatrix(DngMatrix::identity(3)) {}

    Dng1dTable baselineTable;      // always the identity
    Dng1dTable exposureRampTable;  // the exposure ramp of a raw base layer
    Dng1dTable toneTable;          // exposure tone, then the profile tone curve
    // The camera-to-ProPhoto matrix of a raw base layer, else the temperature
    // and tint matrix (3 x 3).
    DngMatrix colorMatrix;
    // A raw base layer's camera profile: its hue/saturation map for the
    // image's white and its look table; invalid (not applied) when the
    // profile has none.
    DngHueSatMap hueSatMap;
    DngHueSatMap lookTable;
    // The tables into a map's value encoding and back; null for a map whose
    // encoding is linear.
    std::unique_ptr<Dng1dTable> hueSatEncodeTable;
    std::unique_ptr<Dng1dTable> hueSatDecodeTable;
    std::unique_ptr<Dng1dTable> lookEncodeTable;
    std::unique_ptr<Dng1dTable> lookDecodeTable;
    bool dehazeEnabled = false;
    float dehazeStrength = 0.0f;
    // A non-raw layer with a temperature or tint adjustment.
    bool whiteBalanceMatrixActive = false;
};
