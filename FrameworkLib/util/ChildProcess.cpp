/*
 * Starts programs detached with a filtered copy of the system environment and tells an optional
 * callback how each start went. The names to withhold gather in a process-wide list; environment()
 * removes them from a fresh snapshot, prepare() hands the result to a QProcess, and
 * startDetached() calls prepare() before it starts and reports.
 */
#include "ChildProcess.h"

#include <QProcess>

#include <atomic>

namespace ChildProcess {

namespace {

QStringList& processOnly()
{
    // Built on first use, so a caller running in another file's static initialisation finds the
    // list ready.
    static QStringList names;
    return names;
}

std::atomic<void (*)(const QString&)> startReport{nullptr};

} // namespace

void reportStartsTo(void (*report)(const QString& line))
{
    startReport.store(report);
}

void reportStart(const QString& program, const QStringList& arguments, bool started)
{
    // Loaded once, so the pointer tested is the pointer called even if another thread swaps it
    // meanwhile.
    void (*report)(const QString&) = startReport.load();
    if (!report)
        return;
    const QString command = (QStringList{program} + arguments).join(QLatin1Char(' '));
    report(started ? QStringLiteral("Started: %1").arg(command)
                   : QStringLiteral("[Warning] - Could not start: %1").arg(command));
}

void keepFromChildren(const QString& name)
{
    if (!processOnly().contains(name))
        processOnly().append(name);
}

QProcessEnvironment environment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : qAsConst(processOnly()))
        environment.remove(name);
    return environment;
}

void prepare(QProcess& process)
{
    process.setProcessEnvironment(environment());
}

bool startDetached(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    prepare(process);
    const bool started = process.startDetached();
    reportStart(program, arguments, started);
    return started;
}

} // namespace ChildProcess
