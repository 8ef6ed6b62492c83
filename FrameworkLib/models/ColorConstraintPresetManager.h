#pragma once

#include "PresetManager.h"

// The store "ColorConstraintPreset" of colour-range presets.
class ColorConstraintPresetManager : public PresetManager
{
    Q_OBJECT

public:
    explicit ColorConstraintPresetManager(QObject *parent = nullptr);
};
