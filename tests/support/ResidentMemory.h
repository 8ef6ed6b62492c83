#pragma once

#include <fstream>
#include <string>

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
