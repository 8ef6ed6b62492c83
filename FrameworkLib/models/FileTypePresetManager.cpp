/*
 * Sets up the base manager with the store name, a factory and the preset's meta-object.
 */
#include "FileTypePresetManager.h"

#include "FileTypePreset.h"

FileTypePresetManager::FileTypePresetManager(QObject *parent)
    : EditorPresetManager(QStringLiteral("FileTypePreset"), [] { return new FileTypePreset; }, &FileTypePreset::staticMetaObject,
                          parent)
{
}
