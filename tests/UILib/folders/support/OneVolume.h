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

private:
    StorageVolume volume_;
};
