#include "CatalogFileSet.h"

#include "BackupName.h"

#include <QFile>
#include <QFileInfo>

namespace CatalogFileSet {

namespace {
const char* const kCompanions[] = { "-wal", "-shm" };
}

bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

bool remove(const QString& path)
{
    bool ok = true;
    for (const char* companion : kCompanions) {
        const QString other = path + QLatin1String(companion);
        if (QFileInfo::exists(other) && !QFile::remove(other))
            ok = false;
    }
    if (QFileInfo::exists(path) && !QFile::remove(path))
        ok = false;
    return ok;
}

QString moveToBackup(const QString& path)
{
    const QString target = BackupName::beside(path);
    if (!QFile::rename(path, target))
        return QString();
    for (const char* companion : kCompanions) {
        const QString other = path + QLatin1String(companion);
        if (QFileInfo::exists(other))
            QFile::rename(other, target + QLatin1String(companion));
    }
    return target;
}

} // namespace CatalogFileSet
