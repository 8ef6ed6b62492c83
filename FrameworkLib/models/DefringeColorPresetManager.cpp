/*
 * Hands the base class a store name and a function creating DefringeColorPreset objects.
 */
#include "DefringeColorPresetManager.h"

#include "DefringeColorPreset.h"

DefringeColorPresetManager::DefringeColorPresetManager(QObject *parent)
    : PresetManager(QStringLiteral("DefringeColorPreset"), 1, [] { return new DefringeColorPreset; }, parent)
{
}
