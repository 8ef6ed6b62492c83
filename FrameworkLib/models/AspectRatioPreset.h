#pragma once

#include "Preset.h"

#include <QSize>

// A crop ratio (width x height); a negative side means the ratio is unset.
class AspectRatioPreset : public Preset
{
    Q_OBJECT

public:
    explicit AspectRatioPreset(QObject *parent = nullptr);

    QSize aspectRatio() const { return QSize(m_width, m_height); }
    bool isUnset() const { return m_width < 0 || m_height < 0; }
    void setAspectRatio(const QSize &ratio);

    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    int m_width = -1;
    int m_height = -1;
};
