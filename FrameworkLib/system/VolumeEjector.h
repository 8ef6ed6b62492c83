#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Unmounts and powers off the disk that holds a removable volume, through the
// desktop's disk service (udisks, by its command-line client with argument
// lists). The disk is the whole device: every mounted volume on it is
// unmounted first, as a card reader's partitions go together.
class VolumeEjector
{
public:
    struct Mount
    {
        QString device;   // "/dev/sdb1"
        QString rootPath; // "/media/alice/CARD"
    };

    struct Command
    {
        QString program;
        QStringList arguments;
    };

    // The whole disk of a block device ("/dev/sdb" for "/dev/sdb1",
    // "/dev/mmcblk0" for "/dev/mmcblk0p1"), read from the sysfs tree at
    // `sysfsRoot`; empty when the device is not a block device there.
    static QString wholeDiskOf(const QString& device, const QString& sysfsRoot);

    // The disk's model as the kernel reports it, else `fallback`.
    static QString mediumName(const QString& wholeDisk, const QString& sysfsRoot, const QString& fallback);

    // The whole disk holding the mounted volume `root`; empty when `root` is
    // not among the mounts or its disk is unknown.
    static QString diskOf(const QString& root, const QList<Mount>& mounts, const QString& sysfsRoot);

    // The commands that eject the disk holding `root`: an unmount of every
    // mounted volume on that disk, then the power-off of the disk. Empty when
    // the disk is unknown.
    static QList<Command> commandsFor(const QString& root, const QList<Mount>& mounts, const QString& sysfsRoot);

    // The mounted volumes of the system.
    static QList<Mount> currentMounts();

    // Ejects the disk holding the volume root; false when a step failed or
    // the disk service is not available (with a log line). `name` gets the
    // disk's medium name either way.
    static bool eject(const QString& root, QString& name);
};
