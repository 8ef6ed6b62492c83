/*
 * Fills the three function members with lambdas that log the refused request and return false, so
 * that code holding this object can call them without an empty std::function throwing
 * std::bad_function_call.
 */
#include "MediaFileOperations.h"

#include "LogToConsole.h"
#include "MediaItem.h"

MediaFileOperations MediaFileOperations::unavailable()
{
    MediaFileOperations operations;
    operations.renameItemFile = [](const MediaItem& item, const QString& newName) {
        // Both texts go in through one arg call, so a file name such as a%2.jpg is not itself
        // taken for a place marker.
        LogToConsole(QStringLiteral("[Error] - MediaItemsModel::renameItemFile: no file operations; %1 was not "
                                    "renamed to %2")
                         .arg(item.filePath().fileName(), newName));
        return false;
    };
    operations.copyFiles = [](const QFileInfoList& files, const QString& destination, bool move) {
        LogToConsole(QStringLiteral("[Error] - MediaItemsModel::pasteFiles: no file operations; %1 file(s) were "
                                    "not %2 %3")
                         .arg(files.size())
                         .arg(move ? QStringLiteral("moved to") : QStringLiteral("copied to"), destination));
        return false;
    };
    operations.moveItemsToTrash = [](const MediaList& items) {
        LogToConsole(QStringLiteral("[Error] - MediaItemsModel::moveSelectedToTrash: no file operations; %1 file(s) "
                                    "were not moved to the Trash")
                         .arg(items.size()));
        return false;
    };
    return operations;
}
