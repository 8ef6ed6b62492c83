#include "CatalogFileSet.h"

#include <QDateTime>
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
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(" backup ") + stamp;
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString target = stem + suffix;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = stem + QStringLiteral(" %1").arg(n) + suffix;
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
