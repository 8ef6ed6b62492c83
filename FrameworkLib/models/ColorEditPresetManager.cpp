/*
 * Hands the base class a store name and a function creating ColorEditPreset objects.
 */
#include "ColorEditPresetManager.h"

#include "ColorEditPreset.h"

ColorEditPresetManager::ColorEditPresetManager(QObject *parent)
    : PresetManager(QStringLiteral("ColorEditPreset"), 1, [] { return new ColorEditPreset; }, parent)
{
}
