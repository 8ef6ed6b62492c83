/*
 * Builds a partial preset manager limited to the parameter keys of category "Shrp".
 */
#include "SharpeningPresetManager.h"

#include "FourCharCode.h"
#include "PartialPreset.h"

SharpeningPresetManager::SharpeningPresetManager(QObject *parent) : PartialPresetManager(QStringLiteral("SharpeningPreset"), PartialPreset::keysInCategory(fourCharCode("Shrp")), parent) {}
