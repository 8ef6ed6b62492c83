#pragma once

#include "EditorPresetManager.h"

// The store "ImageSizingPreset", edited in the attached image-sizing editor.
class ImageSizingPresetManager : public EditorPresetManager
{
    Q_OBJECT

public:
    explicit ImageSizingPresetManager(QObject *parent = nullptr);

    // Null detaches.
    void setImageSizingWidget(PresetValuesEditor *editor) { setEditor(editor); }
};
