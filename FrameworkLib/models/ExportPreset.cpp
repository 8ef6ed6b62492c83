/*
 * Holds one uuid for each of the five parts and moves them to and from JSON, with types() giving
 * the parts to walk and typeKey() the member names. Setting a different uuid announces a change;
 * reading replaces values without a signal.
 */
#include "ExportPreset.h"

#include <QCoreApplication>

ExportPreset::ExportPreset(QObject *parent) : Preset(parent)
{
    for (ExportPresetType type : types())
        m_partPresets.insert(type, QUuid());
}

QList<ExportPresetType> ExportPreset::types()
{
    // The order decides more than display: ExportPresetManager::fillExportFileSettings stops at
    // the first part that does not resolve, so the parts listed before it are already copied.
    return {ExportPresetType::Destination, ExportPresetType::FileNaming, ExportPresetType::FileType,
            ExportPresetType::MetadataExport, ExportPresetType::ImageSizing};
}

QString ExportPreset::typeKey(ExportPresetType type)
{
    // These names are part of the stored data. After a rename, readData would no longer find the
    // values in existing stores.
    switch (type) {
    case ExportPresetType::Destination: return QStringLiteral("Destination");
    case ExportPresetType::FileNaming: return QStringLiteral("FileNaming");
    case ExportPresetType::FileType: return QStringLiteral("FileType");
    case ExportPresetType::MetadataExport: return QStringLiteral("MetadataExport");
    case ExportPresetType::ImageSizing: return QStringLiteral("ImageSizing");
    }
    return QString();
}

QString ExportPreset::typeTitle(ExportPresetType type)
{
    switch (type) {
    case ExportPresetType::Destination: return QCoreApplication::translate("ExportPreset", "Destination");
    case ExportPresetType::FileNaming: return QCoreApplication::translate("ExportPreset", "File Naming");
    case ExportPresetType::FileType: return QCoreApplication::translate("ExportPreset", "File Settings");
    case ExportPresetType::MetadataExport: return QCoreApplication::translate("ExportPreset", "Metadata");
    case ExportPresetType::ImageSizing: return QCoreApplication::translate("ExportPreset", "Image Sizing");
    }
    return QString();
}

void ExportPreset::setPresetUuid(ExportPresetType type, const QUuid &uuid)
{
    // value() gives a null uuid for a missing entry too, so contains() tells a stored null from no
    // entry.
    if (m_partPresets.value(type) == uuid && m_partPresets.contains(type))
        return;
    m_partPresets.insert(type, uuid);
    emit dataChanged();
}

void ExportPreset::readData(const QJsonObject &data)
{
    for (ExportPresetType type : types()) {
        const QString key = typeKey(type);
        // A missing member leaves the uuid already held; text that is not a uuid gives a null one.
        if (data.contains(key))
            m_partPresets.insert(type, QUuid(data.value(key).toString()));
    }
}

void ExportPreset::writeData(QJsonObject &data) const
{
    for (ExportPresetType type : types())
        data.insert(typeKey(type), presetUuid(type).toString());
}
