#pragma once

#include "StorageVolume.h"
#include "VolumeInfo.h"

#include <QList>

// Where the volume manager learns which volumes are mounted.
class IVolumeSource
{
public:
    virtual ~IVolumeSource() = default;
    virtual QList<StorageVolume> mountedVolumes() const = 0;
    // Whether the volume refuses new files; asked on the probes' thread, as
    // it may write on the disk.
    virtual bool isReadOnly(const StorageVolume& volume) const { return VolumeInfo::probeReadOnly(volume); }
};
