/*
 * Holds a profile file name and a camera model; each setter signals a change only when the value
 * differs, and readData replaces both without a signal.
 */
#include "DCPPreset.h"

#include "PresetFileFolders.h"

#include <QJsonValue>

DCPPreset::DCPPreset(QObject *parent) : Preset(parent) {}

void DCPPreset::setFilename(const QString &filename)
{
    if (filename == m_filename)
        return;
    m_filename = filename;
    emit dataChanged();
}

void DCPPreset::setCameraModel(const QString &model)
{
    if (model == m_cameraModel)
        return;
    m_cameraModel = model;
    emit dataChanged();
}

void DCPPreset::readData(const QJsonObject &data)
{
    // A missing or non-string member reads as an empty string, so no value from before the read
    // survives.
    m_filename = PresetFileFolders::plainFileName(data.value(QStringLiteral("filename")).toString());
    m_cameraModel = data.value(QStringLiteral("cameraModel")).toString();
}

void DCPPreset::writeData(QJsonObject &data) const
{
    data.insert(QStringLiteral("filename"), m_filename);
    data.insert(QStringLiteral("cameraModel"), m_cameraModel);
}
