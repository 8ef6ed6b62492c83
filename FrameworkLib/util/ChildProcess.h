#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QProcess;

// Programs this one starts (peers, the desktop's file manager, the opened
// applications, a restart's successor) get this process's environment less
// the variables set only for libraries inside it, such as the one the
// OpenCL devices set for their runtime before main.
namespace ChildProcess {

// A variable no child inherits. Only before main: the list is then read
// from any thread without a lock.
void keepFromChildren(const QString& name);

// The environment for a child, read now.
QProcessEnvironment environment();

// Gives the process that environment; before it starts.
void prepare(QProcess& process);

// QProcess::startDetached(program, arguments) with that environment.
bool startDetached(const QString& program, const QStringList& arguments);

} // namespace ChildProcess
