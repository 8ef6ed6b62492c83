#pragma once

#include <QString>

class MediaParams;

// The library of stored settings (presets) as the edit models use it. The
// settings library replaces the process-wide instance with itself once it
// has loaded; until then no setting is found.
class SettingsManager
{
public:
    virtual ~SettingsManager();

    static SettingsManager *instance();
    // Installs the process-wide instance (not owned); null restores the empty one.
    static void setInstance(SettingsManager *manager);

    // The key of the stored setting, empty when there is none.
    virtual QString findSettingKey(const QString &category, const QString &name,
                                   bool isUserSetting) const;
    // Reads the setting into the edit; false when the key names no setting.
    virtual bool loadSetting(const QString &key, MediaParams &edit) const;

    // ---- Preset files and keys. A preset file is named from its category
    // and name; a setting's key is the path of its file relative to its base
    // folder, prefixed "<" for user and Recently Used presets and ">" for
    // factory presets.

    // The text made safe as (part of) a file name: the ten characters
    // \ : < > / | " * ? ' become "-1-" ... "-10-", two spaces in a row "_";
    // control characters become "_", and a text of dots only is no file name.
    static QString escapeFileName(const QString &text);
    // "Category__Name.r1o" (the name trimmed, the category as given), or
    // "Name.r1o" for an empty category; escaped as a whole.
    static QString presetFileName(const QString &category, const QString &name);
    // The folder of a new preset, ending with "/": base/filter/[mode/], or
    // base/filter/Recently Used/ for a Recently Used preset.
    static QString presetFolder(const QString &baseFolder, const QString &filterFolder,
                                const QString &modeFolder, bool recent);
    static QString presetFilePath(const QString &category, const QString &name,
                                  const QString &baseFolder, const QString &filterFolder,
                                  const QString &modeFolder, bool recent);
    // The display text of a preset file name: a leading "label: " dropped,
    // the first "__" shown as " > ", the escape codes restored.
    static QString presetDisplayName(const QString &fileText);
    // The display form of a preset name stored in a preset-name parameter
    // (the same as presetDisplayName).
    static QString unescapeFileName(const QString &stored);
    // "<" + path for user and Recently Used presets, ">" + path for factory ones.
    static QString settingKey(const QString &relativePath, bool user, bool recent);
    // "Recently Used": the folder of the presets saved on every accepted edit.
    static QString recentlyUsedFolderName();
};
