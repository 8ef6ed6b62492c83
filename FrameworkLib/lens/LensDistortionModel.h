#pragma once

#include "LensProfileModel.h"

// A lens distortion polynomial at one focal length: DistortionPoly3 reads a
// (k1) only, DistortionPTLens reads a, b and c.
struct LensDistortionModel
{
    float focalLength = 0;
    float cropFactor = 0;
    float a = 0;
    float b = 0;
    float c = 0;
    LensProfileModel model = LensProfileModel::None;
};
