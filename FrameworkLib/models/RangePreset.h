#pragma once

#include "Preset.h"

// One range of the hue, saturation and luminance range tools: the points
// "featherFrom", "from", "to" and "featherTo" (indexes 0 to 3). Other
// members of a stored "_data" are kept and written back.
class RangePreset : public Preset
{
    Q_OBJECT

public:
    explicit RangePreset(QObject *parent = nullptr);

    double value(int index) const;
    // Stores the point without dataChanged: callers create presets inside an
    // update bracket whose end writes the store.
    void setValue(int index, double value);

    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    void normalize();

    QJsonObject m_data;
};
