#pragma once

#include "Preset.h"

// One fringe colour of the defringe tool: "hue" (0..360 degrees),
// "hueShift" (-30..30) and "hueRange" (0..60, default 10). Other members of
// a stored "_data" are kept and written back.
class DefringeColorPreset : public Preset
{
    Q_OBJECT

public:
    explicit DefringeColorPreset(QObject *parent = nullptr);

    double hue() const;
    double hueShift() const;
    double hueRange() const;
    // Out of range: ignored. Otherwise stored, and dataChanged even when the
    // value is the same (so the store is written).
    void setHue(double hue);
    void setHueShift(double shift);
    void setHueRange(double range);

    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    void setMember(int member, double value);
    // Drops values that are no numbers, clamps the rest, fills in defaults.
    void normalize();

    QJsonObject m_data;
};
