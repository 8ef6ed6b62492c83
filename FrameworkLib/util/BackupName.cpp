/*
 * Composes a time-stamped name in the file's own folder and probes the disk until a free one turns
 * up; it creates nothing.
 */
#include "BackupName.h"

#include <QDateTime>
#include <QFileInfo>

QString BackupName::beside(const QString& path)
{
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    // The base name runs to the last dot, so "a.tar.gz" gives "a.tar backup <stamp>.gz".
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(" backup ") + stamp;
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString target = stem + suffix;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = stem + QStringLiteral(" %1").arg(n) + suffix;
    return target;
}
