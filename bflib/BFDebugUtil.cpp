#include "BFDebugUtil.h"

#include "AlertHook.h"
#include "DebuggerDetect.h"
#include "LogLineText.h"
#include "SystemLog.h"
#include "UserHome.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::atomic<DebugUtil*> DebugUtil::single{nullptr};

namespace
{
std::once_flag gInstanceOnce;

ConsoleTime SystemNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return ConsoleTime{now.tv_sec, static_cast<long>(now.tv_nsec / 1000)};
}

bool FileExists(const std::string& path)
{
    struct stat info{};
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

// The writer's state is never released, so that lines written while the
// process shuts down (from static destructors, other threads) stay safe.
std::timed_mutex& ConsoleMutex()
{
    static std::timed_mutex* mutex = new std::timed_mutex;
    return *mutex;
}

const std::string& ProcessIdPrefix()
{
    static std::once_flag once;
    static std::string const* prefix = nullptr;
    std::call_once(once, [] { prefix = new std::string("[" + std::to_string(static_cast<long>(getpid())) + "]"); });
    return *prefix;
}

const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

std::string TrimTrailingNewline(std::string text)
{
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}
// Where the open console log was found (under the file mutex); made on
// first use, since the log may open during static initialisation.
std::string& openedLogPath()
{
    static std::string path;
    return path;
}
} // namespace

DebugUtil::DebugUtil()
    : handler_(&BasicAssertWithMessage), file_(OpenExistingLogFile(ConsoleLogFilePath())), clock_(&SystemNow)
{
    openedLogPath() = ConsoleLogFilePath();
}

DebugUtil& DebugUtil::instance()
{
    std::call_once(gInstanceOnce, [] { single.store(new DebugUtil()); });
    return *single.load();
}

AssertHandler DebugUtil::setAssertHandler(AssertHandler handler)
{
    std::lock_guard<std::mutex> lock(handlerMutex_);
    AssertHandler previous = std::move(handler_);
    handler_ = std::move(handler);
    return previous;
}

void DebugUtil::assertFailed(const char* file, uint32_t line, const char* function, int32_t* answer)
{
    assertFailed(file, line, function, nullptr, answer);
}

void DebugUtil::assertFailed(const char* file, uint32_t line, const char* function, const char* message,
                             int32_t* answer)
{
    AssertHandler handler;
    {
        std::lock_guard<std::mutex> lock(handlerMutex_);
        handler = handler_;
    }
    // Called outside the lock: a handler may log, assert or swap handlers.
    if (handler)
        handler(file, line, function, message, answer);
}

void DebugUtil::RaiseDebugLevel(int32_t level)
{
    int32_t current = debugLevel_.load();
    while (level > current && !debugLevel_.compare_exchange_weak(current, level))
    {
    }
    if (debugLevel_.load() >= 2)
    {
        std::lock_guard<std::mutex> lock(fileMutex_);
        if (file_ == nullptr)
        {
            openedLogPath() = ConsoleLogFilePath();
            file_ = OpenOrCreateLogFile(openedLogPath());
        }
    }
}

void DebugUtil::WriteLine(const std::string& text)
{
    // Names of files and folders fill the log: none may split or forge a line.
    WriteEntry(LogLineText::escaped(text));
}

void DebugUtil::WriteEntry(const std::string& line)
{
    SystemLog::Write(line);
    std::lock_guard<std::mutex> lock(fileMutex_);
    if (file_ != nullptr)
        lines_.write(::fileno(file_), line);
}

bool DebugUtil::HasConsoleLogFile() const
{
    std::lock_guard<std::mutex> lock(fileMutex_);
    return file_ != nullptr;
}

void DebugUtil::OpenConsoleLogIfExists()
{
    std::lock_guard<std::mutex> lock(fileMutex_);
    if (file_ != nullptr)
        return;
    std::string const path = ConsoleLogFilePath();
    file_ = OpenExistingLogFile(path);
    if (file_ != nullptr)
        openedLogPath() = path;
}

void DebugUtil::FollowHomeConsoleLog()
{
    std::lock_guard<std::mutex> lock(fileMutex_);
    std::string const path = ConsoleLogFilePath();
    if (file_ != nullptr && path == openedLogPath())
        return;
    std::FILE* const found = OpenExistingLogFile(path);
    if (found == nullptr)
        return;
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = found;
    openedLogPath() = path;
}

ConsoleClock DebugUtil::setConsoleClock(ConsoleClock clock)
{
    std::lock_guard<std::mutex> lock(clockMutex_);
    ConsoleClock previous = std::move(clock_);
    clock_ = clock ? std::move(clock) : ConsoleClock(&SystemNow);
    return previous;
}

ConsoleTime DebugUtil::Now() const
{
    ConsoleClock clock;
    {
        std::lock_guard<std::mutex> lock(clockMutex_);
        clock = clock_;
    }
    return clock();
}

std::string ConsoleLogFilePath()
{
    std::string const home = UserHomeFolder();
    if (home.empty())
        return std::string();
    return home + "/lumivane.log";
}

