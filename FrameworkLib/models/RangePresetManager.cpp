/*
 * Supplies the base class with the store's name and preset factory.
 */
#include "RangePresetManager.h"

#include "RangePreset.h"

RangePresetManager::RangePresetManager(QObject *parent)
    : PresetManager(QStringLiteral("RangePreset"), 1, [] { return new RangePreset; }, parent)
{
}
