#pragma once

#include "Preset.h"

// The minimal preset of the preset debug window: a flag and a number.
class PresetTest : public Preset
{
    Q_OBJECT

public:
    explicit PresetTest(QObject *parent = nullptr);

    bool someBool() const { return m_someBool; }
    int someInt() const { return m_someInt; }
    void setSomeBool(bool value);
    void setSomeInt(int value);

    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    bool m_someBool = false;
    int m_someInt = -1;
};
