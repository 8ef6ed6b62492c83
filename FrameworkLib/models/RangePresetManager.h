#pragma once

#include "PresetManager.h"

// The store "RangePreset" of the hue, saturation and luminance range tools (told apart by category).
class RangePresetManager : public PresetManager
{
    Q_OBJECT

public:
    explicit RangePresetManager(QObject *parent = nullptr);
};
