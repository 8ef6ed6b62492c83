#pragma once

#include "IVolumeSource.h"

#include <QDir>
#include <QSet>

// A scripted list of mounted volumes. Every entry carries the storage record
// of the temporary folder (so it is valid and ready) under the root path and
// name the test gives it.
class FakeVolumeSource : public IVolumeSource
{
public:
    QList<StorageVolume> mountedVolumes() const override { return volumes; }
    // As root every folder takes files: a read-only volume is scripted here.
    bool isReadOnly(const StorageVolume& volume) const override
    {
        return readOnlyRoots.contains(volume.rootPath) || IVolumeSource::isReadOnly(volume);
    }

    QStringList configuredMountPoints() const override { return configured; }

    void mount(const QString& name, const QString& rootPath)
    {
        StorageVolume volume{QStorageInfo(QDir::tempPath())};
        volume.displayName = name;
        volume.rootPath = rootPath;
        volumes << volume;
    }

    void unmount(const QString& rootPath)
    {
        for (int i = volumes.size() - 1; i >= 0; --i) {
            if (volumes[i].rootPath == rootPath)
                volumes.removeAt(i);
        }
    }

    QList<StorageVolume> volumes;
    QSet<QString> readOnlyRoots;
    // The file system table's mount points.
    QStringList configured;
};
