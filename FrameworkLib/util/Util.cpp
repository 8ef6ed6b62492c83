#include "Util.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace Util {

QString alphaKey32ToString(quint32 key)
{
    const char bytes[5] = {char((key >> 24) & 0xFF), char((key >> 16) & 0xFF), char((key >> 8) & 0xFF),
                           char(key & 0xFF), 0};
    return QString::fromLatin1(bytes, int(qstrlen(bytes)));
}

} // namespace Util

bool isDirectoryWritable(const QDir& dir)
{
    const QString canonical = dir.canonicalPath();
    if (!canonical.isEmpty() && QFileInfo(canonical).isWritable())
        return true;
    QTemporaryFile probe(dir.absoluteFilePath(QStringLiteral("attemptDirWrite")));
    return probe.open();
}

bool isDirectoryWritable(const QFileInfo& info)
{
    if (!info.isDir())
        return false;
    return isDirectoryWritable(QDir(info.canonicalFilePath()));
}
