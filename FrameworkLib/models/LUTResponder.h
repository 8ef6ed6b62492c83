#pragma once

#include <QString>

class LUTPreset;

// What the LUT presets need of the LUT panel: the LUT in use and its
// settings, and where saved and chosen presets go.
class LUTResponder
{
public:
    virtual ~LUTResponder() = default;

    virtual QString currentLutFilename() = 0;
    virtual int currentColorSpace() = 0;
    virtual int currentInterpolationMethod() = 0;
    virtual int currentDimensions() = 0;
    virtual int currentSize() = 0;
    virtual void onPresetSaved(LUTPreset *preset) = 0;
    virtual void applyLutPreset(LUTPreset *preset) = 0;
};