namespace
{
// The log names the user's folders and files: it is the user's alone, also
// when an earlier run (or another program) made it readable to others.
std::FILE* KeptPrivate(std::FILE* file)
{
    if (file == nullptr)
        return nullptr;
    struct stat info{};
    int const fd = ::fileno(file);
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 07777) != 0600)
        ::fchmod(fd, 0600);
    return file;
}
// Close-on-exec (the log must not leak into programs this process starts),
// never through a link, and only the user's own regular file.
std::FILE* OpenLogFile(const std::string& path, bool create)
{
    int const fd = LogFileLines::openOwn(path, create);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "a");
    if (file == nullptr)
        ::close(fd);
    return KeptPrivate(file);
}
} // namespace

std::FILE* OpenExistingLogFile(const std::string& path)
{
    if (!FileExists(path))
        return nullptr;
    return OpenLogFile(path, false);
}

std::FILE* OpenOrCreateLogFile(const std::string& path)
{
    return OpenLogFile(path, true);
}

void OpenConsoleLogIfExists()
{
    DebugUtil::instance().OpenConsoleLogIfExists();
}

void FormatConsoleTimestamp(ConsoleTime const& time, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return;
    buffer[0] = '\0';
    std::tm local{};
    if (localtime_r(&time.seconds, &local) == nullptr)
        return;
    if (std::strftime(buffer, size, "[%Y-%m-%dT%H:%M:%S.000] ", &local) == 0)
    {
        buffer[0] = '\0';
        return;
    }
    if (std::strlen(buffer) == 26)
    {
        long us = time.microseconds;
        if (us < 0)
            us = 0;
        if (us > 999999)
            us = 999999;
        buffer[21] = static_cast<char>('0' + us / 100000);
        buffer[22] = static_cast<char>('0' + (us / 1000 % 100) / 10);
        buffer[23] = static_cast<char>('0' + us / 1000 % 10);
    }
}

void FormatConsoleTimestamp(char* buffer, size_t size)
{
    FormatConsoleTimestamp(DebugUtil::instance().Now(), buffer, size);
}

namespace
{
// One console entry, its text escaped unless it is an assertion's own
// report, whose lines are the program's and keep their layout.
void WriteConsoleEntry(const char* text, bool verbatim)
{
    std::timed_mutex& mutex = ConsoleMutex();
    bool const locked = mutex.try_lock_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(500));

    char stamp[64];
    FormatConsoleTimestamp(stamp, sizeof stamp);
    const std::string line = ProcessIdPrefix() + stamp + OrEmpty(text);
    if (verbatim)
        DebugUtil::instance().WriteEntry(line);
    else
        DebugUtil::instance().WriteLine(line);

    if (locked)
        mutex.unlock();
}
} // namespace

void BF_WriteToConsole(const char* text)
{
    WriteConsoleEntry(text, false);
}

void BF_WriteToConsole(const std::string& text)
{
    BF_WriteToConsole(text.c_str());
}

void BF_WriteToConsoleIfDebug(const char* text)
{
    if (DebugUtil::instance().DebugLevel() >= 1)
        BF_WriteToConsole(text);
}

void BF_WriteToConsoleIfDebug(const std::string& text)
{
    BF_WriteToConsoleIfDebug(text.c_str());
}

void BF_WriteToSystemLog(const char* text)
{
    SystemLog::Write(LogLineText::escaped(OrEmpty(text)));
}

void BF_WriteToSystemLog(const std::string& text)
{
    SystemLog::Write(LogLineText::escaped(text));
}

bool DebuggerAttached()
{
    return DebuggerDetect::IsDebuggerAttached();
}

int InvokeDebugger()
{
    if (!DebuggerAttached())
        return -1;
    return std::raise(SIGINT);
}

std::string FormatAssertion(const char* file, uint32_t line, const char* function)
{
    return "Assertion failed on line " + std::to_string(line) + " in file " + OrEmpty(file) + " (function " +
           OrEmpty(function) + ")";
}

std::string FormatAssertionWithMessage(const char* file, uint32_t line, const char* function, const char* message)
{
    return FormatAssertion(file, line, function) + "\n\nMessage:\n" + OrEmpty(message) + "\n";
}

namespace
{
// Once set by "No", a default dialog stays away for the rest of the process;
// the dialogs with and without a message each keep their own.
std::atomic<bool> plainDialogOff{false};
std::atomic<bool> messageDialogOff{false};

// The default assertion dialog. Where none can be shown (no display, a
// worker thread, no program to show it) the report goes to the console.
void AskAboutAssertion(std::atomic<bool>& off, const std::string& informative)
{
    if (off.load())
        return;
    int const answer =
        AlertHook::Ask("Assertion failed. Continue displaying assertions?", informative, {"Yes", "No", "Debug"});
    switch (answer)
    {
    case 0:
        return;
    case 1:
        off.store(true);
        return;
    case 2:
        InvokeDebugger();
        return;
    default:
        // The console line ends with its own line feed.
        WriteConsoleEntry(TrimTrailingNewline(informative).c_str(), true);
    }
}
} // namespace

void BasicAssert(const char* file, uint32_t line, const char* function, int32_t* /*answer*/)
{
    AskAboutAssertion(plainDialogOff, FormatAssertion(file, line, function));
}

void BasicAssertWithMessage(const char* file, uint32_t line, const char* function, const char* message,
                            int32_t* answer)
{
    if (message == nullptr)
    {
        BasicAssert(file, line, function, answer);
        return;
    }
    AskAboutAssertion(messageDialogOff, FormatAssertionWithMessage(file, line, function, message));
}
