#pragma once

#include "FileNameString.h"
#include "MediaList.h"

#include <QHash>
#include <QString>
#include <QUuid>

// One delete or move of a file or folder while the updater walks its
// phases: the items the about-to notice took out of the folder pool, and
// what the operation has to write to the catalog once the changed notice
// has put them back (moves) or marked them deleted (deletes).
struct ChangeContext
{
    enum Kind { FileMove = 1, FolderMove = 2, FileDelete = 3, FolderDelete = 4 };

    explicit ChangeContext(int kind = 0)
        : kind(kind)
    {
    }

    int kind;
    // Taken out of the pool (moves) or removed from it (deletes).
    MediaList items;
    // A moved folder's deleted items: file name to content hash to items.
    QHash<FileNameString, QHash<QUuid, MediaList>> deletedItems;
    // How many of those lists were given the new folder.
    int deletedListsMoved = 0;
    // Deleted items that a newer deletion of the same file and content
    // pushed out; their edits leave the catalog.
    MediaList purgeItems;
};
