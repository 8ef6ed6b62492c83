#pragma once

#include "FileOp.h"
#include "MediaList.h"

class MediaLock;

// Takes the sidecars of items out of their folders: into a backup folder as
// "<name>.bck" (or "<name> (n).bck"), or to the trash when no backup folder
// is given. Used to clear corrupted sidecars.
class FORemoveSidecar : public FileOp
{
    Q_OBJECT

public:
    FORemoveSidecar(const MediaList& items, const QString& backupFolder, WatcherPtr watcher);

    bool showsProgressNotification() const override { return false; }
    bool countsAsOperation() const override { return false; }

    // The first free backup path for the sidecar file name in the folder;
    // empty when all hundred names are taken.
    static QString backupPath(const QString& backupFolder, const QString& sidecarName);

protected:
    void execute() override;

private:
    void removeSidecarsInFolder(const QString& folder, const MediaList& items);

    MediaList items_;
    QString backupFolder_;
    MediaLock* folderLock_ = nullptr;
};
