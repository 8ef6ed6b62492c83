#pragma once

#include "PresetManager.h"

// The store "BrushPreset" of mask brushes and erasers.
class BrushPresetManager : public PresetManager
{
    Q_OBJECT

public:
    explicit BrushPresetManager(QObject *parent = nullptr);
};
