#pragma once

#include "StorageVolume.h"

#include <QList>

// Where the volume manager learns which volumes are mounted.
class IVolumeSource
{
public:
    virtual ~IVolumeSource() = default;
    virtual QList<StorageVolume> mountedVolumes() const = 0;
};
