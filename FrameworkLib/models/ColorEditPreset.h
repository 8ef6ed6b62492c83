#pragma once

#include "ColorEdit.h"
#include "Preset.h"

// One colour edit of the colour editor; "_data" is the edit's own JSON form.
class ColorEditPreset : public Preset
{
    Q_OBJECT

public:
    explicit ColorEditPreset(QObject *parent = nullptr);

    ColorEdit colorEdit() const { return m_colorEdit; }
    void setColorEdit(const ColorEdit &edit);

    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    ColorEdit m_colorEdit;
};
