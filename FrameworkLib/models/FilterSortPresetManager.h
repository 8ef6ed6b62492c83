#pragma once

#include "PresetManager.h"

class FilterSortSettings;
class QIODevice;

// The store "FilterSortPreset" of one browser's filter and sort settings:
// choosing a preset copies it into the settings, saving copies the settings
// into the selected or a new preset. Its "Defaults" preset holds the
// settings' defaults, so applying it resets the browser.
class FilterSortPresetManager : public PresetManager
{
    Q_OBJECT

public:
    FilterSortPresetManager(FilterSortSettings *settings, QObject *parent = nullptr);

    // Loads with the default preset from the product folders (no factory
    // presets under a Japanese system locale), takes over the older XML
    // presets, and offers applying the default preset as the shortcut
    // "resetFilterSort" (Ctrl+O) when that is not taken yet.
    void loadFromProductFolders();

    // Once, when load found no store in the user folder: turns the presets
    // of that folder's "FilterSortPresets.xml" into user presets. The file
    // is left in place.
    void convertXmlPresets();
    // The presets of an older XML document; reading stops at the first
    // error, keeping what was read before it. The number of presets made.
    int readXmlPresets(QIODevice *device);

    // Triggers the default preset's action (selects and applies it).
    void applyDefaults();

public slots:
    void saveNew(const QString &identifier, const QString &name, const QString &category,
                 const QString &description);

protected slots:
    void applyPreset(QAction *action);
    void saveExisting();

private:
    FilterSortSettings *m_settings;
};
