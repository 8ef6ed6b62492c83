#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>

#include <unistd.h>

// The thread ids of this process whose name starts with prefix (the kernel
// keeps 15 characters of a thread's name).
inline QStringList threadsNamed(const QByteArray& prefix)
{
    QStringList ids;
    for (const QString& id : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(id));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith(prefix))
            ids << id;
    }
    return ids;
}

// User and system time a thread of this process has run, in milliseconds;
// -1 when it cannot be read.
inline double threadCpuMs(const QString& id)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(id));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the name, which may hold spaces: state is the third
    // field, user and system time the fourteenth and fifteenth.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}
