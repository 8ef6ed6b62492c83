/*
 * Passes the base class a preset name and the keys of one category.
 */
#include "LensPresetManager.h"

#include "FourCharCode.h"
#include "PartialPreset.h"

LensPresetManager::LensPresetManager(QObject *parent) : PartialPresetManager(QStringLiteral("LensPreset"), PartialPreset::keysInCategory(fourCharCode("Lens")), parent) {}
