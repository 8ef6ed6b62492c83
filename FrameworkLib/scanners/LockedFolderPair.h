#pragma once

#include "FolderString.h"

#include <QString>

// The folder pair a scanner thread was told is locked: a folder is off
// limits when it is one of the two (or lies below one, for a recursive
// lock). Empty folders lock nothing.
struct LockedFolderPair
{
    FolderString source;
    FolderString destination;
    bool recursive = false;

    bool covers(const QString& folder) const
    {
        if (folder.isEmpty())
            return false;
        const auto coveredBy = [&](const FolderString& lock) {
            return !lock.isEmpty() && (recursive ? lock.contains(folder) : lock.toString() == folder);
        };
        return coveredBy(source) || coveredBy(destination);
    }
};
