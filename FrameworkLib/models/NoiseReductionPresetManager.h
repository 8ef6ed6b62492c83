#pragma once

#include "PartialPresetManager.h"

// Noise-reduction presets: the parameters of the category "NsRd".
class NoiseReductionPresetManager : public PartialPresetManager
{
    Q_OBJECT

public:
    explicit NoiseReductionPresetManager(QObject *parent = nullptr);
};
