#pragma once

#include <QStringList>

// Which of the given program files some process runs now, matched by the
// process's executable (/proc/<pid>/exe), never by name. Processes of other
// users, whose executable cannot be read, are passed over.
QStringList runningPrograms(const QStringList& programFiles);

// The executables of running processes that lie, canonically, below one of
// the folders (a host's application folder), each once.
QStringList runningProgramsBelow(const QStringList& folders);
