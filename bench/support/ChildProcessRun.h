#pragma once

// One process of a benchmark's from start to end: its wall and processor
// time and its peak resident memory, from the kernel (wait4).

#include <chrono>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PeakMemory.h"

extern char** environ;

struct ProcessRun
{
    bool ok = false;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    double peakMB = 0.0;
};

// A process started on command (its program's path first); 0 when none.
inline pid_t SpawnProcess(std::vector<std::string> const& command)
{
    std::vector<char*> argv;
    for (std::string const& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

// Waits for pid, started at start; its figures.
inline ProcessRun FinishProcess(pid_t pid, std::chrono::steady_clock::time_point start)
{
    int status = 0;
    rusage usage{};
    if (!pid || wait4(pid, &status, 0, &usage) != pid)
        return {};
    ProcessRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](timeval const& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMB = double(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The child starts on this process's pages (posix_spawn shares them until
// the exec, and the kernel keeps their peak), so that peak is brought down
// to what this process holds now, a few megabytes.
inline ProcessRun RunProcess(std::vector<std::string> const& command)
{
    resetPeakMemory();
    auto const start = std::chrono::steady_clock::now();
    return FinishProcess(SpawnProcess(command), start);
}
