#pragma once

#include "PresetManager.h"

// The store "DefringeColorPreset" of fringe hues (no factory presets).
class DefringeColorPresetManager : public PresetManager
{
    Q_OBJECT

public:
    explicit DefringeColorPresetManager(QObject *parent = nullptr);
};
