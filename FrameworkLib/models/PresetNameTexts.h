#pragma once

#include <QString>

#include <functional>

// The names the preset code shows for settings that are no saved preset
// ("Custom") and for a preset not named yet ("New Preset"). The application
// hands in its own translated texts at start, so that a translation says
// them in one place; before that (and in programs without the application)
// they are the English texts.
class PresetNameTexts
{
public:
    // Set once, on the main thread, before any preset code runs.
    static void setTexts(std::function<QString()> custom, std::function<QString()> newPreset);

    static QString custom();
    static QString newPreset();
};
