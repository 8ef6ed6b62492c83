#pragma once

#include "LCHpod.h"
#include "Preset.h"

// One colour range of a colour-range mask: hue, saturation and lightness
// membership curves, each four points ("hue", "sat", "lum" in "_data").
class ColorConstraintPreset : public Preset
{
    Q_OBJECT

public:
    explicit ColorConstraintPreset(QObject *parent = nullptr);

    const LCHpod &constraint() const { return m_constraint; }
    // Emits dataChanged unless all twelve points equal the held ones.
    void setConstraint(const LCHpod &constraint);

    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    LCHpod m_constraint;
};
