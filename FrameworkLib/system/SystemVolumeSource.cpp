/*
 * Answers with the volumes mounted now and with the mount points configured in fstab, read anew at
 * each call.
 */
#include "SystemVolumeSource.h"

#include <QFile>

#include <mntent.h>
#include <stdio.h>

QList<StorageVolume> SystemVolumeSource::mountedVolumes() const
{
    return mountedStorageVolumes();
}

QStringList SystemVolumeSource::configuredMountPoints() const
{
    QStringList points;
    FILE* table = setmntent("/etc/fstab", "r");
    if (!table)
        return points;
    mntent entry;
    char buffer[4096];
    while (getmntent_r(table, &entry, buffer, sizeof buffer)) {
        const QString point = QFile::decodeName(entry.mnt_dir);
        // Leaves out the root and entries without a directory, such as swap with "none"; "/home"
        // is kept.
        if (point.startsWith(QLatin1Char('/')) && point != QLatin1String("/"))
            points << point;
    }
    endmntent(table);
    return points;
}
