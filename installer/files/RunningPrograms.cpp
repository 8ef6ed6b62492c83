#include "RunningPrograms.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// Each running process's executable, once, in /proc's order.
QStringList runningExecutables()
{
    QStringList executables;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool number = false;
        pid.toInt(&number);
        if (!number)
            continue;
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (!exe.isEmpty() && !executables.contains(exe))
            executables.append(exe);
    }
    return executables;
}

} // namespace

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
    for (const QString& exe : runningExecutables())
        if (wanted.contains(exe))
            running.append(exe);
    return running;
}

QStringList runningProgramsBelow(const QStringList& folders)
{
    QStringList roots;
    for (const QString& folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty() && canonical != QLatin1String("/"))
            roots.append(canonical + QLatin1Char('/'));
    }
    QStringList running;
    if (roots.isEmpty())
        return running;
    for (const QString& exe : runningExecutables())
        for (const QString& root : roots)
            if (exe.startsWith(root)) {
                running.append(exe);
                break;
            }
    return running;
}
