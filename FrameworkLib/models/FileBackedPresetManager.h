#pragma once

#include "PresetManager.h"

// A manager whose presets name files kept in a folder of their own beside
// each store ("DCPs", "LUTs"): the user's, made after loading, and the
// factory's, never made. An older version's files are copied in with the
// user's own kept as backups.
class FileBackedPresetManager : public PresetManager
{
    Q_OBJECT

public:
    FileBackedPresetManager(const QString &name, PresetFactory factory, const QString &folderName,
                            QObject *parent);

    QString userFileFolder() const { return m_userFileFolder; }
    QString factoryFileFolder() const { return m_factoryFileFolder; }
    // Whether either folder holds the file (a plain file name only).
    bool fileExists(const QString &fileName) const;

protected:
    void afterLoad() override;
    void migrateFrom(const QDir &previousFolder) override;

private:
    QString m_folderName;
    QString m_userFileFolder;
    QString m_factoryFileFolder;
};
