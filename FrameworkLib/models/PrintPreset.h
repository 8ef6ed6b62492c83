#pragma once

#include "Preset.h"
#include "PrintSettings.h"

// The print dialog's settings as a preset; "_data" is the settings object.
class PrintPreset : public Preset
{
    Q_OBJECT

public:
    explicit PrintPreset(QObject *parent = nullptr);

    // Changed in place by callers; every change makes the manager save.
    PrintSettings &settings() { return m_settings; }
    const PrintSettings &settings() const { return m_settings; }
    void setSettings(const PrintSettings &settings) { m_settings = settings; }

    void readData(const QJsonObject &data) override { m_settings.fromJson(data); }
    void writeData(QJsonObject &data) const override { m_settings.toJson(data); }

private:
    PrintSettings m_settings;
};
