#include "RunningPrograms.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

QStringList runningPrograms(const QStringList& programFiles)
{
    QSet<QString> wanted;
    for (const QString& file : programFiles) {
        const QString canonical = QFileInfo(file).canonicalFilePath();
        if (!canonical.isEmpty())
            wanted.insert(canonical);
    }
    QStringList running;
    if (wanted.isEmpty())
        return running;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool number = false;
        pid.toInt(&number);
        if (!number)
            continue;
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (wanted.contains(exe) && !running.contains(exe))
            running.append(exe);
    }
    return running;
}
