/*
 * Wraps a DestinationSettings as a preset and leaves JSON to it. The settings' dataChanged is
 * relayed as the preset's own, so setSettings has no emit itself.
 */
#include "DestinationPreset.h"

DestinationPreset::DestinationPreset(SequenceGenerator *sequenceGenerator, QObject *parent) : Preset(parent)
{
    m_settings.setSequenceGenerator(sequenceGenerator);
    connect(&m_settings, &DestinationSettings::dataChanged, this, &Preset::dataChanged);
}

void DestinationPreset::setSettings(const DestinationSettings &settings)
{
    m_settings = settings;
}

void DestinationPreset::readData(const QJsonObject &data)
{
    m_settings.setJson(data);
}

void DestinationPreset::writeData(QJsonObject &data) const
{
    m_settings.toJson(data);
}
