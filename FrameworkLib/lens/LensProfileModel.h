#pragma once

#include <vector>

// The correction models of the three radial families (distortion, lateral
// chromatic aberration, vignetting), with the constants each one carries.
enum class LensProfileModel : int {
    None = 0,
    DistortionPoly3 = 1,
    DistortionPoly5 = 2,
    DistortionPTLens = 4,
    DistortionManual = 5,
    TCALinear = 11,
    TCAPoly3 = 12,
    TCAManual = 13,
    VignettingPA = 22,
    VignettingNatural = 23,
    VignettingManual = 24,
};

struct ModelParameters
{
    LensProfileModel model = LensProfileModel::None;
    std::vector<double> constants;
};
