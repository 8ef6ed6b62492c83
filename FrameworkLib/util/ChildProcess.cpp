#include "ChildProcess.h"

#include <QProcess>

namespace ChildProcess {

namespace {

QStringList& processOnly()
{
    static QStringList names;
    return names;
}

} // namespace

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
    return process.startDetached();
}

} // namespace ChildProcess
