#pragma once

#include <QString>

// What the standalone adapter learns of the process that started the program:
// its process id, its short command name and the path of its executable, all
// read from /proc. A field that could not be read stays empty (pid 0).
struct LaunchingProcess
{
    int pid = 0;
    QString name;           // /proc/<pid>/comm, without the line end
    QString executablePath; // target of /proc/<pid>/exe

    bool isKnown() const { return pid > 0 && (!name.isEmpty() || !executablePath.isEmpty()); }

    // The process with this id; empty for pid <= 0 or a process that is gone.
    static LaunchingProcess ofProcess(int pid);
    // The parent of the running process.
    static LaunchingProcess parentOfCurrentProcess();
};
