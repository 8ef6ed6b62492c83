/*
 * Stores the held naming settings as the preset's JSON data and passes their change signal on as
 * its own.
 */
#include "FileNamingPreset.h"

FileNamingPreset::FileNamingPreset(SequenceGenerator *sequenceGenerator, QObject *parent) : Preset(parent)
{
    m_settings.setSequenceGenerator(sequenceGenerator);
    connect(&m_settings, &FileNamingSettings::dataChanged, this, &Preset::dataChanged);
}

void FileNamingPreset::setSettings(const FileNamingSettings &settings)
{
    // Assigns into the existing member, so the connection made in the constructor stays in place.
    m_settings = settings;
}

void FileNamingPreset::readData(const QJsonObject &data)
{
    m_settings.setJson(data);
}

void FileNamingPreset::writeData(QJsonObject &data) const
{
    data = m_settings.toJson();
}
