#pragma once

#include <QString>

// Why a folder entry that looks like an image file is no file to read: a
// FIFO, a socket or a device; a symbolic link that leads nowhere or round in
// a loop, or one another user made in a folder others may write in
// (SharedFolderLinks); gone, or not to be looked at. Nothing is opened, so a
// FIFO does not block. Empty for a regular file, also one reached through a
// link that may be followed.
class FileEntryProblem
{
public:
    static QString of(const QString& path);
};
