/*
 * Plans and carries out the removal of sidecars folder by folder. execute() groups the items, and
 * removeSidecarsInFolder() works out all moves of a group before it takes the folder's lock, then
 * makes them and tells the scanner of each sidecar that is gone. An empty target in a planned move
 * stands for the trash.
 */
#include "FORemoveSidecar.h"

#include "BFXmpPathInfo.h"
#include "FilePathString.h"
#include "FileTransfer.h"
#include "MediaItem.h"
#include "MediaLock.h"
#include "PathLock.h"
#include "PlatformHelpers.h"
#include "Scanner.h"
#include "SidecarBackup.h"
#include "Util.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QThread>

FORemoveSidecar::FORemoveSidecar(const MediaList& items, const QString& backupFolder, WatcherPtr watcher)
    : FileOp(QStringLiteral("FORemoveSidecar"), new QThread, std::move(watcher))
    , items_(items)
    , backupFolder_(backupFolder)
{
}

QString FORemoveSidecar::backupPath(const QString& backupFolder, const QString& sidecarName)
{
    const QDir folder(backupFolder);
    // The name is only found free, not reserved; it holds until something else creates that path.
    for (int n = 0; n < SidecarBackup::kNames; ++n) {
        const QString path = folder.filePath(SidecarBackup::name(sidecarName, n));
        if (!Util::pathExists(path))
            return path;
    }
    return QString();
}

void FORemoveSidecar::execute()
{
    folderLock_ = new MediaLock(MediaLock::FileReconcilerTarget | MediaLock::MediaCacheTarget, this);
    // A backup folder that cannot be made ends the operation before any sidecar is touched.
    if (!backupFolder_.isEmpty() && !makeParentFolder(QFileInfo(toFolderPath(backupFolder_))))
        return;
    // Folders are told apart by the file system's rule, so by exact path here.
    QStringList folders;
    QHash<QString, MediaList> groups;
    for (const MediaItemPtr& item : qAsConst(items_)) {
        const QString folder = item->filePath().folder();
        if (!groups.contains(folder))
            folders << folder;
        groups[folder].append(item);
    }
    for (const QString& folder : qAsConst(folders))
        removeSidecarsInFolder(folder, groups.value(folder));
}

void FORemoveSidecar::removeSidecarsInFolder(const QString& folder, const MediaList& items)
{
    QList<QPair<QString, QString>> moves;
    for (const MediaItemPtr& item : items) {
        const BFXmpPathInfo sidecar(item->filePath());
        if (!sidecar.IsFromAnyXmp())
            continue;
        const QString source = QFileInfo(sidecar.metadataReadPath()).absoluteFilePath();
        QString target;
        if (!backupFolder_.isEmpty()) {
            target = backupPath(backupFolder_, QFileInfo(source).fileName());
            // The sidecar stays where it is when no backup name is free. Adding the move with its
            // empty target would send it to the trash.
            if (target.isEmpty())
                continue;
        }
        moves.append({source, target});
    }
    Scanner scanner;
    if (!lockFolders(*folderLock_, toFolderPath(folder), false, true, QString(), false, false))
        return;
    muteWatcher();
    for (const auto& move : qAsConst(moves)) {
        PathLock lock(move.first);
        // Leaves the loop rather than the function, so that the folder lock is still given back
        // below.
        if (!lockPath(lock))
            break;
        suspendWatching(move.first);
        suspendWatching(move.second);
        // Without a backup folder the sidecar goes to the trash.
        QFileDevice::FileError error = QFileDevice::NoError;
        const bool gone = move.second.isEmpty() ? moveToTrash(QFileInfo(move.first))
                                                : FileTransfer::moveFile(move.first, move.second, error);
        // A sidecar that could not be moved is still there, so the scanner hears nothing of it.
        if (gone)
            scanner.onFileDeleted(FilePathString(move.first));
    }
    folderLock_->tryUnlock();
}
