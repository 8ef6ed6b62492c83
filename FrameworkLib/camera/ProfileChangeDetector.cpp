/*
 * Decides once whether a profile set differs from what the settings recorded and overwrites that
 * record in the same pass, so the answers are kept in members: a second comparison would find
 * nothing new. detect() builds on the folder result, which checkFolder() may already have
 * produced, and one mutex covers both.
 */
#include "ProfileChangeDetector.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSettings>

ProfileChangeDetector::ProfileChangeDetector(QObject* parent)
    : QObject(parent)
{
}

bool ProfileChangeDetector::checkFolder(const QString& group, const QString& userFolder, const QStringList& patterns)
{
    QMutexLocker lock(&mutex);
    return checkFolderLocked(group, userFolder, patterns);
}

// Expects mutex to be held. detect() calls it under its own lock, and since this QMutex is not
// recursive, going through checkFolder() there would deadlock.
bool ProfileChangeDetector::checkFolderLocked(const QString& group, const QString& userFolder,
                                              const QStringList& patterns)
{
    if (folderChecked)
        return folderChanged;
    QSettings settings;
    settings.beginGroup(group);
    QMap<QString, QDateTime> storedTimes;
    settings.beginGroup(QStringLiteral("userModifieds"));
    for (const QString& key : settings.childKeys())
        storedTimes.insert(key, settings.value(key).toDateTime());
    settings.endGroup();

    QMap<QString, QDateTime> currentTimes;
    const QDir folder(userFolder);
    // An empty path would make QDir stand for the working directory, so it counts as a folder
    // without files.
    if (!userFolder.isEmpty() && folder.exists())
        for (const QFileInfo& entry : folder.entryInfoList(patterns, QDir::Files | QDir::Hidden))
            currentTimes.insert(entry.fileName(), entry.lastModified());

    // Removing the whole group drops deleted files, which would otherwise count as a change on
    // every run.
    settings.remove(QStringLiteral("userModifieds"));
    settings.beginGroup(QStringLiteral("userModifieds"));
    for (auto it = currentTimes.constBegin(); it != currentTimes.constEnd(); ++it)
        settings.setValue(it.key(), it.value());
    settings.endGroup();
    settings.endGroup();

    // Added, removed and re-dated files all differ; with nothing stored, one matching file is
    // enough.
    folderChanged = storedTimes != currentTimes;
    folderChecked = true;
    return folderChanged;
}

void ProfileChangeDetector::detect(const QString& group, const QByteArray& checksum, const QString& userFolder,
                                   const QStringList& patterns)
{
    QMutexLocker lock(&mutex);
    if (checked)
        return;
    const bool filesChanged = checkFolderLocked(group, userFolder, patterns);

    QSettings settings;
    settings.beginGroup(group);
    const bool hadChecksum = settings.contains(QStringLiteral("checksum"));
    const QByteArray storedChecksum = settings.value(QStringLiteral("checksum")).toByteArray();
    settings.setValue(QStringLiteral("checksum"), checksum);
    settings.endGroup();

    // A missing stored checksum is no change by itself.
    changed = (hadChecksum && storedChecksum != checksum) || filesChanged;
    checked = true;
}

bool ProfileChangeDetector::wasChecked() const
{
    QMutexLocker lock(&mutex);
    return checked;
}

bool ProfileChangeDetector::hasChanged() const
{
    QMutexLocker lock(&mutex);
    return changed;
}
