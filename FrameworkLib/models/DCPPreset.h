#pragma once

#include "Preset.h"

// A DNG camera profile file (a plain file name in one of the two DCP
// folders) and the camera model it was made for.
class DCPPreset : public Preset
{
    Q_OBJECT

public:
    explicit DCPPreset(QObject *parent = nullptr);

    QString filename() const { return m_filename; }
    QString cameraModel() const { return m_cameraModel; }
    void setFilename(const QString &filename);
    void setCameraModel(const QString &model);

    // A stored "filename" with a folder part reads as empty.
    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    QString m_filename;
    QString m_cameraModel;
};
