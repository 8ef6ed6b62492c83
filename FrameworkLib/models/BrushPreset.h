#pragma once

#include "Preset.h"

// The mask brush: width, feathering, flow and whether it erases.
class BrushPreset : public Preset
{
    Q_OBJECT

public:
    explicit BrushPreset(QObject *parent = nullptr);

    double width() const { return m_width; }
    int feather() const { return m_feather; }
    int flow() const { return m_flow; }
    bool erase() const { return m_erase; }
    void setWidth(double width) { m_width = width; }
    void setFeather(int feather) { m_feather = feather; }
    void setFlow(int flow) { m_flow = flow; }
    void setErase(bool erase) { m_erase = erase; }

    // Copies the four brush values; emits nothing (the caller saves).
    void copySettingsFrom(const BrushPreset &other);
    // The brush values as compact JSON text, and back; text that is not a
    // JSON object gives the defaults.
    QString toJsonText() const;
    void fromJsonText(const QString &text);

    // Values out of range (width 0..100, feather and flow 0..100) read as
    // the defaults 15, 100 and 10.
    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    double m_width = 15;
    int m_feather = 100;
    int m_flow = 10;
    bool m_erase = false;
};
