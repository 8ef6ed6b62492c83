/*
 * Keeps the metadata choices of an export preset and converts them to and from JSON. Setters share
 * one helper that signals changes, while reading assigns the fields directly and repairs the
 * metadata code at the end.
 */
#include "MetadataExportPreset.h"

#include "OutputFileFields.h"

#include <QJsonArray>

using namespace OutputFileFields;

MetadataExportPreset::MetadataExportPreset(QObject *parent) : Preset(parent) {}

// Setting an equal value emits nothing. The field is stored before the signal, so a directly
// connected slot already reads the new value.
template <typename T> void MetadataExportPreset::assign(T &field, const T &value)
{
    if (value == field)
        return;
    field = value;
    emit dataChanged();
}

void MetadataExportPreset::setIncludeMetadata(int value) { assign(m_includeMetadata, value); }
void MetadataExportPreset::setRemoveLocationInfo(bool value) { assign(m_removeLocationInfo, value); }
void MetadataExportPreset::setRemoveKeywords(bool value) { assign(m_removeKeywords, value); }
void MetadataExportPreset::setRemoveKeywordSet(const QSet<QString> &value) { assign(m_removeKeywordSet, value); }
void MetadataExportPreset::setWatermarkPreset(const QUuid &value) { assign(m_watermarkPreset, value); }

void MetadataExportPreset::readData(const QJsonObject &data)
{
    readInt(data, "includeMetadata", m_includeMetadata);
    readBool(data, "removeLocationInfo", m_removeLocationInfo);
    readBool(data, "removeKeywords", m_removeKeywords);
    if (data.contains(QLatin1String("removeKeywordSet"))) {
        const QJsonArray names = data.value(QLatin1String("removeKeywordSet")).toArray();
        for (const QJsonValue &name : names)
            m_removeKeywordSet.insert(name.toString());
    }
    // An absent key keeps the current preset; a text that is no valid UUID gives the null id,
    // which means no watermark.
    if (data.contains(QLatin1String("watermarkPreset")))
        m_watermarkPreset = QUuid(data.value(QLatin1String("watermarkPreset")).toString());
    // 1 was never a choice.
    if (m_includeMetadata == 1 || m_includeMetadata < 0 || m_includeMetadata > 4)
        m_includeMetadata = 0;
}

// Writes all five values, defaults included, under the keys readData looks for. The names come in
// set order, which can differ between saves.
void MetadataExportPreset::writeData(QJsonObject &data) const
{
    data.insert(QStringLiteral("includeMetadata"), m_includeMetadata);
    data.insert(QStringLiteral("removeLocationInfo"), m_removeLocationInfo);
    data.insert(QStringLiteral("removeKeywords"), m_removeKeywords);
    QJsonArray names;
    for (const QString &name : m_removeKeywordSet)
        names.append(name);
    data.insert(QStringLiteral("removeKeywordSet"), names);
    data.insert(QStringLiteral("watermarkPreset"), m_watermarkPreset.toString());
}
