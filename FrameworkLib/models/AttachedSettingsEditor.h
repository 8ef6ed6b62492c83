#pragma once

#include "PresetValuesEditor.h"

// Lets a manager of presets that each hold one whole settings object work
// with a settings object owned by an editor's owner: showing a preset copies
// its settings into the attached object, saving copies the attached object
// into the preset. The manager hands it only presets of its own family.
template <typename FamilyPreset, typename Settings> class AttachedSettingsEditor : public PresetValuesEditor
{
public:
    Settings *settings() const { return m_settings; }
    void setSettings(Settings *settings) { m_settings = settings; }

    void loadFromPreset(Preset *preset) override
    {
        *m_settings = static_cast<FamilyPreset *>(preset)->settings();
    }
    void saveToPreset(Preset *preset) override { static_cast<FamilyPreset *>(preset)->setSettings(*m_settings); }

private:
    Settings *m_settings = nullptr;
};
