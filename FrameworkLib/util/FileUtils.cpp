/*
 * Answers questions about volumes, copies file times and counts files, mostly by direct system
 * calls on the encoded path. The volume check compares the statfs type with a fixed list, and the
 * count walks the folder tree recursively with a set of the folders it is currently inside.
 */
#include "FileUtils.h"

#include "PlatformHelpers.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <utility>

namespace {

// File-system magic numbers (statfs f_type) of network and user-space file
// systems.
bool isRemoteFileSystemType(unsigned long type)
{
    switch (type) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE
    case 0x01021997UL: // 9P
    case 0x00C36400UL: // Ceph
    case 0x73757245UL: // Coda
    case 0x5346414FUL: // OpenAFS
    case 0x6B414653UL: // kAFS
    case 0x564CUL:     // NCP
    case 0x0BD00BD0UL: // Lustre
        return true;
    default:
        return false;
    }
}

using DirectoryKey = std::pair<quint64, quint64>;

// `ancestors` holds just the folders on the way down to `path`, not all those visited. A folder
// reached by two separate links is therefore counted twice, while a link back to a parent adds 0.
qint64 countFilesBelow(const QString& path, QSet<DirectoryKey>& ancestors)
{
    struct stat st;
    // stat follows links, so a link to a folder is entered. An entry that cannot be examined, such
    // as a broken link, counts as one file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 1;
    // Inode numbers are unique only within one device, so the key needs both.
    const DirectoryKey key{quint64(st.st_dev), quint64(st.st_ino)};
    if (ancestors.contains(key))
        return 0; // a link back into a folder being counted
    ancestors.insert(key);
    // System is needed for broken links and special files to be listed.
    const QStringList names = QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    qint64 count = 0;
    for (const QString& name : names)
        count += countFilesBelow(QDir::cleanPath(path + QDir::separator() + name), ancestors);
    ancestors.remove(key);
    return count;
}

} // namespace

bool isNonLocalVolume(const QString& path)
{
    struct statfs info;
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0)
        return true;
    return isRemoteFileSystemType(static_cast<unsigned long>(info.f_type));
}

bool isOnRemovableVolume(const QString& path)
{
    return isRemovableVolumePath(path);
}

void copyFileDates(const QString& source, const QString& target)
{
    struct stat st;
    if (::stat(QFile::encodeName(source).constData(), &st) != 0)
        return;
    // utimensat expects the access time first, then the modification time.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, QFile::encodeName(target).constData(), times, 0);
}

void setCreationDate(const QString& path, const QDateTime& dateTime)
{
    Q_UNUSED(path);
    Q_UNUSED(dateTime);
}

qint64 countFiles(const QString& path)
{
    QSet<DirectoryKey> ancestors;
    return countFilesBelow(path, ancestors);
}
