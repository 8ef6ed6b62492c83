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

    // True when each of the two folders is empty or shared, that is when the
    // holder only reads.
    bool isReadOnly() const
    {
        return (sourceFolder.isEmpty() || sourceShared) && (destinationFolder.isEmpty() || destinationShared);
    }
};

Q_DECLARE_METATYPE(DualFolderLockData)
