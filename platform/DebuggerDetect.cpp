#include "DebuggerDetect.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

std::optional<long> DebuggerDetect::ParseTracerPid(const std::string& statusText)
{
    static const std::string kKey = "TracerPid:";
    std::istringstream lines(statusText);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.compare(0, kKey.size(), kKey) != 0)
            continue;
        char const* begin = line.c_str() + kKey.size();
        char* end = nullptr;
        errno = 0;
        long const value = std::strtol(begin, &end, 10);
        if (end == begin || errno != 0 || value < 0)
            return std::nullopt;
        while (*end == ' ' || *end == '\t')
            ++end;
        if (*end != '\0')
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

bool DebuggerDetect::IsDebuggerAttached()
{
    std::ifstream file("/proc/self/status");
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    std::optional<long> const tracer = ParseTracerPid(text.str());
    return tracer.has_value() && *tracer != 0;
}
