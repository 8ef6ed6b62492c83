/*
 * Normalizes a volume's two names once, at construction; refreshing info later leaves rootPath and
 * displayName as they were.
 */
#include "StorageVolume.h"

#include "StringUtils.h"

// Delegates with a default QStorageInfo, which is not valid.
StorageVolume::StorageVolume()
    : StorageVolume(QStorageInfo())
{
}

StorageVolume::StorageVolume(const QStorageInfo& volume)
    : info(volume)
    , rootPath(toNfc(volume.rootPath()))
    , displayName(toNfc(volume.displayName()))
{
}

QList<StorageVolume> mountedStorageVolumes()
{
    QList<StorageVolume> volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        volumes << StorageVolume(volume);
    return volumes;
}
