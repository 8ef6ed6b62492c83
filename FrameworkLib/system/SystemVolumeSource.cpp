#include "SystemVolumeSource.h"

QList<StorageVolume> SystemVolumeSource::mountedVolumes() const
{
    return mountedStorageVolumes();
}
