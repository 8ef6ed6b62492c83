#pragma once

#include "ParametersForISO.h"

#include <vector>

// The render settings a camera profile gives its raws: monochrome or colour,
// the colour channel count, the ISO table and the neutral look values.
struct ProcessingParameters
{
    bool monochrome = false;
    std::vector<ParametersForISO> parametersForISO;
    int colorChannels = 3;
    double bfNeutralTemperature = 0.0;
    double bfNeutralTint = 0.0;
    double bfKelvinTemperatureAdjustment = 0.0;
    double bfKelvinTintAdjustment = 0.0;
    double bfNeutralExposure = 0.0;
    double bfNeutralContrast = 0.0;
    double bfNeutralSaturation = 0.0;
};
