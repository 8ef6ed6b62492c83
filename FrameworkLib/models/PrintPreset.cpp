/*
 * Passes each change signal of the settings on as the preset's own.
 */
#include "PrintPreset.h"

PrintPreset::PrintPreset(QObject *parent) : Preset(parent)
{
    connect(&m_settings, &PrintSettings::dataChanged, this, &Preset::dataChanged);
}
