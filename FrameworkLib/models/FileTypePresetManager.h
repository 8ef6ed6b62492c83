#pragma once

#include "EditorPresetManager.h"

// The store "FileTypePreset", edited in the attached file-settings editor.
class FileTypePresetManager : public EditorPresetManager
{
    Q_OBJECT

public:
    explicit FileTypePresetManager(QObject *parent = nullptr);

    // Null detaches.
    void setFileTypeWidget(PresetValuesEditor *editor) { setEditor(editor); }
};
