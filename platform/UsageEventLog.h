#pragma once

#include <mutex>
#include <string>
#include <vector>

// The program's own record of usage events. Nothing is ever sent anywhere:
// events are kept in memory and, once a session has started, appended as
// lines to the session's file.
class UsageEventLog
{
public:
    struct Event
    {
        std::string category;
        std::string name;
        std::string text;
    };

    static UsageEventLog& instance();

    // Starts the session; events are appended to path. False when the file
    // cannot be opened for appending.
    bool start(std::string const& path);
    bool isStarted() const;
    // False when no session has started or the line could not be written.
    bool record(std::string const& category, std::string const& name, std::string const& text);
    std::vector<Event> events() const;
    // Ends the session and forgets its events.
    void stop();

private:
    mutable std::mutex mutex_;
    std::string path_;
    bool started_ = false;
    std::vector<Event> events_;
};
