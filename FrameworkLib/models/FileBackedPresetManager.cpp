/*
 * Resolves the user's and the factory's file folder for a preset manager and looks files up in
 * them. Both paths are empty until afterLoad() has run, so migrateFrom() and fileExists() depend
 * on it.
 */
#include "FileBackedPresetManager.h"

#include "PresetFileFolders.h"

#include <QDir>

FileBackedPresetManager::FileBackedPresetManager(const QString &name, PresetFactory factory,
                                                 const QString &folderName, QObject *parent)
    : PresetManager(name, 1, std::move(factory), parent), m_folderName(folderName)
{
}

void FileBackedPresetManager::afterLoad()
{
    m_userFileFolder = PresetFileFolders::userFolderIn(userFolder(), m_folderName);
    m_factoryFileFolder = PresetFileFolders::factoryFolderIn(factoryFolder(), m_folderName);
}

void FileBackedPresetManager::migrateFrom(const QDir &previousFolder)
{
    // The previous folder is expected to hold its files under the same subfolder name.
    PresetFileFolders::copyFilesKeepingBackups(previousFolder.absoluteFilePath(m_folderName), m_userFileFolder);
}

bool FileBackedPresetManager::fileExists(const QString &fileName) const
{
    return PresetFileFolders::holds(m_factoryFileFolder, fileName) || PresetFileFolders::holds(m_userFileFolder, fileName);
}
