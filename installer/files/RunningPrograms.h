#pragma once

#include <QStringList>

// Which of the given program files some process runs now, matched by the
// process's executable (/proc/<pid>/exe), never by name. Processes of other
// users, whose executable cannot be read, are passed over.
QStringList runningPrograms(const QStringList& programFiles);
