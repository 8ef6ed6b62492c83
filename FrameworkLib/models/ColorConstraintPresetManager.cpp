/*
 * Hands the base class a store name and a function creating ColorConstraintPreset objects.
 */
#include "ColorConstraintPresetManager.h"

#include "ColorConstraintPreset.h"

ColorConstraintPresetManager::ColorConstraintPresetManager(QObject *parent)
    : PresetManager(QStringLiteral("ColorConstraintPreset"), 1, [] { return new ColorConstraintPreset; }, parent)
{
}
