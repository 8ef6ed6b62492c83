/*
 * Creates presets that share one sequence generator and connects the attached naming settings to
 * the base class's editor.
 */
#include "FileNamingPresetManager.h"

FileNamingPresetManager::FileNamingPresetManager(SequenceGenerator *sequenceGenerator, QObject *parent)
    : EditorPresetManager(QStringLiteral("FileNamingPreset"),
                          [sequenceGenerator] { return new FileNamingPreset(sequenceGenerator); },
                          &FileNamingPreset::staticMetaObject, parent),
      m_sequenceGenerator(sequenceGenerator)
{
}

void FileNamingPresetManager::setFileNamingSettings(FileNamingSettings *settings)
{
    // Set before setEditor(), so the base class receives an adapter that already points at the new
    // settings.
    m_attached.setSettings(settings);
    setEditor(settings ? &m_attached : nullptr);
}

Preset *FileNamingPresetManager::createDefaultPreset()
{
    // The cast relies on the factory given to the constructor, which creates FileNamingPreset
    // objects.
    auto *preset = static_cast<FileNamingPreset *>(createPreset(false));
    FileNamingSettings settings;
    settings = preset->settings();
    settings.appendComponent(FileNamingSettings::defaultComponent(FileNamingSettings::OriginalNameComponent));
    preset->setSettings(settings);
    return preset;
}
