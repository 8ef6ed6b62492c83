#include "SidecarBackup.h"

#include "BFXmpPathInfo.h"
#include "OwnFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString SidecarBackup::name(const QString& sidecarName, int n)
{
    return n == 0 ? sidecarName + QStringLiteral(".bck") : QStringLiteral("%1 (%2).bck").arg(sidecarName).arg(n);
}

QString SidecarBackup::setAside(const QString& sidecarPath)
{
    const QFileInfo sidecar(sidecarPath);
    // Renamed within its folder as reached through the program's own
    // folders, none taken through a link: nothing behind a link is renamed.
    const QString folderPath = sidecar.absolutePath();
    const int folder = OwnFolders::open(BFXmpPathInfo::userFolderOf(folderPath), folderPath, false);
    if (folder < 0)
        return QString();
    const QByteArray from = QFile::encodeName(sidecar.fileName());
    QString kept;
    int error = EEXIST;
    for (int n = 0; n < kNames && kept.isEmpty(); ++n) {
        const QString backup = name(sidecar.fileName(), n);
        const QByteArray to = QFile::encodeName(backup);
        struct stat taken;
        if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
            kept = sidecar.absoluteDir().filePath(backup);
        else if (errno != EINVAL)
            error = errno;
        // A file system without the no-replace rename: the name is looked at first.
        else if (::fstatat(folder, to.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            error = EEXIST;
        else if (::renameat(folder, from.constData(), folder, to.constData()) == 0)
            kept = sidecar.absoluteDir().filePath(backup);
        else
            error = errno;
        if (kept.isEmpty() && error != EEXIST)
            break;
    }
    ::close(folder);
    errno = kept.isEmpty() ? error : 0;
    return kept;
}
