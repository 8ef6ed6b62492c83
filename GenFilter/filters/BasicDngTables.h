#pragma once

#include "Dng1dTable.h"
#include "DngMatrix.h"

// The basic panel's DNG tone block, sampled once per render and only read
// while the pixel tasks run.
//
// Our DNG layer's camera profiles carry no hue/saturation maps or look tables,
// so the block has none to apply.
struct BasicDngTables
{
    BasicDngTables() : colorMatrix(DngMatrix::identity(3)) {}

    Dng1dTable baselineTable;      // always the identity
    Dng1dTable exposureRampTable;  // the exposure ramp of a raw base layer
    Dng1dTable toneTable;          // exposure tone, then the profile tone curve
    // The camera-to-ProPhoto matrix of a raw base layer, else the temperature
    // and tint matrix (3 x 3).
    DngMatrix colorMatrix;
    bool dehazeEnabled = false;
    float dehazeStrength = 0.0f;
    // A non-raw layer with a temperature or tint adjustment.
    bool whiteBalanceMatrixActive = false;
};
