#pragma once

#include "PresetManager.h"

// The store "MetadataPreset".
class MetadataPresetManager : public PresetManager
{
    Q_OBJECT

public:
    explicit MetadataPresetManager(QObject *parent = nullptr);

    // Once, after a load that found no store in the user folder: turns the older ingest
    // dialog's "*.lumivane-ingest-metadata-preset" files of the product
    // folder's "Ingest/Metadata" (or of `sourceFolder`) into presets.
    void migrateIngestMetadataPresets();
    void migrateIngestMetadataPresets(const QString &sourceFolder);
};
