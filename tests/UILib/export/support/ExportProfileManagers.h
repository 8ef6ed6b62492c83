/*
 * Builds an export profile manager on top of five separately loaded part managers, so that a test
 * can work with real profiles in a folder of its own. One call to load() makes the folders,
 * registers each part manager under its type, loads the parts and then the profiles, and last sets
 * up the watermarks that the metadata presets point to.
 */
#pragma once

#include "DestinationPresetManager.h"
#include "ExportPreset.h"
#include "ExportPresetManager.h"
#include "FileNamingPresetManager.h"
#include "FileTypePresetManager.h"
#include "ImageSizingPresetManager.h"
#include "MetadataExportPresetManager.h"
#include "WatermarkPresetManager.h"

#include <QDir>
#include <QString>

#include <initializer_list>

// The export profiles with their five real part managers, loaded from a
// user and a factory folder under the given folder (both made here).
struct ExportProfileManagers
{
    void load(const QString& folder)
    {
        const QString user = QDir(folder).filePath("user");
        const QString factory = QDir(folder).filePath("factory");
        QDir().mkpath(user);
        QDir().mkpath(factory);
        profiles.setPartManager(ExportPresetType::Destination, &destinations);
        profiles.setPartManager(ExportPresetType::FileNaming, &namings);
        profiles.setPartManager(ExportPresetType::FileType, &fileTypes);
        profiles.setPartManager(ExportPresetType::MetadataExport, &metadata);
        profiles.setPartManager(ExportPresetType::ImageSizing, &sizings);
        for (PresetManager* part :
             std::initializer_list<PresetManager*>{&destinations, &namings, &fileTypes, &metadata, &sizings})
            part->load(true, user, factory);
        // Comes after the loop, so whatever a profile looks up in its parts is already loaded.
        profiles.load(false, user, factory);
        watermarks.updateImageFolder(QDir(user).filePath("WatermarkPreset"));
        watermarks.load(false, user, QString());
    }

    DestinationPresetManager destinations{nullptr, nullptr};
    FileNamingPresetManager namings{nullptr};
    FileTypePresetManager fileTypes;
    // The metadata presets' watermarks, kept in the user folder.
    WatermarkPresetManager watermarks;
    MetadataExportPresetManager metadata{&watermarks};
    ImageSizingPresetManager sizings;
    // Declared last and so destroyed first, while the part managers whose addresses it holds still
    // exist.
    ExportPresetManager profiles;
};
