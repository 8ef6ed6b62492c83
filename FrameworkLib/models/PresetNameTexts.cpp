/*
 * Looks each text up anew on every call, so a translator installed later takes effect at once.
 */
#include "PresetNameTexts.h"

#include <QCoreApplication>

QString PresetNameTexts::custom()
{
    return QCoreApplication::translate("QObject", "Custom");
}

QString PresetNameTexts::newPreset()
{
    return QCoreApplication::translate("QObject", "New Preset");
}
