#pragma once

#include "PartialPresetManager.h"

// Transform presets: the crop and transform value "CrTx" alone.
class TransformPresetManager : public PartialPresetManager
{
    Q_OBJECT

public:
    explicit TransformPresetManager(QObject *parent = nullptr);
};
