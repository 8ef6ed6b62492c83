/*
 * Unmounts a whole drive and powers it off, given the mount point of one of its volumes. The mount
 * list is matched against sysfs to find the disk behind that mount point; each mount of that disk
 * gets an unmount command, and the power-off comes last. The commands run one after another
 * through an external client, blocking the caller until each ends. The first failure ends the
 * sequence, and volumes unmounted before it stay unmounted.
 */
#include "VolumeEjector.h"

#include "ChildProcess.h"
#include "LogToConsole.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {

const char* const kDiskClient = "udisksctl";
const int kCommandTimeoutMs = 30000;

// Finds the sysfs folder of a block device. Links such as those under /dev/disk are resolved
// first, because sysfs lists devices by their kernel name. The result is empty for a source
// outside /dev/, such as tmpfs, and for a device sysfs does not list.
QString sysfsEntry(const QString& device, const QString& sysfsRoot)
{
    if (!device.startsWith(QLatin1String("/dev/")))
        return QString();
    QString node = device;
    const QString canonicalNode = QFileInfo(node).canonicalFilePath();
    if (!canonicalNode.isEmpty())
        node = canonicalNode;
    return QFileInfo(sysfsRoot + QStringLiteral("/class/block/") + QFileInfo(node).fileName()).canonicalFilePath();
}

} // namespace

QString VolumeEjector::wholeDiskOf(const QString& device, const QString& sysfsRoot)
{
    const QString entry = sysfsEntry(device, sysfsRoot);
    if (entry.isEmpty())
        return QString();
    // A partition lives in the folder of its disk and says so.
    const QString disk = QFile::exists(entry + QStringLiteral("/partition")) ? QFileInfo(entry).absolutePath() : entry;
    // For /dev/sdb1 the entry ends in sdb/sdb1 and holds a "partition" file, so its parent folder
    // gives /dev/sdb. The entry of /dev/sdb has no such file and gives /dev/sdb itself.
    return QStringLiteral("/dev/") + QFileInfo(disk).fileName();
}

QString VolumeEjector::mediumName(const QString& wholeDisk, const QString& sysfsRoot, const QString& fallback)
{
    const QString entry = sysfsEntry(wholeDisk, sysfsRoot);
    QFile model(entry + QStringLiteral("/device/model"));
    if (!entry.isEmpty() && model.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(model.readAll()).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return fallback;
}

QString VolumeEjector::diskOf(const QString& root, const QList<Mount>& mounts, const QString& sysfsRoot)
{
    QString disk;
    // The list is read to its end, so of two entries with the same mount point the later one
    // decides.
    for (const Mount& mount : mounts) {
        if (mount.rootPath == root)
            disk = wholeDiskOf(mount.device, sysfsRoot);
    }
    return disk;
}

QList<VolumeEjector::Command> VolumeEjector::commandsFor(const QString& root, const QList<Mount>& mounts,
                                                         const QString& sysfsRoot)
{
    const QString disk = diskOf(root, mounts, sysfsRoot);
    if (disk.isEmpty())
        return {};
    QList<Command> commands;
    const QString client = QString::fromLatin1(kDiskClient);
    // With sdb1 and sdb2 both mounted, asking for either gives two unmounts and then the power-off
    // of /dev/sdb, which must come last because a disk with mounted volumes is still in use.
    for (const Mount& mount : mounts) {
        if (wholeDiskOf(mount.device, sysfsRoot) == disk)
            commands.append({client, {QStringLiteral("unmount"), QStringLiteral("--no-user-interaction"),
                                      QStringLiteral("-b"), mount.device}});
    }
    commands.append({client, {QStringLiteral("power-off"), QStringLiteral("--no-user-interaction"),
                              QStringLiteral("-b"), disk}});
    return commands;
}

QList<VolumeEjector::Mount> VolumeEjector::currentMounts()
{
    QList<Mount> mounts;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        mounts.append({QFile::decodeName(volume.device()), volume.rootPath()});
    return mounts;
}

bool VolumeEjector::eject(const QString& root, QString& name)
{
    const QString sysfs = QStringLiteral("/sys");
    const QList<Mount> mounts = currentMounts();
    const QList<Command> commands = commandsFor(root, mounts, sysfs);
    // Read before anything is unmounted, while the volume can still be asked, and set ahead of the
    // failure returns so that the caller has a name to show.
    name = QStorageInfo(root).displayName();
    if (commands.isEmpty()) {
        LogToConsole(QStringLiteral("Eject: no disk found for %1").arg(root));
        return false;
    }
    name = mediumName(diskOf(root, mounts, sysfs), sysfs, name);
    if (QStandardPaths::findExecutable(QString::fromLatin1(kDiskClient)).isEmpty()) {
        LogToConsole(QStringLiteral("Eject: %1 is not installed; %2 stays mounted").arg(kDiskClient, root));
        return false;
    }
    for (const Command& command : commands) {
        QProcess process;
        ChildProcess::prepare(process);
        process.start(command.program, command.arguments);
        // A client that could not be started fails here too, as waitForFinished then returns
        // false. The limit of 30 seconds holds for each command; after a timeout the QProcess
        // kills its client when it goes out of scope.
        if (!process.waitForFinished(kCommandTimeoutMs) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            LogToConsole(QStringLiteral("Eject: %1 %2 failed: %3")
                             .arg(command.program, command.arguments.join(QLatin1Char(' ')),
                                  QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
            return false;
        }
    }
    return true;
}
