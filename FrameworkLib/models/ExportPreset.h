#pragma once

#include "Preset.h"

#include <QHash>
#include <QList>
#include <QUuid>

// The five parts of an export profile, in the order every walk over them
// takes.
enum class ExportPresetType { Destination = 0, FileNaming = 1, FileType = 2, MetadataExport = 3, ImageSizing = 4 };

inline uint qHash(ExportPresetType type, uint seed = 0)
{
    return ::qHash(int(type), seed);
}

// An export profile: no settings of its own, only the uuid of one preset of
// each part's manager. A null uuid names that manager's default preset.
class ExportPreset : public Preset
{
    Q_OBJECT

public:
    explicit ExportPreset(QObject *parent = nullptr);

    static QList<ExportPresetType> types();
    // The member name in the preset's data; empty for an unknown type.
    static QString typeKey(ExportPresetType type);
    static QString typeTitle(ExportPresetType type);

    QUuid presetUuid(ExportPresetType type) const { return m_partPresets.value(type); }
    void setPresetUuid(ExportPresetType type, const QUuid &uuid);

    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    QHash<ExportPresetType, QUuid> m_partPresets;
};
