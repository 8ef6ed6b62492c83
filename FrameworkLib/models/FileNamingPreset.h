#pragma once

#include "FileNamingSettings.h"
#include "Preset.h"

class SequenceGenerator;

// A preset holding one whole FileNamingSettings; every change of the held
// settings marks the preset changed.
class FileNamingPreset : public Preset
{
    Q_OBJECT

public:
    explicit FileNamingPreset(SequenceGenerator *sequenceGenerator, QObject *parent = nullptr);

    FileNamingSettings &settings() { return m_settings; }
    const FileNamingSettings &settings() const { return m_settings; }
    void setSettings(const FileNamingSettings &settings);

    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    FileNamingSettings m_settings;
};
