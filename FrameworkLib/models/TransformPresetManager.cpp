/*
 * Hands the base class the preset type name and its one value code.
 */
#include "TransformPresetManager.h"

#include "FourCharCode.h"

TransformPresetManager::TransformPresetManager(QObject *parent)
    : PartialPresetManager(QStringLiteral("TransformPreset"), {quint32(fourCharCode("CrTx"))}, parent)
{
}
