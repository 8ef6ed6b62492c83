#pragma once

#include "MediaList.h"

#include <QFileInfoList>
#include <QString>

#include <functional>

class MediaItem;

// The file work the media items model does in place rather than through
// its signals: renaming an item's file, pasting files into a folder and
// moving the selection's files to the Trash. The
// file manager's library provides the real ones; tests put their own in.
class MediaFileOperations
{
public:
    // Renames the file (with its sidecar, the scanner told); whether it did.
    std::function<bool(const MediaItem& item, const QString& newName)> renameItemFile;
    // Copies or moves the files into the folder on a worker; whether it started.
    std::function<bool(const QFileInfoList& files, const QString& destination, bool move)> copyFiles;
    // Moves the items' files that still exist to the Trash; whether it did.
    std::function<bool(const MediaList& items)> moveItemsToTrash;

    // Without the file manager's library: each refuses with a log line.
    static MediaFileOperations unavailable();
};
