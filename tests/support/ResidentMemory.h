#pragma once

#include <fstream>
#include <functional>
#include <string>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// A field of /proc/self/status in kB ("VmRSS:", "RssAnon:"), in MB.
inline double statusFieldMB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(field.size())) / 1024.0;
    return 0;
}

// The process's resident memory now (VmRSS), in MB.
inline double residentMemoryMB()
{
    return statusFieldMB("VmRSS:");
}

// The anonymous part of it: what the allocator holds, without the pages of
// libraries that other threads read in meanwhile.
inline double anonymousMemoryMB()
{
    return statusFieldMB("RssAnon:");
}

// How far work raises the peak resident memory, in MB, measured in a child
// process of its own after a first run of warmUp (the libraries' own
// set-up); negative when work failed.
inline double peakGrowthMB(const std::function<void()>& warmUp, const std::function<bool()>& work)
{
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        warmUp();
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = statusFieldMB("VmRSS:");
        const bool worked = work();
        const double growth = worked ? statusFieldMB("VmHWM:") - before : -1;
        const ssize_t written = write(channel[1], &growth, sizeof growth);
        _exit(written == ssize_t(sizeof growth) ? 0 : 1);
    }
    close(channel[1]);
    double growth = -1;
    if (child < 0 || read(channel[0], &growth, sizeof growth) != ssize_t(sizeof growth))
        growth = -1;
    close(channel[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return growth;
}
