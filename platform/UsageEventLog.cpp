/*
 * Keeps usage events in memory and appends each one to the session's file, one mutex guarding
 * path, flag and list. record refuses events until start has succeeded; stop clears all three, so
 * the next session begins empty.
 */
#include "UsageEventLog.h"

#include <fstream>

UsageEventLog& UsageEventLog::instance()
{
    static UsageEventLog log;
    return log;
}

bool UsageEventLog::start(std::string const& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Append mode creates a missing file and keeps the lines of an existing one; the stream only
    // proves the path can be opened.
    std::ofstream file(path, std::ios::app);
    if (!file)
        return false;
    path_ = path;
    started_ = true;
    return true;
}

bool UsageEventLog::isStarted() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return started_;
}

bool UsageEventLog::record(std::string const& category, std::string const& name, std::string const& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_)
        return false;
    // Kept in memory before the file is touched, so a failed write does not lose it from events().
    events_.push_back({category, name, text});
    std::ofstream file(path_, std::ios::app);
    // One event a line: tab-separated, line breaks of the text escaped.
    std::string escaped;
    for (char c : text)
        escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    file << category << '\t' << name << '\t' << escaped << '\n';
    return bool(file);
}

std::vector<UsageEventLog::Event> UsageEventLog::events() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

void UsageEventLog::stop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = false;
    path_.clear();
    events_.clear();
}
