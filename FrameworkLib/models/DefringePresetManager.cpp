/*
 * Passes the base class the keys of a single parameter category, DFGr.
 */
#include "DefringePresetManager.h"

#include "FourCharCode.h"
#include "PartialPreset.h"

DefringePresetManager::DefringePresetManager(QObject *parent) : PartialPresetManager(QStringLiteral("DefringePreset"), PartialPreset::keysInCategory(fourCharCode("DFGr")), parent) {}
