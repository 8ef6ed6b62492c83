#pragma once

#include "PartialPresetManager.h"

// Lens-correction presets: the parameters of the category "Lens".
class LensPresetManager : public PartialPresetManager
{
    Q_OBJECT

public:
    explicit LensPresetManager(QObject *parent = nullptr);
};
