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

// Where every start is told, on a line of its own (the program sets the
// console log before its run loop; nothing is told by default).
void reportStartsTo(void (*report)(const QString& line));
// Tells the report of a start: "Started: <program> <arguments>", or that
// the program could not be started.
void reportStart(const QString& program, const QStringList& arguments, bool started);

// QProcess::startDetached(program, arguments) with that environment; the
// start is reported.
bool startDetached(const QString& program, const QStringList& arguments);

} // namespace ChildProcess
