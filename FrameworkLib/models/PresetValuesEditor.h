#pragma once

class Preset;

// An editor widget of the export user interface that shows a preset's
// values and stores its own into a preset (the file-settings and the
// image-sizing editors).
class PresetValuesEditor
{
public:
    virtual ~PresetValuesEditor() = default;

    virtual void loadFromPreset(Preset *preset) = 0;
    virtual void saveToPreset(Preset *preset) = 0;
};
