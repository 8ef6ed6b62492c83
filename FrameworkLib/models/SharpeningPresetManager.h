#pragma once

#include "PartialPresetManager.h"

// Sharpening presets: the parameters of the category "Shrp".
class SharpeningPresetManager : public PartialPresetManager
{
    Q_OBJECT

public:
    explicit SharpeningPresetManager(QObject *parent = nullptr);
};
