/*
 * Binds the generic preset store to the name "BrushPreset" and a factory for brushes.
 */
#include "BrushPresetManager.h"

#include "BrushPreset.h"

BrushPresetManager::BrushPresetManager(QObject *parent)
    : PresetManager(QStringLiteral("BrushPreset"), 1, [] { return new BrushPreset; }, parent)
{
}
