#pragma once

#include <QString>

// The names the preset code shows for settings that are no saved preset
// ("Custom") and for a preset not named yet ("New Preset"). They are
// translated in the "QObject" context, the one the parameter defaults and
// merged settings are written in, so a stored default and the name it is
// compared with always agree. Without a translation (or an application
// object) they are the English texts. Safe from any thread.
class PresetNameTexts
{
public:
    static QString custom();
    static QString newPreset();
};
