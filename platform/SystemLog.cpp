/*
 * Passes each entry to the installed sink, or to syslog while none is installed. The sink sits in
 * one process-wide slot guarded by a mutex; writers copy it under the lock and call the copy after
 * letting go.
 */
#include "SystemLog.h"

#include <mutex>
#include <syslog.h>

namespace
{
// Never released: entries may still be written while the process shuts down.
std::mutex& SinkMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

SystemLog::Sink& CurrentSink()
{
    static SystemLog::Sink* sink = new SystemLog::Sink;
    return *sink;
}
} // namespace

void SystemLog::Write(const char* entry)
{
    Write(std::string(entry ? entry : ""));
}

void SystemLog::Write(const std::string& entry)
{
    Sink sink;
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        sink = CurrentSink();
    }
    // No lock is held here, so a sink may itself call Write or SetSink without deadlock.
    if (sink)
        sink(entry);
    else
        WriteToSyslog(entry);
}

SystemLog::Sink SystemLog::SetSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void SystemLog::WriteToSyslog(const std::string& entry)
{
    syslog(LOG_USER | LOG_INFO, "%s", entry.c_str());
}
