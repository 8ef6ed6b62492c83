#pragma once

#include "IVolumeSource.h"
#include "StorageVolume.h"

#include <QStorageInfo>

// The volume that holds the test's folders is the only one mounted.
class OneVolume : public IVolumeSource
{
public:
    explicit OneVolume(const QString& path)
        : volume_(QStorageInfo(path))
    {
    }
    QList<StorageVolume> mountedVolumes() const override { return { volume_ }; }
    // As root every folder takes files: a read-only volume is scripted here.
    bool isReadOnly(const StorageVolume& volume) const override
    {
        return readOnly || IVolumeSource::isReadOnly(volume);
    }

    // Set only while no probe runs.
    bool readOnly = false;

private:
    StorageVolume volume_;
};
