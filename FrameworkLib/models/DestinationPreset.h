#pragma once

#include "DestinationSettings.h"
#include "Preset.h"

class SequenceGenerator;

// A preset holding one whole DestinationSettings; every change of the held
// settings marks the preset changed.
class DestinationPreset : public Preset
{
    Q_OBJECT

public:
    explicit DestinationPreset(SequenceGenerator *sequenceGenerator, QObject *parent = nullptr);

    DestinationSettings &settings() { return m_settings; }
    const DestinationSettings &settings() const { return m_settings; }
    void setSettings(const DestinationSettings &settings);

    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    DestinationSettings m_settings;
};
