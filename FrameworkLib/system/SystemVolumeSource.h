#pragma once

#include "IVolumeSource.h"

// The volumes the system has mounted, as QStorageInfo lists them.
class SystemVolumeSource : public IVolumeSource
{
public:
    QList<StorageVolume> mountedVolumes() const override;
    // From /etc/fstab.
    QStringList configuredMountPoints() const override;
};
