#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The stacks of every thread of a running child process, as gdb reads them,
// for a test whose child did not end in time to say where it was; empty
// when gdb is missing or cannot attach.
inline QString childStacks(qint64 pid)
{
    QProcess gdb;
    gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"),
                                      QStringLiteral("-ex"), QStringLiteral("thread apply all bt")});
    if (!gdb.waitForFinished(120000)) {
        gdb.kill();
        gdb.waitForFinished(10000);
    }
    QStringList frames;
    for (const QString& line : QString::fromLocal8Bit(gdb.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1Char('#')) || line.startsWith(QStringLiteral("Thread ")))
            frames << line;
    return frames.join(QLatin1Char('\n'));
}
