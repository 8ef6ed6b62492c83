#pragma once

#include <functional>
#include <string>

// The system log: one entry per call. By default entries go to syslog as
// user-level information; tests install a sink of their own to capture them.
class SystemLog
{
public:
    using Sink = std::function<void(const std::string& entry)>;

    // Hands one entry to the current sink. Null is taken as an empty entry.
    static void Write(const char* entry);
    static void Write(const std::string& entry);

    // Installs a sink and returns the one installed before. An empty sink
    // restores the syslog default.
    static Sink SetSink(Sink sink);

    // The default sink: syslog(LOG_USER | LOG_INFO), the entry never used as
    // the format.
    static void WriteToSyslog(const std::string& entry);
};
