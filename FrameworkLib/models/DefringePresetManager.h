#pragma once

#include "PartialPresetManager.h"

// Defringe presets: the parameters of the category "DFGr".
class DefringePresetManager : public PartialPresetManager
{
    Q_OBJECT

public:
    explicit DefringePresetManager(QObject *parent = nullptr);
};
