#include "SidecarBackup.h"

#include "Util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>

QString SidecarBackup::name(const QString& sidecarName, int n)
{
    return n == 0 ? sidecarName + QStringLiteral(".bck") : QStringLiteral("%1 (%2).bck").arg(sidecarName).arg(n);
}

QString SidecarBackup::setAside(const QString& sidecarPath)
{
    const QFileInfo sidecar(sidecarPath);
    const QByteArray from = QFile::encodeName(sidecar.absoluteFilePath());
    for (int n = 0; n < kNames; ++n) {
        const QString target = sidecar.absoluteDir().filePath(name(sidecar.fileName(), n));
        const QByteArray to = QFile::encodeName(target);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return target;
        if (errno == EINVAL) {
            // A file system without the no-replace rename: the name is looked at first.
            if (Util::pathExists(target))
                continue;
            if (::rename(from.constData(), to.constData()) == 0)
                return target;
        }
        if (errno != EEXIST)
            return QString();
    }
    errno = EEXIST;
    return QString();
}
