#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The file work behind the folder tree's commands. Each call either starts
// the work and answers at once, or refuses; the tree then follows the change
// notices of the finished work. Tests put their own operations in.
class FolderFileOperations
{
public:
    // Renames the folder inside its parent; false (the work runs elsewhere
    // or was refused).
    std::function<bool(const QString& folder, const QString& newName)> renameFolder;
    // Moves (or, with `move` false, copies) the folder into the target folder.
    std::function<bool(const QString& folder, const QString& target, bool move)> moveFolder;
    // Creates the subfolder; true only when it now exists. A refusal is told
    // in `problem` (title, then text).
    std::function<bool(const QString& parent, const QString& name, QStringList& problem)> createFolder;
    // Moves the folder to the trash on a worker thread and calls `done` on the
    // calling thread with the outcome.
    std::function<void(const QString& folder, std::function<void(bool moved)> done)> moveFolderToTrash;

    // The operations of this library: folders are created in place and moved
    // to the freedesktop trash on a worker thread; renaming, moving and
    // copying whole folders are refused with a log line (the file manager's
    // operations, FileBatchController::folderOperations, do them).
    static FolderFileOperations standard();
};
