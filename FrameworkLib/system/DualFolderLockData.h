#pragma once

#include <QMetaType>
#include <QString>

// The payload of a folder-pair lock: a source and a destination folder, each
// in folder-key form ('/' separators, exactly one trailing '/') or empty.
// A recursive folder covers everything below it; a shared one is only read
// by the holder.
struct DualFolderLockData {
    QString sourceFolder;
    bool sourceRecursive = false;
    bool sourceShared = false;
    QString destinationFolder;
    bool destinationRecursive = false;
    bool destinationShared = false;
    // The holder's own work, named by the address it is known by at a
    // target (for the media cache, its request client), which that target
    // lets through this lock: a holder may read the folder it writes into.
    // Null: the lock holds everything back.
    const void* holderWork = nullptr;

    // True when each of the two folders is empty or shared, that is when the
    // holder only reads.
    bool isReadOnly() const
    {
        return (sourceFolder.isEmpty() || sourceShared) && (destinationFolder.isEmpty() || destinationShared);
    }
};

Q_DECLARE_METATYPE(DualFolderLockData)
