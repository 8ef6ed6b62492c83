#pragma once

#include <functional>

// Start-up timing marks from framework code. The program's clock and its
// log line live with the application's start-up; it installs its writer
// here so that framework classes can mark their steps too.
class StartupTiming
{
public:
    using Writer = std::function<void(const char *mark)>;

    // Installs the writer (an empty one restores the plain log line).
    static void setWriter(Writer writer);
    // Writes the mark through the installed writer; without one a debug log
    // line without the time is written.
    static void mark(const char *mark);
};
