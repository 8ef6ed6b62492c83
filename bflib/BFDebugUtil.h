#pragma once

// Process-wide diagnostics of the imaging library: the assertion handler, the
// debug level and the console log ("$HOME/lumivane.log" plus the system log).

#include "LogFileLines.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>

// Called with file name, line, function name, message (null when there is
// none) and an answer pointer (may be null). Runs on the thread that failed.
using AssertHandler =
    std::function<void(const char* file, uint32_t line, const char* function, const char* message, int32_t* answer)>;

// Wall-clock time of a console line, seconds since the epoch plus microseconds.
struct ConsoleTime
{
    std::time_t seconds = 0;
    long microseconds = 0;
};
using ConsoleClock = std::function<ConsoleTime()>;

class DebugUtil
{
public:
    // The single instance; null until first use, never deleted.
    static std::atomic<DebugUtil*> single;

    // Creates the instance on first use (safe against concurrent first use).
    static DebugUtil& instance();

    DebugUtil(DebugUtil const&) = delete;
    DebugUtil& operator=(DebugUtil const&) = delete;

    // Installs a new handler and returns the one installed before.
    AssertHandler setAssertHandler(AssertHandler handler);

    // Call the handler with no message / with a message; no-op when empty.
    void assertFailed(const char* file, uint32_t line, const char* function, int32_t* answer);
    void assertFailed(const char* file, uint32_t line, const char* function, const char* message, int32_t* answer);

    // Raises the level when `level` is higher (never lowers it); from level 2
    // on, opens the console log file, creating it when missing.
    void RaiseDebugLevel(int32_t level);
    int32_t DebugLevel() const { return debugLevel_.load(); }

    // Writes one line, its control characters escaped (LogLineText): a
    // single entry of the system log and, when the
    // console log file is open, the line and its newline there (flushed at
    // once).
    void WriteLine(const std::string& line);
    // The same without the escapes: for the program's own multi-line
    // reports (a failed assertion's), never for outside text.
    void WriteEntry(const std::string& line);

    bool HasConsoleLogFile() const;
    // Opens the console log for appending when none is open and the file
    // exists; an open log stays, whatever home it was found under.
    void OpenConsoleLogIfExists();
    // For a process whose home changes (a test program that gives each test
    // a home of its own): moves the console log to the log under the home now
    // when one exists there; otherwise the open log, or none, stays. A run of
    // the program keeps one home and never calls it.
    void FollowHomeConsoleLog();

    // The wall clock used for console time stamps; replaceable for tests.
    // Returns the clock installed before.
    ConsoleClock setConsoleClock(ConsoleClock clock);
    ConsoleTime Now() const;

private:
    DebugUtil();
    ~DebugUtil() = default;

    std::atomic<int32_t> debugLevel_{0};

    mutable std::mutex handlerMutex_;
    AssertHandler handler_;

    mutable std::mutex fileMutex_;
    std::FILE* file_ = nullptr;
    // Whole lines into the file's descriptor, also on a full disk.
    LogFileLines lines_;

    mutable std::mutex clockMutex_;
    ConsoleClock clock_;
};

// "$HOME/lumivane.log"; without HOME the user database's home folder is used,
// and without either the result is empty (no console log file).
std::string ConsoleLogFilePath();
// The file opened for appending when it exists at `path`; null otherwise.
std::FILE* OpenExistingLogFile(const std::string& path);
// The file opened for appending, created when missing; null on failure.
std::FILE* OpenOrCreateLogFile(const std::string& path);
void OpenConsoleLogIfExists();

// One console line: "[pid][YYYY-MM-DDTHH:MM:SS.mmm] text\n", in four pieces.
void BF_WriteToConsole(const char* text);
void BF_WriteToConsole(const std::string& text);
// The same, only when the debug level is 1 or more.
void BF_WriteToConsoleIfDebug(const char* text);
void BF_WriteToConsoleIfDebug(const std::string& text);

// The current local time as "[%Y-%m-%dT%H:%M:%S.mmm] " into the buffer.
void FormatConsoleTimestamp(char* buffer, size_t size);
// Formats a given time; the milliseconds are filled only when the stamp has
// its usual length of 26 characters.
void FormatConsoleTimestamp(ConsoleTime const& time, char* buffer, size_t size);

// The text alone to the system log.
void BF_WriteToSystemLog(const char* text);
void BF_WriteToSystemLog(const std::string& text);

// True when a tracer (debugger) is attached to this process.
bool DebuggerAttached();
// Raises SIGINT when a debugger is attached and returns the result of the
// raise; without a debugger nothing is raised and the result is -1, since an
// unhandled SIGINT would end the process.
int InvokeDebugger();

// The assertion texts of the default handlers.
std::string FormatAssertion(const char* file, uint32_t line, const char* function);
std::string FormatAssertionWithMessage(const char* file, uint32_t line, const char* function, const char* message);

// Default assertion handlers. The library shows no user interface (it may be
// called on any thread); these log the assertion to the console and return.
// The application installs its own handler with a dialog.
void BasicAssert(const char* file, uint32_t line, const char* function, int32_t* answer);
void BasicAssertWithMessage(const char* file, uint32_t line, const char* function, const char* message,
                            int32_t* answer);

// Assertion macros of the imaging library: on failure they call the installed
// handler and carry on.
#define BF_ASSERT(cond)                                                                  \
    do                                                                                   \
    {                                                                                    \
        if (!(cond))                                                                     \
            ::DebugUtil::instance().assertFailed(__FILE__, __LINE__, __func__, nullptr); \
    } while (0)

#define BF_ASSERT_MSG(cond, message)                                                              \
    do                                                                                            \
    {                                                                                             \
        if (!(cond))                                                                              \
            ::DebugUtil::instance().assertFailed(__FILE__, __LINE__, __func__, (message), nullptr); \
    } while (0)
