#pragma once

#include "FolderDragPayload.h"

#include <QStringList>
#include <Qt>

// Which drops the folder tree takes, and what a drop of files from another
// program does. Kinds are the folder model's node kinds.
class FolderDropRules
{
public:
    struct Target
    {
        int kind = 0;
        // The node is the dragged item (folders and collections drag the
        // current item).
        bool isDragged = false;
        // The dragged collection's parent.
        bool isParentOfDragged = false;
        // The dragged item lies above the target.
        bool isBelowDragged = false;
        // The target's volume was found read-only when last probed.
        bool isOnReadOnlyVolume = false;
    };

    // Whether a payload of that kind may land on the target.
    static bool allows(FolderDragPayload::Kind kind, const Target& target, bool hasPaths);

    // Files from another program are copied unless the drop asks for a move
    // and every file lies inside a bookmarked folder on writable, fixed
    // storage: a file manager proposes a move by default within one disk,
    // which must not take a card's or another folder's files away.
    static Qt::DropAction foreignFileAction(Qt::DropAction proposed, const QStringList& files,
                                            const QStringList& rootFolders);
    // The dropped paths that are files (not folders, not links) of a
    // supported type; `extensions` lower case without the dot.
    static QStringList importableFiles(const QStringList& paths, const QStringList& extensions);

    // Mounts of removable media on this desktop.
    static bool isRemovableMediaPath(const QString& path);
    static bool isInside(const QString& path, const QStringList& folders);
};
