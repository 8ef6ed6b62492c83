#include "OutputFailure.h"

#include "SharedFolderLinks.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/statvfs.h>

namespace {

// Less than this is no room for an image file's last block and its metadata.
constexpr unsigned long long kRoomBytes = 64 * 1024;

const char* const kDiskFull = "the disk is full";

} // namespace

bool OutputFailure::diskIsFull(const QString& folder)
{
    struct statvfs disk;
    if (folder.isEmpty() || ::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return false;
    return static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < kRoomBytes;
}

QString OutputFailure::text(int error, const QString& destination)
{
    if (error == ENOSPC || error == EDQUOT)
        return QString::fromLatin1(kDiskFull);
    // The system's "File too large" names neither limit.
    if (error == EFBIG)
        return QStringLiteral("the file would be larger than the file-size limit (ulimit -f) or the file system allows");
    // Writers that go through a library (libtiff) lose the errno; the disk tells.
    if (diskIsFull(QFileInfo(destination).absolutePath()))
        return QString::fromLatin1(kDiskFull);
    // The kernel's word for a refused link: the link is named instead.
    if (error == EACCES) {
        const QString link = SharedFolderLinks::refusedLinkOn(QFileInfo(destination).absolutePath());
        if (!link.isEmpty())
            return SharedFolderLinks::refusal(link);
    }
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QString();
}
