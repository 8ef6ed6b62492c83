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

    // The display form of a preset name stored in a preset-name parameter.
    static QString unescapeFileName(const QString &stored);
};
