#pragma once

#include <QString>

class DCPPreset;

// What the camera-profile presets need of the panel that shows the profile:
// the profile in use, and where saved and chosen presets go.
class DCPResponder
{
public:
    virtual ~DCPResponder() = default;

    virtual QString currentDcpFilename() = 0;
    virtual QString currentCameraModel() = 0;
    virtual void onPresetSaved(DCPPreset *preset) = 0;
    virtual void applyDcpPreset(DCPPreset *preset) = 0;
};
