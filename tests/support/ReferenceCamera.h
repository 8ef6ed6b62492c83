#pragma once

#include "CameraNoiseData.h"

// The full-frame 6720 x 4480 reference camera the noise-model tests measure
// against: base ISO 100 at 13.59 stops, ISO 3200 at 10.66 stops.
inline CameraNoiseData referenceCamera()
{
    CameraNoiseData d;
    CameraNoiseData::copyName(d.make, "Test");
    CameraNoiseData::copyName(d.model, "Reference");
    d.xPixels = 6720;
    d.yPixels = 4480;
    d.sensorWidth = 36.0f;
    d.sensorHeight = 24.0f;
    d.baseISO = 100.0f;
    d.baseDR = 13.59f;
    d.highISO = 3200.0f;
    d.highDR = 10.66f;
    d.pixelDeadDim = 0.1f;
    return d;
}
