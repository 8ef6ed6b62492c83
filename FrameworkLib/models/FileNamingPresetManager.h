#pragma once

#include "AttachedSettingsEditor.h"
#include "EditorPresetManager.h"
#include "FileNamingPreset.h"

class SequenceGenerator;

// The store "FileNamingPreset". It edits the naming settings attached by
// the file-naming editor, as DestinationPresetManager does destinations.
// Its default preset names a file after its original name.
class FileNamingPresetManager : public EditorPresetManager
{
    Q_OBJECT

public:
    explicit FileNamingPresetManager(SequenceGenerator *sequenceGenerator, QObject *parent = nullptr);

    SequenceGenerator *sequenceGenerator() const { return m_sequenceGenerator; }
    // Null detaches.
    void setFileNamingSettings(FileNamingSettings *settings);
    FileNamingSettings *fileNamingSettings() const { return m_attached.settings(); }

protected:
    Preset *createDefaultPreset() override;

private:
    SequenceGenerator *m_sequenceGenerator;
    AttachedSettingsEditor<FileNamingPreset, FileNamingSettings> m_attached;
};
