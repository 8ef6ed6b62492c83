#pragma once

#include "PresetManager.h"

// The store "ColorEditPreset" of the colour editor's edits.
class ColorEditPresetManager : public PresetManager
{
    Q_OBJECT

public:
    explicit ColorEditPresetManager(QObject *parent = nullptr);
};
