#pragma once

#include "StorageVolume.h"
#include "VolumeInfo.h"

#include <QList>
#include <QStringList>

// Where the volume manager learns which volumes are mounted.
class IVolumeSource
{
public:
    virtual ~IVolumeSource() = default;
    virtual QList<StorageVolume> mountedVolumes() const = 0;
    // Whether the volume refuses new files; asked on the probes' thread, as
    // it may write on the disk.
    virtual bool isReadOnly(const StorageVolume& volume) const { return VolumeInfo::probeReadOnly(volume); }
    // The mount points the system is told to mount (its file system table),
    // mounted now or not.
    virtual QStringList configuredMountPoints() const { return {}; }
};
