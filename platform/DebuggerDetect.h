#pragma once

#include <optional>
#include <string>

// Tells whether a debugger (any tracer) is attached to this process.
class DebuggerDetect
{
public:
    // Reads TracerPid from /proc/self/status; false when it cannot be read.
    static bool IsDebuggerAttached();
    // The TracerPid value of a /proc/<pid>/status text; none when absent or
    // malformed.
    static std::optional<long> ParseTracerPid(const std::string& statusText);
};
