/*
 * Passes the base class a store name and one category's parameter keys.
 */
#include "NoiseReductionPresetManager.h"

#include "FourCharCode.h"
#include "PartialPreset.h"

NoiseReductionPresetManager::NoiseReductionPresetManager(QObject *parent) : PartialPresetManager(QStringLiteral("NoiseReductionPreset"), PartialPreset::keysInCategory(fourCharCode("NsRd")), parent) {}
