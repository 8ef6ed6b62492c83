/*
 * Reads a process's name and executable link from /proc and sets pid only when at least one was
 * found, so isKnown() tells whether the lookup succeeded.
 */
#include "LaunchingProcess.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

LaunchingProcess LaunchingProcess::ofProcess(int pid)
{
    LaunchingProcess process;
    if (pid <= 0)
        return process;
    const QString folder = QStringLiteral("/proc/%1").arg(pid);
    QFile comm(folder + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly))
        process.name = QString::fromUtf8(comm.readAll()).trimmed();
    // The link of another user's process cannot be read; the name still can.
    process.executablePath = QFileInfo(folder + QStringLiteral("/exe")).symLinkTarget();
    if (!process.name.isEmpty() || !process.executablePath.isEmpty())
        process.pid = pid;
    return process;
}

LaunchingProcess LaunchingProcess::parentOfCurrentProcess()
{
    // If the starting process has already ended, this is the process that adopted the program.
    return ofProcess(static_cast<int>(getppid()));
}
